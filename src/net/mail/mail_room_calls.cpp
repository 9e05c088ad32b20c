// The operations of MailAnticipationClient that serve the mail room: boxes, mails, the
// send queue, the counts of applications, designated games and seeks.
#include "net/mail/mail_anticipation_client.h"

#include "net/api/api_bounds.h"
#include "net/api/web_api.h"
#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_box_reader.h"
#include "net/mail/mail_fields.h"
#include "net/mail/mail_reply.h"
#include "util/json/json.h"
#include "util/text/code_points.h"

#include <QUrl>

namespace {

// One query component: every byte but the unreserved ones percent-encoded, a blank as
// "%20", so a name with "&", "=", "+" or Japanese letters arrives as it was typed.
QString roomQueryPart(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Opens the query itself, so `path` must come without one; a caller may then append further parts
// with "&", as mailApplyStatus does.
QString roomUserPath(const char* path, const QString& user)
{
    return QLatin1String(path) + QStringLiteral("?user=") + roomQueryPart(user);
}

Json roomUserBody(const QString& user)
{
    Json body = Json::object();
    body["user"] = kvjson::fromQString(user);
    return body;
}

// The keys of `extra` after those of `body`, in their order.
void roomAppend(Json& body, const Json& extra)
{
    // Assignment by key means that a key present in both objects ends with the value from `extra`.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body[it.key()] = it.value();
}

// The members under `key` of a reply that must be a list of objects when present.
std::optional<QList<Json>> roomObjects(const Json& reply, const char* key, qsizetype bound)
{
    bool readable = true;
    const StateFields s(reply, readable);
    const Json* list = mail_fields::objectList(s, key, int(bound), readable);
    // Two outcomes without a list are kept apart: a lowered flag makes the whole reply unreadable,
    // while a null pointer with the flag still up means there is nothing under the key and gives
    // an empty list.
    if (!readable)
        return std::nullopt;
    QList<Json> out;
    if (list) {
        out.reserve(qsizetype(list->size()));
        for (const Json& entry : *list)
            out.append(entry);
    }
    return out;
}

// The contacts' names after a change: every element as text.
std::optional<QStringList> roomNames(const Json& reply)
{
    bool readable = true;
    const StateFields s(reply, readable);
    const Json* list = s.value("contacts");
    QStringList names;
    if (!list)
        return names;
    // A list that is too long refuses the whole reply instead of being shortened. Single entries
    // are treated more gently: one without a text form becomes an empty name and a long one is
    // cut, so the names keep the number and order of the reply's entries.
    if (!list->is_array() || list->size() > std::size_t(mail_bounds::kContacts))
        return std::nullopt;
    names.reserve(qsizetype(list->size()));
    for (const Json& entry : *list)
        names.append(code_points::cut(kvjson::textFormOrNone(entry).value_or(QString()), mail_bounds::kMaxWordChars));
    return names;
}

// Builds a new object with just these three counts, so nothing else in the reply reaches the
// caller. The flag is shared by the whole loop: one unreadable count voids the result, and
// mail_reply::read then fails the call.
std::optional<Json> roomApplyStatus(const Json& reply)
{
    bool readable = true;
    const StateFields s(reply, readable);
    Json status = Json::object();
    for (const char* key : {"apply_count", "ongoing", "remaining"})
        status[key] = mail_fields::whole64Or(s, key, 0, readable);
    return readable ? std::optional(status) : std::nullopt;
}

Failure roomUnreadable(const char* what)
{
    return Failure::decode(QStringLiteral("unreadable %1").arg(QLatin1String(what)));
}

// A box's reply read into its record, a share a turn; a refusal (an error status, or "ok"
// false) is read as every reply's is, by `decode`.
template <class Record>
Pending<Record> roomRecordOf(QObject* context, const http_call::Reply& reply,
                             Pending<mail_box_reader::Reading<Record>> (*read)(QByteArray, QObject*),
                             Outcome<Json> (*decode)(const http_call::Reply&), const char* what)
{
    // The turn-wise reader tells only that a reply was refused, not why, so the reply is decoded
    // again to get the failure. Should `decode` accept it after all, the call still fails, as
    // unreadable, and a refusal never ends as a result.
    const auto refusal = [reply, decode, what] {
        const Outcome<Json> refused = decode(reply);
        return Pending<Record>::failed(refused.ok() ? roomUnreadable(what) : refused.failure());
    };
    // Checked before the body is read, so an error reply is not taken for a box whatever its body
    // holds.
    if (reply.status >= 400)
        return refusal();
    // An empty body reads as an empty object, as every reply's does.
    QByteArray body = http_call::utf8Body(reply);
    if (body.isEmpty())
        body = "{}";
    // The order of the tests decides which failure the caller sees: a reply that is no object
    // first, then the server's refusal, and last a record that could not be built. `record` is
    // dereferenced only once all three have passed.
    return read(std::move(body), context)
        .flatMap(context, [refusal, what](const mail_box_reader::Reading<Record>& reading) {
            if (!reading.object)
                return Pending<Record>::failed(Failure::decode(QStringLiteral("reply is not a JSON object")));
            if (reading.refused)
                return refusal();
            if (!reading.record)
                return Pending<Record>::failed(roomUnreadable(what));
            return Pending<Record>::resolved(*reading.record);
        });
}

}  // namespace

// Without a member the object stays empty, so roomAppend adds nothing and the request goes out
// without these four keys.
Json MailAnticipationClient::_designateMemberBody() const
{
    Json body = Json::object();
    if (!_member)
        return body;
    body["userid"] = _member->userid;
    body["rank"] = _member->rank;
    body["category"] = _member->category;
    body["id"] = kvjson::fromQString(_member->loginId);
    return body;
}

// Makes a single attempt. _box hands it to _retry401 as a callable, so each run starts a new
// request and asks _h() again instead of reusing what an earlier attempt was sent with.
Pending<MailBoxData> MailAnticipationClient::_getBoxOnce(const QString& path)
{
    return http_call::get(_nam, QUrl(_baseUrl + path), _h(), http_call::kDefaultLimitMs)
        .flatMap(this, [this](const http_call::Reply& reply) {
            return roomRecordOf<MailBoxData>(this, reply, mail_box_reader::boxInTurns, &MailAnticipationClient::_decode,
                                             "box");
        });
}

Pending<MailFinishedData> MailAnticipationClient::_getFinishedOnce(const QString& path)
{
    return http_call::get(_nam, QUrl(_baseUrl + path), _h(), http_call::kDefaultLimitMs)
        .flatMap(this, [this](const http_call::Reply& reply) {
            return roomRecordOf<MailFinishedData>(this, reply, mail_box_reader::finishedInTurns,
                                                  &MailAnticipationClient::_decode, "finished games");
        });
}

Pending<MailQueueData> MailAnticipationClient::_getQueueOnce(const QString& path)
{
    return http_call::get(_nam, QUrl(_baseUrl + path), _h(), http_call::kDefaultLimitMs)
        .flatMap(this, [this](const http_call::Reply& reply) {
            // The reply is read through a callback rather than a returned Pending, so a promise
            // joins the two. The callback holds its own copy, because this lambda has returned
            // `pending()` by the time a later turn settles it.
            Promise<MailQueueData> queue;
            web_api::replyObjectInTurns(reply, api_bounds::kReply, true, this,
                                        [queue, status = reply.status](std::optional<Json> map) {
                                            // The refusal has to be settled first: `map` is
                                            // optional, and the next step dereferences and moves
                                            // from it.
                                            if (const std::optional<Failure> refused = _refusal(status, map))
                                                return queue.reject(*refused);
                                            if (std::optional<MailQueueData> read = MailQueueData::fromJson(std::move(*map)))
                                                return queue.resolve(std::move(*read));
                                            queue.reject(roomUnreadable("queue"));
                                        });
            return queue.pending();
        });
}

Pending<MailBoxData> MailAnticipationClient::_box(const char* path, const QString& user)
{
    const QString query = roomUserPath(path, user);
    return _retry401<MailBoxData>(query, [this, query] { return _getBoxOnce(query); });
}

Pending<MailBoxData> MailAnticipationClient::inboxData(const QString& user)
{
    return _box("/api/mail/inbox", user);
}

Pending<MailBoxData> MailAnticipationClient::sentData(const QString& user)
{
    return _box("/api/mail/sent", user);
}

Pending<MailBoxData> MailAnticipationClient::trashData(const QString& user)
{
    // For the trash and the finished games a 404 stands for an empty box. The inbox and the sent
    // box have no such rule, so there a 404 reaches the caller as a failure.
    return mail_reply::emptyOn404(this, _box("/api/mail/trash", user), MailBoxData());
}

Pending<MailFinishedData> MailAnticipationClient::finishedData(const QString& user)
{
    const QString query = roomUserPath("/api/mail/finished", user);
    const Pending<MailFinishedData> finished =
        _retry401<MailFinishedData>(query, [this, query] { return _getFinishedOnce(query); });
    return mail_reply::emptyOn404(this, finished, MailFinishedData());
}

Pending<std::monostate> MailAnticipationClient::inboxRead(qint64 messageId, const QString& user)
{
    // The reply's content is dropped; the caller learns only whether the request succeeded.
    // moveToTrash and trashRestore answer in the same way.
    return _post(QStringLiteral("/api/mail/inbox/%1/read").arg(messageId), roomUserBody(user))
        .map(this, [](const Json&) { return std::monostate{}; });
}

Pending<std::monostate> MailAnticipationClient::moveToTrash(const QString& box, qint64 messageId, const QString& user)
{
    // `box` becomes a path segment as it stands, so it must be the name the server uses: "sent"
    // with message 7 gives "/api/mail/sent/7/trash".
    return _post(QStringLiteral("/api/mail/") + box + u'/' + QString::number(messageId) + QStringLiteral("/trash"),
                 roomUserBody(user))
        .map(this, [](const Json&) { return std::monostate{}; });
}

Pending<std::monostate> MailAnticipationClient::trashRestore(qint64 messageId, const QString& user)
{
    return _post(QStringLiteral("/api/mail/trash/%1/restore").arg(messageId), roomUserBody(user))
        .map(this, [](const Json&) { return std::monostate{}; });
}

Pending<MailMessage> MailAnticipationClient::sendMessage(const QString& body, const QString& from,
                                                         std::optional<qint64> gameId, const QString& title,
                                                         const QString& to)
{
    Json request = Json::object();
    request["from"] = kvjson::fromQString(from);
    request["title"] = kvjson::fromQString(title);
    request["body"] = kvjson::fromQString(body);
    request["with_kifu"] = false;
    request["to"] = kvjson::fromQString(to);
    // Without a game the key is left out altogether rather than sent as null.
    if (gameId)
        request["game_id"] = *gameId;
    // The mail is expected under "message"; if it is absent or no object, the call fails as
    // unreadable. Such a failure concerns the answer only and doesn't show that the server turned
    // the mail down.
    const auto read = [](const Json& reply) {
        const Json* message = kvjson::member(reply, "message");
        return message && message->is_object() ? MailMessage::fromJson(*message) : std::nullopt;
    };
    return mail_reply::read<MailMessage>(this, _post(QStringLiteral("/api/mail/messages"), request), read, "message");
}

// Folds every failure into null, for callers that need no reason; queueRead gives the same data
// but keeps the failure.
Pending<std::optional<MailQueueData>> MailAnticipationClient::queueLoad(const QString& user)
{
    return mail_reply::nullOnFailure(this, queueRead(user));
}

Pending<MailQueueData> MailAnticipationClient::queueRead(const QString& user)
{
    const QString query = roomUserPath("/api/mail/queue", user);
    return _retry401<MailQueueData>(query, [this, query] { return _getQueueOnce(query); });
}

Pending<std::optional<qint64>> MailAnticipationClient::queueSave(const QString& user, const QList<Json>& items,
                                                                  const Json& compose)
{
    Json list = Json::array();
    for (const Json& item : items)
        list.push_back(item);
    // The body is joined from bytes instead of built as one object, so a caller that already holds
    // serialized items can use the same three pieces. For user "a", no items and an empty compose
    // object they join to {"user":"a","items":[],"compose":{}}.
    return queueSaveBody(queueSaveHead(user) + kvjson::dumpBytes(list) + queueSaveTail(kvjson::dumpBytes(compose)));
}

// {"user", "items", "compose"}, in that order, as the writer would put them.
QByteArray MailAnticipationClient::queueSaveHead(const QString& user)
{
    QByteArray head = kvjson::dumpBytes(roomUserBody(user));
    // Removes the closing brace so that more keys can follow; queueSaveTail puts it back. The
    // comma added next is valid because the object always holds "user".
    head.chop(1);
    return head + ",\"items\":";
}

// `composeJson` must be one complete JSON value, since it is inserted unchanged. The final brace
// closes the object that queueSaveHead left open.
QByteArray MailAnticipationClient::queueSaveTail(const QByteArray& composeJson)
{
    return ",\"compose\":" + composeJson + '}';
}

Pending<std::optional<qint64>> MailAnticipationClient::queueSaveBody(const QByteArray& body)
{
    // The outer optional tells mail_reply::read whether the reply could be read, the inner one is
    // the revision itself.
    const auto read = [](const Json& reply) -> std::optional<std::optional<qint64>> {
        const Json* rev = kvjson::member(reply, "rev");
        // A missing or null "rev" is a readable reply without a revision: the outer optional is
        // filled, the inner one empty, and the call resolves to null. Since a failed request ends
        // as null too, null alone doesn't tell a caller that nothing was saved.
        if (!rev || rev->is_null())
            return std::optional<qint64>();
        const std::optional<qint64> n = mail_fields::whole64(*rev);
        return n ? std::optional(n) : std::nullopt;
    };
    // An unreadable revision counts as a failed save, which is null as well.
    return mail_reply::read<std::optional<qint64>>(this, _postBytes(QStringLiteral("/api/mail/queue"), body), read,
                                                   "queue revision")
        .recover(this, [](const Failure&) { return std::optional<qint64>(); });
}

Pending<std::optional<QList<MailEgPending>>> MailAnticipationClient::pendingSends(const QString& user)
{
    // Null means that the pending sends could not be learned, which a caller must keep apart from
    // an empty list, where the server named none.
    return mail_reply::nullOnFailure(
        this, mail_reply::read<QList<MailEgPending>>(this, _getJson(roomUserPath("/api/mail/pending_sends", user)),
                                                     MailEgPending::listOf, "pending sends"));
}

Pending<Json> MailAnticipationClient::mailApplyStatus(const QString& user, const QString& kind)
{
    QString path = roomUserPath("/api/mail/apply_status", user);
    // An empty kind leaves the parameter out, so the server gets no "kind" at all instead of a
    // blank one.
    if (!kind.isEmpty())
        path += QStringLiteral("&kind=") + roomQueryPart(kind);
    return mail_reply::read<Json>(this, _getJson(path), roomApplyStatus, "application status");
}

Pending<Json> MailAnticipationClient::designateStatus(const QString& user)
{
    return _getJson(roomUserPath("/api/mail/designate/status", user));
}

Pending<Json> MailAnticipationClient::designateApply(const Json& conds, const QString& from, const QString& kind,
                                                    const QString& to)
{
    Json body = Json::object();
    body["from"] = kvjson::fromQString(from);
    body["to"] = kvjson::fromQString(to);
    body["kind"] = kvjson::fromQString(kind);
    body["conds"] = conds;
    // The member's fields go in last and would win over an equal key, but "userid", "rank",
    // "category" and "id" don't meet any key set above.
    roomAppend(body, _designateMemberBody());
    return _post(QStringLiteral("/api/mail/designate/apply"), body);
}

Pending<Json> MailAnticipationClient::designateConfirm(const Json& conds, qint64 designateId, const QString& user)
{
    Json body = roomUserBody(user);
    body["designate_id"] = designateId;
    body["conds"] = conds;
    roomAppend(body, _designateMemberBody());
    return _post(QStringLiteral("/api/mail/designate/confirm"), body);
}

Pending<Json> MailAnticipationClient::designateCancel(qint64 designateId, const QString& user)
{
    Json body = roomUserBody(user);
    body["designate_id"] = designateId;
    return _post(QStringLiteral("/api/mail/designate/cancel"), body);
}

Pending<QList<Json>> MailAnticipationClient::designateContacts(const QString& user)
{
    const auto read = [](const Json& reply) { return roomObjects(reply, "contacts", mail_bounds::kContacts); };
    return mail_reply::read<QList<Json>>(this, _getJson(roomUserPath("/api/mail/designate/contacts", user)), read,
                                         "contacts");
}

// Adding and removing differ in their path alone. Both resolve to the names listed in the reply,
// not to the one name that was changed.
Pending<QStringList> MailAnticipationClient::_contactNames(const char* path, const QString& name, const QString& user)
{
    Json body = roomUserBody(user);
    body["name"] = kvjson::fromQString(name);
    return mail_reply::read<QStringList>(this, _post(QLatin1String(path), body), roomNames, "contacts");
}

Pending<QStringList> MailAnticipationClient::designateContactAdd(const QString& name, const QString& user)
{
    return _contactNames("/api/mail/designate/contacts/add", name, user);
}

Pending<QStringList> MailAnticipationClient::designateContactRemove(const QString& name, const QString& user)
{
    return _contactNames("/api/mail/designate/contacts/remove", name, user);
}

Pending<QList<Json>> MailAnticipationClient::mailSeeks(const QString& user)
{
    const auto read = [](const Json& reply) { return roomObjects(reply, "seeks", mail_bounds::kSeeks); };
    return mail_reply::read<QList<Json>>(this, _getJson(roomUserPath("/api/mail/seeks", user)), read, "seeks");
}

Pending<Json> MailAnticipationClient::mailSeek(int applyCount, const Json& conds, const QString& from,
                                              const QString& kind)
{
    Json body = Json::object();
    body["from"] = kvjson::fromQString(from);
    body["kind"] = kvjson::fromQString(kind);
    body["conds"] = conds;
    // The limit is copied out of the conditions, which keep theirs: with "max_games" 3 in `conds`,
    // the request carries 3 both inside "conds" and beside it. A missing or null limit leaves the
    // outer key out.
    if (const Json* maxGames = kvjson::member(conds, "max_games"); maxGames && !maxGames->is_null())
        body["max_games"] = *maxGames;
    body["apply_count"] = applyCount;
    roomAppend(body, _designateMemberBody());
    return _post(QStringLiteral("/api/mail/seek"), body);
}

Pending<qint64> MailAnticipationClient::mailSeekCancel(qint64 seekId, const QString& user)
{
    Json body = roomUserBody(user);
    body["seek_id"] = seekId;
    // As with sendRefs, a reply without a readable count resolves to 0, so 0 doesn't prove that
    // the server cancelled nothing.
    return _post(QStringLiteral("/api/mail/seek/cancel"), body).map(this, [](const Json& reply) {
        bool readable = true;
        return StateFields(reply, readable).lenientInt64OrNone("cancelled").value_or(0);
    });
}

Pending<QString> MailAnticipationClient::rankingCondsText()
{
    // Takes a single text from the room's reply. The flag isn't looked at afterwards, so an
    // unreadable text doesn't fail the call; only a failed request does.
    return _getJson(QStringLiteral("/api/mail/room")).map(this, [](const Json& reply) {
        bool readable = true;
        return mail_fields::asText(StateFields(reply, readable), "ranking_conds_text", mail_bounds::kCondsTextChars);
    });
}
