#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The answer of every request to the lesson service. It is ok only when the reply was a
// JSON object whose "ok" is true; otherwise `error` holds the text to show the member.
// The body is the whole reply object, also when not ok; an empty map when no reply
// object could be read. Its readers are lenient and bounded (lesson_bounds).
class KvLessonAnswer {
public:
    KvLessonAnswer(bool ok, QString error, Json body);

    // The answer of a request that failed or got no answer in time.
    static KvLessonAnswer failure();
    static QString failureText();

    bool ok() const { return _ok; }
    const QString& error() const { return _error; }
    const Json& body() const { return *_body; }

    // The body's value in its text form; empty when missing or null.
    QString textOf(const char* key) const;
    // The body's value as an integer: an integer as it is, a text of a decimal integer
    // (white space around it allowed); `fallback` for anything else, reals included.
    qint64 intOf(const char* key, qint64 fallback = 0) const;
    // The objects of the list under `key`, in order, other items skipped; empty when the
    // value is no list. At most lesson_bounds::kMaxRows.
    QList<Json> rows(const char* key) const;
    // The phrases of "message_red" to draw in red: texts as they are, other items in
    // their text form; empty when it is no list.
    QStringList textsOf() const;
    // The notice after a successful operation ("message"); empty when missing or null.
    QString message() const { return textOf("message"); }

private:
    bool _ok;
    QString _error;
    std::shared_ptr<const Json> _body;
};
