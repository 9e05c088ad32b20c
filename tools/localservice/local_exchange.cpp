/*
 * Looks up headers, the bearer token and JSON in a copied request, and dumps a JSON value into an
 * answer.
 */
#include "localservice/local_exchange.h"

#include "util/json/json.h"

QByteArray LocalRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

std::optional<QString> LocalRequest::bearer() const
{
    const QByteArray value = header("Authorization");
    // The scheme must match in case and end in one blank: "Bearer abc" gives "abc", "bearer abc"
    // nothing.
    if (!value.startsWith("Bearer "))
        return std::nullopt;
    return QString::fromUtf8(value.mid(7));
}

Json LocalRequest::json() const
{
    return kvjson::parse(QByteArrayView(body));
}

LocalAnswer LocalAnswer::json(int status, const Json& value)
{
    return {status, kvjson::dumpBytes(value), "application/json; charset=utf-8"};
}
