/*
 * Carries out the lobby's room changes, guide, rest switch and mail room entry, and polls the mail
 * inbox. Changing between real-time rooms reuses the open lobby link, while the mail room gets a
 * client of its own and is pushed as a separate screen. The poll writes its counts to the shared
 * RoomLobbyState, redraws what shows them and may raise the office notice. Steps that wait for an
 * answer check isShown again before touching the screen, since the member may have left meanwhile.
 */
#include "ui/lobby/lobby_room_moves.h"

#include "messages/korvane_messages.h"
#include "messages/lobby_msg.h"
#include "net/lobby/lobby_client.h"
#include "net/mail/mail_anticipation_client.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/game/game_screen.h"
#include "ui/lobby/lobby_lesson_room.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/lobby/room_lobby_state.h"
#include "ui/mail/mail_room_screen.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/rooms/korvane_rooms.h"
#include "util/store/env_settings_global.h"
#include "util/store/notice_store_stub.h"
#include "util/text/net_error_text_322.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kMovesMailByLogin = QStringLiteral("メール対局室へは、ログイン画面でメール対局を選んで入室してください");
const QString kMovesOffice = QStringLiteral("事務局");
// Who runs the service, as the guide names it.
const QString kMovesOperator = QStringLiteral("コルヴァンは、コルヴァン事務局が運営しております。");

QLabel* movesText(const QString& text, bool small = false, bool bold = false)
{
    auto* label = new QLabel(text);
    // Plain text keeps a member name containing markup characters from being rendered as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    // Small text is 1.5 points below the label's default, so 9 points become 7.5.
    if (small)
        font.setPointSizeF(font.pointSizeF() - 1.5);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

std::optional<qint64> movesRoomId(const QString& room)
{
    // Membership is tested first because value() would return 0 for an unknown name. An empty
    // result also serves _mailRoomLeft as the sign that a name is not a real-time room.
    const QHash<QString, int>& ids = korvane_rooms::kvRoomIdsByName();
    return ids.contains(room) ? std::optional<qint64>(ids.value(room)) : std::nullopt;
}

}  // namespace

LobbyRoomMoves::LobbyRoomMoves(RoomLobbyScreen& screen) : QObject(&screen), _s(screen) {}

void LobbyRoomMoves::start()
{
    _refreshMailCount();
    // The timer keeps running while the lobby is hidden or boards are open; those ticks just skip
    // the poll.
    _s._st->_mailTimer = Clock::current().periodic(kMailPollMs, this, [this] {
        if (_s.isShown() && !_s._st->_boardsOpen)
            _refreshMailCount();
    });
}

void LobbyRoomMoves::_switchNetRoom(const QString& room)
{
    RoomLobbyState& st = *_s._st;
    st._room = room;
    const std::optional<qint64> id = movesRoomId(room);
    // Seeking is tracked per room: it is taken up again when the new room is in _seekRooms and is
    // off for a name without an id.
    st._seeking = id && st._seekRooms.contains(*id);
    // The same socket carries the new online message, and keeps it for reconnecting.
    st._lobby->connectWithToken(_s._args.wsToken, id, gEnvSettings().kentouUpper);
    // Conditions, member list and games are sent or requested again for the new room before the
    // screen is redrawn for it.
    st._lobby->setConds(st._conds);
    st._lobby->requestList();
    const std::optional<int> games = _s.roomId();
    st._lobby->requestGames(games ? std::optional<qint64>(*games) : std::nullopt);
    _s._applyRoom();
    _s.lessonRoom()._refreshLessonHome();
}

void LobbyRoomMoves::_flipAway()
{
    RoomLobbyState& st = *_s._st;
    // The flag flips and the screen follows at once, without waiting for the server, which is told
    // last.
    st._away = !st._away;
    _s._showSubRow();
    _s._showToolBar();
    st._lobby->setAway(st._away);
}

Pending<std::monostate> LobbyRoomMoves::_refreshMailCount()
{
    // Callers during a running poll get the same pending result, so no second request is sent.
    if (_polling)
        return *_polling;
    // Without both a login name and a password there is no poll; the caller gets a completed
    // result and the counts stay as they are.
    if (_s._args.loginName.isEmpty() || _s.loginPwNow().isEmpty())
        return Pending<std::monostate>::resolved({});
    Promise<std::monostate> done;
    // Set before the poll starts, because its completion resets _polling. In the other order, a
    // poll that finished at once would leave a finished result behind for later callers to join.
    // For the same reason the return below uses done and not _polling.
    _polling = done.pending();
    _pollInbox(done);
    return done.pending();
}

void LobbyRoomMoves::_pollInbox(Promise<std::monostate> done)
{
    RoomLobbyState& st = *_s._st;
    // Created on the first poll and kept in the shared state, so later polls can reuse its token.
    if (!st._mailClient)
        st._mailClient = new MailAnticipationClient(_s.mailBase(), &_s);
    MailAnticipationClient* client = st._mailClient;
    // Logs in only when the client holds no token; otherwise the chain starts from an already
    // completed step.
    const Pending<std::monostate> ready =
        client->token() ? Pending<std::monostate>::resolved({})
                        : client->login(_s._args.loginName, _s.loginPwNow()).map(this, [](const MailMember&) {
                              return std::monostate();
                          });
    ready
        .flatMap(this,
                 [this, client](std::monostate) {
                     const std::optional<MailMember>& member = client->member();
                     // The inbox is looked up by nickname, with the lobby name as fallback. If
                     // both are empty no request is made, and the empty result leaves the counts
                     // unchanged.
                     const QString name = member && !member->nickname.isEmpty() ? member->nickname : _s.myName();
                     if (name.isEmpty())
                         return Pending<std::optional<MailBoxData>>::resolved(std::nullopt);
                     return client->inboxData(name).map(
                         this, [](const MailBoxData& box) { return std::optional<MailBoxData>(box); });
                 })
        .onDone(this, [this, done](const Outcome<std::optional<MailBoxData>>& box) {
            // Reset before done is resolved, so a waiter that asks for another poll starts a new
            // one instead of joining this finished one.
            _polling.reset();
            // A failed poll leaves the counts as they were, without a word.
            if (box.ok() && box.value() && _s.isShown()) {
                qint64 office = 0;
                // Each condition counts as 0 or 1, so a message adds 1 only if it is unread,
                // personal and from the office. Two such messages among five unread ones give 2
                // here, while the total comes from the box itself.
                for (const MailMessage& m : box.value()->messages)
                    office += m.unread && m.personal && m.from == kMovesOffice;
                RoomLobbyState& st = *_s._st;
                st._mailUnread = box.value()->unread;
                st._officeUnread = office;
                _s._showSubRow();
                _s._showTelop();
                // Runs after the counts are stored, since it decides by _officeUnread.
                _maybeShowNotice();
            }
            done.resolve({});
        });
}

void LobbyRoomMoves::_maybeShowNotice()
{
    RoomLobbyState& st = *_s._st;
    if (!_s.isShown() || st._noticeShown || st._officeUnread <= 0)
        return;
    // Set when the dialog is scheduled, not when it opens, so a second poll finishing in between
    // cannot schedule another.
    st._noticeShown = true;
    // After the frame that shows the new counts.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_s.isShown())
                return;
            auto* dialog = new KvDialogOf<bool>(QStringLiteral("事務局からのお知らせ"), KvDialog::Outside::closes);
            // The count is read when the dialog opens, so it is the latest one and not the one at
            // scheduling time.
            dialog->setText(lesson_logic_227::lessonNoticeDialogBody(_s._st->_officeUnread));
            dialog->addButton(QStringLiteral("了解"), true);
            dialog->open(&_s);
        },
        Qt::QueuedConnection);
}

void LobbyRoomMoves::_showGuide()
{
    auto* dialog = new KvDialogOf<bool>(korvane_messages::kvTitle(QStringLiteral("案内")), KvDialog::Outside::closes);
    auto* column = new QWidget;
    column->setMinimumWidth(380);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(movesText(LobbyMsg::welcome(_s._st->_member, _s.myName()), false, true));
    lines->addWidget(movesText(kMovesOperator));
    lines->addWidget(movesText(QStringLiteral("対局室：") + _s._st->_room, true));
    lines->addWidget(movesText(QStringLiteral("上のボタンをタップして、必ず着手練習を行ってください。"), true));
    auto* practice = new QPushButton(QStringLiteral("着手練習（練習碁盤）"));
    lines->addWidget(practice);
    // The guide is finished first, then the practice board is pushed, provided the lobby is still
    // shown and has a navigator.
    connect(practice, &QPushButton::clicked, dialog, [this, dialog] {
        dialog->finish(true);
        if (KvNavigator* navigator = _s.isShown() ? _s.navigator() : nullptr)
            navigator->push(new GameScreen(GameMode::realtime, 9, _s.isKids()));
    });
    const QString loginName = _s._args.loginName;
    // This button appears only for a member who has hidden the play explanation; pressing it
    // stores false so that the window comes up again.
    if (notice_store_stub::loadHidePlayRequest(loginName)) {
        auto* again = new QPushButton(QStringLiteral("［対局］の説明の窓を、また出す"));
        lines->addWidget(again);
        connect(again, &QPushButton::clicked, dialog, [dialog, loginName] {
            notice_store_stub::saveHidePlayRequest(loginName, false);
            dialog->finish(true);
        });
    }
    dialog->setContent(column);
    dialog->addButton(QStringLiteral("了解"), true);
    dialog->open(&_s);
}

// Offers the rooms as radio buttons that finish the dialog on the first click, so there is no
// separate confirmation. The result is the room's internal name, not the display name on the
// button.
void LobbyRoomMoves::_roomMove()
{
    auto* dialog = new KvDialogOf<QString>(korvane_messages::kvTitle(QStringLiteral("対局室")), KvDialog::Outside::closes);
    auto* column = new QWidget;
    auto* entries = new QVBoxLayout(column);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(4);
    const QString current = _s._st->_room;
    const auto section = [&](const QString& label, const QStringList& rooms) {
        entries->addWidget(movesText(label, true, true));
        for (const QString& room : rooms) {
            auto* entry = new QRadioButton(korvane_rooms::kvRoomDisplayName(room));
            entry->setObjectName(room);
            // Marking the current room does not end the dialog, because clicked is emitted for a
            // user's click and not for setChecked.
            entry->setChecked(room == current);
            entries->addWidget(entry);
            // The room is captured by value because the loop variable is gone by the time of the
            // click.
            connect(entry, &QRadioButton::clicked, dialog, [dialog, room] { dialog->finish(room); });
        }
    };
    section(QStringLiteral("プロ対局室"), {QStringLiteral("イベント対局"), QStringLiteral("タイトル棋戦")});
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    entries->addWidget(divider);
    section(QStringLiteral("ネット対局"), {QStringLiteral("公式対局室"), QStringLiteral("ぽるめ対局室"), QStringLiteral("交遊対局室"),
                                          QStringLiteral("指導対局室"), QStringLiteral("自由対局室")});
    dialog->setContent(column);
    dialog->open(&_s).then(this, [this](const std::optional<QString>& chosen) {
        // Dismissing the dialog gives no choice, and picking the current room changes nothing, so
        // neither reconnects the link.
        if (chosen && _s.isShown() && *chosen != _s._st->_room)
            _switchNetRoom(*chosen);
    });
}

void LobbyRoomMoves::_moveToMailRoom(const std::optional<QString>& room)
{
    // A second press while login or the room list is still on its way is ignored.
    if (_enteringMail)
        return;
    if (_s._args.loginName.isEmpty() || _s.loginPwNow().isEmpty()) {
        _s._snack(kMovesMailByLogin);
        return;
    }
    _enterMailRoom(room);
}

void LobbyRoomMoves::_enterMailRoom(const std::optional<QString>& room)
{
    _enteringMail = true;
    // A separate client from the inbox poll's: it is handed to the mail room on success and
    // deleted here when entry fails.
    auto* client = new MailAnticipationClient(_s.mailBase(), this);
    client->login(_s._args.loginName, _s.loginPwNow())
        .flatMap(this,
                 [this, client](const MailMember& member) {
                     const QStringList usual{QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")};
                     // The usual three when the service does not tell the member's kinds.
                     return client->roomKinds(member.category).recover(this, [usual](const Failure&) { return usual; });
                 })
        .onDone(this, [this, client, room](const Outcome<QStringList>& kinds) {
            // Cleared before any of the exits below, so the member can try again after a failure.
            _enteringMail = false;
            KvNavigator* navigator = _s.isShown() ? _s.navigator() : nullptr;
            // A failure is reported to the member. If the entry succeeded but the lobby has left
            // the screen, the client is dropped without a notice.
            if (!kinds.ok() || !navigator) {
                client->deleteLater();
                if (!kinds.ok())
                    _failMailEntry(kinds.failure());
                return;
            }
            const std::optional<MailMember>& member = client->member();
            MailRoomArgs args;
            args.client = client;
            args.displayName = member && !member->nickname.isEmpty() ? member->nickname : _s.myName();
            args.room = room.value_or(QString());
            args.kinds = kinds.value();
            args.kids = _s.isKids();
            args.memberTypeLabel = _s._st->_member;
            args.apiBase = _s.apiBase();
            args.wsToken = _s._args.wsToken;
            navigator->push(new MailRoomScreen(std::move(args)))
                .onDone(this, [this](const Outcome<std::optional<QString>>& left) {
                    // A failed outcome counts as leaving without having picked a room.
                    _mailRoomLeft(left.ok() ? left.value() : std::nullopt);
                });
        });
}

void LobbyRoomMoves::_failMailEntry(const Failure& failure)
{
    // A refusal by the mail service is shown with its own text; other failures go through the
    // common network error wording.
    if (failure.kind == Failure::Kind::mailApi)
        _s._snack(QStringLiteral("メール対局室に入室できません：") + failure.text);
    else
        _s._snack(net_error_text_322::kvPrefixed(QStringLiteral("メール対局室に接続できません："), failure));
}

void LobbyRoomMoves::_mailRoomLeft(const std::optional<QString>& result)
{
    if (!_s.isShown())
        return;
    // The current setting is sent to the lobby link again on return, as after watching games.
    _s._st->_lobby->setReviewSpan(gEnvSettings().kentouUpper);
    // The room switch waits for the poll, which completes even when it fails, so a mail error
    // cannot block it. It happens only if the result names a real-time room other than the current
    // one; a mail room's name has no id here and leaves the lobby where it is.
    _refreshMailCount().onDone(this, [this, result](const Outcome<std::monostate>&) {
        if (result && _s.isShown() && movesRoomId(*result) && *result != _s._st->_room)
            _switchNetRoom(*result);
    });
}
