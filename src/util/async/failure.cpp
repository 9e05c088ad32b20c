/*
 * Renders a failure as a short technical line, adding the detail only where there is one.
 */
#include "util/async/failure.h"

QString Failure::toString() const
{
    // Without a default label the compiler can warn about an unhandled kind; the final return
    // covers values outside the enum.
    switch (kind) {
    case Kind::api:
        return QStringLiteral("API(%1): %2").arg(status).arg(text);
    case Kind::mailApi:
        return QStringLiteral("MailApi(%1): %2").arg(status).arg(text);
    case Kind::transport:
        return text.isEmpty() ? QStringLiteral("transport") : QStringLiteral("transport: ") + text;
    case Kind::timeout:
        return QStringLiteral("timeout");
    case Kind::decode:
        return text.isEmpty() ? QStringLiteral("decode") : QStringLiteral("decode: ") + text;
    case Kind::reloginRefused:
        return QStringLiteral("relogin refused");
    }
    return {};
}
