#pragma once

#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

// How the correspondence operations turn a decoded reply into their result.
namespace mail_reply {

// The reply read into its record by `reader` (a reply → std::optional<T>); a reply the
// record cannot be read from fails the call with a decode failure naming `what`.
template <class T, class Reader>
Pending<T> read(QObject* context, const Pending<Json>& reply, Reader reader, const char* what)
{
    return reply.flatMap(context, [reader, what](const Json& map) {
        std::optional<T> record = reader(map);
        return record ? Pending<T>::resolved(std::move(*record))
                      : Pending<T>::failed(Failure::decode(QStringLiteral("unreadable %1").arg(QLatin1String(what))));
    });
}

// The result, or `empty` when the server answered 404; every other failure passes on.
template <class T>
Pending<T> emptyOn404(QObject* context, const Pending<T>& result, T empty)
{
    Promise<T> promise;
    result.onDone(context, [promise, empty = std::move(empty)](const Outcome<T>& o) {
        if (o.ok())
            promise.resolve(o.value());
        else if (o.failure().kind == Failure::Kind::mailApi && o.failure().status == 404)
            promise.resolve(empty);
        else
            promise.reject(o.failure());
    });
    return promise.pending();
}

// The result, or null on any failure.
template <class T>
Pending<std::optional<T>> nullOnFailure(QObject* context, const Pending<T>& result)
{
    return result.map(context, [](const T& value) { return std::optional<T>(value); })
        .recover(context, [](const Failure&) { return std::optional<T>(); });
}

}  // namespace mail_reply
