/*
 * Keeps one send-queue document per member in memory and reports which of the member's games have
 * a proposal to send. _save replaces the whole document and _load returns it as stored; _pending
 * does not look at the queue but reads the games from MailGames on each request.
 */
#include "localservice/mail_queue.h"

#include "localservice/mail_api.h"

using namespace Qt::StringLiterals;

MailQueue::MailQueue(HttpSide& side, MemberBook& members, const MailGames& games) : _members(members), _games(games)
{
    using Method = QHttpServerRequest::Method;
    side.route(u"/api/mail/queue"_s, Method::Get, [this](const LocalRequest& r) { return _load(r); });
    side.route(u"/api/mail/queue"_s, Method::Post, [this](const LocalRequest& r) { return _save(r); });
    side.route(u"/api/mail/pending_sends"_s, Method::Get, [this](const LocalRequest& r) { return _pending(r); });
}

LocalAnswer MailQueue::_load(const LocalRequest& request) const
{
    const MailApi::Caller caller = MailApi::caller(_members, request, MailApi::queryItem(request, u"user"_s));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const Json queue = stored(user);
    // A saved document has three members even when its items are empty, so an empty one means
    // nothing was saved yet. Revision 0 marks that state, as the first save gets 1.
    if (queue.empty())
        return MailApi::ok(Json{{"items", Json::array()}, {"compose", Json::object()}, {"rev", 0}});
    return MailApi::ok(queue);
}

LocalAnswer MailQueue::_save(const LocalRequest& request)
{
    const Json body = request.json();
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(body, "user"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const Json* items = kvjson::member(body, "items");
    const Json* compose = kvjson::member(body, "compose");
    bool fits = items && items->is_array() && compose && compose->is_object();
    for (std::size_t i = 0; fits && i < items->size(); ++i)
        fits = (*items)[i].is_object();
    if (!fits)
        return MailApi::refused(400, u"送信待ちの形が正しくありません。"_s);
    // The counter is shared by the members: if A saves, then B, then A again, the revisions are 1,
    // 2 and 3. It rises only after the checks, so a refused save uses up no number.
    _queues.insert(user, Json{{"items", *items}, {"compose", *compose}, {"rev", ++_rev}});
    return MailApi::ok(Json{{"rev", _rev}});
}

LocalAnswer MailQueue::_pending(const LocalRequest& request) const
{
    const MailApi::Caller caller = MailApi::caller(_members, request, MailApi::queryItem(request, u"user"_s));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    Json pending = Json::array();
    for (const MailGames::Facts& f : _games.gamesOf(user)) {
        // Seats are 1 and 2, so 3 - colour is the other one: for colour 1 the opponent is
        // names[2].
        const int colour = f.colourOf(user);
        if (f.status == u"negotiation"_s && f.egMailPending == colour)
            pending.push_back(Json{{"game_id", f.id},
                                   {"color", colour},
                                   {"opponent", kvjson::fromQString(f.names[3 - colour])},
                                   {"kind", kvjson::fromQString(f.kind)}});
    }
    return MailApi::ok(Json{{"pending", pending}});
}
