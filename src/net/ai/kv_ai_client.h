#pragma once

#include "net/ai/kv_ai_http.h"
#include "net/api/http_call.h"
#include "util/ai/kv_ai_answer.h"
#include "util/async/pending.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct KvAiGameRef;
struct KvAiOrder;

// The AI service's client for one API base and token. It owns nothing and needs no
// closing; its answers do not depend on it staying alive.
class KvAiClient {
public:
    KvAiClient(QString baseUrl, std::optional<QString> token, KvAiHttp sender = {});

    const QString& baseUrl() const { return _baseUrl; }
    const std::optional<QString>& token() const { return _token; }

    using Query = QList<std::pair<QString, QString>>;

    // The base less one trailing "/", then the path, then "?" and the query's entries in
    // order as key=value joined by "&", each encoded as a form component (unreserved
    // characters kept, a blank "+", every other UTF-8 byte %XX).
    QString urlOf(const QString& path, const Query& query = {}) const;
    // JSON content, and the bearer token when one is given and not empty.
    http_call::Headers headers() const;

    // Whether the service is on for this member: true only when the answer is ok and its
    // "enabled" is the JSON value true; every failure answers false.
    Pending<bool> enabled() const;
    // The game's AI home (read as KvAiHome): POST {"gid", "kind", "moves"}.
    Pending<KvAiAnswer> home(const KvAiGameRef& game) const;
    // Orders a job ("job_id", "notice"): POST {"info_id", "type", "side", …}.
    Pending<KvAiAnswer> start(qint64 infoId, const KvAiOrder& order) const;
    // One job ("job" read as KvAiJobBrief, its "result" read as KvAiResult into the answer's
    // result): GET with "id". The reply may hold what a job's answer for a game of
    // `gameMoves` moves can; it is read in turns for `context` and not once it is gone.
    Pending<KvAiAnswer> job(qint64 id, qsizetype gameMoves, QObject* context) const;

private:
    QString _baseUrl;
    std::optional<QString> _token;
    KvAiHttp _sender;
};
