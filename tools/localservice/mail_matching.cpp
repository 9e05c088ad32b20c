/*
 * Answers the HTTP requests by which members find opponents: open seeks, offers to a named member,
 * and a list of contacts. Each handler resolves the acting member with MailApi::caller and returns
 * its refusal unchanged before it touches the lists kept in memory here. _seek and
 * _designateConfirm are the two ways to a game, and both end in _match, which creates it in
 * MailGames and mails both players. Games under way are not stored here; _ongoing counts them
 * afresh from MailGames, so a finished game makes room for a later seek.
 */
#include "localservice/mail_matching.h"

#include "localservice/mail_api.h"
#include "util/async/clock.h"
#include "util/text/num_read.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxApplyCount = 30;

QString matchingNow()
{
    return Clock::current().now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

bool matchingKind(const QString& kind)
{
    return kind == u"friendly"_s || kind == u"free"_s;
}

// The board of a game's conditions: 9, 13 or 19 lines.
int matchingSize(const Json& conds)
{
    const Json* size = kvjson::member(conds, "size");
    // A missing size counts as 19, and so does a number other than 9 and 13: 15 gives 19. The
    // comparison is made in 64 bits, before the narrowing to int, so a huge number cannot wrap
    // round to 9 or 13.
    const qint64 n = size ? num_read::asIntOr(*size, 19) : 19;
    return n == 9 || n == 13 ? int(n) : 19;
}

// A missing member reads as 0. That suits both uses: ids are handed out from 1, so 0 finds no seek
// or designation, and an apply_count of 0 is raised to 1 by the clamp in _seek.
qint64 matchingNumber(const Json& body, const char* key)
{
    const Json* v = kvjson::member(body, key);
    return v ? num_read::asIntOr(*v, 0) : 0;
}

// A member's profile as designations and contacts show it: the rank the service holds
// (初段 for a name it has not met yet).
std::string matchingRank(const MemberBook& members, const QString& name)
{
    const MemberBook::Member* member = members.named(name);
    return kvjson::fromQString(member ? MemberBook::rankLabel(member->rank) : u"初段"_s);
}

Json matchingProfile(const MemberBook& members, const QString& name)
{
    return Json{{"rank_label", matchingRank(members, name)}, {"region", "東京都"}};
}

}  // namespace

// The handlers capture this, so the object must stay in place for as long as the side can dispatch
// to them.
MailMatching::MailMatching(HttpSide& side, MemberBook& members, MailGames& games, MailInbox& inbox)
    : _members(members), _games(games), _inbox(inbox)
{
    using Method = QHttpServerRequest::Method;
    side.route(u"/api/mail/apply_status"_s, Method::Get, [this](const LocalRequest& r) { return _applyStatus(r); });
    side.route(u"/api/mail/seek"_s, Method::Post, [this](const LocalRequest& r) { return _seek(r); });
    side.route(u"/api/mail/seeks"_s, Method::Get, [this](const LocalRequest& r) { return _seeks(r); });
    side.route(u"/api/mail/seek/cancel"_s, Method::Post, [this](const LocalRequest& r) { return _seekCancel(r); });
    side.route(u"/api/mail/designate/apply"_s, Method::Post,
               [this](const LocalRequest& r) { return _designateApply(r); });
    side.route(u"/api/mail/designate/status"_s, Method::Get,
               [this](const LocalRequest& r) { return _designateStatus(r); });
    side.route(u"/api/mail/designate/confirm"_s, Method::Post,
               [this](const LocalRequest& r) { return _designateConfirm(r); });
    side.route(u"/api/mail/designate/cancel"_s, Method::Post,
               [this](const LocalRequest& r) { return _designateCancel(r); });
    side.route(u"/api/mail/designate/contacts"_s, Method::Get, [this](const LocalRequest& r) { return _contacts(r); });
    side.route(u"/api/mail/designate/contacts/add"_s, Method::Post,
               [this](const LocalRequest& r) { return _contactChange(r, true); });
    side.route(u"/api/mail/designate/contacts/remove"_s, Method::Post,
               [this](const LocalRequest& r) { return _contactChange(r, false); });
}

qint64 MailMatching::_ongoing(const QString& user, const QString& kind) const
{
    qint64 n = 0;
    // The bool adds 1 or 0. Whatever is not finished counts, so a game in negotiation still takes
    // up a place.
    for (const MailGames::Facts& f : _games.gamesOf(user))
        n += f.status != u"finished"_s && (kind.isEmpty() || f.kind == kind);
    return n;
}

// Neither list is touched here: the callers lower or remove the seek or offer themselves, and
// _seek may therefore pass a name that lives inside a _seekList entry.
qint64 MailMatching::_match(const QString& black, const QString& white, int size, const QString& kind,
                            const Json& terms)
{
    const qint64 id = _games.create(black, white, size, 6.5, kind, terms);
    for (const QString& member : {black, white}) {
        MailInbox::Mail mail;
        mail.to = member;
        mail.from = u"事務局"_s;
        mail.title = u"対局が始まりました（%1）"_s.arg(id);
        mail.body = u"黒 %1、白 %2 の対局です。"_s.arg(black, white);
        mail.gameId = id;
        mail.kind = kind;
        mail.gameStatus = u"playing"_s;
        mail.hasKifu = true;
        mail.personal = false;
        _inbox.deliver(mail);
    }
    return id;
}

// Sums over the member's open seeks, at most one per kind. A friendly seek for 5 with 1 left and a
// free seek for 1 with 1 left give apply_count 6 and remaining 2; with kind=free both are 1. An
// unknown kind is not refused, it just finds no seek.
LocalAnswer MailMatching::_applyStatus(const LocalRequest& request) const
{
    const MailApi::Caller caller = MailApi::caller(_members, request, MailApi::queryItem(request, u"user"_s));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const QString kind = MailApi::queryItem(request, u"kind"_s);
    qint64 applied = 0;
    qint64 remaining = 0;
    for (const Seek& seek : _seekList) {
        if (seek.user != user || (!kind.isEmpty() && seek.kind != kind))
            continue;
        applied += seek.applyCount;
        remaining += seek.remaining;
    }
    return MailApi::ok(Json{{"apply_count", applied}, {"ongoing", _ongoing(user, kind)}, {"remaining", remaining}});
}

// apply_count is a target for games under way, not a number of new ones. Say a member asks for 5
// friendly games with 2 under way: wanted is 3. Another member's open seek of that size with 2
// remaining gives two games and is used up, so wanted falls to 1. A new seek is kept with
// applyCount 5 and remaining 1, and the answer is remaining 1, count 2, ongoing 4.
LocalAnswer MailMatching::_seek(const LocalRequest& request)
{
    const Json body = request.json();
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(body, "from"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const QString kind = kvjson::stringOr(body, "kind");
    const Json* conds = kvjson::member(body, "conds");
    if (!matchingKind(kind))
        return MailApi::refused(400, u"この種類の対局は申し込めません。"_s);
    if (!conds || !conds->is_object())
        return MailApi::refused(400, u"対局条件がありません。"_s);
    // A free seek asks for one game whatever apply_count says; a friendly one is held to 1 to 30,
    // so 50 becomes 30.
    const qint64 asked = kind == u"free"_s ? 1 : std::clamp<qint64>(matchingNumber(body, "apply_count"), 1, kMaxApplyCount);
    const int size = matchingSize(*conds);
    // A new seek of a kind replaces the member's open one.
    _seekList.removeIf([&](const Seek& s) { return s.user == user && s.kind == kind; });
    const qint64 ongoing = _ongoing(user, kind);
    qint64 wanted = asked - ongoing;
    qint64 made = 0;
    // The index moves on only past a seek that does not fit. After a match it stays, so one seek
    // with several games remaining can supply several in a row, and after removeAt the next seek
    // has slid into the same place. Older seeks are met first, because new ones are appended.
    for (qsizetype i = 0; i < _seekList.size() && wanted > 0;) {
        Seek& other = _seekList[i];
        if (other.user == user || other.kind != kind || other.size != size) {
            ++i;
            continue;
        }
        _match(other.user, user, size, kind);
        ++made;
        --wanted;
        // Removal invalidates other, so it comes last in the pass. Dropping the entry at 0 keeps
        // remaining at 1 or more in each open seek.
        if (--other.remaining <= 0)
            _seekList.removeAt(i);
    }
    // Nothing is kept once the target is reached. If the games under way already met it, the
    // member's earlier seek of this kind is gone as well, and max turns a negative wanted into 0.
    if (wanted > 0)
        _seekList.append(Seek{_nextSeek++, user, kind, size, asked, wanted, matchingNow()});
    return MailApi::ok(Json{{"remaining", std::max<qint64>(wanted, 0)}, {"count", made}, {"ongoing", ongoing + made}});
}

LocalAnswer MailMatching::_seeks(const LocalRequest& request) const
{
    const MailApi::Caller caller = MailApi::caller(_members, request, MailApi::queryItem(request, u"user"_s));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    Json seeks = Json::array();
    for (const Seek& seek : _seekList)
        if (seek.user == user)
            seeks.push_back(Json{{"seek_id", seek.id},
                                 {"kind", kvjson::fromQString(seek.kind)},
                                 {"size", seek.size},
                                 {"apply_count", seek.applyCount},
                                 {"remaining", seek.remaining},
                                 {"created_at", kvjson::fromQString(seek.createdAt)}});
    return MailApi::ok(Json{{"seeks", seeks}});
}

LocalAnswer MailMatching::_seekCancel(const LocalRequest& request)
{
    const Json body = request.json();
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(body, "user"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const qint64 id = matchingNumber(body, "seek_id");
    // Id and owner must both fit, so another member's seek stays. Finding nothing is no error
    // here: the answer is cancelled 0, where _designateCancel answers 404.
    const qsizetype cancelled = _seekList.removeIf([&](const Seek& s) { return s.id == id && s.user == user; });
    return MailApi::ok(Json{{"cancelled", cancelled}});
}

LocalAnswer MailMatching::_designateApply(const LocalRequest& request)
{
    const Json body = request.json();
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(body, "from"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const QString to = kvjson::stringOr(body, "to").trimmed();
    const QString kind = kvjson::stringOr(body, "kind");
    const Json* conds = kvjson::member(body, "conds");
    // The name is trimmed first, so blanks alone count as empty. Refusing the member's own name
    // keeps from and to different, which the turn test in _designateStatus relies on.
    if (to.isEmpty() || to == user)
        return MailApi::refused(400, u"申し込む相手の名前をお確かめください。"_s);
    if (!matchingKind(kind))
        return MailApi::refused(400, u"この種類の対局は申し込めません。"_s);
    if (!conds || !conds->is_object())
        return MailApi::refused(400, u"対局条件がありません。"_s);
    const qint64 id = _nextDesignation++;
    _designations.append(Designation{id, user, to, kind, *conds, matchingNow()});
    return MailApi::ok(Json{{"designate_id", id}});
}

LocalAnswer MailMatching::_designateStatus(const LocalRequest& request) const
{
    const MailApi::Caller caller = MailApi::caller(_members, request, MailApi::queryItem(request, u"user"_s));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    Json items = Json::array();
    qint64 applied = 0;
    qint64 received = 0;
    for (const Designation& d : _designations) {
        if (d.from != user && d.to != user)
            continue;
        // applied counts offers that wait for the other side, received those this member must
        // answer. After B changes an offer from A, the sides are swapped, so it counts as received
        // for A and applied for B.
        const bool myTurn = d.to == user;
        (myTurn ? received : applied) += 1;
        items.push_back(Json{{"designate_id", d.id},
                             {"opponent", kvjson::fromQString(myTurn ? d.from : d.to)},
                             {"opponent_profile", matchingProfile(_members, myTurn ? d.from : d.to)},
                             {"conds", d.conds},
                             {"my_turn", myTurn},
                             {"kind", kvjson::fromQString(d.kind)},
                             {"created_at", kvjson::fromQString(d.createdAt)}});
    }
    return MailApi::ok(Json{{"applied", applied}, {"received", received}, {"items", items}});
}

// Only the member in to can answer; the sender gets the 404. Say A offers B size 19 and B confirms
// with size 13: the texts differ, so the offer now runs from B to A with size 13, under the same
// id. If A confirms with 13, the game starts with B as black, since from is whoever set the agreed
// conditions.
LocalAnswer MailMatching::_designateConfirm(const LocalRequest& request)
{
    const Json body = request.json();
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(body, "user"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const qint64 id = matchingNumber(body, "designate_id");
    const Json* conds = kvjson::member(body, "conds");
    if (!conds || !conds->is_object())
        return MailApi::refused(400, u"対局条件がありません。"_s);
    for (qsizetype i = 0; i < _designations.size(); ++i) {
        Designation& d = _designations[i];
        if (d.id != id || d.to != user)
            continue;
        if (kvjson::dump(*conds) == kvjson::dump(d.conds)) {
            // Taken out by value before the game is made: d would dangle after the removal, and
            // the offer can no longer be accepted a second time.
            const Designation agreed = _designations.takeAt(i);
            const qint64 game =
                _match(agreed.from, agreed.to, matchingSize(agreed.conds), agreed.kind, agreed.conds);
            return MailApi::ok(Json{{"matched", true}, {"changed", false}, {"game_id", game}});
        }
        // Changed conditions go back to the other side as a new offer.
        std::swap(d.from, d.to);
        d.conds = *conds;
        return MailApi::ok(Json{{"matched", false}, {"changed", true}});
    }
    return MailApi::refused(404, u"指定対局の申込みが見つかりません。"_s);
}

LocalAnswer MailMatching::_designateCancel(const LocalRequest& request)
{
    const Json body = request.json();
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(body, "user"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const qint64 id = matchingNumber(body, "designate_id");
    const qsizetype cancelled =
        _designations.removeIf([&](const Designation& d) { return d.id == id && (d.from == user || d.to == user); });
    if (cancelled == 0)
        return MailApi::refused(404, u"指定対局の申込みが見つかりません。"_s);
    return MailApi::ok(Json{{"cancelled", cancelled}});
}

LocalAnswer MailMatching::_contacts(const LocalRequest& request) const
{
    const MailApi::Caller caller = MailApi::caller(_members, request, MailApi::queryItem(request, u"user"_s));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    Json contacts = Json::array();
    for (const QString& name : _contactLists.value(user)) {
        contacts.push_back(
            Json{{"name", kvjson::fromQString(name)}, {"rank_label", matchingRank(_members, name)}, {"region", "東京都"}});
    }
    return MailApi::ok(Json{{"contacts", contacts}});
}

LocalAnswer MailMatching::_contactChange(const LocalRequest& request, bool add)
{
    const Json body = request.json();
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(body, "user"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    const QString name = kvjson::stringOr(body, "name").trimmed();
    if (name.isEmpty() || name == user)
        return MailApi::refused(400, u"登録する名前をお確かめください。"_s);
    QStringList& list = _contactLists[user];
    // Adding a name already listed changes nothing, and the second test keeps that case out of the
    // removal. The list thus holds no duplicates.
    if (add && !list.contains(name))
        list.append(name);
    else if (!add)
        list.removeAll(name);
    Json names = Json::array();
    for (const QString& n : list)
        names.push_back(kvjson::fromQString(n));
    return MailApi::ok(Json{{"contacts", names}});
}
