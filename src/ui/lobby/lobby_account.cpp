/*
 * Runs the lobby's account commands over the lobby's own client: it opens the settings page with a
 * freshly read member record, and sends password changes. The member page and the forced-change
 * dialog both end in _changePasswordFor, so the password copies are updated in one place. The
 * object is a child of the screen and works on the screen's state; its own flag keeps out a second
 * opening while the record is being read.
 */
#include "ui/lobby/lobby_account.h"

#include "net/api/relogin_322.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/my_page_answers.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/lobby/room_lobby_state.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/temp_password_334.h"
#include "util/json/json.h"
#include "util/store/cred_store_stub.h"
#include "util/store/env_settings_global.h"

#include <QCoreApplication>
#include <QPointer>

LobbyAccount::LobbyAccount(RoomLobbyScreen& screen) : QObject(&screen), _s(screen) {}

MyPageOps LobbyAccount::_myPageOps()
{
    // The check travels inside the returned operations, so it holds a QPointer and answers false
    // once the screen is destroyed or hidden.
    QPointer<RoomLobbyScreen> screen(&_s);
    MyPageOps ops = my_page_ops::overLine(_s._st->_lobby, _s._args.wsToken, [screen] { return screen && screen->isShown(); });
    // Replaces the plain password change with the one that also updates the stored copies.
    // _changePasswordFor builds its own plain set of operations, so the replacement does not call
    // itself.
    ops.onChangePassword = [this](const QString& current, const QString& next) { return _changePasswordFor(current, next); };
    return ops;
}

Pending<std::optional<Json>> LobbyAccount::_changePasswordFor(const QString& current, const QString& next)
{
    const QString loginName = _s._args.loginName;
    // The member page's operation renews the token once and tells the re-login state.
    return my_page_ops::overLine(_s._st->_lobby, _s._args.wsToken)
        .onChangePassword(current, next)
        .map(this, [this, next, loginName](const std::optional<Json>& answer) {
            if (my_page_answers::answerOk(answer)) {
                // An answer that is not ok leaves both the lobby's password and the remembered one
                // as they were.
                _s._st->_pwNow = next;
                // Only a remembered login of this name follows; also after the lobby closed.
                cred_store_stub::loadCreds().then(QCoreApplication::instance(),
                                                  [loginName, next](const std::optional<KvCreds>& creds) {
                                                      if (creds && creds->name == loginName)
                                                          cred_store_stub::saveCreds(loginName, next);
                                                  });
            }
            return answer;
        });
}

void LobbyAccount::_openSettings()
{
    if (_opening)
        return;
    _opening = true;
    // The client can be gone by the time the read runs or is repeated. The read then resolves to
    // no record, and no new login is asked for.
    QPointer<LobbyClient> link(_s._st->_lobby);
    relogin_322::kvStateWithRelogin<KvMemberInfo>(
        this, _s._args.wsToken,
        [link](const std::optional<QString>& t) {
            return link ? link->memberInfo(t) : Pending<std::optional<KvMemberInfo>>::resolved(std::nullopt);
        },
        [link] { return link && link->takeNeedLogin(); })
        .onDone(this, [this](const Outcome<std::optional<KvMemberInfo>>& read) {
            // Cleared before the early return below and for a failed read too; otherwise a lobby
            // hidden during the read would refuse "設定" from then on.
            _opening = false;
            KvNavigator* navigator = _s.isShown() ? _s.navigator() : nullptr;
            if (!navigator)
                return;
            // Without the record the screen opens without its member page.
            const std::optional<KvMemberInfo> record = read.ok() ? read.value() : std::nullopt;
            auto* screen = new SettingsScreen(gEnvSettings(), record, _myPageOps());
            navigator->push(static_cast<KvPageOf<GameEnvSettings>*>(screen))
                .onDone(this, [this](const Outcome<std::optional<GameEnvSettings>>&) {
                    // The study span goes out also when nothing was changed.
                    if (LobbyClient* link = _s._st->_lobby)
                        link->setReviewSpan(gEnvSettings().kentouUpper);
                    if (_s.isShown())
                        _s._applyRoom();
                });
        });
}

void LobbyAccount::_askChangeTempPassword()
{
    // loginPwNow() is called when a new password is submitted, not when the dialog opens, so the
    // current password sent is the one valid at that moment.
    temp_password_334::askChangeTempPassword(&_s, [this](const QString& next) {
        return _changePasswordFor(_s.loginPwNow(), next);
    }).then(this, [this](const std::optional<QString>& changed) {
        if (changed)
            _s._snack(QStringLiteral("パスワードを変更しました。ありがとうございました。"));
    });
}
