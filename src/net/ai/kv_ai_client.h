#pragma once

#include "net/ai/kv_ai_http.h"
#include "net/api/http_call.h"
#include "util/async/pending.h"

#include <QString>

#include <optional>

// The AI service's client for one API base and token. It owns nothing and needs no
// closing; its answers do not depend on it staying alive.
class KvAiClient {
public:
    KvAiClient(QString baseUrl, std::optional<QString> token, KvAiHttp sender = {});

    const QString& baseUrl() const { return _baseUrl; }
    const std::optional<QString>& token() const { return _token; }

    // The base less one trailing "/", then the path.
    QString urlOf(const QString& path) const;
    // JSON content, and the bearer token when one is given and not empty.
    http_call::Headers headers() const;

    // Whether the service is on for this member: true only when the answer is ok and its
    // "enabled" is the JSON value true; every failure answers false.
    Pending<bool> enabled() const;

private:
    QString _baseUrl;
    std::optional<QString> _token;
    KvAiHttp _sender;
};
