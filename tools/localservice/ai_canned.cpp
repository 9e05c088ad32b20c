#include "localservice/ai_canned.h"

#include "engine/go_rules.h"
#include "util/text/num_read.h"

#include <QList>

#include <algorithm>
#include <cmath>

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

double cannedRate(int t)
{
    return std::round((0.5 + 0.35 * std::sin(t / 9.0)) * 1000) / 1000;
}

Json cannedCands(const CannedPosition& p, int size, int colour, int seed, int count)
{
    Json cands = Json::array();
    int rank = 0;
    for (const auto& [x, y] : cannedLegal(p, size, colour, (seed * 13) % (size * size), count)) {
        const double wr = std::clamp(cannedRate(seed) + 0.05 - 0.03 * rank, 0.0, 1.0);
        cands.push_back(Json{{"x", x},
                             {"y", y},
                             {"wr", wr},
                             {"lead", std::round((wr - 0.5) * 300) / 10},
                             {"pv", cannedLine(p, size, colour, x, y)},
                             {"d_wr", 0.01 * rank},
                             {"d_lead", 0.5 * rank},
                             {"visits", 400 - 100 * rank}});
        ++rank;
    }
    return cands;
}

Json cannedPos(const QList<CannedPosition>& positions, int size, const Json& moves, int t)
{
    const int colour = t < int(moves.size()) && moves[t].is_array() && !moves[t].empty() && moves[t][0] == "W" ? 2
                       : t < int(moves.size())                                                            ? 1
                                                                                                         : 1 + t % 2;
    const double wr = cannedRate(t + 1);
    return Json{{"t", t},
                {"c", colour == 2 ? "W" : "B"},
                {"actual", Json{{"wr", wr}, {"lead", std::round((wr - 0.5) * 300) / 10}}},
                {"cands", cannedCands(positions[std::clamp(t, 0, int(positions.size()) - 1)], size, colour, t, kCannedCands)}};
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
        lead.push_back(std::round((cannedRate(t) - 0.5) * 300) / 10);
    }
    result["graph"] = Json{{"wr", wr}, {"lead", lead}};
    Json lossWr = Json::array();
    Json lossLead = Json::array();
    QList<std::pair<double, int>> losses;
    for (int m = 1; m <= n; ++m) {
        const double loss = ((m * 37) % 11) / 100.0;
        lossWr.push_back(loss);
        lossLead.push_back(loss * 30);
        losses.append({loss, m});
    }
    result["loss_wr"] = lossWr;
    result["loss_lead"] = lossLead;
    std::stable_sort(losses.begin(), losses.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Json bad = Json::array();
    Json good = Json::array();
    Json goodPos = Json::array();
    for (int i = 0; i < losses.size() && i < 3; ++i)
        bad.push_back(losses[i].second);
    // A move listed among the worst is never also a good one, however short the game.
    for (int i = int(losses.size()) - 1; i >= int(bad.size()) && good.size() < 2; --i) {
        good.push_back(losses[i].second);
        goodPos.push_back(Json{{"m", losses[i].second}, {"gap", 1.5}});
    }

    QList<int> ts;
    if (type == u"B") {
        for (const Json& t : order.value("turns", Json::array()))
            ts.append(int(num_read::asIntOr(t, 0)));
    } else if (type == u"C") {
        const int third = std::max(1, n / 3);
        const int stage = int(num_read::asIntOr(order.value("stage", Json(1)), 1));
        const int from = (stage - 1) * third;
        for (int t = from; t < std::min(n, from + third) && ts.size() < kCannedPositions; ++t)
            ts.append(t);
    } else if (type == u"A") {
        for (const Json& m : bad)
            ts.append(m.get<int>() - 1);
        for (const Json& m : good)
            ts.append(m.get<int>() - 1);
        std::sort(ts.begin(), ts.end());
        ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
    }
    Json pos = Json::array();
    for (const int t : ts)
        pos.push_back(cannedPos(positions, size, moves, t));
    result["pos"] = pos;
    if (type == u"A") {
        result["bad"] = bad;
        result["good"] = good;
        result["good_pos"] = goodPos;
        result["avg"] = Json{{"B", Json::array({0.8, 0.5, 1.1, 0.7})}, {"W", Json::array({0.9, 0.4, 1.3, 0.6})}};
    }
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
            answers.push_back(Json{{"t", t},
                                   {"line", line},
                                   {"k", k},
                                   {"c", white ? "W" : "B"},
                                   {"reply_c", white ? "B" : "W"},
                                   {"base", base},
                                   {"move", move},
                                   {"wr", cannedRate(t + 3)},
                                   {"lead", 2.5},
                                   {"d_wr", -0.04},
                                   {"d_lead", -1.2},
                                   {"reply", cannedCands(after, size, 3 - colour, t + 1, 2)}});
        }
        result["questions"] = answers;
    }
    return result;
}

}  // namespace ai_canned
