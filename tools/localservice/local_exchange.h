#pragma once

#include "util/json/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One request as the service received it, copied out of the HTTP server before the
// handler returns (its own request object cannot outlive the handler).
struct LocalRequest {
    QByteArray method;
    QString path;
    QString query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (compared without case), empty when missing.
    QByteArray header(const QByteArray& name) const;
    // The token of an "Authorization: Bearer …" header.
    std::optional<QString> bearer() const;
    // The body as JSON (discarded when it is not JSON).
    Json json() const;
};

// The answer to one request.
struct LocalAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";

    static LocalAnswer json(int status, const Json& value);
};
