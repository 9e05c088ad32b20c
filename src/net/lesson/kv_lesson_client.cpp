/*
 * Sends the requests of the lesson service and turns every outcome into a KvLessonAnswer. Each
 * public method only picks a path and a query or body; _get and _post build the address and
 * headers, and _answerOf reads the reply and maps failures. Callers therefore handle one kind of
 * result and tell success by ok(). Several operations share a path and differ only in the query or
 * body they send, so those keys decide what is asked for.
 */
#include "net/lesson/kv_lesson_client.h"

#include "net/api/web_api.h"
#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"

#include <QUrl>

namespace {

const QLatin1String kLessonHome("/api/lesson/home");
const QLatin1String kLessonSlots("/api/lesson/slots");
const QLatin1String kLessonReserves("/api/lesson/reserves");
const QLatin1String kLessonConditions("/api/lesson/conditions");
const QLatin1String kLessonFees("/api/lesson/fees");
const QLatin1String kLessonReserve("/api/lesson/reserve");
const QLatin1String kLessonReserveRefund("/api/lesson/reserve/refund");
const QLatin1String kLessonReserveMove("/api/lesson/reserve/move");
const QLatin1String kLessonReserveCancel("/api/lesson/reserve/cancel");
const QLatin1String kLessonSlotsAdd("/api/lesson/slots/add");
const QLatin1String kLessonSlotsCancel("/api/lesson/slots/cancel");
const QLatin1String kLessonSlotsClose("/api/lesson/slots/close");

// An answer of the lesson service: a month's slots or a member's reservations hold far more
// values than the other APIs' replies.
constexpr kvjson::JsonLimits kLessonReply{64, lesson_bounds::kReplyValues, 150'000, http_call::kMaxReplyBytes};

// The lesson service's card payment, the only one this client offers.
constexpr int kLessonPayByCard = 3;

// The HTTP status does not count: an error status with an object reads like any reply.
KvLessonAnswer lessonAnswerOf(std::optional<Json> read)
{
    // No object could be read, so there is no body to keep and the general failure text is shown.
    if (!read)
        return KvLessonAnswer::failure();
    Json& answer = *read;
    const Json* ok = kvjson::member(answer, "ok");
    // Only the JSON true counts as success; 1 or the text "true" falls through to the error
    // branch.
    if (ok && ok->is_boolean() && ok->get<bool>())
        return KvLessonAnswer(true, QString(), std::move(answer));
    const Json* error = kvjson::member(answer, "error");
    const QString text = error && !error->is_null() ? kvjson::textForm(*error) : KvLessonAnswer::failureText();
    // The text was taken out beforehand because `error` points into `answer`, which is moved away
    // here. The body goes along, so its other members stay readable after a refusal.
    return KvLessonAnswer(false, text, std::move(answer));
}

// A form component: unreserved characters kept, a blank as "+", everything else
// percent-encoded in UTF-8.
QString lessonQueryPart(const QString& text)
{
    // The encoding runs first, so a typed plus is already "%2B" and a typed percent sign "%25"
    // when blanks are replaced: "a+b c" becomes "a%2Bb+c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

// A teacher's terms, in the order both the conditions and a new slot send them; a
// missing comment fee goes as null and a false flag as false.
void lessonPutTerms(Json& body, const KvLessonTerms& terms)
{
    body["capacity"] = terms.capacity;
    body["minutes"] = terms.minutes;
    body["fee_base"] = terms.feeBase;
    body["fee_per_10min"] = terms.feePer10min;
    body["fee_comment"] = terms.feeComment ? Json(*terms.feeComment) : Json(nullptr);
    body["handi_down_ok"] = terms.handiDownOk;
}

}  // namespace

KvLessonClient::KvLessonClient(const QString& baseUrl, const QString& token, QObject* parent)
    : QObject(parent), _baseUrl(baseUrl), _token(token)
{
}

QString KvLessonClient::urlOf(const QString& path, const Query& query) const
{
    // Paths begin with "/", so one trailing slash of the base is dropped to avoid a double one.
    QString url = (_baseUrl.endsWith(u'/') ? _baseUrl.chopped(1) : _baseUrl) + path;
    QStringList entries;
    for (const auto& [key, value] : query)
        entries.append(lessonQueryPart(key) + u'=' + lessonQueryPart(value));
    if (!entries.isEmpty())
        url += u'?' + entries.join(u'&');
    return url;
}

// The reading is a second wait chained to the request: the lambda returns a pending answer at
// once, and the callback resolves it when the reading ends. The recover step stands last, so a
// Failure reaching the end of the chain still becomes an ordinary answer.
Pending<KvLessonAnswer> KvLessonClient::_answerOf(Pending<http_call::Reply> reply)
{
    // A month's slots may run to megabytes: the answer is read a share a turn.
    return reply
        .flatMap(this,
                 [this](const http_call::Reply& r) {
                     Promise<KvLessonAnswer> answer;
                     web_api::replyObjectInTurns(r, kLessonReply, false, this, [answer](std::optional<Json> read) {
                         answer.resolve(lessonAnswerOf(std::move(read)));
                     });
                     return answer.pending();
                 })
        .recover(this, [](const Failure&) { return KvLessonAnswer::failure(); });
}

Pending<KvLessonAnswer> KvLessonClient::_get(const QString& path, const Query& query)
{
    // An address that does not parse strictly is answered at once with the failure answer, and no
    // request goes out.
    const QUrl url(urlOf(path, query), QUrl::StrictMode);
    if (!url.isValid())
        return Pending<KvLessonAnswer>::resolved(KvLessonAnswer::failure());
    // An empty token is passed as none, not as an empty bearer token.
    const http_call::Headers headers = web_api::jsonHeaders(_token.isEmpty() ? std::nullopt : std::optional(_token));
    return _answerOf(http_call::get(_nam, url, headers, kGetLimitMs));
}

Pending<KvLessonAnswer> KvLessonClient::_post(const QString& path, const Json& body)
{
    const QUrl url(urlOf(path), QUrl::StrictMode);
    if (!url.isValid())
        return Pending<KvLessonAnswer>::resolved(KvLessonAnswer::failure());
    const http_call::Headers headers = web_api::jsonHeaders(_token.isEmpty() ? std::nullopt : std::optional(_token));
    return _answerOf(http_call::post(_nam, url, headers, kvjson::dumpBytes(body), kPostLimitMs));
}

Pending<KvLessonAnswer> KvLessonClient::home()
{
    return _get(kLessonHome);
}

Pending<KvLessonAnswer> KvLessonClient::slotsOf(qint64 month)
{
    // The month goes out as its plain digits, 202501 as "ym=202501"; it is not checked here.
    return _get(kLessonSlots, {{QStringLiteral("ym"), QString::number(month)}});
}

Pending<KvLessonAnswer> KvLessonClient::moveTargets(qint64 reserveId)
{
    // The path is the one slotsOf uses; the key "move_for" in place of "ym" asks for the targets
    // of a move.
    return _get(kLessonSlots, {{QStringLiteral("move_for"), QString::number(reserveId)}});
}

Pending<KvLessonAnswer> KvLessonClient::reserves()
{
    return _get(kLessonReserves);
}

Pending<KvLessonAnswer> KvLessonClient::conditions()
{
    return _get(kLessonConditions);
}

Pending<KvLessonAnswer> KvLessonClient::fees()
{
    return _get(kLessonFees);
}

// Minutes come before the slot id, unlike in the body. Both are integers, so swapped arguments
// would still compile.
Pending<KvLessonAnswer> KvLessonClient::reserve(int minutes, qint64 slotId, bool withComment)
{
    Json body = Json::object();
    body["slot_id"] = slotId;
    body["with_comment"] = withComment;
    body["pay_method"] = kLessonPayByCard;
    body["minutes"] = minutes;
    body["reference_no"] = "";
    return _post(kLessonReserve, body);
}

Pending<KvLessonAnswer> KvLessonClient::reserveRefund(qint64 reserveId)
{
    Json body = Json::object();
    body["reserve_id"] = reserveId;
    return _post(kLessonReserveRefund, body);
}

// The new slot comes first and the reservation second; both are qint64, so the compiler cannot
// catch a swap.
Pending<KvLessonAnswer> KvLessonClient::reserveMove(qint64 newSlotId, qint64 reserveId)
{
    Json body = Json::object();
    body["reserve_id"] = reserveId;
    body["new_slot_id"] = newSlotId;
    return _post(kLessonReserveMove, body);
}

Pending<KvLessonAnswer> KvLessonClient::reserveCancel(qint64 reserveId)
{
    Json body = Json::object();
    body["reserve_id"] = reserveId;
    body["reason"] = "";
    return _post(kLessonReserveCancel, body);
}

// Takes the handicap before the minutes, two ints that are easily swapped. The path is shared with
// proConditionSet, whose body carries a teacher's terms instead.
Pending<KvLessonAnswer> KvLessonClient::memberConditionSet(int handiDown, int minutes, bool withComment)
{
    Json body = Json::object();
    body["minutes"] = minutes;
    body["with_comment"] = withComment;
    body["handi_down"] = handiDown;
    body["pay_method"] = kLessonPayByCard;
    return _post(kLessonConditions, body);
}

Pending<KvLessonAnswer> KvLessonClient::proConditionSet(const KvLessonTerms& terms)
{
    Json body = Json::object();
    lessonPutTerms(body, terms);
    return _post(kLessonConditions, body);
}

// Date and time lead the body and the terms follow, written by the same helper as the conditions,
// so a new term needs adding in one place only.
Pending<KvLessonAnswer> KvLessonClient::slotAdd(qint64 date, const QString& time, const KvLessonTerms& terms)
{
    Json body = Json::object();
    body["date"] = date;
    body["time"] = kvjson::fromQString(time);
    lessonPutTerms(body, terms);
    return _post(kLessonSlotsAdd, body);
}

// The note comes before the reason in the arguments but after it in the body; both are texts, so a
// swap would go unnoticed.
Pending<KvLessonAnswer> KvLessonClient::slotCancel(qint64 slotId, const QString& note, const QString& reason)
{
    Json body = Json::object();
    body["slot_id"] = slotId;
    body["reason"] = kvjson::fromQString(reason);
    body["reason_note"] = kvjson::fromQString(note);
    return _post(kLessonSlotsCancel, body);
}

Pending<KvLessonAnswer> KvLessonClient::slotClose(qint64 slotId)
{
    Json body = Json::object();
    // A slot id closes that one slot; the two logout calls below post to the same path with a
    // "scope" instead.
    body["slot_id"] = slotId;
    return _post(kLessonSlotsClose, body);
}

Pending<KvLessonAnswer> KvLessonClient::logoutProbe()
{
    Json body = Json::object();
    body["scope"] = "logout";
    // This key is all that sets the question apart from logoutClose; without it the same request
    // would close the slots.
    body["probe"] = 1;
    return _post(kLessonSlotsClose, body);
}

Pending<KvLessonAnswer> KvLessonClient::logoutClose()
{
    Json body = Json::object();
    body["scope"] = "logout";
    return _post(kLessonSlotsClose, body);
}
