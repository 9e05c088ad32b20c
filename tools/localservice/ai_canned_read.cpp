#include "localservice/ai_canned_read.h"

#include "engine/go_rules.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLineMoves = 4;
// Points of lead that carry black's win rate from 50 % to about 73 %.
constexpr double kRateScale = 10.0;
// Points of lead at which the side ahead loses twice as much a move.
constexpr double kSwayPoints = 12.0;
// A stone that stands alone is worth about this much, in tenths (seven points).
constexpr int kStoneTenths = 70;

int readCoord(const Json& m, std::size_t i)
{
    return int(num_read::asIntOr(m.is_array() && m.size() > i ? m[i] : Json(), -1));
}

// The loss of a move, in tenths, from the position it was played on and the lead there.
// About a third of the moves lose nothing (the AI's own first choice), most others a
// point or less, a few several points and now and then a move loses much; a move on the
// first line while the board is still open loses more, and a pass loses nothing at the end
// of the game (beside another pass) and much before. The side ahead plays looser and the
// side behind closer, so the game sways as games do rather than running off.
int moveLoss(const ai_canned_read::Read& r, int t, int lead)
{
    const ai_canned_read::Move& m = r.moves[t];
    const QList<int>& board = r.positions[t].board;
    const auto [x, y] = m.at;
    const quint32 h = ai_canned_read::hashOf(board, {m.colour, x, y, t});
    const double u = (h % 10007) / 10007.0;
    const int spread = int((h >> 16) % 100);
    int tenths = 0;
    if (x < 0 || y < 0) {
        const bool beside = (t > 0 && r.moves[t - 1].at.first < 0) || (t + 1 < r.n() && r.moves[t + 1].at.first < 0);
        tenths = beside ? 0 : 40 + spread;
    } else if (u >= 0.3) {
        tenths = u < 0.85 ? 1 + int((u - 0.3) / 0.55 * 11) : u < 0.97 ? 15 + int((u - 0.85) / 0.12 * 35) : 60 + spread;
        const int stones = int(std::count_if(board.cbegin(), board.cend(), [](int s) { return s != 0; }));
        const bool edge = x == 0 || y == 0 || x == r.size - 1 || y == r.size - 1;
        if (edge && stones < r.size * r.size / 4)
            tenths += 15 + spread / 5;
    }
    const double ahead = (m.colour == 1 ? lead : -lead) / 10.0;
    return int(std::lround(tenths * std::clamp(1 + ahead / kSwayPoints, 0.25, 3.0)));
}

}  // namespace

namespace ai_canned_read {

int Read::colourAt(int t) const
{
    if (t >= 0 && t < n())
        return moves[t].colour;
    if (!moves.isEmpty())
        return 3 - moves.last().colour;
    return 1;
}

quint32 hashOf(const QList<int>& board, std::initializer_list<int> more)
{
    // FNV-1a: the same on every run, unlike Qt's seeded hashes.
    quint32 h = 2166136261u;
    const auto mix = [&h](int v) {
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= quint32(v >> shift) & 0xFFu;
            h *= 16777619u;
        }
    };
    for (const int v : board)
        mix(v);
    for (const int v : more)
        mix(v);
    // A last avalanche, so that nearby inputs land far apart.
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h;
}

int rateOf(int leadTenths)
{
    return int(std::lround(1000.0 / (1.0 + std::exp(-leadTenths / 10.0 / kRateScale))));
}

Position after(const Position& p, int size, int colour, std::pair<int, int> at)
{
    Position next = p;
    if (at.first < 0 || at.second < 0) {
        next.ko = -1;
        return next;
    }
    const go_rules::PlayResult r = go_rules::play(p.board, size, at.first, at.second, colour, p.ko);
    if (r.ok) {
        next.board = *r.board;
        next.ko = r.koPoint;
    }
    return next;
}

Read read(const Json& game)
{
    Read r;
    r.size = int(std::clamp<qint64>(num_read::asIntOr(game.value("size", Json(19)), 19), 2, 25));
    Position p;
    p.board = QList<int>(r.size * r.size, 0);
    int black = 0;
    int white = 0;
    for (const auto& [key, colour] : {std::pair{"ab", 1}, std::pair{"aw", 2}}) {
        for (const Json& s : game.value(key, Json::array())) {
            const int x = readCoord(s, 0);
            const int y = readCoord(s, 1);
            if (x >= 0 && y >= 0 && x < r.size && y < r.size && p.board[go_rules::idx(r.size, x, y)] == 0) {
                p.board[go_rules::idx(r.size, x, y)] = colour;
                ++(colour == 1 ? black : white);
            }
        }
    }
    r.positions.append(p);
    for (const Json& m : game.value("moves", Json::array())) {
        Move move;
        move.colour = m.is_array() && !m.empty() && m[0] == "W" ? 2 : 1;
        const int x = m.is_array() && m.size() >= 3 ? readCoord(m, 1) : -1;
        const int y = m.is_array() && m.size() >= 3 ? readCoord(m, 2) : -1;
        move.at = x >= 0 && y >= 0 ? std::pair(x, y) : std::pair(-1, -1);
        r.positions.append(after(r.positions.last(), r.size, move.colour, move.at));
        r.moves.append(move);
    }
    // Before the first move: the stones set up, the first move worth half a stone to its
    // side, and half a point to black beside the komi.
    int lead = (black - white) * kStoneTenths + (r.colourAt(0) == 1 ? 5 : 5 - kStoneTenths);
    r.lead.append(lead);
    for (int t = 0; t < r.n(); ++t) {
        const int loss = moveLoss(r, t, lead);
        r.loss.append(loss);
        lead += r.moves[t].colour == 1 ? -loss : loss;
        r.lead.append(lead);
    }
    return r;
}

QList<std::pair<int, int>> legal(const Position& p, int size, int colour, int from, int count)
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

Json line(Position p, int size, int colour, int x, int y)
{
    Json out = Json::array();
    for (int step = 0; step < kLineMoves; ++step) {
        const go_rules::PlayResult r = go_rules::play(p.board, size, x, y, colour, p.ko);
        if (!r.ok)
            break;
        p.board = *r.board;
        p.ko = r.koPoint;
        out.push_back(Json::array({x, y}));
        colour = 3 - colour;
        const QList<std::pair<int, int>> next = legal(p, size, colour, (x + 5 * y + step * 11) % (size * size), 1);
        if (next.isEmpty())
            break;
        std::tie(x, y) = next.first();
    }
    return out;
}

}  // namespace ai_canned_read
