/*
 * Takes one press of the entry button from the typed credentials to a mail room or the lobby of a
 * net room. The steps call one another in a fixed order: login, update gate, rank declaration,
 * choice of room, entry; a visit to the mail room can still lead on to a net room. They share
 * _user, _name and _password, and _user must be set before the gate, because the later steps
 * dereference it. The flow deletes itself, through finish() when the page may need to be released,
 * or through drop().
 */
#include "ui/login/login_flow.h"

#include "messages/korvane_messages.h"
#include "messages/mail_msg.h"
#include "net/api/api_client.h"
#include "net/api/declare_rank_323.h"
#include "net/api/kv_relogin.h"
#include "net/api/login_renewal.h"
#include "net/lobby/lobby_member_line.h"
#include "net/mail/mail_anticipation_client.h"
#include "ui/login/declare_rank_dialog_323.h"
#include "ui/login/login_screen.h"
#include "ui/login/room_entry.h"
#include "ui/login/update_dialog.h"
#include "util/app/autofill.h"
#include "util/app/update_gate.h"
#include "util/rooms/login_rooms.h"
#include "util/store/cred_store_stub.h"
#include "util/store/env_settings_global.h"
#include "util/store/room_store_stub.h"
#include "util/text/net_error_text_322.h"

namespace {

const QString kFlowTypeBoth = QStringLiteral("入室名とパスワードを入力してください。");
const QString kFlowWrongLogin = QStringLiteral("入室名またはパスワードが違います。");
const QString kFlowRankFirst =
    QStringLiteral("ふだんの段級位をお選びいただくまでは、対局室に入れません。もう一度［入室］を押してください。");
const QString kFlowNoMemberCard =
    QStringLiteral("会員証が確かめられませんでした。しばらくしてから、もう一度お入りください。");

}  // namespace

void LoginFlow::run(LoginScreen* screen)
{
    (new LoginFlow(screen))->start();
}

// The page is the parent, so the flow cannot outlive it; a page that still exists but is no longer
// shown is caught by shown().
LoginFlow::LoginFlow(LoginScreen* screen) : QObject(screen), _screen(screen) {}

// Handlers that follow a wait ask this before they use _screen, which is null once the page has
// been destroyed.
bool LoginFlow::shown() const
{
    return _screen && _screen->isShown();
}

void LoginFlow::start()
{
    // Cleared first because openRoomLobby() reads it: left over from an earlier attempt, it would
    // switch off this login's request to change the password.
    _screen->setTempPasswordChanged(false);
    KvRelogin::end();
    _name = _screen->memberName();
    _password = _screen->password();
    // Blanks count as typed.
    if (_name.isEmpty() || _password.isEmpty()) {
        _screen->setMessage(kFlowTypeBoth);
        // The page has not been made busy yet, so there is nothing for finish() to undo.
        drop();
        return;
    }
    _screen->setBusy(true);
    _screen->setMessage(QString());
    _api = new ApiClient(_screen->addresses().api, this);
    _api->login(_name, _password).onDone(this, [this](const Outcome<ApiUser>& answer) {
        if (!shown())
            return drop();
        if (!answer.ok())
            return failLogin(answer.failure());
        loggedIn(answer.value());
    });
}

void LoginFlow::loggedIn(const ApiUser& user)
{
    _user = user;
    // The service answered: the line is up, whatever an earlier attempt showed.
    _screen->setLineNormal(true);
    KvRelogin::begin(login_renewal::renewThrough(_api), _name, _password);
    autofill::finishAutofillContext();
    // Reached only after the service has accepted the login, so a mistyped password is not stored.
    // With remembering off, the stored credentials are cleared.
    if (_screen->remember())
        cred_store_stub::saveCreds(_name, _password);
    else
        cred_store_stub::clearCreds();
    passGate();
}

void LoginFlow::passGate()
{
    const ApiUser& user = *_user;
    // A block ends the flow once its window closes and leaves the member on the login page; a
    // notice goes on to the rank declaration. The gate comes before the rank and room steps, so a
    // blocked program reaches neither.
    switch (update_gate::desktopVerdict(user.desktopMin, user.desktopLatest)) {
    case DesktopVerdict::block:
        update_dialog::desktopWindow(_screen, user.desktopBlock.value_or(QString()), true)
            .onDone(this, [this](const Outcome<bool>&) { shown() ? finish() : drop(); });
        return;
    case DesktopVerdict::notice:
        update_dialog::desktopWindow(_screen, user.desktopNotice.value_or(QString()), false)
            .onDone(this, [this](const Outcome<bool>&) { shown() ? declareRank() : drop(); });
        return;
    case DesktopVerdict::ok:
        declareRank();
        return;
    }
}

void LoginFlow::declareRank()
{
    const ApiUser& user = *_user;
    if (!declare_rank_323::kvMustDeclare(user.mustDeclareRank, user.declareRankChoices))
        return chooseRoom();
    declare_rank_dialog_323::askDeclareRankViaLobby(_screen, user.declareRankChoices, _screen->addresses().lobby,
                                                    user.wsToken)
        .onDone(this, [this](const Outcome<bool>& declared) {
            if (!shown())
                return drop();
            // A failure and a return to the login are handled alike: no room is entered, and the
            // member is told to press the button again.
            if (!declared.ok() || !declared.value()) {
                _screen->setMessage(kFlowRankFirst);
                return finish();
            }
            // The service's record after the declaration replaces the first one.
            _api->login(_name, _password).onDone(this, [this](const Outcome<ApiUser>& again) {
                if (!shown())
                    return drop();
                if (!again.ok())
                    return failLogin(again.failure());
                _user = again.value();
                chooseRoom();
            });
        });
}

void LoginFlow::chooseRoom()
{
    // The default for the member type applies only when the member has picked nothing on the page
    // and no last room is stored for this name; otherwise the page's selection stands.
    if (!_screen->picked() && !room_store_stub::loadLastRoom(_name))
        _screen->setSelectedRoom(login_rooms::defaultRoomOf(_user->memberType));
    const QString room = _screen->selectedRoom();
    if (login_rooms::isMailCategory(room))
        enterMailRoom();
    else
        enterNetRoom(room);
}

void LoginFlow::enterMailRoom()
{
    auto* client = new MailAnticipationClient(_screen->addresses().mailBase(), this);
    client->login(_name, _password)
        .flatMap(this,
                 [this, client](const MailMember& member) {
                     const QStringList fallback{QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")};
                     // The member's kinds when the service tells them; the usual three else.
                     return client->roomKinds(member.category).recover(this, [fallback](const Failure&) { return fallback; });
                 })
        .onDone(this, [this, client](const Outcome<QStringList>& kinds) {
            if (!shown())
                return drop();
            // A failed question for the room kinds does not end up here, since recover() has
            // turned it into the fallback list; a failed mail login does.
            if (!kinds.ok())
                return failMail(kinds.failure());
            const QString room = _screen->selectedRoom();
            // Saved only after the mail login succeeded, so a failed entry leaves the stored room
            // as it was.
            room_store_stub::saveLastRoom(_name, room);
            bindEnvSettingsOwner(_name);
            const std::optional<MailMember>& member = client->member();
            const QString nickname = member ? member->nickname : QString();
            MailRoomArgs args;
            args.client = client;
            args.displayName = nickname.isEmpty() ? _name : nickname;
            args.room = room;
            args.kinds = kinds.value();
            args.kids = _user->memberType == QStringLiteral("kids");
            args.memberTypeLabel = korvane_messages::memberTypeLabel(_user->memberType);
            args.apiBase = _screen->addresses().api;
            args.wsToken = _user->wsToken;
            args.mustChangePassword = _user->mustChangePassword;
            args.password = _password;
            args.lobbyAddress = _screen->addresses().lobby;
            // Captures a guarded pointer to the page and not the flow, so the callback does not
            // depend on the flow's lifetime and does nothing once the page is gone.
            args.onPasswordChanged = [screen = _screen](const QString& newPassword) {
                if (screen)
                    screen->onTempPasswordChanged(newPassword);
            };
            // The page stays busy underneath while the mail room is open.
            room_entry::pushMailRoom(_screen, std::move(args))
                .onDone(this, [this](const Outcome<std::optional<QString>>& left) {
                    if (!shown())
                        return drop();
                    // A failed outcome counts as leaving without a result. A result that names a
                    // net room continues there with the login already made; any other result only
                    // leaves a note on the page.
                    const std::optional<QString> result = left.ok() ? left.value() : std::nullopt;
                    if (const std::optional<QString> netRoom = login_rooms::mailReturnNetRoom(result))
                        return enterNetRoom(*netRoom);
                    if (result)
                        _screen->setMessage(MailMsg::loginPickRoomNote(*result));
                    finish();
                });
        });
}

void LoginFlow::enterNetRoom(const QString& room)
{
    const ApiUser& user = *_user;
    std::optional<QString> token = user.wsToken;
    // An empty token is treated as none, so that it leads to the lobby login below and is not
    // handed to the room.
    if (token && token->isEmpty())
        token.reset();
    QString memberType = user.memberType.value_or(QString());
    QString nickname = user.nickname.value_or(QString());
    if (token)
        return openRoomLobby(room, memberType, token, nickname, user.mustChangePassword);
    // No WebSocket token from the web login: a short lobby line logs in for one.
    const QString name = _name;
    const QString password = _password;
    lobby_member_line::askOnce<TUserIdentity>(this, _screen->addresses().lobby,
                                              [name, password](LobbyClient& lobby) { return lobby.login(name, password); })
        .onDone(this, [this, room, memberType, nickname, mustChange = user.mustChangePassword](
                          const Outcome<std::optional<TUserIdentity>>& answer) mutable {
            if (!shown())
                return drop();
            // The lobby's member type and nickname replace those of the web login only when they
            // are given, while its password flag is always taken over. If the line fails, the
            // token stays empty and openRoomLobby() ends the flow with a message.
            std::optional<QString> lobbyToken;
            if (answer.ok() && answer.value()) {
                const TUserIdentity& identity = *answer.value();
                if (identity.memberType)
                    memberType = *identity.memberType;
                mustChange = identity.mustChangePassword;
                if (!identity.nickname.isEmpty())
                    nickname = identity.nickname;
                if (!identity.token.isEmpty())
                    lobbyToken = identity.token;
            }
            openRoomLobby(room, memberType, lobbyToken, nickname, mustChange);
        });
}

void LoginFlow::openRoomLobby(const QString& room, QString memberType, std::optional<QString> token,
                              QString nickname, bool mustChange)
{
    if (!token) {
        _screen->setMessage(kFlowNoMemberCard);
        return finish();
    }
    // Stored only when there is a token, so a refused entry does not change the last room.
    room_store_stub::saveLastRoom(_name, room);
    bindEnvSettingsOwner(_name);
    RoomLobbyArgs args;
    args.api = _api;
    args.user = *_user;
    args.room = room;
    args.lobbyUrl = _screen->addresses().lobby;
    args.gameUrl = _screen->addresses().game;
    args.memberType = std::move(memberType);
    args.wsToken = *token;
    args.nickname = std::move(nickname);
    args.loginName = _name;
    // A temporary password replaced in the mail room is the member's password now.
    args.password = _screen->tempPasswordChanged() ? _screen->password() : _password;
    // If the flag was true and the temporary password was already replaced in the mail room, the
    // lobby receives false.
    args.mustChangePassword = mustChange && !_screen->tempPasswordChanged();
    args.mailUrl = _screen->addresses().mailBase();
    // The client is still a child of this flow until the lobby takes it. That has to happen before
    // the deletion requested by finish() is carried out, because a QObject deletes its children
    // with itself.
    _api = nullptr;
    room_entry::replaceWithRoomLobby(_screen, std::move(args));
    finish();
}

void LoginFlow::failLogin(const Failure& failure)
{
    if (failure.kind == Failure::Kind::api) {
        const int status = failure.status;
        // Other 4xx answers are shown as a wrong name or password: 401 and 404 give the fixed
        // text, while 403, 429 and 503 show the service's own. Any such answer proves that the
        // line works, so it is marked normal.
        const bool ownText = status == 403 || status == 429 || status < 400 || status > 499;
        _screen->setMessage(ownText ? failure.text : kFlowWrongLogin);
        _screen->setLineNormal(true);
    } else {
        _screen->setMessage(QStringLiteral("回線の不通状態（") + net_error_text_322::netErrorText(failure)
                            + QStringLiteral("）"));
        _screen->setLineNormal(false);
    }
    finish();
}

void LoginFlow::failMail(const Failure& failure)
{
    // A refusal by the mail service carries its own text; other failures are worded as connection
    // trouble. The page's line state is left alone here.
    if (failure.kind == Failure::Kind::mailApi)
        _screen->setMessage(QStringLiteral("メール対局室に入室できません：") + failure.text);
    else
        _screen->setMessage(net_error_text_322::kvPrefixed(QStringLiteral("メール対局室に接続できません："), failure));
    finish();
}

void LoginFlow::finish()
{
    // After openRoomLobby() the page may already have been replaced by the lobby, hence the test.
    // The deletion is deferred because the callers are often handlers of this same object.
    if (shown())
        _screen->setBusy(false);
    deleteLater();
}

void LoginFlow::drop()
{
    deleteLater();
}
