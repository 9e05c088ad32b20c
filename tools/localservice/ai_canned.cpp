#include "localservice/ai_canned.h"

#include "engine/go_rules.h"
#include "util/text/num_read.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCannedCands = 3;
constexpr int kCannedLine = 4;
constexpr int kCannedPositions = 10;

struct CannedPosition {
    QList<int> board;
    int ko = -1;
};

// The positions 0 … n of the game, setup stones first; an illegal move leaves the board.
QList<CannedPosition> cannedPositions(const Json& game, int size)
{
    CannedPosition p;
    p.board = QList<int>(size * size, 0);
    for (const auto& [key, colour] : {std::pair{"ab", 1}, std::pair{"aw", 2}}) {
        for (const Json& s : game.value(key, Json::array())) {
            const int x = int(num_read::asIntOr(s.is_array() && s.size() >= 2 ? s[0] : Json(), -1));
            const int y = int(num_read::asIntOr(s.is_array() && s.size() >= 2 ? s[1] : Json(), -1));
            if (x >= 0 && y >= 0 && x < size && y < size)
                p.board[go_rules::idx(size, x, y)] = colour;
        }
    }
    QList<CannedPosition> out{p};
    for (const Json& m : game.value("moves", Json::array())) {
        const int colour = m.is_array() && !m.empty() && m[0] == "W" ? 2 : 1;
        const int x = int(num_read::asIntOr(m.is_array() && m.size() >= 3 ? m[1] : Json(), -1));
        const int y = int(num_read::asIntOr(m.is_array() && m.size() >= 3 ? m[2] : Json(), -1));
        CannedPosition next = out.last();
        if (x >= 0 && y >= 0) {
            const go_rules::PlayResult r = go_rules::play(next.board, size, x, y, colour, next.ko);
            if (r.ok) {
                next.board = *r.board;
                next.ko = r.koPoint;
            }
        } else {
            next.ko = -1;
        }
        out.append(next);
    }
    return out;
}

// Legal points for `colour`, found from a starting point onwards.
QList<std::pair<int, int>> cannedLegal(const CannedPosition& p, int size, int colour, int from, int count)
{
    QList<std::pair<int, int>> out;
    const int all = size * size;
    for (int i = 0; i < all && out.size() < count; ++i) {
        const int at = (from + i * 7) % all;
        const int x = at % size;
        const int y = at / size;
        if (p.board[at] == 0 && go_rules::play(p.board, size, x, y, colour, p.ko).ok)
            out.append({x, y});
    }
    return out;
}

// A line from (x, y): the move, then moves of both sides in turn, each legal.
Json cannedLine(CannedPosition p, int size, int colour, int x, int y)
{
    Json line = Json::array();
    for (int step = 0; step < kCannedLine; ++step) {
        const go_rules::PlayResult r = go_rules::play(p.board, size, x, y, colour, p.ko);
        if (!r.ok)
            break;
        p.board = *r.board;
        p.ko = r.koPoint;
        line.push_back(Json::array({x, y}));
        colour = 3 - colour;
        const QList<std::pair<int, int>> next = cannedLegal(p, size, colour, (x + 5 * y + step * 11) % (size * size), 1);
        if (next.isEmpty())
            break;
        std::tie(x, y) = next.first();
    }
    return line;
}

// `value` to the nearest 1 / `per`.
double cannedRound(double value, double per)
{
    return std::round(value * per) / per;
}

double cannedRate(int t)
{
    return cannedRound(0.5 + 0.35 * std::sin(t / 9.0), 1000);
}

double cannedLead(double wr)
{
    return std::round((wr - 0.5) * 300) / 10;
}

// The win rate the AI loses by move m (from 1) against its first choice: every fourth
// move from the second is that choice itself, the others lose a little.
double cannedLoss(int m)
{
    return m % 4 == 2 ? 0.0 : ((m * 37) % 11 + 1) / 100.0;
}

// The evaluations at position t (t moves played): of the move played there, which the
// graph shows after it, and of the AI's first choice, better by the move's loss.
struct CannedEval {
    double actualWr;
    double bestWr;
    double actualLead() const { return cannedLead(actualWr); }
    double bestLead() const { return cannedLead(bestWr); }
};

CannedEval cannedEval(int t)
{
    const double actual = cannedRate(t + 1);
    return {actual, std::min(1.0, cannedRound(actual + cannedLoss(t + 1), 1000))};
}

// Candidates of a position: the first worth `bestWr`, each next 3 % less, each with its
// difference from `base` (the move played, or the AI's own first choice). `first` is the
// first candidate's point when it is given (a pass as (-1, -1)); `avoid` a point that
// none of the others takes.
struct CannedCandsOf {
    int colour = 1;
    int seed = 0;
    int count = kCannedCands;
    double bestWr = 0.5;
    double baseWr = 0.5;
    std::optional<std::pair<int, int>> first;
    std::optional<std::pair<int, int>> avoid;
};

Json cannedCands(const CannedPosition& p, int size, const CannedCandsOf& of)
{
    QList<std::pair<int, int>> points;
    if (of.first)
        points.append(*of.first);
    for (const auto& point : cannedLegal(p, size, of.colour, (of.seed * 13) % (size * size), of.count + 2)) {
        if (points.size() < of.count && point != of.avoid && point != of.first)
            points.append(point);
    }
    Json cands = Json::array();
    int rank = 0;
    for (const auto& [x, y] : points) {
        const double wr = std::clamp(cannedRound(of.bestWr - 0.03 * rank, 1000), 0.0, 1.0);
        const bool pass = x < 0 || y < 0;
        cands.push_back(Json{{"x", x},
                             {"y", y},
                             {"wr", wr},
                             {"lead", cannedLead(wr)},
                             {"pv", pass ? Json::array() : cannedLine(p, size, of.colour, x, y)},
                             {"d_wr", cannedRound(wr - of.baseWr, 1000)},
                             {"d_lead", cannedRound(cannedLead(wr) - cannedLead(of.baseWr), 10)},
                             {"visits", 400 - 100 * rank}});
        ++rank;
    }
    return cands;
}

// The move played at position t: its colour and point (a pass as (-1, -1)); none past the
// end of the game.
std::optional<std::pair<int, std::pair<int, int>>> cannedPlayed(const Json& moves, int t)
{
    if (t < 0 || t >= int(moves.size()) || !moves[t].is_array() || moves[t].empty())
        return std::nullopt;
    const Json& m = moves[t];
    const int colour = m[0] == "W" ? 2 : 1;
    const int x = int(num_read::asIntOr(m.size() >= 3 ? m[1] : Json(), -1));
    const int y = int(num_read::asIntOr(m.size() >= 3 ? m[2] : Json(), -1));
    return std::pair(colour, x >= 0 && y >= 0 ? std::pair(x, y) : std::pair(-1, -1));
}

Json cannedPos(const QList<CannedPosition>& positions, int size, const Json& moves, int t)
{
    const auto played = cannedPlayed(moves, t);
    const int colour = played ? played->first : 1 + t % 2;
    const CannedEval eval = cannedEval(t);
    CannedCandsOf of;
    of.colour = colour;
    of.seed = t;
    of.bestWr = eval.bestWr;
    of.baseWr = eval.actualWr;
    // The move played is the AI's first choice when it loses nothing, and none of its
    // candidates otherwise.
    if (played && cannedLoss(t + 1) == 0.0)
        of.first = played->second;
    else if (played)
        of.avoid = played->second;
    return Json{{"t", t},
                {"c", colour == 2 ? "W" : "B"},
                {"actual", Json{{"wr", eval.actualWr}, {"lead", eval.actualLead()}}},
                {"cands", cannedCands(positions[std::clamp(t, 0, int(positions.size()) - 1)], size, of)}};
}

// The worst moves (up to three, the greatest loss first) and the good ones (up to two, the
// AI's first choices, in their order) among the moves `from` to `to`.
std::pair<QList<int>, QList<int>> cannedBadAndGood(int from, int to)
{
    QList<int> lost;
    QList<int> good;
    for (int m = std::max(from, 1); m <= to; ++m)
        (cannedLoss(m) > 0 ? lost : good).append(m);
    std::stable_sort(lost.begin(), lost.end(), [](int a, int b) { return cannedLoss(a) > cannedLoss(b); });
    return {lost.mid(0, 3), good.mid(0, 2)};
}

}  // namespace

namespace ai_canned {

Json answer(const Json& game, const Json& order, const Json& parent)
{
    const int size = int(num_read::asIntOr(game.value("size", Json(19)), 19));
    const Json moves = game.value("moves", Json::array());
    const int n = int(moves.size());
    const QList<CannedPosition> positions = cannedPositions(game, size);
    const QString type = QString::fromStdString(order.value("type", std::string("A")));
    Json result{{"type", type.toStdString()}, {"side", order.value("side", std::string("B"))}};

    Json wr = Json::array();
    Json lead = Json::array();
    for (int t = 0; t <= n; ++t) {
        wr.push_back(cannedRate(t));
        lead.push_back(cannedLead(cannedRate(t)));
    }
    result["graph"] = Json{{"wr", wr}, {"lead", lead}};
    // Each move's loss is what the AI's first choice at its position is worth more, as the
    // candidates there show it against the move played.
    Json lossWr = Json::array();
    Json lossLead = Json::array();
    for (int m = 1; m <= n; ++m) {
        const CannedEval eval = cannedEval(m - 1);
        lossWr.push_back(cannedRound(eval.bestWr - eval.actualWr, 1000));
        lossLead.push_back(cannedRound(eval.bestLead() - eval.actualLead(), 10));
    }
    result["loss_wr"] = lossWr;
    result["loss_lead"] = lossLead;

    // The moves an answer lists: the whole game's, or those of the stage it was asked for
    // (the stages the home offered, or thirds of the game).
    int from = 1;
    int to = n;
    if (type == u"C") {
        const int stage = int(num_read::asIntOr(order.value("stage", Json(1)), 1));
        const Json stages = game.value("stages", Json::array());
        const Json range = stages.is_array() && stage >= 1 && stage <= int(stages.size()) ? stages[stage - 1] : Json();
        if (range.is_array() && range.size() == 2) {
            from = int(num_read::asIntOr(range[0], 1));
            to = std::min(n, int(num_read::asIntOr(range[1], 0)));
        } else {
            const int third = std::max(1, n / 3);
            from = (stage - 1) * third + 1;
            to = stage == 3 ? n : std::min(n, stage * third);
        }
    }
    const auto [badMoves, goodMoves] = cannedBadAndGood(from, to);
    Json bad = Json::array();
    Json good = Json::array();
    Json goodPos = Json::array();
    for (const int m : badMoves)
        bad.push_back(m);
    for (const int m : goodMoves) {
        good.push_back(m);
        goodPos.push_back(Json{{"m", m}, {"gap", 1.5}});
    }

    QList<int> ts;
    if (type == u"B") {
        for (const Json& t : order.value("turns", Json::array()))
            ts.append(int(num_read::asIntOr(t, 0)));
    } else if (type == u"A" || type == u"C") {
        // The positions before the listed moves are the ones read deeply.
        for (const int m : badMoves + goodMoves)
            ts.append(m - 1);
        std::sort(ts.begin(), ts.end());
        ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
        ts = ts.mid(0, kCannedPositions);
    }
    Json pos = Json::array();
    for (const int t : ts)
        pos.push_back(cannedPos(positions, size, moves, t));
    result["pos"] = pos;
    if (type == u"A" || type == u"C") {
        result["bad"] = bad;
        result["good"] = good;
        result["good_pos"] = goodPos;
    }
    if (type == u"A")
        result["avg"] = Json{{"B", Json::array({0.8, 0.5, 1.1, 0.7})}, {"W", Json::array({0.9, 0.4, 1.3, 0.6})}};
    if (type == u"Q") {
        Json answers = Json::array();
        for (const Json& q : order.value("questions", Json::array())) {
            const int t = int(num_read::asIntOr(q.value("t", Json(0)), 0));
            const int line = int(num_read::asIntOr(q.value("line", Json(-1)), -1));
            const int k = int(num_read::asIntOr(q.value("k", Json(0)), 0));
            const Json move = q.value("move", Json::array({0, 0}));
            Json base = Json::array();
            if (line >= 0 && parent.is_object()) {
                for (const Json& p : parent.value("pos", Json::array())) {
                    if (p.value("t", -1) == t && line < int(p.value("cands", Json::array()).size())) {
                        const Json pv = p["cands"][line].value("pv", Json::array());
                        for (int i = 0; i < k && i < int(pv.size()); ++i)
                            base.push_back(pv[i]);
                    }
                }
            }
            const bool white = (t + (line >= 0 ? k : 0)) % 2 == 1;
            const int colour = white ? 2 : 1;
            const CannedPosition& at = positions[std::clamp(t, 0, n)];
            CannedPosition after = at;
            const int mx = int(num_read::asIntOr(move.is_array() && move.size() >= 2 ? move[0] : Json(), 0));
            const int my = int(num_read::asIntOr(move.is_array() && move.size() >= 2 ? move[1] : Json(), 0));
            if (const go_rules::PlayResult r = go_rules::play(at.board, size, mx, my, colour, at.ko); r.ok) {
                after.board = *r.board;
                after.ko = r.koPoint;
            }
            // The questioned move is a little worse than the AI's choice there (4 % and 1.2
            // points): its first candidate at the position, or the candidate whose line the
            // question is on.
            const double choice = cannedEval(t).bestWr - 0.03 * std::max(line, 0);
            const double asked = std::clamp(cannedRound(choice - 0.04, 1000), 0.0, 1.0);
            // The replies are seen from the side that replies, the first the AI's choice.
            CannedCandsOf replies;
            replies.colour = 3 - colour;
            replies.seed = t + 1;
            replies.count = 2;
            replies.bestWr = cannedRound(1.0 - asked, 1000);
            replies.baseWr = replies.bestWr;
            answers.push_back(Json{{"t", t},
                                   {"line", line},
                                   {"k", k},
                                   {"c", white ? "W" : "B"},
                                   {"reply_c", white ? "B" : "W"},
                                   {"base", base},
                                   {"move", move},
                                   {"wr", asked},
                                   {"lead", cannedRound(cannedLead(choice) - 1.2, 10)},
                                   {"d_wr", cannedRound(asked - choice, 1000)},
                                   {"d_lead", -1.2},
                                   {"reply", cannedCands(after, size, replies)}});
        }
        result["questions"] = answers;
    }
    return result;
}

}  // namespace ai_canned
