#pragma once

#include "util/ai/kv_ai_result.h"
#include "util/json/json.h"

#include <QString>

#include <optional>

// The result of every request to the AI service, over HTTP or the study link: whether
// the service accepted it, the whole reply object (also when not accepted; an empty
// object when nothing could be read), the text to show when not accepted, and the HTTP
// status of the reply (0 when no reply object was read).
struct KvAiAnswer {
    bool ok = false;
    Json body = Json::object();
    QString error;
    int status = 0;
    // The reply came and held more than its request's answer can mean, so it was not read:
    // asking again brings the same reply.
    bool beyondBounds = false;
    // A job's answer only: "job"."result" when it is an object, read as records. Its
    // positions are taken out of the body's tree to be read a share at a time, so the
    // body's "pos" list is empty.
    std::optional<KvAiResult> result;

    // The answer of a reply of HTTP status `status` read as `read`: accepted only when its
    // "ok" is the JSON value true, else with the text of its "error" (the unreachable text
    // when it has none); a value that is no object is no reply at all.
    static KvAiAnswer ofReply(int status, Json read);
    // The answer when no reply object came: the client's own wording, status 0.
    static KvAiAnswer unreachable();
    static QString unreachableText();
    // The answer to a reply refused for its size: status 0 as for any reply not read, and
    // words that say what happened rather than that the service was out of reach.
    static KvAiAnswer beyondGame();
    static QString beyondGameText();
};
