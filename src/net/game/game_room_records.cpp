/*
 * Turns the facts of one game into SGF files, a study header, move lists and the data of a
 * community post. Each function reads the GameFacts it is given and keeps nothing, so the pointers
 * in it have to be set before any call. roomLabelOf, handicapOf and movesPlayed are shared by the
 * saved files, the header and the post, which keeps label, handicap and move count under one rule.
 * saveFiles only fills in the arguments of kifuFiles, which does the writing through SgfWriter.
 */
#include "net/game/game_room_records.h"

#include "engine/kifu_info.h"
#include "engine/kifu_naming.h"
#include "engine/sgf_writer.h"
#include "net/community/web_goban_client.h"
#include "net/study/review_refs.h"
#include "util/json/json.h"
#include "util/record/kifu_event_322.h"
#include "util/rooms/korvane_rooms.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace game_room_records {

namespace {

// A room that the catalogue lacks gives none, which lets roomLabelOf go on to the host's room
// name.
std::optional<QString> catalogueName(std::optional<int> room)
{
    const KvRoomSpec* spec = korvane_rooms::kvRoomById(room);
    return spec ? std::optional<QString>(spec->name) : std::nullopt;
}

Json reviewMove(const QString& colour, const Json& x, const Json& y)
{
    Json move = Json::object();
    move["color"] = kvjson::fromQString(colour);
    move["x"] = x;
    move["y"] = y;
    return move;
}

}  // namespace

std::optional<QString> roomLabelOf(const GameFacts& facts)
{
    if (std::optional<QString> name = catalogueName(facts.state->room))
        return name;
    return facts.roomName.isEmpty() ? std::nullopt : std::optional<QString>(facts.roomName);
}

int handicapOf(const std::optional<QList<int>>& setupBoard)
{
    if (!setupBoard)
        return 0;
    // Only the value 1 is counted: a board with four black stones gives 4, while a lone black
    // stone gives 0, as for an even game.
    const int black = int(std::count(setupBoard->cbegin(), setupBoard->cend(), 1));
    return black >= 2 ? black : 0;
}

int movesPlayed(const QList<SgfMove>& moves)
{
    return int(std::count_if(moves.cbegin(), moves.cend(), [](const SgfMove& m) { return !m.isPass(); }));
}

QString dateText(const QDate& date)
{
    // The year is padded to four digits, so 812 becomes 0812 and the texts sort by date.
    return QString::number(date.year()).rightJustified(4, u'0') + u'-' + KifuNaming::_2(date.month()) + u'-'
        + KifuNaming::_2(date.day());
}

QList<KifuFile> kifuFiles(const GameState& state, const QList<SgfMove>& moves,
                          const std::optional<QList<int>>& setupBoard, const QDateTime& date, const QString& black,
                          const QString& white, const std::optional<QString>& roomLabel, bool withPositions)
{
    const QString day = dateText(date.date());
    // A missing result becomes an empty object, so the result text and the information block below
    // still have something to read.
    const Json result = state.result.value_or(Json::object());
    const QString re = SgfWriter::resultSgf(result);
    const QString label = kifu_event_322::kifuHeadLabel(roomLabel, state.eventTitle, state.room).value_or(QString());
    const QString title = KifuInfo::title(label);
    const QString info =
        KifuInfo::block(black, date, state.komi, movesPlayed(moves), result, label, white, handicapOf(setupBoard));

    QList<KifuFile> files;
    // KifuNaming takes white before black, while SgfWriter takes black first and white near the
    // end. Both are plain strings, so the compiler would not notice a swap.
    files.append({KifuNaming::baseName(white, black, date),
                  SgfWriter::gameSgf(black, day, title, info, state.komi, moves, re, state.size, white, setupBoard)});
    if (!state.endgame)
        return files;
    const EndgameSnapshot& endgame = *state.endgame;
    // Writes at most one file for a side: the figure wins, the bare position is used only when
    // there is no figure and withPositions is set, and otherwise the side is left out.
    const auto endFile = [&](const std::optional<EndFigure>& figure, const std::optional<QList<int>>& position,
                             const QString& name) {
        if (figure)
            files.append(
                {name, SgfWriter::endFigureSgf(black, day, title, *figure, info, state.komi, re, state.size, white)});
        else if (position && withPositions)
            files.append({name, SgfWriter::positionSgf(black, *position, day, state.komi, re, state.size, white)});
    };
    endFile(endgame.threeSetFigWhite, endgame.threeSetWhite, KifuNaming::whiteEndName(white, black, date));
    endFile(endgame.threeSetFigBlack, endgame.threeSetBlack, KifuNaming::blackEndName(white, black, date));
    return files;
}

QList<KifuFile> saveFiles(const GameFacts& facts, const QDateTime& now)
{
    // Dereferencing setupBoard yields the optional itself, which may be empty for a game without a
    // setup; only the pointer has to be set.
    return kifuFiles(*facts.state, *facts.moves, *facts.setupBoard, facts.startedAt.value_or(now), facts.black,
                     facts.white, roomLabelOf(facts), false);
}

ReviewWay reviewWay(bool observer, bool finished)
{
    if (observer)
        return finished ? ReviewWay{ReviewLaunch::postgameObserve, u"post"_s} : ReviewWay{ReviewLaunch::observe, u"live"_s};
    // A player's phase is "post" even during play; "live" is kept for an observer of a running
    // game, and for players the launch alone tells the two apart.
    return {finished ? ReviewLaunch::postgameSelf : ReviewLaunch::ingame, u"post"_s};
}

QList<Json> movesForReview(const QList<SgfMove>& moves, const ArchivedMoves& archive)
{
    QList<Json> out;
    if (moves.isEmpty() && !archive.isEmpty()) {
        out.reserve(archive.size());
        for (qsizetype i = 0; i < archive.size(); ++i) {
            const Json entry = archive.at(i);
            // An entry is read as colour, x, y, and what is missing is filled in instead of the
            // entry being dropped, so the list keeps its length. ["W", 3] gives white with x 3 and
            // y null; a value that is not an array gives black with both null.
            const std::size_t n = entry.is_array() ? entry.size() : 0;
            const QString colour = n > 0 ? kvjson::textFormOrNone(entry[0]).value_or(u"B"_s) : u"B"_s;
            out.append(reviewMove(colour, n >= 2 ? entry[1] : Json(), n >= 3 ? entry[2] : Json()));
        }
        return out;
    }
    out.reserve(moves.size());
    for (const SgfMove& m : moves) {
        const QString colour = m.color == 1 ? u"B"_s : u"W"_s;
        out.append(m.isPass() ? reviewMove(colour, Json(), Json()) : reviewMove(colour, m.x, m.y));
    }
    return out;
}

kentou_sgf::KtKifuHeader kifuHeaderOf(const GameFacts& facts)
{
    const GameState& state = *facts.state;
    kentou_sgf::KtKifuHeader h;
    h.roomLabel = roomLabelOf(facts);
    h.black = facts.black;
    h.white = facts.white;
    h.komi = state.komi;
    h.handicap = handicapOf(*facts.setupBoard);
    h.date = facts.startedAt;
    if (!facts.moves->isEmpty()) {
        h.moveCount = movesPlayed(*facts.moves);
    } else {
        // Counts archive entries by the rule movesPlayed applies to the session: a null x is a
        // pass. Of ["B",3,3], ["W",null,null] and ["B"] only the first counts. The size test comes
        // before entry[1] is read.
        for (qsizetype i = 0; i < state.archiveMoves.size(); ++i) {
            const Json entry = state.archiveMoves.at(i);
            h.moveCount += entry.is_array() && entry.size() >= 2 && !entry[1].is_null() ? 1 : 0;
        }
    }
    h.result = state.result ? *state.result : Json();
    if (state.result)
        h.reText = SgfWriter::resultSgf(*state.result);
    // Takes the host's room name as it stands, not the label from roomLabelOf that went into
    // roomLabel above.
    h.eventTitle = kifu_event_322::kifuEventTitle(state.eventTitle, state.room, facts.roomName);
    return h;
}

std::optional<KvAiGameRef> aiRef(const GameFacts& facts)
{
    if (facts.state->status != u"finished"_s)
        return std::nullopt;
    return KvAiGameRef{facts.gameId, u"net"_s, movesForReview(*facts.moves, facts.state->archiveMoves), facts.size};
}

std::optional<int> fixedStance(const GameState& state, std::optional<int> roomType, int colour)
{
    // The room and the state's own stance decide together whether this is a lesson; a missing
    // stance is passed as an empty text.
    if (korvane_rooms::kvReviewStanceOf(roomType, state.reviewStance().value_or(QString())) != u"lesson"_s)
        return std::nullopt;
    return review_screen::ktIsLessonTeacher(state.lessonPro().value_or(QString()), colour) ? 0 : 2;
}

QString timeMethodText(const QString& method)
{
    // Only the blanks around the text are forgiven: " nhk " is recognised, "NHK" is not and gives
    // an empty text.
    const QString m = method.trimmed();
    if (m == u"mochi"_s)
        return u"持ち時間方式"_s;
    if (m == u"nhk"_s)
        return u"ＮＨＫ方式"_s;
    return {};
}

Json kifuInfo(const GameFacts& facts, const QString& date)
{
    const GameState& state = *facts.state;
    const auto rankLabel = [](const std::optional<PlayerInfo>& p) { return p ? p->rankLabel : QString(); };
    Json info = Json::object();
    info["event"] = "コルヴァン対局";
    info["room"] = kvjson::fromQString(roomLabelOf(facts).value_or(QString()));
    info["date"] = kvjson::fromQString(date);
    info["black"] = kvjson::fromQString(facts.black);
    info["black_rank"] = kvjson::fromQString(rankLabel(state.blackPlayer));
    info["white"] = kvjson::fromQString(facts.white);
    info["white_rank"] = kvjson::fromQString(rankLabel(state.whitePlayer));
    // An unfinished game has an empty text here, not null, just as a missing player has an empty
    // rank.
    info["result"] = kvjson::fromQString(state.result ? KifuInfo::resultText(*state.result) : QString());
    info["komi"] = state.komi;
    info["handicap"] = handicapOf(*facts.setupBoard);
    info["time_method"] = kvjson::fromQString(timeMethodText(state.timeMethod));
    info["moves"] = movesPlayed(*facts.moves);
    info["size"] = state.size;
    return info;
}

// A pass goes in as a move without a point, so the record keeps every move of the session in its
// order.
QString tavloOfGame(const GameFacts& facts)
{
    QList<web_goban_client::TavloMove> moves;
    moves.reserve(facts.moves->size());
    for (const SgfMove& m : *facts.moves)
        moves.append({m.color == 1 ? u"B"_s : u"W"_s, m.isPass() ? std::nullopt : std::optional<Pt>(Pt{m.x, m.y})});
    return web_goban_client::tavloKifuFromGame(facts.state->size, moves, *facts.setupBoard);
}

}  // namespace game_room_records
