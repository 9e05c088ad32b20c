// The mail room's send run as the member sees it (progress, then the messages), its
// information dialog, the report of a message, and the ways out: the question before
// leaving with unsent rows, and 退室 to a fresh login page.
#include "messages/mail_msg.h"
#include "net/community/report_client_314.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_room_texts.h"
#include "net/mail/mail_send_queue.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/login/login_screen.h"
#include "ui/mail/mail_compose_panel.h"
#include "ui/mail/mail_room_screen.h"
#include "util/close/close_guard_346.h"

#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The answers offered when at least one queued game has a running clock. Closing that dialog
// without a button gives no value, which _confirmLeave treats like stay.
enum class LeaveChoice { stay, leave, sendFirst };

}  // namespace

// The pending completes only after the progress, the messages and the answered boards have been
// gone through one after another, which lets _confirmLeave chain its repeated question onto it. It
// completes at once when a run is already going or the queue is empty, so a second press starts
// nothing.
Pending<std::monostate> MailRoomScreen::_sendQueued()
{
    if (_st->_sending || _st->_queue.isEmpty())
        return Pending<std::monostate>::resolved({});
    const Pending<std::optional<MailSendReport>> run = _st->_sendQueued();
    _progressDialog();
    Promise<std::monostate> done;
    run.onDone(this, [this, done](const Outcome<std::optional<MailSendReport>>& report) {
        // A failed run, a run without a report and a room that has gone meanwhile all still
        // resolve the promise; otherwise whoever waits on the send would wait for good.
        if (!report.ok() || !report.value() || !isShown())
            return done.resolve({});
        const MailSendReport told = *report.value();
        _showMessages(told.messages).onDone(this, [this, done, told](const Outcome<std::monostate>&) {
            _openAnswered(told.answered, told.negotiation).onDone(this, [done](const Outcome<std::monostate>&) {
                done.resolve({});
            });
        });
    });
    return done.pending();
}

// Opens the games one at a time by calling itself with what is left. With answered {5} and
// negotiation {7, 9} it opens 5 with the notice, then 7 and 9 without one, and the call with two
// empty lists ends the chain.
Pending<std::monostate> MailRoomScreen::_openAnswered(QList<qint64> answered, QList<qint64> negotiation)
{
    if (!isShown() || (answered.isEmpty() && negotiation.isEmpty()))
        return Pending<std::monostate>::resolved({});
    // The games answered at once come first, with the notice that it is the member's move again.
    const bool hit = !answered.isEmpty();
    const qint64 gameId = hit ? answered.takeFirst() : negotiation.takeFirst();
    const QString notice = hit ? u"相手の想定図が的中し、返し手が即座に打たれました。引き続き貴方の手番です。そのまま次の着手ができます。"_s
                               : QString();
    Promise<std::monostate> done;
    // The next game waits until this board has closed and the room has refreshed, so boards do not
    // pile up. The outcome is not looked at: a game that could not be opened does not hold back
    // the rest.
    _openGameById(gameId, _kindOfGame(gameId), notice)
        .onDone(this, [this, done, answered, negotiation](const Outcome<std::monostate>&) {
            _openAnswered(answered, negotiation).onDone(this, [done](const Outcome<std::monostate>&) {
                done.resolve({});
            });
        });
    return done.pending();
}

// Shows the messages one dialog at a time with the same self-calling walk as _openAnswered;
// closing one dialog brings the next, and a room no longer shown drops the remaining ones.
Pending<std::monostate> MailRoomScreen::_showMessages(QStringList messages)
{
    if (messages.isEmpty() || !isShown())
        return Pending<std::monostate>::resolved({});
    const QString first = messages.takeFirst();
    Promise<std::monostate> done;
    _info(first).onDone(this, [this, done, messages](const Outcome<std::monostate>&) {
        _showMessages(messages).onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
    });
    return done.pending();
}

void MailRoomScreen::_progressDialog()
{
    // The dialog gets no button and stays open on an outside click: it is the sendHandled signal
    // that takes it down.
    auto* dialog = new KvDialogOf<bool>(u"メッセージウィンドウ"_s, KvDialog::Outside::staysOpen);
    dialog->setObjectName(u"mailSendProgress"_s);
    dialog->setText(_st->_sendProgress);
    const QPointer<KvDialogOf<bool>> open(dialog);
    connect(_st, &MailRoomState::sendProgress, dialog, [open](const QString& text) {
        if (open)
            open->setText(text);
    });
    connect(_st, &MailRoomState::sendHandled, dialog, [open] {
        if (open)
            open->dismiss();
    });
    (void)dialog->open(this);
}

// Resolves once the dialog has gone, whether by its button or by an outside click, since the
// answer itself is dropped.
Pending<std::monostate> MailRoomScreen::_info(const QString& text)
{
    auto* dialog = new KvDialogOf<bool>(QString(), KvDialog::Outside::closes);
    dialog->setObjectName(u"mailInfo"_s);
    dialog->setText(text);
    dialog->addButton(u"了解"_s, true, KvDialog::Button::filled);
    return dialog->open(this).map(this, [](const std::optional<bool>&) { return std::monostate{}; });
}

// Yields true when the member may leave. An empty queue needs no question; otherwise the number of
// games with a running clock picks between a plain yes or no and a three-way choice that offers
// sending first.
Pending<bool> MailRoomScreen::_confirmLeave()
{
    const MailSendQueue& queue = _st->_queue;
    if (queue.isEmpty())
        return Pending<bool>::resolved(true);
    const int running = mail_room_screen::mailClockRunningGames(queue);
    if (running == 0) {
        auto* dialog = new KvDialogOf<bool>(QString(), KvDialog::Outside::closes);
        dialog->setObjectName(u"mailLeaveQuestion"_s);
        dialog->setText(MailMsg::leaveWithQueue(queue.size()));
        dialog->addButton(u"いいえ"_s, false);
        dialog->addButton(u"はい"_s, true, KvDialog::Button::filled);
        return dialog->open(this).map(this, [](const std::optional<bool>& yes) { return yes.value_or(false); });
    }
    auto* dialog = new KvDialogOf<LeaveChoice>(QString(), KvDialog::Outside::closes);
    dialog->setObjectName(u"mailLeaveRunning"_s);
    dialog->setText(MailMsg::leaveWithRunning(queue.size(), running));
    dialog->addButton(u"退室しない"_s, LeaveChoice::stay);
    dialog->addButton(u"送信せずに出る"_s, LeaveChoice::leave);
    dialog->setInitialFocus(
        dialog->addButton(u"［送信］してから出る"_s, LeaveChoice::sendFirst, KvDialog::Button::filled));
    return dialog->open(this).flatMap(this, [this](const std::optional<LeaveChoice>& choice) {
        if (choice == LeaveChoice::leave)
            return Pending<bool>::resolved(true);
        if (choice != LeaveChoice::sendFirst)
            return Pending<bool>::resolved(false);
        // After the send the whole question is asked again: an emptied queue then answers true
        // without a dialog, while rows that are still unsent bring up the question with fresh
        // counts.
        return _sendQueued().flatMap(this, [this](const std::monostate&) {
            return isShown() ? _confirmLeave() : Pending<bool>::resolved(false);
        });
    });
}

// Entered by the lobby's 〒対局, the room lies over the lobby, and 退室 closes the lobby
// with it: a game it plays or a study it holds would end without a word, so the lobby's
// own question comes first. This room's unsent rows were asked about already.
Pending<bool> MailRoomScreen::_confirmLeaveLobby()
{
    KvNavigator* nav = isShown() ? navigator() : nullptr;
    QList<CloseReason> reasons = CloseGuard::reasons();
    reasons.removeAll(CloseReason::mailDraft);
    // A login page at the bottom of the stack means that leaving closes no lobby, so nothing is
    // asked.
    if (!nav || qobject_cast<LoginScreen*>(nav->pages().value(0)) || reasons.isEmpty())
        return Pending<bool>::resolved(true);
    auto* dialog = new KvDialogOf<bool>(u"対局室を退室しますか？"_s, KvDialog::Outside::staysOpen);
    dialog->setObjectName(u"mailLeaveLobby"_s);
    dialog->setText(close_guard_346::leaveConfirmBody348(reasons));
    QPushButton* stay = dialog->addButton(u"退室しない"_s, false, KvDialog::Button::filled);
    dialog->addButton(u"退室する"_s, true);
    dialog->setInitialFocus(stay);
    return dialog->open(this).map(this, [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

// Nothing happens during a send. Otherwise both questions come first, then the queue is saved, and
// only then is the state disposed and the page stack replaced.
Pending<std::monostate> MailRoomScreen::_leaveToLogin()
{
    if (_st->_sending)
        return Pending<std::monostate>::resolved({});
    Promise<std::monostate> done;
    _confirmLeave()
        .flatMap(this, [this](bool leave) { return leave ? _confirmLeaveLobby() : Pending<bool>::resolved(false); })
        .onDone(this, [this, done](const Outcome<bool>& leave) {
            // A question that failed counts as staying.
            if (!leave.ok() || !leave.value())
                return done.resolve({});
            _st->_saveQueueNow().onDone(this, [this, done](const Outcome<std::monostate>&) {
                KvNavigator* nav = isShown() ? navigator() : nullptr;
                if (nav) {
                    _st->dispose();
                    LoginScreen::Addresses addresses = LoginScreen::Addresses::fromBuild();
                    // The build's addresses are the base, and each one the room was opened with
                    // replaces its counterpart, so the fresh login page keeps to the same servers.
                    if (!_args.apiBase.isEmpty())
                        addresses.api = _args.apiBase;
                    if (!_args.lobbyAddress.isEmpty())
                        addresses.lobby = _args.lobbyAddress;
                    if (_args.client)
                        addresses.mail = _args.client->baseUrl();
                    // The login page the member entered from stays under the fresh one. A lobby
                    // at the bottom (the room entered by its 〒対局) goes too: its link and its
                    // place in the room's roster end with it.
                    KvPage* first = nav->pages().value(0);
                    // Worked out before the push, while the bottom page still exists; the
                    // predicate afterwards only compares pointers. Without a login page at the
                    // bottom it refuses every page, so the whole stack goes.
                    const bool keepFirst = qobject_cast<LoginScreen*>(first) != nullptr;
                    nav->pushAndRemoveUntil(new LoginScreen(std::move(addresses)),
                                            [first, keepFirst](const KvPage* page) { return keepFirst && page == first; });
                }
                done.resolve({});
            });
        });
    return done.pending();
}

void MailRoomScreen::_reportMail()
{
    const MailMessage* m = _st->_selected();
    if (m && mail_room_screen::mailMessageReportable(_st->_box, *m, _st->_me)) {
        const KvReportPick pick{m->from, report_client_314::kvMailReportText(m->title, m->body)};
        // A message without a game, whose gameId is below 1, is reported with an empty spot; game
        // 25 gives 対局#25.
        const QString spot = m->gameId >= 1 ? u"対局#"_s + QString::number(m->gameId) : QString();
        (void)report_dialog_314::showKvReportDialog(this, _args.apiBase, pick, u"mail"_s, spot, _args.wsToken);
        return;
    }
    report_dialog_314::kvReportPickFirst(this);
}

void MailRoomScreen::_insertToBody(const QString& phrase)
{
    _st->_insertToBody(phrase);
    _compose->cursorToBodyEnd();
}
