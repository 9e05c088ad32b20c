#include "net/lesson/kv_lesson_answer.h"

#include "util/json/json.h"

#include <limits>

KvLessonAnswer::KvLessonAnswer(bool ok, QString error, const Json& body)
    : _ok(ok), _error(std::move(error)), _body(std::make_shared<const Json>(body.is_object() ? body : Json::object()))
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

qint64 KvLessonAnswer::intOf(const char* key, qint64 fallback) const
{
    const Json* v = kvjson::member(*_body, key);
    if (!v)
        return fallback;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned())
            return v->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()) ? qint64(v->get<quint64>())
                                                                                   : fallback;
        return v->get<qint64>();
    }
    if (!v->is_string())
        return fallback;
    bool read = false;
    const qint64 n = kvjson::toQString(v->get<std::string>()).trimmed().toLongLong(&read, 10);
    return read ? n : fallback;
}
