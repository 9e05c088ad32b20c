#pragma once

#include "util/ai/kv_ai_answer.h"
#include "util/async/pending.h"
#include "util/json/json.h"

#include <QPointer>

class KentouClient;

// The joint AI jobs of a study room: the AI board's home and orders travel as requests
// over the study's link instead of the AI service's API. It owns nothing; the link stays
// the study screen's, which keeps it open while the AI board is shown.
class KvAiProKentou {
public:
    explicit KvAiProKentou(KentouClient* client);

    KentouClient* client() const;

    // "ai_pro_home": the joint jobs' home, as the AI board reads it.
    Pending<KvAiAnswer> home() const;
    // "ai_pro_start" with the order body.
    Pending<KvAiAnswer> start(const Json& body) const;

private:
    Pending<KvAiAnswer> _ask(const QString& type, const std::optional<Json>& body) const;

    QPointer<KentouClient> _client;
};

namespace ai_pro_321 {

// The answer of a room's reply {"ok", "body" | "status", "error"}: accepted only when "ok"
// is true and "body" an object; otherwise the room's status (0 unless a number) and its
// error text, else the text that the room did not answer.
KvAiAnswer kvAiProAnswer(const Json& reply);
// What a joint request answers when the room said nothing.
QString kvAiProNoAnswerText();

}  // namespace ai_pro_321
