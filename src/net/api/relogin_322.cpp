/*
 * Recognises need-login answers and lets a request for a result map survive one of them.
 * kvWithRelogin() sends the newest token, reports a good answer through KvRelogin::passed(), and
 * on need-login renews and repeats the request once.
 */
#include "net/api/relogin_322.h"

#include "util/json/json.h"
#include "util/text/net_error_text_322.h"

namespace relogin_322 {

bool kvNeedLoginCode(const Json& message)
{
    return kvjson::stringOr(message, "code") == QLatin1String("need_login");
}

bool kvNeedLogin(const std::optional<Json>& result)
{
    if (!result)
        return false;
    // A true "ok" wins over any error text; a missing or non-boolean "ok" leaves the decision to
    // the text.
    const Json* ok = kvjson::member(*result, "ok");
    if (ok && ok->is_boolean() && ok->get<bool>())
        return false;
    return net_error_text_322::kvIsNeedLoginText(kvjson::textOrNone(*result, "error"));
}

Json kvEntryExpiredResult()
{
    Json map = Json::object();
    map["ok"] = false;
    map["error"] = kvjson::fromQString(net_error_text_322::kvEntryExpiredText());
    return map;
}

Pending<std::optional<Json>> kvWithRelogin(QObject* context, const std::optional<QString>& token,
                                           const Request<Json>& request)
{
    using Result = Pending<std::optional<Json>>;
    const std::optional<QString> t = KvRelogin::current(token);
    return detail::orNone(context, request(t)).flatMap(context, [context, t, request](const std::optional<Json>& r) {
        if (!kvNeedLogin(r)) {
            // A failed request arrives here as none, which is not a need-login but does not prove
            // the token either.
            if (r)
                KvRelogin::passed(t);
            return Result::resolved(r);
        }
        return detail::orNone(context, KvRelogin::renewAfter(t))
            .flatMap(context, [context, request](const std::optional<QString>& n) {
                if (!n || n->isEmpty())
                    return Result::resolved(kvEntryExpiredResult());
                return detail::orNone(context, request(n)).map(context, [n](const std::optional<Json>& r2) {
                    if (!kvNeedLogin(r2)) {
                        if (r2)
                            KvRelogin::passed(n);
                        return r2;
                    }
                    // Even the renewed token was refused, so renewal stops for all users of the
                    // shared state and no third request is sent.
                    KvRelogin::halt();
                    return std::optional<Json>(kvEntryExpiredResult());
                });
            });
    });
}

}  // namespace relogin_322
