/*
 * Lets the players of a finished game send each other reference diagrams and list what was sent.
 * _send and _list both go through _seat, which settles member, game and seat or gives the refusal.
 * A posted sending then passes the checks on status, shape and number, while stage skips most of
 * these; both end in _keep, which stores the sending and mails the opponent. The number given
 * there ties the mail to the stored entry.
 */
#include "localservice/mail_refs.h"

#include "localservice/mail_api.h"
#include "net/mail/mail_refs_346.h"
#include "util/async/clock.h"
#include "util/text/num_read.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kRefsPath = u"/api/mail/games/(\\d+)/refs"_s;
constexpr std::size_t kMostNodes = 20;
constexpr std::size_t kMostMoves = 100;

// Why the nodes cannot be kept, or empty when they can.
QString refsRefusal(const Json* nodes)
{
    if (!nodes || !nodes->is_array() || nodes->empty())
        return u"お送りする参考図がありません。"_s;
    if (nodes->size() > kMostNodes)
        return u"参考図は1回に20図までです（いくつかに分けてお送りください）"_s;
    for (const Json& node : *nodes) {
        const Json* id = kvjson::member(node, "id");
        const Json* moves = kvjson::member(node, "moves");
        // The null and type tests come first, since the id is matched as text. A node without
        // moves is accepted; if moves is present it must be a list, whose entries are not looked
        // at.
        if (!id || !id->is_string() || !mail_refs_346::kRefsIdRe().match(kvjson::textForm(*id)).hasMatch()
            || (moves && !moves->is_array()))
            return u"参考図の形が正しくありません"_s;
        if (moves && moves->size() > kMostMoves)
            return u"参考図は1図100手までです"_s;
    }
    return {};
}

}  // namespace

MailRefs::MailRefs(HttpSide& side, MemberBook& members, const MailGames& games, MailInbox& inbox)
    : _members(members), _games(games), _inbox(inbox)
{
    side.routeMatching(kRefsPath, QHttpServerRequest::Method::Post, [this](const LocalRequest& r) { return _send(r); });
    side.routeMatching(kRefsPath, QHttpServerRequest::Method::Get, [this](const LocalRequest& r) { return _list(r); });
}

MailRefs::Seat MailRefs::_seat(const LocalRequest& request, qint64 colour) const
{
    Seat seat;
    const MemberBook::Member* member = _members.holder(request.bearer(), MemberBook::TokenKind::mail);
    if (!member) {
        seat.refusal = MailApi::needLogin();
        return seat;
    }
    // The same pattern serves the routes and this capture, so the id stays group 1 in both. Digits
    // too long for 64 bits make toLongLong return 0, and game 0 is then looked up.
    static const QRegularExpression path(QRegularExpression::anchoredPattern(kRefsPath));
    seat.game = _games.facts(path.match(request.path).captured(1).toLongLong());
    if (!seat.game) {
        seat.refusal = MailApi::refused(404, u"対局が見つかりません。"_s);
        return seat;
    }
    seat.member = member->name;
    seat.colour = seat.game->colourOf(member->name);
    // The test for 0 is needed beside the comparison: an outsider has colour 0, and a request
    // without a color also asks for 0, so the two would agree.
    if (seat.colour == 0 || seat.colour != colour)
        seat.refusal = MailApi::refused(403, u"この対局の対局者ではありません。"_s);
    return seat;
}

LocalAnswer MailRefs::_send(const LocalRequest& request)
{
    const Json body = request.json();
    const Json* colour = kvjson::member(body, "color");
    const Seat seat = _seat(request, colour ? num_read::asIntOr(*colour, 0) : 0);
    if (seat.refusal)
        return *seat.refusal;
    if (seat.game->status != u"finished"_s)
        return MailApi::refused(409, u"参考図は終局した対局にだけお送りいただけます。"_s);
    const Json* nodes = kvjson::member(body, "nodes");
    if (const QString refusal = refsRefusal(nodes); !refusal.isEmpty())
        return MailApi::refused(400, refusal);
    // With 99 kept, one more is taken as number 100; with 100 kept, the next is refused. value
    // adds no entry for a game without sendings.
    if (_sends.value(seat.game->id).size() >= kMostSendings)
        return MailApi::refused(409, u"この対局の参考図は、もうお送りいただけません（1局%1回までです）。"_s.arg(kMostSendings));
    _keep(*seat.game, seat.colour, *nodes, kvjson::stringOr(body, "body"));
    return MailApi::ok(Json{{"figures", nodes->size()}});
}

bool MailRefs::stage(qint64 gameId, int colour, const Json& nodes, const QString& body)
{
    const std::optional<MailGames::Facts> game = _games.facts(gameId);
    // The colour is checked before it indexes names. Game status and the limits on diagrams and
    // sendings are not checked here, so a game may come to hold more than kMostSendings, and _send
    // then goes on refusing.
    if (!game || (colour != 1 && colour != 2) || game->names[colour].isEmpty() || !nodes.is_array())
        return false;
    _keep(*game, colour, nodes, body);
    return true;
}

void MailRefs::_keep(const MailGames::Facts& game, int colour, const Json& nodes, const QString& body)
{
    // Entries are only appended, never removed, so size + 1 gives 1, 2, 3 and so on without gaps
    // or repeats. The callers guarantee a colour of 1 or 2, which names[3 - colour] below needs.
    QList<Json>& sends = _sends[game.id];
    const qint64 no = sends.size() + 1;
    const QString title = u"参考図（%1図）"_s.arg(nodes.size());
    const QString member = game.names[colour];
    sends.append(Json{{"no", no},
                      {"name", kvjson::fromQString(member)},
                      {"date", kvjson::fromQString(Clock::current().now().toString(u"yyyy-MM-dd HH:mm:ss"_s))},
                      {"color", colour},
                      {"title", kvjson::fromQString(title)},
                      {"body", kvjson::fromQString(body)},
                      {"nodes", nodes}});
    MailInbox::Mail mail;
    mail.to = game.names[3 - colour];
    mail.from = member;
    mail.title = title;
    mail.body = body;
    mail.gameId = game.id;
    mail.kind = game.kind;
    mail.gameStatus = game.status;
    mail.hasKifu = true;
    mail.refsNo = no;
    _inbox.deliver(mail);
}

LocalAnswer MailRefs::_list(const LocalRequest& request) const
{
    // A color that is not a number reads as 0, which _seat refuses.
    const Seat seat = _seat(request, MailApi::queryItem(request, u"color"_s).toLongLong());
    if (seat.refusal)
        return *seat.refusal;
    Json sends = Json::array();
    for (const Json& send : _sends.value(seat.game->id))
        sends.push_back(send);
    return MailApi::ok(Json{{"sends", sends}});
}
