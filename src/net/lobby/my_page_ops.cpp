/*
 * Binds the operations of the member page to a lobby line. Each callback holds its own copy of the
 * line holder and the token, asks the holder for a usable client when it is called, and sends its
 * request through a relogin wrapper, which supplies the token for the sending. Without a usable
 * client the callback resolves to nothing at once, so the page handles that like a request that
 * got no answer.
 */
#include "net/lobby/my_page_ops.h"

#include "net/api/relogin_322.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/my_page_answers.h"
#include "util/json/json.h"

#include <QPointer>

namespace {

using Token = std::optional<QString>;
using MapAnswer = Pending<std::optional<Json>>;

// The line while it may be used, else null.
class OpsLine {
public:
    OpsLine(LobbyClient* line, std::function<bool()> usable) : _line(line), _usable(std::move(usable)) {}

    // An empty `_usable` sets no condition and must not be called, as an empty std::function
    // throws. The line is tested first, so the condition is not asked once the client is gone.
    LobbyClient* get() const { return _line && (!_usable || _usable()) ? _line.data() : nullptr; }

private:
    // Becomes null when the client is destroyed, so the callbacks may outlive it.
    QPointer<LobbyClient> _line;
    std::function<bool()> _usable;
};

// One map request through kvWithRelogin; nothing without a usable line.
template <class Send>
MapAnswer mapRequest(const OpsLine& line, const Token& token, Send send)
{
    LobbyClient* client = line.get();
    if (!client)
        return MapAnswer::resolved(std::nullopt);
    QPointer<LobbyClient> held(client);
    // The sending can come after this function has returned, so the client is checked again
    // through `held`. It must use `t`, the token handed in by the wrapper, and not the `token`
    // given at the start.
    return relogin_322::kvWithRelogin(client, token, [held, send](const Token& t) {
        return held ? send(*held, t) : MapAnswer::resolved(std::nullopt);
    });
}

// One state request through kvStateWithRelogin; nothing without a usable line.
template <class T, class Send>
Pending<std::optional<T>> stateRequest(const OpsLine& line, const Token& token, Send send)
{
    LobbyClient* client = line.get();
    if (!client)
        return Pending<std::optional<T>>::resolved(std::nullopt);
    QPointer<LobbyClient> held(client);
    // Both functions test `held` before touching the client; once it is gone, the sending gives
    // nothing and the login question gives false.
    return relogin_322::kvStateWithRelogin<T>(
        client, token,
        [held, send](const Token& t) { return held ? send(*held, t) : Pending<std::optional<T>>::resolved(std::nullopt); },
        [held] { return held && held->takeNeedLogin(); });
}

}  // namespace

namespace my_page_ops {

MyPageOps overLine(LobbyClient* line, const std::optional<QString>& token, std::function<bool()> usable)
{
    // The condition is stored, not asked here, so a line that becomes usable later works with
    // callbacks made earlier.
    const OpsLine l(line, std::move(usable));
    MyPageOps ops;
    ops.onChangeNames = [l, token](qint64 slot, const QString& id, const QString& nickname) {
        // Captured by value, because the references to the texts may not last until the request is
        // sent.
        return mapRequest(l, token, [=](LobbyClient& c, const Token& t) { return c.changeNames(t, slot, id, nickname); });
    };
    ops.onChangePassword = [l, token](const QString& current, const QString& next) {
        // Needed here as well as in mapRequest(), because map() takes the client as its context;
        // the condition is thus asked twice.
        LobbyClient* client = l.get();
        if (!client)
            return MapAnswer::resolved(std::nullopt);
        return mapRequest(l, token, [=](LobbyClient& c, const Token& t) { return c.changePassword(t, current, next); })
            .map(client, [next](const std::optional<Json>& answer) {
                // The new password is passed on only once the service has accepted it; after a
                // refusal or no answer KvRelogin is not told. The answer itself goes on to the
                // page unchanged.
                if (my_page_answers::answerOk(answer))
                    KvRelogin::passwordChanged(next);
                return answer;
            });
    };
    ops.onFeePayState = [l, token] {
        return stateRequest<KvFeeCredit>(l, token, [](LobbyClient& c, const Token& t) { return c.feeCreditState(t); });
    };
    ops.onFeePayPage = [l, token] {
        return mapRequest(l, token, [](LobbyClient& c, const Token& t) { return c.feeCardPage(t); });
    };
    ops.onFeePayRemove = [l, token] {
        return mapRequest(l, token, [](LobbyClient& c, const Token& t) { return c.feeCardRemove(t); });
    };
    ops.onWithdrawState = [l, token] {
        return stateRequest<KvWithdraw>(l, token, [](LobbyClient& c, const Token& t) { return c.withdrawState(t); });
    };
    ops.onWithdrawApply = [l, token](const QString& password, const QString& reason) {
        return mapRequest(l, token,
                          [=](LobbyClient& c, const Token& t) { return c.withdrawApply(t, password, reason); });
    };
    ops.onWithdrawCancel = [l, token] {
        return mapRequest(l, token, [](LobbyClient& c, const Token& t) { return c.withdrawCancel(t); });
    };
    return ops;
}

}  // namespace my_page_ops
