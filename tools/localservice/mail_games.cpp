/*
 * Runs correspondence games in memory and answers their HTTP requests. A read goes through
 * _view(), while an action passes _seat(), which finds the member's game and colour, and is then
 * sent on by _act(). A move is put on the board by _play(), paid for by _charge() and may set off
 * stored replies in _answer(). Two passes in a row turn play into a negotiation on the endgame
 * table, which leads either back to play or to _finish(). Replies carry a snapshot of the state,
 * the callbacks get copied facts, and the scripts let tests bend single answers.
 */
#include "localservice/mail_games.h"

#include "engine/go_rules.h"
#include "localservice/local_ints.h"
#include "localservice/mail_api.h"
#include "util/async/clock.h"
#include "util/text/num_read.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The one capture group is the game id. _view() and _seat() read it back as captured(1), so a
// pattern built on this must not put another group before it.
const QString kGamePath = u"/api/mail/games/(\\d+)"_s;
// The operations the route lets through. _act() treats whatever it does not handle by name as a
// move, so a new operation needs its own branch there as well.
const QString kGameOps =
    u"start|play|pass|resign|arbitration|timeout|endgame|endgame_open|endgame_close|endgame_send|play_if_hit|"
    "pass_if_hit|attach_message"_s;
// Lies off the board, so it cannot be mistaken for a real point; requests write a pass the same
// way.
constexpr Pt kPassPoint{-1, -1};

LocalAnswer gamesRefused(int status, const QString& reason)
{
    Json reply = Json::object();
    reply["ok"] = false;
    reply["reason"] = kvjson::fromQString(reason);
    return LocalAnswer::json(status, reply);
}

LocalAnswer gamesOk(Json reply = Json::object())
{
    Json answer = Json::object();
    answer["ok"] = true;
    for (auto& [key, value] : reply.items())
        answer[key] = value;
    return LocalAnswer::json(200, answer);
}

const char* gamesSide(int colour)
{
    return colour == 1 ? "black" : "white";
}

qint64 gamesInt(const Json& body, const char* key, qint64 fallback)
{
    const Json* v = kvjson::member(body, key);
    return v ? num_read::asIntOr(*v, fallback) : fallback;
}

// Whole values are written as integers, so a komi of 6.0 goes out as 6 and 6.5 stays 6.5. The
// bound keeps the conversion to qint64 in range.
Json gamesNumber(double value)
{
    return value == std::trunc(value) && std::abs(value) < 1e9 ? Json(qint64(value)) : Json(value);
}

// Anticipation lines as a request carries them: at most 8 lines of at most 8 points, each
// a pass [-1, -1] or a point of the board; none when they are anything else.
std::optional<QList<QList<Pt>>> gamesLinesOf(const Json* value, int size)
{
    // An absent or null value means "no lines" and gives an empty list, whereas nullopt means
    // malformed input. Callers must keep the two apart, since just the second is refused.
    QList<QList<Pt>> lines;
    if (!value || value->is_null())
        return lines;
    if (!value->is_array() || value->size() > std::size_t(MailGames::kMaxLines))
        return std::nullopt;
    for (const Json& line : *value) {
        // Empty lines are refused here because _move(), _answer() and _check() call first() on a
        // line without looking at its length.
        if (!line.is_array() || line.empty() || line.size() > std::size_t(MailGames::kMaxLinePoints))
            return std::nullopt;
        QList<Pt> points;
        for (const Json& point : line) {
            if (!point.is_array() || point.size() != 2 || !point[0].is_number_integer() || !point[1].is_number_integer())
                return std::nullopt;
            // The clamp makes the numbers fit an int without turning a bad point into a good one:
            // -5 becomes -2, which is not the pass's -1, and 5000 becomes 1000, beyond the largest
            // board.
            const Pt p{int(std::clamp<qint64>(point[0].get<qint64>(), -2, 1000)),
                       int(std::clamp<qint64>(point[1].get<qint64>(), -2, 1000))};
            const bool onBoard = p.x >= 0 && p.y >= 0 && p.x < size && p.y < size;
            if (!onBoard && p != kPassPoint)
                return std::nullopt;
            points.append(p);
        }
        lines.append(points);
    }
    return lines;
}

// A pass is told by null coordinates here, unlike the [-1, -1] of anticipation lines.
Json gamesEvent(int colour, Pt point, bool automatic)
{
    Json event = Json::object();
    event["color"] = colour;
    event["x"] = point == kPassPoint ? Json() : Json(point.x);
    event["y"] = point == kPassPoint ? Json() : Json(point.y);
    event["auto"] = automatic;
    return event;
}

}  // namespace

// The handlers capture this object, so it has to stay alive and in place for as long as the side
// may call them.
MailGames::MailGames(HttpSide& side, MemberBook& members) : _members(members)
{
    side.routeMatching(kGamePath, QHttpServerRequest::Method::Get, [this](const LocalRequest& r) { return _view(r); });
    side.routeMatching(kGamePath + u"/("_s + kGameOps + u")"_s, QHttpServerRequest::Method::Post,
                       [this](const LocalRequest& r) { return _act(r); });
    side.route(u"/api/mail/anticipation/check"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _check(r); });
}

// Names, clocks and captures are indexed by colour, 1 for black and 2 for white. The size is
// brought into 2 to 25 without complaint, and terms that are not an object leave the game's
// default clock.
qint64 MailGames::create(const QString& black, const QString& white, int size, double komi, const QString& kind,
                         const Json& terms)
{
    Game game;
    game.id = _nextId++;
    game.names[1] = black;
    game.names[2] = white;
    game.size = std::clamp(size, 2, 25);
    game.komi = komi;
    game.kind = kind;
    game.startTime = Clock::current().now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    game.board = QList<int>(game.size * game.size, 0);
    if (terms.is_object())
        _agree(game, terms);
    _games.insert(game.id, game);
    return game.id;
}

// Turns the agreed terms into one of three clocks, an unknown method counting as "mochi". The
// amounts are stored twice: "main" and "periods" run down during play, while mainAgreed and
// periodsAgreed keep what was agreed.
void MailGames::_agree(Game& game, const Json& terms)
{
    constexpr qint64 kMaxSeconds = 365 * 86'400;
    const QString method = kvjson::stringOr(terms, "time_method", u"mochi"_s);
    game.timeMethod = method == u"nhk"_s || method == u"unlimited"_s ? method : u"mochi"_s;
    const int byoyomi = int(localInt(terms, "byoyomi", 0, 0, kMaxSeconds));
    if (game.timeMethod == u"unlimited"_s) {
        // A game without a time limit keeps no main time: the client reads a negative one so.
        game.main[1] = game.main[2] = -1;
        game.mainAgreed = 0;
        return;
    }
    game.considerSec = byoyomi;
    // This clock has no main time: each move gets the byo-yomi seconds, and thinking periods cover
    // the rest. With think_number 10 and think_time 60, both sides begin with ten periods of 60
    // seconds.
    if (game.timeMethod == u"nhk"_s) {
        game.thinkNumber = int(localInt(terms, "think_number", 0, 0, 100));
        game.extraSec = int(localInt(terms, "think_time", 0, 0, kMaxSeconds));
        game.main[1] = game.main[2] = 0;
        game.mainAgreed = 0;
        game.periods[1] = game.periods[2] = game.periodsAgreed = game.thinkNumber;
        return;
    }
    game.mainAgreed = int(localInt(terms, "main_time", kMainSeconds, 0, kMaxSeconds));
    game.main[1] = game.main[2] = game.mainAgreed;
    game.periods[1] = game.periods[2] = game.periodsAgreed = int(localInt(terms, "byoyomi_periods", 0, 0, 100));
}

QList<Json> MailGames::attached(qint64 gameId) const
{
    return _games.value(gameId).attached;
}

int MailGames::Facts::colourOf(const QString& member) const
{
    return member == names[1] ? 1 : member == names[2] ? 2 : 0;
}

// Gives 1 for a win, -1 for a loss, 0 for no winner, and nothing where the game has no outcome to
// count. The reasons are looked at before the winner, since a double loss is -1 for both colours
// whatever "winner" says.
std::optional<int> MailGames::outcomeFor(const Json& result, int colour)
{
    if (!result.is_object() || result.empty() || (colour != 1 && colour != 2))
        return std::nullopt;
    const QString reason = kvjson::stringOr(result, "reason");
    if (reason == u"両負け"_s || reason == u"both_lose"_s || reason == u"double_loss"_s)
        return -1;
    if (reason == u"勝敗預かり"_s || reason == u"held"_s || reason == u"期間切れ"_s || reason == u"expired"_s)
        return std::nullopt;
    if (reason == u"無勝負"_s || reason == u"no_result"_s)
        return 0;
    const QString winner = kvjson::stringOr(result, "winner");
    // A missing or unknown winner yields 0. With "white" as winner, colour 2 gets 1 and colour 1
    // gets -1.
    const int won = winner == u"black"_s ? 1 : winner == u"white"_s ? 2 : 0;
    return won == 0 ? 0 : won == colour ? 1 : -1;
}

// Passes are in the history too, marked by a "pass" key, so this can be smaller than the number of
// moves.
int MailGames::Facts::stones() const
{
    return int(std::count_if(history.cbegin(), history.cend(), [](const Json& m) { return !m.contains("pass"); }));
}

// Copies the game into a value, so that a caller may keep it while the game goes on. Main time and
// periods are the agreed amounts, not what is left on the clocks.
MailGames::Facts MailGames::_factsOf(const Game& game)
{
    Facts f;
    f.id = game.id;
    f.names[1] = game.names[1];
    f.names[2] = game.names[2];
    f.kind = game.kind;
    f.status = game.status;
    f.size = game.size;
    f.moves = int(game.history.size());
    f.turn = game.turn;
    f.lastPass = !game.history.empty() && game.history.back().contains("pass");
    f.startTime = game.startTime;
    f.endTime = game.endTime;
    f.result = game.result;
    f.egMailPending = game.egMailPending;
    f.komi = game.komi;
    f.history = game.history;
    f.timeMethod = game.timeMethod;
    f.mainTime = game.mainAgreed;
    f.periods = game.periodsAgreed;
    f.byoyomi = game.considerSec;
    f.thinkTime = game.extraSec.value_or(0);
    f.thinkNumber = game.thinkNumber;
    return f;
}

std::optional<MailGames::Facts> MailGames::facts(qint64 gameId) const
{
    const auto it = _games.constFind(gameId);
    return it == _games.constEnd() ? std::nullopt : std::optional(_factsOf(*it));
}

QList<MailGames::Facts> MailGames::gamesOf(const QString& member) const
{
    QList<Facts> games;
    for (const Game& game : _games)
        if (game.names[1] == member || game.names[2] == member)
            games.append(_factsOf(game));
    // create() hands out rising ids, so sorting by id lists the games in the order they were made.
    std::sort(games.begin(), games.end(), [](const Facts& a, const Facts& b) { return a.id < b.id; });
    return games;
}

LocalAnswer MailGames::_view(const LocalRequest& request)
{
    const MemberBook::Member* member = _members.holder(request.bearer(), MemberBook::TokenKind::mail);
    if (!member)
        return MailApi::needLogin();
    static const QRegularExpression path(QRegularExpression::anchoredPattern(kGamePath));
    const auto it = _games.constFind(path.match(request.path).captured(1).toLongLong());
    if (it == _games.constEnd())
        return gamesRefused(404, u"対局が見つかりません。"_s);
    const Game& game = *it;
    const QUrlQuery query(request.query);
    // Stays false when "viewer" is missing or not a number. The snapshot is then made for nobody
    // in particular, and the moves are added just on request or for a finished game.
    bool given = false;
    const int viewer = query.queryItemValue(u"viewer"_s).toInt(&given);
    const bool history = query.queryItemValue(u"history"_s) == u"1"_s;

    Json reply = Json::object();
    // A finished game always shows its moves: the mail room keeps its record.
    reply["snapshot"] = _snapshot(game, given ? std::optional(viewer) : std::nullopt,
                                  history || given || game.status == u"finished"_s);
    // The script works on the finished reply, so its fields win over the real ones while the game
    // itself stays untouched.
    _script.dress(game.id, reply["snapshot"]);
    reply["names"] = Json{{"1", kvjson::fromQString(game.names[1])}, {"2", kvjson::fromQString(game.names[2])}};
    // The players' ranks as their records hold them (a name the book does not know starts out).
    const auto rankOf = [this](const QString& name) {
        const MemberBook::Member* player = _members.named(name);
        return player ? player->rank : MemberBook::kFirstRank;
    };
    const qint64 black = rankOf(game.names[1]);
    const qint64 white = rankOf(game.names[2]);
    reply["ranks"] = Json{{"black", black},
                          {"white", white},
                          {"black_label", kvjson::fromQString(MemberBook::rankLabel(black))},
                          {"white_label", kvjson::fromQString(MemberBook::rankLabel(white))}};
    reply["s_time"] = kvjson::fromQString(game.startTime);
    reply["kind"] = kvjson::fromQString(game.kind);
    // Null for a member who plays neither colour in this game.
    reply["reader_color"] = member->name == game.names[1] ? Json(1) : member->name == game.names[2] ? Json(2) : Json();
    return gamesOk(reply);
}

// Yields either a refusal or a game with the caller's colour, so _act() has to test the refusal
// before it touches the game pointer. That pointer leads into the stored games, which is why
// changes made through it last; it is not to be kept beyond the request.
MailGames::Seat MailGames::_seat(const LocalRequest& request)
{
    Seat seat;
    const MemberBook::Member* member = _members.holder(request.bearer(), MemberBook::TokenKind::mail);
    if (!member) {
        seat.refusal = MailApi::needLogin();
        return seat;
    }
    static const QRegularExpression path(QRegularExpression::anchoredPattern(kGamePath + u"/.*"_s));
    const auto it = _games.find(path.match(request.path).captured(1).toLongLong());
    if (it == _games.end()) {
        seat.refusal = gamesRefused(404, u"対局が見つかりません。"_s);
        return seat;
    }
    seat.body = request.json();
    // A missing colour becomes 0, which is neither side and ends in the 403 below. The colour test
    // also comes before the name lookup, so names[] is indexed with 1 or 2.
    seat.colour = int(gamesInt(seat.body, "color", 0));
    if (!seat.body.is_object())
        seat.refusal = gamesRefused(400, u"unknown type"_s);
    else if ((seat.colour != 1 && seat.colour != 2) || it->names[seat.colour] != member->name)
        seat.refusal = gamesRefused(403, u"この対局の対局者ではありません。"_s);
    else
        seat.game = &*it;
    return seat;
}

LocalAnswer MailGames::_act(const LocalRequest& request)
{
    const Seat seat = _seat(request);
    if (seat.refusal)
        return *seat.refusal;
    Game& game = *seat.game;
    const int colour = seat.colour;
    const QString op = request.path.section(u'/', -1);
    // Recorded before the operation is judged, so tests also see calls that are then refused,
    // except those _seat() turned away.
    _script.record(game.id, op, colour);
    // This and the next two operations are answered ahead of the check for a finished game, so
    // they still work once the game is over.
    if (op == u"endgame_open"_s) {
        // The negotiation has no clock here unless a test gives it one.
        const std::optional<int> remaining = _script.egRemaining(game.id);
        return gamesOk(Json{{"remaining", remaining ? Json(*remaining) : Json()}, {"armed", remaining.has_value()}});
    }
    if (op == u"endgame_close"_s)
        return gamesOk();
    if (op == u"attach_message"_s) {
        const Json* body = kvjson::member(seat.body, "body");
        if (!body || !body->is_string())
            return gamesRefused(400, u"本文がありません。"_s);
        Json message{{"color", colour}, {"body", *body}};
        if (const Json* title = kvjson::member(seat.body, "title"))
            message["title"] = *title;
        // The message is stored before the callback runs, so attached() already includes it there.
        game.attached.append(message);
        if (_attachedTo)
            _attachedTo(_factsOf(game), colour, kvjson::stringOr(seat.body, "title"),
                        kvjson::stringOr(seat.body, "body"));
        return gamesOk();
    }
    if (game.status == u"finished"_s)
        return gamesRefused(409, u"この対局は終了しています。"_s);
    if (op == u"start"_s)
        return _start(game, colour);
    // The think time a resignation or an arbitration reports is spent like a move's, on
    // the mover's own turn of play.
    if ((op == u"resign"_s || op == u"arbitration"_s) && game.status == u"playing"_s && game.turn == colour)
        _charge(game, colour, gamesInt(seat.body, "seconds", 0));
    // 3 - colour is the other side: 3 - 1 = 2 and 3 - 2 = 1.
    if (op == u"resign"_s)
        return _finish(game, colour, Json{{"reason", "resign"}, {"winner", gamesSide(3 - colour)}});
    // The reason "held" names no winner, and outcomeFor() gives no outcome for it.
    if (op == u"arbitration"_s)
        return _finish(game, colour, Json{{"reason", "held"}, {"arbitration_by", gamesSide(colour)}});
    if (op == u"timeout"_s) {  // the side whose turn it is ran out of time, and has none left
        const Json onTime{{"reason", "timeout"}, {"winner", gamesSide(3 - game.turn)}};
        const std::optional<MailGameScript::TimeoutRefusal> refusal = _script.takeTimeoutRefusal(game.id);
        // A plain scripted refusal leaves the clock alone. With endOnTime, the clock is emptied
        // and the game ends, yet the caller still gets the 409, so it learns of the end from its
        // next read.
        if (!refusal || refusal->endOnTime) {
            game.main[game.turn] = 0;
            game.periods[game.turn] = 0;
        }
        if (refusal) {
            if (refusal->endOnTime)
                (void)_finish(game, colour, onTime);
            return gamesRefused(409, refusal->reason);
        }
        return _finish(game, colour, onTime);
    }
    if (op == u"endgame"_s)
        return _endgame(game, colour, seat.body);
    if (op == u"endgame_send"_s)
        return _endgameSend(game, colour);
    // What is left here are the plain and the conditional moves and passes; the suffix tells which
    // of them need a matching line.
    const bool pass = op == u"pass"_s || op == u"pass_if_hit"_s;
    return _move(game, colour, seat.body, pass, op.endsWith(u"_if_hit"_s));
}

// Marks the member's turn as begun, which ends "awaiting_start" in the snapshot, and tells what
// the opponent has played. A scripted reveal takes the place of the real one and is used up by it.
LocalAnswer MailGames::_start(Game& game, int colour)
{
    game.started[colour] = true;
    if (const std::optional<Json> scripted = _script.takeReveal(game.id))
        return _startScripted(game, colour, *scripted);
    // The opponent's moves since the member's own last one.
    QList<Json> revealed;
    // Reads the history from its end back to the member's own last move, prepending so that the
    // result is in playing order. After moves by 1, 2, colour 1 is shown the single move by 2;
    // with no own move yet, the whole history is shown.
    for (auto it = game.history.rbegin(); it != game.history.rend() && (*it)["color"] != colour; ++it) {
        const bool pass = it->contains("pass");
        const Pt point = pass ? kPassPoint : Pt{(*it)["x"].get<int>(), (*it)["y"].get<int>()};
        revealed.prepend(gamesEvent(3 - colour, point, false));
    }
    Json list = Json::array();
    for (const Json& event : revealed)
        list.push_back(event);
    return gamesOk(Json{{"revealed", list}});
}

// The scripted moves are really played, so they change board, turn and history. The events _play()
// writes are dropped in favour of new ones that carry the script's own "auto" mark.
LocalAnswer MailGames::_startScripted(Game& game, int colour, const Json& events)
{
    Json revealed = Json::array();
    Json played = Json::array();
    for (const Json& event : events.is_array() ? events : Json::array()) {
        const int mover = int(gamesInt(event, "color", 0));
        const Json* x = kvjson::member(event, "x");
        const Json* y = kvjson::member(event, "y");
        // A null or missing coordinate makes the event a pass, even if the other one is given.
        const bool pass = !x || x->is_null() || !y || y->is_null();
        const Pt point = pass ? kPassPoint : Pt{int(gamesInt(event, "x", -1)), int(gamesInt(event, "y", -1))};
        if ((mover != 1 && mover != 2) || !_play(game, mover, point, false, played))
            return gamesRefused(409, u"公開する着手を打てません。"_s);
        const Json* automatic = kvjson::member(event, "auto");
        revealed.push_back(gamesEvent(mover, point, automatic && *automatic == true));
    }
    // Set again because each move by the opponent, played through _play(), clears the member's
    // mark.
    game.started[colour] = true;
    return gamesOk(Json{{"revealed", revealed}});
}

// The checks run from status to turn to lines, and the board is touched after they have passed.
// The order from there on matters: play, charge the time, store the new lines, then let the stored
// lines answer.
LocalAnswer MailGames::_move(Game& game, int colour, const Json& body, bool pass, bool onlyIfHit)
{
    if (game.status != u"playing"_s)
        return gamesRefused(409, u"いまは着手できません。"_s);
    if (game.turn != colour)
        return gamesRefused(409, u"相手の手番です。"_s);
    const Pt point = pass ? kPassPoint : Pt{int(gamesInt(body, "x", -1)), int(gamesInt(body, "y", -1))};
    // Read before the move is played, so malformed lines are refused with the game unchanged.
    const std::optional<QList<QList<Pt>>> lines = gamesLinesOf(kvjson::member(body, "anticipation"), game.size);
    if (!lines)
        return gamesRefused(400, u"想定図は8本まで、1本8手までです。"_s);
    if (onlyIfHit) {
        // Just the first point of the opponent's lines counts, as that is the reply they foresee
        // to this very move. The script is asked last, so its count is not spent on a move that
        // meets a line anyway. A miss is a normal answer with "committed" false, and the turn
        // stays.
        const bool meets = std::any_of(game.lines[3 - colour].cbegin(), game.lines[3 - colour].cend(),
                                       [point](const QList<Pt>& line) { return line.first() == point; });
        if (!meets && !_script.takeCommitWithoutHit(game.id))
            return gamesOk(Json{{"committed", false}, {"hit", false}, {"events", Json::array()}, {"result", nullptr}});
    }
    Json events = Json::array();
    QString refusal;
    if (!_play(game, colour, point, false, events, &refusal))
        return gamesRefused(409, refusal);
    // Charged after _play() has accepted the move, so an illegal one costs no time.
    _charge(game, colour, gamesInt(body, "seconds", 0));
    // Replaces the member's former lines, and has to come before _answer(): once the opponent's
    // stored reply is played, these new lines may answer it in turn.
    game.lines[colour] = *lines;
    const bool hit = _answer(game, colour, point, events);
    // Called once, after the whole chain of automatic answers, so the facts show the position it
    // ended in.
    if (_moved)
        _moved(_factsOf(game));
    if (!onlyIfHit)
        return gamesOk(_played(game, colour, hit, events));
    return gamesOk(Json{{"committed", true}, {"hit", hit}, {"events", events}, {"result", game.result}, {"turn", game.turn}});
}

// Takes the reported seconds from main time first and from the periods after that. It can bring a
// clock down to zero but does not end the game; that takes a "timeout" request. Negative seconds
// count as zero.
void MailGames::_charge(Game& game, int colour, qint64 seconds)
{
    if (game.timeMethod == u"unlimited"_s)
        return;
    int& main = game.main[colour];
    int& periods = game.periods[colour];
    seconds = std::max<qint64>(seconds, 0);
    if (seconds <= main) {
        main -= int(seconds);
        return;
    }
    // A negative main time counts as zero here, so it cannot add to the time overrun.
    const qint64 over = seconds - std::max(main, 0);
    main = 0;
    const qint64 consider = game.considerSec;
    if (game.timeMethod == u"nhk"_s) {
        // The byo-yomi of the move is free; each thinking period begun beyond it is used up.
        const qint64 extra = game.extraSec && *game.extraSec >= 1 ? *game.extraSec : consider;
        if (over < consider)
            return;
        // With 30 seconds of byo-yomi and periods of 60, a move of 29 seconds is free, 30 costs
        // one period, and 95 costs (95 - 30) / 60 + 1 = 2. If neither length is at least a second,
        // the count is set above what is left, so every period goes.
        const qint64 used = extra >= 1 ? (over - consider) / extra + 1 : qint64(periods) + 1;
        periods = int(std::max<qint64>(0, periods - used));
        return;
    }
    // Main time with byo-yomi: the period the move was made in is kept.
    if (consider < 1)
        return;
    // With 100 seconds of main time, 5 periods of 30 and a move of 190 seconds, 90 are over and 90
    // / 30 = 3 periods go, leaving 2. An overrun of 29 costs none. The test above keeps the
    // divisor from being zero.
    periods = int(std::max<qint64>(0, periods - over / consider));
}

// Plays one move or pass for the given colour and hands the turn over. It does not ask whose turn
// it is; that is up to the caller. A refused move returns before anything is changed, and the
// reason is written if the caller passed a place for it.
bool MailGames::_play(Game& game, int colour, Pt point, bool automatic, Json& events, QString* refusal)
{
    if (point == kPassPoint) {
        game.history.push_back(Json{{"pass", true}, {"color", colour}});
        // A pass lifts the ko ban, so the point may be taken on the next move.
        game.ko = -1;
        ++game.passStreak;
    } else {
        const go_rules::PlayResult played = go_rules::play(game.board, game.size, point.x, point.y, colour, game.ko);
        if (!played.ok) {
            if (refusal)
                *refusal = played.message.value_or(u"そこには打てません。"_s);
            return false;
        }
        game.board = *played.board;
        game.ko = played.koPoint;
        // Counted for the side that made the capture, not the one that lost the stones.
        game.captures[colour] += int(played.captured.size());
        game.history.push_back(Json{{"color", colour}, {"x", point.x}, {"y", point.y}});
        game.passStreak = 0;
    }
    events.push_back(gamesEvent(colour, point, automatic));
    game.turn = 3 - colour;
    // The mover counts as having started, and the opponent has to start the turn now given to
    // them; _answer() and _startScripted() undo that where no new start is wanted.
    game.started[colour] = true;
    game.started[3 - colour] = false;
    // The second pass in a row stops play and sets up the endgame table from the position and
    // captures as they now stand.
    if (game.passStreak >= 2) {
        game.status = u"negotiation"_s;
        game.endgame.begin(game.board, game.size, game.komi, game.captures[1], game.captures[2], false);
    }
    return true;
}

// Plays the stored replies to a move, then the replies to those, the two sides changing roles each
// round. A line loses two points per round, the move it foresaw and its answer, and none are
// added, so the chain comes to an end. Returns whether the first move met a line, even if no
// answer followed.
bool MailGames::_answer(Game& game, int mover, Pt point, Json& events)
{
    bool hit = false;
    // Also stops when an automatic pass is the second in a row and opens the negotiation.
    for (bool first = true; game.status == u"playing"_s; first = false) {
        const int other = 3 - mover;
        QList<QList<Pt>> met;
        for (const QList<Pt>& line : game.lines[other])
            if (line.first() == point)
                met.append(line);
        // Lines foresee the very next move, so they are dropped whether or not one was met; "met"
        // holds copies of those still needed.
        game.lines[other].clear();
        if (met.isEmpty())
            break;
        hit = hit || first;
        // A line of a single point foresees the move but has no answer to it: a hit, with nothing
        // played.
        if (met.first().size() < 2)
            break;
        // The first line that met the move answers it; the lines with the same answer
        // go on with their rest.
        const Pt reply = met.first().at(1);
        // Take lines A B C D, A B E and A F, and the move A. The answer is B, C D and E are kept
        // for the next round, and A F is dropped because it would have answered otherwise.
        for (const QList<Pt>& line : met)
            if (line.size() > 2 && line.at(1) == reply)
                game.lines[other].append(line.mid(2));
        // An answer the rules do not allow is not played, the rest of its lines is dropped and the
        // turn stays with that side.
        if (!_play(game, other, reply, true, events)) {
            game.lines[other].clear();
            break;
        }
        // The answer is played at once: the mover goes on without starting the turn again.
        game.started[mover] = true;
        // The answer becomes the move to be met, now looked up among the lines of the side that
        // moved before.
        mover = other;
        point = reply;
    }
    return hit;
}

// The common end for resignation, arbitration, time-out and endgame. State, result and table are
// settled before the callback, so the facts it gets describe the finished game.
LocalAnswer MailGames::_finish(Game& game, int colour, Json result)
{
    game.status = u"finished"_s;
    game.endTime = Clock::current().now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    game.result = std::move(result);
    game.endgame.settle();
    game.egMailPending.reset();
    if (_ended)
        _ended(_factsOf(game), colour);
    return gamesOk(_played(game, colour, false, Json::array()));
}

LocalAnswer MailGames::_endgame(Game& game, int colour, const Json& body)
{
    if (game.status != u"negotiation"_s)
        return gamesRefused(409, u"いまはその操作はできません。"_s);
    QString action = kvjson::stringOr(body, "action");
    // The correspondence names of the two marks.
    if (action == u"toggle_dead"_s)
        action = u"dead"_s;
    else if (action == u"place_stone"_s)
        action = u"teire"_s;
    if (!EndgameTable::knows(action))
        return gamesRefused(400, u"unknown_op"_s);
    // Tried on a copy: an impossible proposal is refused at once, while the real table and the
    // snapshots made from it stay as they were until endgame_send.
    if (action == u"confirm"_s) {
        // A confirmed proposal waits in the mail room until endgame_send presents it.
        EndgameTable trial = game.endgame;
        if (const std::optional<QString> refusal = trial.act(colour, action, body).refusal)
            return gamesRefused(409, *refusal);
        game.egMailPending = colour;
        return gamesOk(_played(game, colour, false, Json::array()));
    }
    const EndgameTable::Outcome outcome = game.endgame.act(colour, action, body);
    if (outcome.refusal)
        return gamesRefused(409, *outcome.refusal);
    // The table may bring new totals for both sides, which replace the game's own.
    if (outcome.captures)
        std::tie(game.captures[1], game.captures[2]) = *outcome.captures;
    if (outcome.result && action == u"admit"_s) {
        // An approved proposal ends the game as both sides agreed.
        Json agreed = *outcome.result;
        // _snapshot() looks for this very text to go on showing the endgame after the game is
        // finished, so the two must be changed together.
        agreed["reason"] = "双方合意";
        return _finish(game, colour, agreed);
    }
    if (outcome.result)
        return _finish(game, colour, *outcome.result);
    // Play goes on with the side the table names. The pass streak must return to zero, or the next
    // single pass would open the negotiation again, and a proposal still waiting is dropped.
    if (outcome.resumeTurn) {
        game.status = u"playing"_s;
        game.turn = *outcome.resumeTurn;
        game.passStreak = 0;
        game.egMailPending.reset();
    }
    return gamesOk(_played(game, colour, false, Json::array()));
}

// Carries out on the real table the confirmation that _endgame() merely tried. It is open just to
// the colour that confirmed, and can still be refused if the table has changed since.
LocalAnswer MailGames::_endgameSend(Game& game, int colour)
{
    if (game.status != u"negotiation"_s || game.egMailPending != colour)
        return gamesRefused(409, u"お送りする終局案がありません。"_s);
    if (const std::optional<QString> refusal = game.endgame.act(colour, u"confirm"_s, Json::object()).refusal)
        return gamesRefused(409, *refusal);
    // Cleared once presented, so sending a second time gets the 409 above.
    game.egMailPending.reset();
    if (_proposed)
        _proposed(_factsOf(game), colour);
    return gamesOk(Json{{"snapshot", _snapshot(game, colour, true)}});
}

// Checks anticipation lines without a game. The body is recorded first, then a scripted refusal
// applies, and the real rules come last, so tests see the bodies of refused checks as well.
LocalAnswer MailGames::_check(const LocalRequest& request)
{
    if (!_members.holder(request.bearer(), MemberBook::TokenKind::mail))
        return MailApi::needLogin();
    _checks.record(request.body);
    if (const std::optional<MailCheckScript::Refusal> refusal = _checks.take())
        return gamesRefused(refusal->status, refusal->reason);
    const Json body = request.json();
    const Json* given = kvjson::member(body, "lines");
    // The request is not tied to a game, so points are measured against the largest board, 25. A
    // missing "lines" is refused below, though a null one passes as no lines at all.
    const std::optional<QList<QList<Pt>>> lines = gamesLinesOf(given, 25);
    if (!given || !lines)
        return gamesRefused(400, u"想定図は8本まで、1本8手までです。"_s);
    // Looks at first points alone; a pass further along a line is accepted.
    const Json* afterPass = kvjson::member(body, "root_after_pass");
    if (afterPass && *afterPass == true
        && std::any_of(lines->cbegin(), lines->cend(), [](const QList<Pt>& line) { return line.first() == kPassPoint; }))
        return gamesRefused(400, u"パスのあとの想定図は、相手のパスから始められません。"_s);
    // The tree of the lines: one node per distinct beginning of a line.
    QSet<QString> seen;
    Json nodes = Json::array();
    QSet<QString> distinct;
    int depth = 0;
    for (const QList<Pt>& line : *lines) {
        // The key grows point by point, so at each step it stands for the path from the root.
        // Lines (3,3) (4,4) and (3,3) (5,5) share their first node and give three nodes, two lines
        // and a depth of 2. The separators keep 1,12 apart from 11,2.
        QString key;
        for (const Pt& p : line) {
            key += u"%1,%2;"_s.arg(p.x).arg(p.y);
            if (!seen.contains(key)) {
                seen.insert(key);
                nodes.push_back(Json::array({p.x, p.y}));
            }
        }
        // The full key stands for the whole line, so a repeated line counts once, while one that
        // is the beginning of a longer line counts separately.
        distinct.insert(key);
        depth = std::max(depth, int(line.size()));
    }
    return gamesOk(Json{{"lines", distinct.size()}, {"max_depth", depth}, {"nodes", nodes}});
}

// The common reply to an action, with the snapshot seen from the acting colour and its history
// included.
Json MailGames::_played(const Game& game, int colour, bool hit, const Json& events) const
{
    return Json{{"hit", hit},
                {"result", game.result},
                {"snapshot", _snapshot(game, colour, true)},
                {"events", events},
                {"turn", game.turn}};
}

// Builds the state a client reads, without changing the game. The viewer affects "awaiting_start"
// alone; the history is added on demand.
Json MailGames::_snapshot(const Game& game, std::optional<int> viewer, bool history) const
{
    Json clock = Json::object();
    for (int c : {1, 2})
        clock[gamesSide(c)] = Json{{"main", game.main[c]}, {"periods", game.periods[c]}};
    clock["consider_sec"] = game.considerSec;
    if (game.extraSec)
        clock["extra_sec"] = *game.extraSec;
    clock["time_method"] = kvjson::fromQString(game.timeMethod);
    clock["think_number"] = game.thinkNumber;
    clock["main_time_agreed"] = game.mainAgreed;
    // The largest of the three, so the agreed number is not below what a side has left: with 3
    // agreed and 5 staged for black, 5 is shown.
    clock["periods_agreed"] = std::max({game.periodsAgreed, game.periods[1], game.periods[2]});

    Json s = Json::object();
    s["size"] = game.size;
    s["komi"] = gamesNumber(game.komi);
    s["turn"] = game.turn;
    s["moves"] = game.history.size();
    s["board"] = game.board;
    s["status"] = kvjson::fromQString(game.status);
    s["result"] = game.result;
    s["captures"] = Json{{"1", game.captures[1]}, {"2", game.captures[2]}};
    s["clock"] = clock;
    s["time"] = Json{{"black", game.main[1]}, {"white", game.main[2]}};
    s["clock_running"] = game.status == u"playing"_s;
    // The viewer may be any number from the query, so the comparison with the turn has to come
    // before started[] is indexed with it.
    s["awaiting_start"] = viewer && game.status == u"playing"_s && game.turn == *viewer && !game.started[*viewer];
    s["pass_streak"] = game.passStreak;
    s["unlimited"] = game.timeMethod == u"unlimited"_s;
    s["eg_mail_pending"] = game.egMailPending ? Json(*game.egMailPending) : Json();
    // Null here; the seconds a test sets are given in the answer to endgame_open.
    s["eg_remaining"] = nullptr;
    s["ko"] = game.ko;
    // The table is shown during the negotiation and after an agreed end, but not after a
    // resignation or a time-out.
    const bool agreed = game.result.is_object() && kvjson::textOrNone(game.result, "reason") == u"双方合意"_s;
    if (game.status == u"negotiation"_s || agreed)
        s["endgame"] = game.endgame.json();
    if (history)
        s["history"] = game.history;
    return s;
}
