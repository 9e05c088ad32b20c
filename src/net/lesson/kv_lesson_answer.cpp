/*
 * Wraps one reply of the lesson service and reads its members without ever failing the caller. The
 * constructor settles the body's shape once, and the readers rely on that and cap what they hand
 * out.
 */
#include "net/lesson/kv_lesson_answer.h"

#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/text/code_points.h"

// A body that is not an object is replaced by an empty one, so the readers can look up keys
// straight away. Copies of an answer share one immutable body.
KvLessonAnswer::KvLessonAnswer(bool ok, QString error, Json body)
    : _ok(ok),
      _error(code_points::cut(error, lesson_bounds::kMaxTextChars)),
      _body(std::make_shared<const Json>(body.is_object() ? std::move(body) : Json::object()))
{
}

QString KvLessonAnswer::failureText()
{
    return QStringLiteral("通信の具合をお確かめください。");
}

KvLessonAnswer KvLessonAnswer::failure()
{
    return KvLessonAnswer(false, failureText(), Json::object());
}

QString KvLessonAnswer::textOf(const char* key) const
{
    return lesson_logic_227::lessonTextOf(*_body, key);
}

qint64 KvLessonAnswer::intOf(const char* key, qint64 fallback) const
{
    return lesson_logic_227::_numOrNull(*_body, key).value_or(fallback);
}

QList<Json> KvLessonAnswer::rows(const char* key) const
{
    QList<Json> rows;
    const Json* list = kvjson::member(*_body, key);
    if (!list || !list->is_array())
        return rows;
    for (const Json& item : *list) {
        // The cap counts the objects kept, not the items passed over.
        if (rows.size() == lesson_bounds::kMaxRows)
            break;
        if (item.is_object())
            rows.append(item);
    }
    return rows;
}

QStringList KvLessonAnswer::textsOf() const
{
    QStringList texts;
    const Json* list = kvjson::member(*_body, "message_red");
    if (!list || !list->is_array())
        return texts;
    for (const Json& item : *list) {
        if (texts.size() == lesson_bounds::kMaxPhrases)
            break;
        // Each phrase is cut on its own, so an overlong one is shortened and not dropped.
        texts.append(code_points::cut(kvjson::textForm(item), lesson_bounds::kMaxTextChars));
    }
    return texts;
}
