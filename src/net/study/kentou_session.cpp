/*
 * Builds a study session from a JSON snapshot and works out move sequences and board positions
 * from it. Loading is all or nothing: the readers check kinds and bounds part by part, and one
 * refusal discards the whole session. Moves are kept as raw JSON arrays and interpreted only on
 * replay, where odd entries are passed over instead of failing. variationSequence flattens a line
 * and its ancestors into one move list of the form that boardAt replays on top of the setup
 * stones.
 */
#include "net/study/kentou_session.h"

#include "engine/go_rules.h"
#include "net/study/study_bounds.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using namespace study_bounds;

// A member of the snapshot; none when absent or null, which every key reads as missing.
const Json* snapshotValue(const Json& object, const char* key)
{
    // The pointer leads into `object` itself, so it is good only while that object lives
    // unchanged.
    const Json* v = kvjson::member(object, key);
    return v && !v->is_null() ? v : nullptr;
}

int clampedToInt(qint64 n)
{
    // 3000000000 becomes 2147483647, where a plain cast would wrap to a negative number.
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<int> intEntry(const Json& v)
{
    // Unsigned values are tested first, because they count as integers too and one beyond the
    // signed 64-bit range would turn negative in the read below. A fraction such as 3.0 is not an
    // integer here and gives none.
    if (v.is_number_unsigned())
        return v.get<Json::number_unsigned_t>() <= Json::number_unsigned_t(std::numeric_limits<int>::max())
            ? std::optional(int(v.get<Json::number_unsigned_t>()))
            : std::nullopt;
    if (!v.is_number_integer())
        return std::nullopt;
    const qint64 n = v.get<Json::number_integer_t>();
    return n == clampedToInt(n) ? std::optional(int(n)) : std::nullopt;
}

// A text of at most `maxChars`; none for another kind or a longer text.
std::optional<QString> boundedText(const Json& v, qsizetype maxChars)
{
    if (!v.is_string())
        return std::nullopt;
    QString text = kvjson::toQString(v.get_ref<const Json::string_t&>());
    return text.size() <= maxChars ? std::optional(std::move(text)) : std::nullopt;
}

// A move number written in decimal, with an optional sign.
std::optional<int> decimalKey(const std::string& key)
{
    const QString text = kvjson::toQString(key);
    const qsizetype start = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    // "+7" and "07" both give 7. The digits are checked by hand because toInt would also accept
    // surrounding spaces; a lone sign was refused above.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// The readers of the snapshot's parts. Each answers false when its part is of the wrong
// kind or beyond its bound, which fails the whole load.

bool readPoints(const Json& snapshot, const char* key, QList<Pt>& points)
{
    // A missing list counts as empty and succeeds. Whether a point lies on the board is not
    // checked here; placeSetup skips those outside.
    const Json* list = snapshotValue(snapshot, key);
    if (!list)
        return true;
    if (!list->is_array() || qsizetype(list->size()) > kMaxSetupPoints)
        return false;
    for (const Json& point : *list) {
        if (!point.is_array() || point.size() < 2)
            return false;
        // Every entry must be an int, even those past the second that are not used: [3, 4, "a"]
        // fails the load.
        for (const Json& coordinate : point)
            if (!intEntry(coordinate))
                return false;
        points.append({*intEntry(point[0]), *intEntry(point[1])});
    }
    return true;
}

// Serves both the real game and each reference line. Only the outer shape is checked: any array
// passes as a move, and its contents are judged by boardAt.
bool readMoves(const Json& object, const char* key, QList<Json>& moves)
{
    const Json* list = snapshotValue(object, key);
    if (!list)
        return true;
    if (!list->is_array() || qsizetype(list->size()) > kMaxLineMoves)
        return false;
    moves.reserve(qsizetype(list->size()));
    for (const Json& move : *list) {
        if (!move.is_array())
            return false;
        moves.append(move);
    }
    return true;
}

bool readComments(const Json& snapshot, QMap<int, QString>& comments)
{
    const Json* map = snapshotValue(snapshot, "comments");
    if (!map)
        return true;
    if (!map->is_object() || qsizetype(map->size()) > kMaxComments)
        return false;
    for (auto it = map->begin(); it != map->end(); ++it) {
        const std::optional<int> moveNo = decimalKey(it.key());
        // A null comment is stored as an empty text instead of failing. Two keys for the same
        // move, such as "5" and "05", share one entry, and the one read later replaces the other.
        const std::optional<QString> text = it->is_null() ? std::optional(QString()) : kvjson::textFormOrNone(*it);
        if (!moveNo || !text || text->size() > kMaxCommentChars)
            return false;
        comments.insert(*moveNo, *text);
    }
    return true;
}

// A text member: the fallback when missing, none when of another kind or too long.
std::optional<QString> nodeText(const Json& node, const char* key, qsizetype maxChars, const QString& fallback)
{
    const Json* v = snapshotValue(node, key);
    return v ? boundedText(*v, maxChars) : std::optional(fallback);
}

bool readNode(const Json& node, RefTree& tree)
{
    // The lines are added in snapshot order, and a parent not yet in the tree is unknown. A child
    // listed before its parent is therefore left out, while the load goes on.
    if (!node.is_object())
        return false;
    const Json* idValue = snapshotValue(node, "id");
    // The empty text for a missing id only lets the check below pass; `idValue` decides later
    // which way the line is added.
    const std::optional<QString> id = idValue ? boundedText(*idValue, kMaxIdChars) : QString();
    const std::optional<QString> parent = nodeText(node, "parent", kMaxIdChars, u"R"_s);
    const std::optional<QString> comment = nodeText(node, "comment", kMaxCommentChars, {});
    QList<Json> moves;
    if (!id || !parent || !comment || !readMoves(node, "moves", moves))
        return false;
    const Json* fromValue = snapshotValue(node, "from_move");
    // An unreadable branch point is taken as none, meaning the parent's whole line, and does not
    // fail the load. One beyond an int is clamped, and variationSequence later limits it to the
    // line's length.
    const std::optional<qint64> from = fromValue ? num_read::asIntOrNull(*fromValue) : std::nullopt;
    const std::optional<int> fromMove = from ? std::optional(clampedToInt(*from)) : std::nullopt;
    // An unknown parent answers a refusal, which the load passes over.
    if (idValue)
        tree.addNodeWithId(*id, *parent, moves, *comment, fromMove);
    else
        tree.addVariation(*parent, moves, fromMove, *comment);
    return true;
}

bool readTree(const Json& snapshot, RefTree& tree)
{
    const Json* refTree = snapshotValue(snapshot, "ref_tree");
    if (!refTree)
        return true;
    if (!refTree->is_object())
        return false;
    const Json* nodes = snapshotValue(*refTree, "nodes");
    if (!nodes)
        return true;
    if (!nodes->is_array() || qsizetype(nodes->size()) > kMaxRefLines)
        return false;
    for (const Json& node : *nodes)
        if (!readNode(node, tree))
            return false;
    return true;
}

// A coordinate of a move: an integer, one beyond 64 bits at the far end; none when
// absent or of another kind.
std::optional<qint64> moveCoordinate(const Json& move, std::size_t index)
{
    if (!move.is_array() || move.size() <= index)
        return std::nullopt;
    const Json& v = move[index];
    // Capping a huge value keeps it a coordinate off the board. Were it none, boardAt would treat
    // the move as a pass and clear the ko.
    if (v.is_number_unsigned())
        return qint64(std::min<Json::number_unsigned_t>(v.get<Json::number_unsigned_t>(),
                                                         std::numeric_limits<qint64>::max()));
    if (v.is_number_integer())
        return v.get<Json::number_integer_t>();
    return std::nullopt;
}

// White is "W", "w" or the number 2, also as 2.0. Anything else, a missing colour included, plays
// as black.
bool whiteColour(const Json& move)
{
    if (!move.is_array() || move.empty())
        return false;
    const Json& colour = move[0];
    if (colour.is_string()) {
        const Json::string_t& text = colour.get_ref<const Json::string_t&>();
        return text == "W" || text == "w";
    }
    return colour.is_number() && colour.get<double>() == 2.0;
}

// `board` must already hold size * size points. A later call overwrites an earlier one, so a point
// listed for both colours ends up white in the callers below.
void placeSetup(QList<int>& board, int size, const QList<Pt>& points, int colour)
{
    for (const Pt& p : points)
        if (p.x >= 0 && p.y >= 0 && p.x < size && p.y < size)
            board[go_rules::idx(size, p.x, p.y)] = colour;
}

}  // namespace

// The size is taken unchecked, which is why boardAt and setupAsBoard test its range again before
// allocating.
KentouSession::KentouSession(int size, const QList<Pt>& setupBlack, const QList<Pt>& setupWhite,
                             const QList<Json>& moves)
    : size(size), setupBlack(setupBlack), setupWhite(setupWhite), moves(moves)
{
}

std::optional<KentouSession> KentouSession::load(const Json& snapshot)
{
    if (!snapshot.is_object())
        return std::nullopt;
    // An unreadable size takes the default; a number beyond 64 bits is no board's either.
    const Json* sizeValue = snapshotValue(snapshot, "size");
    const std::optional<qint64> readSize = sizeValue ? num_read::asIntOrNull(*sizeValue) : std::nullopt;
    if (!readSize && sizeValue && num_read::asDoubleOrNull(*sizeValue))
        return std::nullopt;
    const qint64 size = readSize.value_or(19);
    // Tested while still 64 bits wide, so that the narrowing to int below cannot turn a huge size
    // into a plausible one.
    if (size < kMinBoardSize || size > kMaxBoardSize)
        return std::nullopt;
    QList<Pt> black;
    QList<Pt> white;
    QList<Json> moves;
    if (!readPoints(snapshot, "setup_black", black) || !readPoints(snapshot, "setup_white", white)
        || !readMoves(snapshot, "moves", moves))
        return std::nullopt;
    std::optional<KentouSession> session(std::in_place, int(size), black, white, moves);
    if (!readComments(snapshot, session->comments) || !readTree(snapshot, session->tree))
        return std::nullopt;
    return session;
}

// Walks up from the node to the root, then joins the lines from the root down, cutting each
// ancestor where the next line branches off. With a game of 10 moves, a line A of 3 moves from
// move 4 and a line B of 5 moves from move 2 of A, B gives 4 + 2 + 5 = 11 moves. The root's id
// gives the whole game, and an unknown id gives none.
std::optional<QList<Json>> KentouSession::variationSequence(const QString& id) const
{
    const RefNode* node = tree.node(id);
    if (!node)
        return std::nullopt;
    QList<const RefNode*> path;
    for (const RefNode* n = node; n; n = n->parent())
        path.prepend(n);
    // The root's line is the session's own `moves`, not those of its node.
    const auto lineOf = [this](const RefNode* n) -> const QList<Json>& { return n->parent() ? n->moves : moves; };
    QList<Json> sequence;
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        const QList<Json>& line = lineOf(path[i]);
        const std::optional<int> from = path[i + 1]->fromMove;
        // The branch point counts moves of the parent's own line, not from the start of the game.
        // Out-of-range values are held to that line: 12 on a line of 10 takes all 10, and -1 takes
        // none.
        const qsizetype count = from ? std::clamp<qsizetype>(*from, 0, line.size()) : line.size();
        sequence.append(line.first(count));
    }
    sequence.append(lineOf(path.last()));
    return sequence;
}

// Replays the moves over the setup stones, with 0 for empty, 1 for black and 2 for white. The
// colour comes from each move, so turns need not alternate.
QList<int> KentouSession::boardAt(const QList<Json>& moveList) const
{
    if (size < kMinBoardSize || size > kMaxBoardSize)
        return {};
    QList<int> board(qsizetype(size) * size, 0);
    placeSetup(board, size, setupBlack, 1);
    placeSetup(board, size, setupWhite, 2);
    int koPoint = -1;
    for (const Json& move : moveList) {
        const std::optional<qint64> x = moveCoordinate(move, 1);
        const std::optional<qint64> y = moveCoordinate(move, 2);
        // A move without two readable coordinates acts as a pass: the board stays, and the ko ban
        // ends.
        if (!x || !y) {
            koPoint = -1;
            continue;
        }
        // Checked here, so that a coordinate beyond an int never wraps onto the board.
        if (*x < 0 || *y < 0 || *x >= size || *y >= size)
            continue;
        go_rules::PlayResult played =
            go_rules::play(board, size, int(*x), int(*y), whiteColour(move) ? 2 : 1, koPoint);
        // A refused move changes neither the board nor the ko point, and the replay goes on with
        // the next move.
        if (played.ok && played.board) {
            board = std::move(*played.board);
            koPoint = played.koPoint;
        }
    }
    return board;
}

std::optional<QList<int>> KentouSession::setupAsBoard() const
{
    // No setup at all gives none, but setup points that all lie off the board still give a board,
    // with every point empty. A size out of range gives none here, where boardAt answers an empty
    // list.
    if ((setupBlack.isEmpty() && setupWhite.isEmpty()) || size < kMinBoardSize || size > kMaxBoardSize)
        return std::nullopt;
    QList<int> board(qsizetype(size) * size, 0);
    placeSetup(board, size, setupBlack, 1);
    placeSetup(board, size, setupWhite, 2);
    return board;
}
