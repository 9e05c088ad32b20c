#include "localservice/ai_canned.h"

#include "localservice/ai_canned_read.h"
#include "util/text/num_read.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace acr = ai_canned_read;

namespace {

constexpr int kCannedCands = 3;
// The worst and the good moves an answer lists, each.
constexpr int kCannedListed = 5;
constexpr int kCannedPositions = 2 * kCannedListed;
// A move played that loses at most this much (tenths) is still among the AI's candidates.
constexpr int kCannedCloseTenths = 10;

using Point = std::pair<int, int>;
constexpr Point kPass{-1, -1};

// Figures as the side asked sees them, from black's lead in tenths.
struct Seen {
    bool black = true;

    int permille(int lead) const
    {
        const int rate = acr::rateOf(lead);
        return black ? rate : 1000 - rate;
    }
    double rate(int lead) const { return permille(lead) / 1000.0; }
    double points(int lead) const { return (black ? lead : -lead) / 10.0; }
};

// +1 when a gain of black's lead is a gain for `colour`, −1 for white.
int forColour(int colour)
{
    return colour == 1 ? 1 : -1;
}

// A candidate worth black's lead `value`, with its difference from `base` (the move
// played, or the AI's own first choice).
Json cannedCand(const Seen& seen, Point at, int value, int base, Json pv, int rank)
{
    return Json{{"x", at.first},
                {"y", at.second},
                {"wr", seen.rate(value)},
                {"lead", seen.points(value)},
                {"pv", std::move(pv)},
                {"d_wr", (seen.permille(value) - seen.permille(base)) / 1000.0},
                {"d_lead", seen.points(value - base)},
                {"visits", 400 - 100 * rank}};
}

Json cannedLineOf(const acr::Read& r, const acr::Position& p, int colour, Point at)
{
    return at == kPass ? Json::array() : acr::line(p, r.size, colour, at.first, at.second);
}

// Position t, read for the side asked: the move played and the AI's candidates there, each
// at least as good as the move played for the side that played it. A move that loses
// nothing is the AI's first choice; otherwise the first choice keeps the position's lead,
// the next ones lose part of what the move played lost, and a move played that lost little
// closes the list.
Json cannedPos(const acr::Read& r, const Seen& seen, int t)
{
    const acr::Move& played = r.moves[t];
    const acr::Position& p = r.positions[t];
    const int colour = played.colour;
    const int best = r.lead[t];
    const int actual = r.lead[t + 1];
    const int loss = r.loss[t];
    QList<std::pair<Point, int>> cands;
    if (loss == 0) {
        cands.append({played.at, actual});
    } else {
        const quint32 h = acr::hashOf(p.board, {colour, t, 7});
        QList<Point> points = acr::legal(p, r.size, colour, int(h % quint32(r.size * r.size)), kCannedCands + 1);
        points.removeAll(played.at);
        if (points.isEmpty())
            points.append(kPass);  // a full board: passing is the AI's choice
        const int toward = forColour(colour);
        cands.append({points[0], best});
        if (points.size() > 1)
            cands.append({points[1], best - toward * (loss * int(20 + h % 30) / 100)});
        if (loss <= kCannedCloseTenths)
            cands.append({played.at, actual});
        else if (points.size() > 2)
            cands.append({points[2], best - toward * (loss * int(55 + (h >> 8) % 35) / 100)});
    }
    Json list = Json::array();
    for (int rank = 0; rank < cands.size(); ++rank) {
        const auto& [at, value] = cands[rank];
        list.push_back(cannedCand(seen, at, value, actual, cannedLineOf(r, p, colour, at), rank));
    }
    return Json{{"t", t},
                {"c", colour == 2 ? "W" : "B"},
                {"actual", Json{{"wr", seen.rate(actual)}, {"lead", seen.points(actual)}}},
                {"cands", list}};
}

// The win rate a move lost to the side that played it, in thousandths.
int cannedRateLoss(const acr::Read& r, int m)
{
    return std::abs(acr::rateOf(r.lead[m - 1]) - acr::rateOf(r.lead[m]));
}

// A good move's margin over the AI's second choice there, in tenths.
int cannedGap(const acr::Read& r, int m)
{
    return 3 + int(acr::hashOf(r.positions[m - 1].board, {m, 11}) % 46);
}

// The moves of `side` among moves `from` … `to`: the worst (the greatest loss first) and
// the good ones, the AI's first choices (the widest margin first), passes left out.
std::pair<QList<int>, QList<int>> cannedListed(const acr::Read& r, int side, int from, int to)
{
    QList<int> lost;
    QList<int> kept;
    for (int m = std::max(from, 1); m <= std::min(to, r.n()); ++m) {
        const acr::Move& move = r.moves[m - 1];
        if (move.colour != side)
            continue;
        if (r.loss[m - 1] > 0)
            lost.append(m);
        else if (move.at != kPass)
            kept.append(m);
    }
    std::stable_sort(lost.begin(), lost.end(), [&r](int a, int b) {
        return std::pair(r.loss[a - 1], cannedRateLoss(r, a)) > std::pair(r.loss[b - 1], cannedRateLoss(r, b));
    });
    std::stable_sort(kept.begin(), kept.end(), [&r](int a, int b) { return cannedGap(r, a) > cannedGap(r, b); });
    return {lost.mid(0, kCannedListed), kept.mid(0, kCannedListed)};
}

// The moves of stage `stage` (from 1): the stages the home offered, or thirds of the game.
std::pair<int, int> cannedStage(const Json& game, int stage, int n)
{
    const Json stages = game.value("stages", Json::array());
    const Json range = stages.is_array() && stage >= 1 && stage <= int(stages.size()) ? stages[stage - 1] : Json();
    if (range.is_array() && range.size() == 2)
        return {int(num_read::asIntOr(range[0], 1)), std::min(n, int(num_read::asIntOr(range[1], 0)))};
    const int third = std::max(1, n / 3);
    return {(stage - 1) * third + 1, stage == 3 ? n : std::min(n, stage * third)};
}

// Each side's average loss per move in points, over the game and over each stage; none
// where the side has no move.
Json cannedAverages(const acr::Read& r, const Json& game)
{
    QList<std::pair<int, int>> ranges{{1, r.n()}};
    for (int stage = 1; stage <= 3; ++stage)
        ranges.append(cannedStage(game, stage, r.n()));
    Json avg = Json::object();
    for (const int side : {1, 2}) {
        Json values = Json::array();
        for (const auto& [from, to] : ranges) {
            int sum = 0;
            int count = 0;
            for (int m = std::max(from, 1); m <= std::min(to, r.n()); ++m) {
                if (r.moves[m - 1].colour == side) {
                    sum += r.loss[m - 1];
                    ++count;
                }
            }
            values.push_back(count == 0 ? Json() : Json(std::round(10.0 * sum / count) / 100.0));
        }
        avg[side == 1 ? "B" : "W"] = values;
    }
    return avg;
}

// Black's lead (tenths) of the AI's choice that a question departs from: the position's own
// lead, or that of the candidate whose line the question is on, as the answer asked about
// shows it.
int cannedChoice(const acr::Read& r, const Json& parent, int t, int line)
{
    if (line < 0 || !parent.is_object())
        return r.lead[t];
    const int sign = parent.value("side", Json("B")) == "W" ? -1 : 1;
    for (const Json& p : parent.value("pos", Json::array())) {
        if (!p.is_object() || p.value("t", Json(-1)) != t)
            continue;
        const Json cands = p.value("cands", Json::array());
        if (cands.is_array() && line < int(cands.size()) && cands[line].is_object()) {
            const Json lead = cands[line].value("lead", Json());
            if (lead.is_number())
                return sign * int(std::lround(lead.get<double>() * 10));
        }
    }
    return r.lead[t];
}

// The parent's line `line` at position t, its first k moves.
Json cannedBase(const Json& parent, int t, int line, int k)
{
    Json base = Json::array();
    if (line < 0 || !parent.is_object())
        return base;
    for (const Json& p : parent.value("pos", Json::array())) {
        if (!p.is_object() || p.value("t", Json(-1)) != t)
            continue;
        const Json cands = p.value("cands", Json::array());
        if (!cands.is_array() || line >= int(cands.size()) || !cands[line].is_object())
            continue;
        const Json pv = cands[line].value("pv", Json::array());
        for (int i = 0; i < k && pv.is_array() && i < int(pv.size()); ++i)
            base.push_back(pv[i]);
    }
    return base;
}

Point cannedPoint(const Json& v)
{
    if (!v.is_array() || v.size() < 2)
        return kPass;
    return {int(num_read::asIntOr(v[0], -1)), int(num_read::asIntOr(v[1], -1))};
}

// The answer to one question: the questioned move loses a little against the AI's choice
// there, as the side asked sees it; the replies are seen from the side that replies, the
// first the AI's choice, which keeps the lead.
Json cannedQuestion(const acr::Read& r, const Seen& seen, const Json& q, const Json& parent)
{
    const int t = std::clamp(int(num_read::asIntOr(q.value("t", Json(0)), 0)), 0, r.n());
    const int line = int(num_read::asIntOr(q.value("line", Json(-1)), -1));
    const int k = line >= 0 ? std::max(0, int(num_read::asIntOr(q.value("k", Json(0)), 0))) : 0;
    const Json move = q.value("move", Json::array({0, 0}));
    const Json base = cannedBase(parent, t, line, k);

    acr::Position at = r.positions[t];
    int colour = r.colourAt(t);
    for (const Json& b : base) {
        at = acr::after(at, r.size, colour, cannedPoint(b));
        colour = 3 - colour;
    }
    // A line shorter than k still names the colour k moves on.
    if (line >= 0 && (k - int(base.size())) % 2 != 0)
        colour = 3 - colour;
    const Point asked = cannedPoint(move);
    const int choice = cannedChoice(r, parent, t, line);
    const int spoilt = 3 + int(acr::hashOf(at.board, {colour, asked.first, asked.second}) % 60);
    const int value = choice - forColour(colour) * spoilt;

    const int replier = 3 - colour;
    const Seen replySeen{replier == 1};
    const acr::Position answered = acr::after(at, r.size, colour, asked);
    const quint32 h = acr::hashOf(answered.board, {replier, t});
    const QList<Point> points = acr::legal(answered, r.size, replier, int(h % quint32(r.size * r.size)), 2);
    Json replies = Json::array();
    for (int rank = 0; rank < points.size(); ++rank) {
        const int reply = value - forColour(replier) * (rank == 0 ? 0 : 2 + int(h % 20));
        replies.push_back(cannedCand(replySeen, points[rank], reply, value, cannedLineOf(r, answered, replier, points[rank]),
                                     rank));
    }
    return Json{{"t", t},
                {"line", line},
                {"k", k},
                {"c", colour == 2 ? "W" : "B"},
                {"side", seen.black ? "B" : "W"},
                {"reply_c", replier == 2 ? "W" : "B"},
                {"base", base},
                {"move", move},
                {"wr", seen.rate(value)},
                {"lead", seen.points(value)},
                {"d_wr", (seen.permille(value) - seen.permille(choice)) / 1000.0},
                {"d_lead", seen.points(value - choice)},
                {"reply", replies}};
}

}  // namespace

namespace ai_canned {

Json answer(const Json& game, const Json& order, const Json& parent)
{
    const acr::Read r = acr::read(game);
    const int n = r.n();
    const QString type = QString::fromStdString(order.value("type", std::string("A")));
    const Seen seen{order.value("side", Json("B")) != "W"};
    const int side = seen.black ? 1 : 2;
    Json result{{"type", type.toStdString()}, {"side", seen.black ? "B" : "W"}};

    // The graph is black's: the board turns it for white's side.
    Json wr = Json::array();
    Json lead = Json::array();
    for (int t = 0; t <= n; ++t) {
        wr.push_back(acr::rateOf(r.lead[t]) / 1000.0);
        lead.push_back(r.lead[t] / 10.0);
    }
    result["graph"] = Json{{"wr", wr}, {"lead", lead}};
    // A loss is the mover's own, whichever side is asked.
    Json lossWr = Json::array();
    Json lossLead = Json::array();
    for (int m = 1; m <= n; ++m) {
        lossWr.push_back(cannedRateLoss(r, m) / 1000.0);
        lossLead.push_back(r.loss[m - 1] / 10.0);
    }
    result["loss_wr"] = lossWr;
    result["loss_lead"] = lossLead;

    int from = 1;
    int to = n;
    if (type == u"C")
        std::tie(from, to) = cannedStage(game, int(num_read::asIntOr(order.value("stage", Json(1)), 1)), n);
    const auto [badMoves, goodMoves] = cannedListed(r, side, from, to);

    QList<int> ts;
    if (type == u"B") {
        for (const Json& t : order.value("turns", Json::array()))
            ts.append(int(num_read::asIntOr(t, -1)));
    } else if (type == u"A" || type == u"C") {
        // The positions before the listed moves are the ones read deeply.
        for (const int m : badMoves + goodMoves)
            ts.append(m - 1);
    }
    std::sort(ts.begin(), ts.end());
    ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
    Json pos = Json::array();
    for (const int t : ts.mid(0, kCannedPositions))
        if (t >= 0 && t < n)
            pos.push_back(cannedPos(r, seen, t));
    result["pos"] = pos;

    if (type == u"A" || type == u"C") {
        Json bad = Json::array();
        Json good = Json::array();
        Json goodPos = Json::array();
        for (const int m : badMoves)
            bad.push_back(m);
        for (const int m : goodMoves) {
            good.push_back(m);
            goodPos.push_back(Json{{"m", m}, {"gap", cannedGap(r, m) / 10.0}});
        }
        result["bad"] = bad;
        result["good"] = good;
        result["good_pos"] = goodPos;
    }
    if (type == u"A")
        result["avg"] = cannedAverages(r, game);
    if (type == u"Q") {
        Json answers = Json::array();
        for (const Json& q : order.value("questions", Json::array()))
            if (q.is_object())
                answers.push_back(cannedQuestion(r, seen, q, parent));
        result["questions"] = answers;
    }
    return result;
}

}  // namespace ai_canned
