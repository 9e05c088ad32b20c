#pragma once

#include "net/api/kv_relogin.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Member requests over the lobby link that renew the login once when the answer asks
// for it, and repeat the request once with the renewed token. Each wrapper's steps run
// bound to `context`: when it goes, the chain ends with it.
namespace relogin_322 {

// A member request taking the token to send; completes with its answer or none (a failed
// request counts as none).
template <class T>
using Request = std::function<Pending<std::optional<T>>(const std::optional<QString>& token)>;

// An error message of the game, lobby or study link whose "code" is "need_login".
bool kvNeedLoginCode(const Json& message);
// A result map whose "ok" is not true and whose "error" reads as a need-login text.
bool kvNeedLogin(const std::optional<Json>& result);
// {"ok": false, "error": the entry-expired text}.
Json kvEntryExpiredResult();

// For requests answering result maps {"ok", "error", …}.
Pending<std::optional<Json>> kvWithRelogin(QObject* context, const std::optional<QString>& token,
                                           const Request<Json>& request);

namespace detail {
template <class V>
Pending<std::optional<V>> orNone(QObject* context, const Pending<std::optional<V>>& pending)
{
    return pending.recover(context, [](const Failure&) { return std::optional<V>(); });
}
}  // namespace detail

// For requests answering typed records, which answer none on a need-login error;
// `takeNeedLogin` answers whether the lobby link saw one since it was last asked and
// clears that flag.
template <class T>
Pending<std::optional<T>> kvStateWithRelogin(QObject* context, const std::optional<QString>& token,
                                             const Request<T>& request, const std::function<bool()>& takeNeedLogin)
{
    using Result = Pending<std::optional<T>>;
    takeNeedLogin();  // a stale flag from an earlier request must not trigger a renewal
    const std::optional<QString> t = KvRelogin::current(token);
    return detail::orNone(context, request(t))
        .flatMap(context, [context, t, request, takeNeedLogin](const std::optional<T>& r) -> Result {
            if (r) {
                KvRelogin::passed(t);
                return Result::resolved(r);
            }
            if (!takeNeedLogin())
                return Result::resolved(std::nullopt);
            return detail::orNone(context, KvRelogin::renewAfter(t))
                .flatMap(context, [context, request, takeNeedLogin](const std::optional<QString>& n) -> Result {
                    if (!n || n->isEmpty())
                        return Result::resolved(std::nullopt);
                    return detail::orNone(context, request(n))
                        .map(context, [n, takeNeedLogin](const std::optional<T>& r2) {
                            if (r2)
                                KvRelogin::passed(n);
                            else if (takeNeedLogin())
                                KvRelogin::halt();
                            return r2;
                        });
                });
        });
}

}  // namespace relogin_322
