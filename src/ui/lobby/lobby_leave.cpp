/*
 * Brings the member from the lobby to a new login page by two routes that meet in _toLoginPage. A
 * leave the member asks for is a chain of pending answers, the open-work question and then the
 * lesson question, and the pages are replaced only when both say yes. An ended login stops the
 * lobby's timers and then shows its dialog. _leaving and _returning keep each route from running
 * twice at once, and isShown is checked again after waits because the lobby may have gone
 * meanwhile.
 */
#include "ui/lobby/lobby_leave.h"

#include "messages/lobby_msg.h"
#include "net/lesson/kv_lesson_client.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/lobby/room_lobby_state.h"
#include "ui/login/login_screen.h"
#include "util/close/close_guard_346.h"
#include "util/lesson/lesson_logic_227.h"

#include <QPushButton>

LobbyLeave::LobbyLeave(RoomLobbyScreen& screen) : QObject(&screen), _s(screen) {}

KvPage* LobbyLeave::_freshLogin() const
{
    LoginScreen::Addresses addresses{_s.apiBase(), _s._args.lobbyUrl, _s._args.gameUrl, _s.mailBase()};
    return new LoginScreen(std::move(addresses));
}

void LobbyLeave::_toLoginPage()
{
    KvNavigator* navigator = _s.isShown() ? _s.navigator() : nullptr;
    if (!navigator)
        return;
    // Every page goes, the lobby with them: its link, polls, boards and holds close.
    navigator->pushAndRemoveUntil(_freshLogin(), [](const KvPage*) { return false; });
}

void LobbyLeave::_leaveRoom()
{
    _leaveRoomAsync();
}

// The result is true only when the login page has been asked for. A second call while the
// questions are open gets false at once and opens no second dialog.
Pending<bool> LobbyLeave::_leaveRoomAsync()
{
    if (_leaving)
        return Pending<bool>::resolved(false);
    _leaving = true;
    Promise<bool> left;
    _askLeaveWhilePlaying348()
        .flatMap(this,
                 [this](bool leave) {
                     // A lobby that went away during the first question ends the chain here,
                     // before the lesson service is asked.
                     if (!leave || !_s.isShown())
                         return Pending<bool>::resolved(false);
                     return _askLessonLogout();
                 })
        .onDone(this, [this, left](const Outcome<bool>& asked) {
            // Cleared after a refusal or a failure too, so that the member can try again.
            _leaving = false;
            const bool leave = asked.ok() && asked.value() && _s.isShown();
            if (leave)
                _toLoginPage();
            left.resolve(leave);
        });
    return left.pending();
}

// With no reasons to hold the member there is no dialog and the answer is true at once. A dialog
// that closes without an answer counts as staying.
Pending<bool> LobbyLeave::_askLeaveWhilePlaying348()
{
    const QList<CloseReason> reasons = CloseGuard::reasons();
    if (reasons.isEmpty())
        return Pending<bool>::resolved(true);
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("対局室を退室しますか？"), KvDialog::Outside::staysOpen);
    dialog->setText(close_guard_346::leaveConfirmBody348(reasons));
    QPushButton* stay = dialog->addButton(QStringLiteral("退室しない"), false, KvDialog::Button::filled);
    dialog->addButton(QStringLiteral("退室する"), true);
    // The focus starts on the staying button, so a hasty key press does not leave the room.
    dialog->setInitialFocus(stay);
    return dialog->open(&_s).map(this, [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

Pending<bool> LobbyLeave::_askLessonLogout()
{
    // Without a token there is no lesson client and nothing to close.
    if (_s._args.wsToken.isEmpty())
        return Pending<bool>::resolved(true);
    // One client serves both the probe and the close, so it has to live until the last of them has
    // answered; `done` lets it go.
    auto* lessons = new KvLessonClient(_s.apiBase(), _s._args.wsToken, this);
    Promise<bool> leave;
    lessons->logoutProbe().onDone(this, [this, lessons, leave](const Outcome<KvLessonAnswer>& probed) {
        const auto done = [lessons, leave](bool answer) {
            // Deleted later, not at once, because `done` runs inside the client's own answer
            // callbacks.
            lessons->deleteLater();
            leave.resolve(answer);
        };
        // A probe that fails lets the member go without a question and closes nothing.
        if (!_s.isShown() || !probed.ok() || !probed.value().ok())
            return done(true);
        const KvLessonAnswer& probe = probed.value();
        const qint64 count = probe.intOf("count");
        if (count <= 0)
            return done(true);
        // The teacher is asked only when the advice is 1. With count 2 and advice 0 the slots are
        // closed without a question and the leave goes on; with advice 1 and "いいえ" the result is
        // false and no close is sent.
        Pending<bool> agreed = Pending<bool>::resolved(true);
        if (probe.intOf("advice") == 1) {
            auto* dialog = new KvDialogOf<bool>(QStringLiteral("ご退室になりますか"), KvDialog::Outside::closes);
            dialog->setText(lesson_logic_227::lessonLogoutAskBody(count, probe.intOf("waiting")));
            dialog->addButton(QStringLiteral("いいえ"), false);
            dialog->addButton(QStringLiteral("はい"), true, KvDialog::Button::filled);
            // No answer counts as "いいえ".
            agreed = dialog->open(&_s).map(this, [](const std::optional<bool>& answer) { return answer.value_or(false); });
        }
        agreed.then(this, [this, lessons, done](bool yes) {
            if (!yes)
                return done(false);
            // The close's answer does not stop the leave.
            lessons->logoutClose().onDone(this, [done](const Outcome<KvLessonAnswer>&) { done(true); });
        });
    });
    return leave.pending();
}

void LobbyLeave::_onLoginRejected(const QString& text)
{
    _returnToLogin(LobbyMsg::alreadyOnlineBody(text), QStringLiteral("ログインできません"));
}

void LobbyLeave::_onForcedLogout(const QString& reason)
{
    _returnToLogin(LobbyMsg::forcedLogoutBody(reason), QStringLiteral("ログインが切断されました"));
}

// The first call wins: a forced logout that follows a refused login adds no second dialog. The
// flag stays set afterwards, as the lobby is not used again.
void LobbyLeave::_returnToLogin(const QString& body, const QString& title)
{
    RoomLobbyState& st = *_s._st;
    if (st._returning || !_s.isShown())
        return;
    st._returning = true;
    // The timers stop before the dialog opens, because it may stand for a long time and the polls
    // would go on behind it.
    st._pollTimer.cancel();
    // The member's password is not sent again: the inbox poll ends with the login.
    st._mailTimer.cancel();
    // Shown at once, so the dot in the info bar is already red behind the dialog.
    st._lineOk = false;
    _s._showInfoBar();
    auto* dialog = new KvDialogOf<bool>(title, KvDialog::Outside::staysOpen);
    dialog->setText(body);
    dialog->addButton(QStringLiteral("ログイン画面へ"), true, KvDialog::Button::filled);
    // Above every page: the member may be in the mail room or the settings meanwhile.
    dialog->open(_s.navigator()).then(this, [this](const std::optional<bool>& pressed) {
        // An empty answer means that the dialog closed without its button, and then no page is
        // changed.
        if (pressed)
            _toLoginPage();
    });
}
