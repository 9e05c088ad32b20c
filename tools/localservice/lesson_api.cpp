#include "localservice/lesson_api.h"

#include "util/json/json.h"

namespace {

LocalAnswer lessonRefused(const char* error)
{
    Json reply = Json::object();
    reply["ok"] = false;
    reply["error"] = error;
    return LocalAnswer::json(200, reply);
}

}  // namespace

LessonApi::LessonApi(HttpSide& side, MemberBook& members) : _members(members)
{
    side.route(QStringLiteral("/api/lesson/slots/close"), QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _slotsClose(r); });
}

void LessonApi::setTodaySlots(qint64 memberId, int count, int waiting, bool advice)
{
    _days[memberId] = {count, waiting, advice};
}

LocalAnswer LessonApi::_slotsClose(const LocalRequest& request)
{
    const MemberBook::Member* member = _members.holder(request.bearer(), MemberBook::TokenKind::ws);
    if (!member)
        return lessonRefused("ログインの有効期限が切れました。");
    const Json body = request.json();
    if (kvjson::stringOr(body, "scope") != QLatin1String("logout"))
        return lessonRefused("指導枠が見つかりません。");
    Day& day = _days[member->id];
    Json reply = Json::object();
    reply["ok"] = true;
    const Json* probe = kvjson::member(body, "probe");
    if (probe && *probe == 1) {
        reply["count"] = day.count;
        reply["advice"] = day.advice ? 1 : 0;
        reply["waiting"] = day.waiting;
        return LocalAnswer::json(200, reply);
    }
    reply["message"] = kvjson::fromQString(QStringLiteral("本日の指導枠%1件の受付を終えました。").arg(day.count));
    day = Day{};
    return LocalAnswer::json(200, reply);
}
