#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <memory>

// The answer of every request to the lesson service. It is ok only when the reply was a
// JSON object whose "ok" is true; otherwise `error` holds the text to show the member.
// The body is the whole reply object, also when not ok; an empty map when no reply
// object could be read.
class KvLessonAnswer {
public:
    KvLessonAnswer(bool ok, QString error, const Json& body);

    // The answer of a request that failed or got no answer in time.
    static KvLessonAnswer failure();
    static QString failureText();

    bool ok() const { return _ok; }
    const QString& error() const { return _error; }
    const Json& body() const { return *_body; }

    // The body's value as an integer: an integer as it is, a text of a decimal integer
    // (white space around it allowed); `fallback` for anything else, reals included.
    qint64 intOf(const char* key, qint64 fallback = 0) const;

private:
    bool _ok;
    QString _error;
    std::shared_ptr<const Json> _body;
};
