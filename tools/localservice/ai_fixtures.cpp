/*
 * Builds fixed test data for the AI book. captureGameMaps gives the moves of a short game and
 * captureAnswer the analysis that goes with it, put together from candidates by fixtureCand and
 * point lists by fixtureLine. The last two functions write to the book they are given, so a test
 * picks the game id and kind and gets the same content each time.
 */
#include "localservice/ai_fixtures.h"

#include "localservice/ai_book.h"

namespace {

Json fixtureLine(std::initializer_list<std::pair<int, int>> points)
{
    Json line = Json::array();
    for (const auto& [x, y] : points)
        line.push_back(Json::array({x, y}));
    return line;
}

// Lead follows the win rate at 20 points to the whole: 0.62 gives 2.4. The d_ values count from
// 0.4, the rate captureAnswer gives the move actually played, so 0.62 gives 0.22 and 4.4, the
// figures in its loss lists.
Json fixtureCand(int x, int y, double wr, Json pv)
{
    return Json{{"x", x}, {"y", y}, {"wr", wr}, {"lead", (wr - 0.5) * 20}, {"pv", std::move(pv)},
                {"d_wr", wr - 0.4}, {"d_lead", (wr - 0.4) * 20}};
}

}  // namespace

namespace ai_fixtures {

Json captureGameMaps()
{
    Json maps = Json::array();
    for (const auto& [c, x, y] : {std::tuple{"B", 4, 4}, {"W", 6, 6}, {"B", 1, 0}, {"W", 2, 2}})
        maps.push_back(Json{{"color", c}, {"x", x}, {"y", y}});
    return maps;
}

Json captureAnswer()
{
    Json cands = Json::array();
    cands.push_back(fixtureCand(0, 0, 0.62, fixtureLine({{0, 0}, {0, 1}, {5, 5}, {0, 0}})));
    cands.push_back(fixtureCand(-1, -1, 0.55, fixtureLine({{-1, -1}})));
    cands.push_back(fixtureCand(2, 2, 0.41, fixtureLine({{2, 2}, {3, 3}})));
    cands.push_back(fixtureCand(6, 2, 0.38,
                                fixtureLine({{6, 2}, {7, 2}, {6, 3}, {7, 3}, {6, 4}, {-1, -1}, {7, 4}, {6, 5}, {7, 5},
                                             {7, 6}, {8, 6}, {7, 7}})));
    Json pos = Json::array();
    pos.push_back(Json{{"t", 3}, {"c", "W"}, {"actual", Json{{"wr", 0.4}, {"lead", -2.0}}}, {"cands", cands}});
    return Json{{"type", "A"},
                {"side", "W"},
                {"graph", Json{{"wr", {0.5, 0.52, 0.48, 0.6, 0.55}}, {"lead", {0.0, 0.5, -0.4, 2.0, 1.1}}}},
                {"loss_wr", {0.0, 0.0, 0.0, 0.22, 0.0}},
                {"loss_lead", {0.0, 0.0, 0.0, 4.4, 0.0}},
                {"bad", {4}},
                {"good", Json::array()},
                {"pos", pos},
                {"good_pos", Json::array()},
                {"questions", Json::array()},
                {"avg", Json::object()}};
}

qint64 captureGame(AiBook& book, const QString& gid, const QString& kind)
{
    // Same gid and kind in both calls, so that setup and answer belong to one game.
    book.setSetup(gid, kind, 9, Json::array(), Json::array());
    return book.addDone(gid, kind, captureAnswer());
}

void blackSetupNoMoves(AiBook& book, const QString& gid, const QString& kind)
{
    book.setSetup(gid, kind, 9, fixtureLine({{2, 2}, {6, 6}, {9, 0}, {-1, 3}}), Json::array());
}

}  // namespace ai_fixtures
