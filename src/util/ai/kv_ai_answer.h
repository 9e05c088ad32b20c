#pragma once

#include "util/json/json.h"

#include <QString>

// The result of every request to the AI service, over HTTP or the study link: whether
// the service accepted it, the whole reply object (also when not accepted; an empty
// object when nothing could be read), the text to show when not accepted, and the HTTP
// status of the reply (0 when no reply object was read).
struct KvAiAnswer {
    bool ok = false;
    Json body = Json::object();
    QString error;
    int status = 0;

    // The answer when no reply object came: the client's own wording, status 0.
    static KvAiAnswer unreachable();
    static QString unreachableText();
};
