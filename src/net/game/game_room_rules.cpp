/*
 * Works out what the game room shows from a game state: board figure, titles, clock text, and who
 * may see an endgame count or proposal. boardView is where the rules meet: it clamps the size,
 * asks egCalcMine whose count it is, passes that to egResultVisible, and lets endgameFigure lay
 * out the position chosen. Sent boards and marks go through roomPosition and roomMarks, so lists
 * of the wrong length still fit the board drawn. The functions keep no state, so the caller has to
 * remember the window key between calls.
 */
#include "net/game/game_room_rules.h"

#include "util/game/game_view_endgame.h"
#include "util/game/game_view_rules.h"
#include "util/json/json.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace realtime_game_screen {

// A server's position laid out as `lines` × `lines` points: missing points empty,
// points beyond dropped, values other than a stone read as empty.
QList<int> roomPosition(const QList<int>& sent, int lines)
{
    QList<int> board(qsizetype(lines) * lines, 0);
    // With 9 lines there are 81 points: 50 sent values leave the last 31 empty, and of 100 sent
    // values the last 19 are dropped.
    const qsizetype shared = std::min(board.size(), sent.size());
    for (qsizetype i = 0; i < shared; ++i)
        board[i] = sent[i] == 1 || sent[i] == 2 ? sent[i] : 0;
    return board;
}

namespace {

// The indexes of a server's list that lie on a board of `lines` lines.
QSet<int> roomMarks(const QList<int>& sent, int lines)
{
    QSet<int> marks;
    const int points = lines * lines;
    for (int i : sent)
        if (i >= 0 && i < points)
            marks.insert(i);
    return marks;
}

std::optional<QString> roomResultReason(const GameState& state)
{
    return state.result ? kvjson::textOrNone(*state.result, "reason") : std::nullopt;
}

}  // namespace

int boardLinesOf(int size)
{
    return std::clamp(size, kMinLines, kMaxLines);
}

QString blackBandTitle(int colour, const std::optional<QString>& myName)
{
    // An empty name is treated like a missing one, so the title does not end in a bare colon.
    const std::optional<QString> name = myName && !myName->isEmpty() ? myName : std::nullopt;
    if (colour == 1 || colour == 2) {
        const QString seat = colour == 1 ? u"黒番"_s : u"白番"_s;
        return name ? u"対局："_s + *name + u"（"_s + seat + u"）"_s : u"対局（"_s + seat + u"）"_s;
    }
    return name ? u"観戦："_s + *name : u"観戦"_s;
}

QString roomTitle(const GameState* state, const QString& roomName)
{
    if (state) {
        const QString event = state->eventTitle.value_or(QString()).trimmed();
        if (!event.isEmpty())
            return event;
        if (state->room) {
            switch (*state->room) {
            case 0:
                return u"公式対局"_s;
            case 1:
                return u"自由対局"_s;
            case 2:
                return u"交遊対局"_s;
            case 3:
                return u"ぽるめ対局"_s;
            case 9:
                return u"イベント対局"_s;
            case 10:
                return u"タイトル棋戦"_s;
            // A number not listed falls through to the host's room name below.
            default:
                break;
            }
        }
    }
    if (roomName.isEmpty())
        return u"対局"_s;
    // replace changes its string in place, hence the copy. 第一対局室 becomes 第一対局.
    return QString(roomName).replace(u"対局室"_s, u"対局"_s);
}

QString mmss(qint64 seconds)
{
    // 75 gives 01:15 and a negative value 00:00. Minutes are not wrapped into hours, so 6000 gives
    // 100:00.
    const qint64 s = std::max<qint64>(0, seconds);
    return u"%1:%2"_s.arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool egResultVisible(bool amProposer, bool assentRequired, bool assented, bool calcMine, bool correcting,
                     const QString& egState, bool observer)
{
    if (egState == u"calculated"_s)
        return calcMine;
    if (egState == u"proposed"_s) {
        // Once no correction is under way and no assent is pending, the proposal is open to
        // everyone, observers included. Until then only the proposer sees it.
        if (!correcting && (!assentRequired || assented))
            return true;
        return observer ? false : amProposer;
    }
    return false;
}

bool egCalcMine(const EndgameSnapshot& record, int colour)
{
    // A corrected count belongs to the side that made it. Otherwise the scene decides: in one
    // worked by white alone only 2 gets true, and in a scene without a solo side any colour does,
    // so callers have to rule out observers themselves.
    if (record.calcCorrect)
        return record.calcBy == colour;
    const int solo = game_view_parts::egSoloColour(record.scene);
    return solo == 0 || solo == colour;
}

bool egUseProposalBoard(bool correcting, const QString& egState)
{
    return egState == u"proposed"_s && !correcting;
}

std::optional<int> egCountdownLimit(const GameState& state)
{
    // The calculated status has no limit here, even though the box counts it as negotiating.
    if (state.status != u"negotiation"_s || !state.endgame)
        return std::nullopt;
    return state.endgame->timeLimit;
}

QString egWindowKey(const std::optional<EndgameSnapshot>& record)
{
    if (!record)
        return {};
    if (!record->windowKey.isEmpty())
        return record->windowKey;
    const auto truth = [](bool b) { return b ? u"true"_s : u"false"_s; };
    // Stands in for a missing key with the fields that mark a step, as in "proposed", the scene,
    // "1", "true", "false" joined by slashes. A change in any of them makes a new key.
    return QStringList{record->egState, record->scene, QString::number(record->disagreements),
                       truth(record->correcting), truth(record->calcCorrect)}
        .join(u'/');
}

bool egOpensWindow(const QString& key, const QString& countedKey, bool counting)
{
    // The same key while counting means the state was merely sent again, so the countdown goes on;
    // a new key or a stopped count starts one.
    return !counting || key != countedKey;
}

GameState roomStateOf(const GameState& state)
{
    GameState kept = state;
    if (!kept.endgame)
        return kept;
    // Uses the clamped size, as boardView does, so the indexes kept here fit the board that is
    // drawn. Only the copy is trimmed; the state passed in stays as it was.
    const int points = boardLinesOf(state.size) * boardLinesOf(state.size);
    const auto onBoard = [points](QList<int>& indexes) {
        indexes.removeIf([points](int i) { return i < 0 || i >= points; });
    };
    EndgameSnapshot& eg = *kept.endgame;
    for (QList<int>* list : {&eg.dead, &eg.inserted, &eg.calcDead, &eg.calcSeki, &eg.proposalDead, &eg.proposalSeki})
        onBoard(*list);
    return kept;
}

int lastMoveIndex(const std::optional<GameState>& state, int lines, const QList<SgfMove>& moves)
{
    if (!state || moves.isEmpty())
        return -1;
    const SgfMove& last = moves.last();
    if (last.x < 0 || last.y < 0 || last.x >= lines || last.y >= lines)
        return -1;
    // Points run row by row: x 3 and y 2 on 19 lines give 3 + 38 = 41. If no stone stands there in
    // the state's position, nothing is marked.
    const int index = last.x + lines * last.y;
    return state->stoneAt(index) == 0 ? -1 : index;
}

BoardView boardView(const std::optional<GameState>& state, int lines, const QList<SgfMove>& moves, int colour)
{
    BoardView view;
    view.lines = boardLinesOf(lines);
    const int n = view.lines;
    if (!state) {
        view.board = QList<int>(qsizetype(n) * n, 0);
        return view;
    }
    view.lastIndex = lastMoveIndex(state, n, moves);
    const std::optional<EndgameSnapshot>& eg = state->endgame;
    if (!eg) {
        view.board = roomPosition(state->board, n);
        return view;
    }
    const bool player = colour == 1 || colour == 2;
    const bool calcMine = player && egCalcMine(*eg, colour);
    const bool visible = egResultVisible(player && eg->proposer == colour, eg->assentRequired, eg->assented, calcMine,
                                         eg->correcting, eg->egState, !player);
    const bool calcView = eg->egState == u"calculated"_s && !eg->calcBoard.isEmpty() && visible;
    // A settled result shows the proposal's board to everyone, whatever visible says; before that,
    // both the step and the member's right to see it have to allow it.
    const bool proposalView =
        !eg->proposalBoard.isEmpty()
        && (game_view_parts::egSettledResultView(eg->egState, roomResultReason(*state).value_or(QString()))
            || (egUseProposalBoard(eg->correcting, eg->egState) && visible));
    // endgameFigure returns a fresh view, so the index found above is carried across the
    // assignment.
    const int lastIndex = view.lastIndex;
    view = endgameFigure(*state, n, calcView, proposalView);
    view.lastIndex = lastIndex;
    return view;
}

// The state must have an endgame record, and lines must already be clamped, as boardView sees to.
// A count goes before a proposal when both flags are set. Inserted stones are marked only on the
// state's own position, and seki only on the other two.
BoardView endgameFigure(const GameState& state, int lines, bool calcView, bool proposalView)
{
    BoardView view;
    view.lines = lines;
    const EndgameSnapshot& eg = *state.endgame;
    if (calcView) {
        view.board = roomPosition(eg.calcBoard, lines);
        view.dead = roomMarks(eg.calcDead, lines);
        view.seki = roomMarks(eg.calcSeki, lines);
    } else if (proposalView) {
        view.board = roomPosition(eg.proposalBoard, lines);
        view.dead = roomMarks(eg.proposalDead, lines);
        view.seki = roomMarks(eg.proposalSeki, lines);
    } else {
        view.board = roomPosition(state.board, lines);
        view.dead = roomMarks(eg.dead, lines);
        view.inserted = roomMarks(eg.inserted, lines);
    }
    return view;
}

}  // namespace realtime_game_screen
