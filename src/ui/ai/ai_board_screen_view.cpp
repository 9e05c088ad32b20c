// The shown board of the AI board's state: position, candidate lines, questions and taps.
// Nothing here is kept: every call replays the moves it shows through the rules of play.
#include "engine/go_rules.h"
#include "ui/ai/ai_board_screen_state.h"
#include "ui/board/board_painter.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every colour other than "B", an empty one too, is followed by "B".
QString aiNextColour(const QString& colour)
{
    return colour == u"B" ? u"W"_s : u"B"_s;
}

bool aiPass(const KvAiMove& move)
{
    return move.x < 0 || move.y < 0;
}

// The flat index of a move's point, -1 for a pass or a point off the board: a point
// beyond the edge must not alias another.
int aiPointOf(int x, int y, int size)
{
    // On a 19-line board (3, 2) gives 3 + 19 × 2 = 41. Without the test on x, the point (19, 0)
    // would give 19, which is the index of (0, 1).
    return x >= 0 && y >= 0 && x < size && y < size ? x + size * y : -1;
}

// Also turns away -1, the value the selections hold while nothing is chosen.
template <class List>
bool aiValid(int i, const List& list)
{
    return i >= 0 && i < list.size();
}

}  // namespace

void AiBoardScreenState::setTab(int tab)
{
    _tab = tab;
    _changed();
}

void AiBoardScreenState::toggleWhiteView()
{
    _whiteView = !_whiteView;
    _changed();
}

void AiBoardScreenState::setQuestionMode(bool on)
{
    _questionMode = on;
    _marked.reset();
    _changed();
}

void AiBoardScreenState::selectQuestion(int i)
{
    const KvAiResult* result = _result();
    if (!result || !aiValid(i, result->questions))
        return;
    // A chosen candidate, question mode and a marked point stay as they are: while a question
    // answer is open, _frame, _pvStepBy and _onTap ask for it first and pass them over.
    _selectedQuestion = i;
    // A "t" beyond the game names no position: the board stays on the game.
    _current = std::clamp(result->questions[i].t, 0, _n());
    _selectedReply = -1;
    _lineStep = 0;
    _changed();
}

void AiBoardScreenState::closeLine()
{
    _clearPv();
    _changed();
}

int AiBoardScreenState::_size() const
{
    return _home && _home->game ? _home->game->size : _args.game.size;
}

QList<KvAiMove> AiBoardScreenState::_moves() const
{
    // _size and _boardOf switch on the same condition, so size, moves and setup stones come from
    // one game: the service's once the home holds it, before that the one the page was given.
    if (_home && _home->game)
        return _home->game->moves;
    QList<KvAiMove> moves;
    const Json wire = _args.game.wireMoves();
    for (const Json& entry : wire)
        moves.append(KvAiMove::of(entry));
    return moves;
}

const KvAiQAnswer* AiBoardScreenState::_qAnswer() const
{
    const KvAiResult* result = _result();
    if (!result || !aiValid(_selectedQuestion, result->questions))
        return nullptr;
    // Points into the open answer's own list, so use it at once and do not keep it across a change
    // of the results.
    return &result->questions[_selectedQuestion];
}

const KvAiPos* AiBoardScreenState::_shownPos() const
{
    const KvAiResult* result = _result();
    return result ? result->posAt(std::clamp(_current, 0, _n())) : nullptr;
}

void AiBoardScreenState::_go(int n)
{
    _current = std::clamp(n, 0, _n());
    _clearPv();
    // With -1 here _qAnswer gives null, so _frame draws position _current again and no longer the
    // question's own board.
    _selectedQuestion = -1;
    _changed();
}

void AiBoardScreenState::_selectCand(int i)
{
    // With a question answer open, i counts its replies. An i outside them is still stored, but
    // with line step 0, and _frame then shows the reply marks again.
    if (const KvAiQAnswer* answer = _qAnswer()) {
        _selectedReply = i;
        _lineStep = aiValid(i, answer->reply) ? int(answer->reply[i].pv.size()) : 0;
        _changed();
        return;
    }
    const KvAiPos* pos = _shownPos();
    if (!pos || !aiValid(i, pos->cands))
        return;
    _selectedCandidate = i;
    // The whole line appears at once: with 8 moves the step is 8, and _pvStepBy walks back from
    // there.
    _lineStep = int(pos->cands[i].pv.size());
    _questionMode = false;
    _marked.reset();
    _changed();
}

void AiBoardScreenState::_pvStepBy(int d)
{
    const QList<QPoint>* line = nullptr;
    if (const KvAiQAnswer* answer = _qAnswer()) {
        if (aiValid(_selectedReply, answer->reply))
            line = &answer->reply[_selectedReply].pv;
    } else if (const KvAiPos* pos = _shownPos(); pos && aiValid(_selectedCandidate, pos->cands)) {
        line = &pos->cands[_selectedCandidate].pv;
    }
    if (!line)
        return;
    // The step counts the shown moves, so both ends are allowed: in a line of 6, one step on from
    // 6 stays at 6, and ten back give 0, which shows the marks again.
    _lineStep = std::clamp(_lineStep + d, 0, int(line->size()));
    // The marked point was chosen on the board of the old step; on the new one a stone may stand
    // there.
    _marked.reset();
    _changed();
}

QString AiBoardScreenState::_colorAt(int i) const
{
    const QList<KvAiMove> moves = _moves();
    // Within the game the recorded colour counts, so two moves of one colour in a row are kept.
    // Past its end the last colour is turned: after 120 moves with White last, position 120 gives
    // "B". Without moves Black begins, or White when the service's game has black setup stones.
    if (i >= 0 && i < moves.size())
        return moves[i].color;
    if (!moves.isEmpty())
        return aiNextColour(moves.last().color);
    return _home && _home->game && !_home->game->ab.isEmpty() ? u"W"_s : u"B"_s;
}

QString AiBoardScreenState::_colorAfter(int i, const QList<KvAiMove>& line) const
{
    if (line.isEmpty())
        return _colorAt(i);
    return aiNextColour(line.last().color);
}

QList<KvAiMove> AiBoardScreenState::_pvMoves(int i, const QList<QPoint>& points, int count,
                                             const std::optional<QString>& first) const
{
    QList<KvAiMove> line;
    QString colour = first.value_or(_colorAt(i));
    // A count beyond the line is cut to its length, and one of 0 or less gives no moves. From "B"
    // with count 3 the colours are B, W, B; a pass in the line takes its turn in the colours too.
    for (int k = 0; k < std::min(count, int(points.size())); ++k) {
        line.append(KvAiMove{colour, points[k].x(), points[k].y()});
        colour = aiNextColour(colour);
    }
    return line;
}

AiFrame AiBoardScreenState::_frame() const
{
    const QList<KvAiMove> game = _moves();
    const int n = int(game.size());
    AiFrame frame;
    if (const KvAiQAnswer* answer = _qAnswer()) {
        // The question's board starts at its own t, not at _current, and t is held within the game
        // so that the cut below and the focus index agree.
        const int t = std::clamp(answer->t, 0, n);
        QList<KvAiMove> line = _pvMoves(t, answer->base, int(answer->base.size()), _colorAt(t));
        line.append(KvAiMove{answer->c, answer->move.x(), answer->move.y()});
        const bool replyShown = aiValid(_selectedReply, answer->reply) && _lineStep > 0;
        // The reply's first colour comes from the answer and is not derived from the question move
        // before it.
        if (replyShown)
            line += _pvMoves(t, answer->reply[_selectedReply].pv, _lineStep, answer->replyColor);
        if (_selectedReply < 0 || _lineStep < 1)
            frame.marks = answer->reply;
        frame.base = t;
        // The index of the asked move itself: with t = 40 and 3 base moves, the game fills 0 to
        // 39, the base 40 to 42, and the asked move is at 43.
        frame.focus = t + int(answer->base.size());
        frame.moves = game.mid(0, t) + line;
        return frame;
    }
    const int p = std::clamp(_current, 0, n);
    const KvAiPos* pos = _shownPos();
    const QList<KvAiCand> cands = pos ? pos->cands : QList<KvAiCand>();
    frame.base = p;
    // At step 0 a chosen candidate normally falls through to the plain position with its marks. In
    // question mode it stays here, so that a marked point is placed and the marks stay hidden.
    if (aiValid(_selectedCandidate, cands) && (_lineStep >= 1 || _questionMode)) {
        QList<KvAiMove> line = _pvMoves(p, cands[_selectedCandidate].pv, _lineStep);
        if (_marked)
            line.append(KvAiMove{_colorAfter(p, line), _marked->x(), _marked->y()});
        // The marked point is the last move: with p = 30 and 4 line moves it is at 30 + 5 - 1 =
        // 34.
        frame.focus = _marked ? p + int(line.size()) - 1 : -1;
        frame.moves = game.mid(0, p) + line;
        return frame;
    }
    if (_questionMode && _marked) {
        frame.focus = p;
        frame.moves = game.mid(0, p);
        frame.moves.append(KvAiMove{_colorAt(p), _marked->x(), _marked->y()});
        return frame;
    }
    // game[p] is the move played from position p; the last position has none.
    if (pos && p < n)
        frame.actual = game[p];
    if (!_questionMode)
        frame.marks = cands;
    frame.moves = game.mid(0, p);
    return frame;
}

QList<int> AiBoardScreenState::_boardOf(const QList<KvAiMove>& moves) const
{
    const int size = _size();
    // A negative size counts as 0 and gives an empty board.
    QList<int> board(qsizetype(std::max(size, 0)) * std::max(size, 0), 0);
    if (_home && _home->game) {
        // The service's setup stones are placed without rules; one off the board is left out.
        for (const QPoint& p : _home->game->ab)
            if (const int i = aiPointOf(p.x(), p.y(), size); i >= 0)
                board[i] = 1;
        for (const QPoint& p : _home->game->aw)
            if (const int i = aiPointOf(p.x(), p.y(), size); i >= 0)
                board[i] = 2;
    }
    // The ko point passes from one move to the next. A pass lifts it; a refused move leaves both
    // it and the board untouched.
    int ko = -1;
    for (const KvAiMove& move : moves) {
        if (aiPass(move)) {
            ko = -1;
            continue;
        }
        const go_rules::PlayResult played =
            go_rules::play(board, size, move.x, move.y, move.color == u"B" ? 1 : 2, ko);
        if (played.ok && played.board) {
            board = *played.board;
            ko = played.koPoint;
        }
    }
    return board;
}

AiBoardPicture AiBoardScreenState::_boardArea() const
{
    const AiFrame frame = _frame();
    AiBoardPicture picture;
    const int size = _size();
    picture.size = size;
    picture.board = _boardOf(frame.moves);
    const auto occupied = [&](int i) { return i >= 0 && i < picture.board.size() && picture.board[i] != 0; };
    int j = 0;
    for (qsizetype k = std::max(frame.base, 0); k < frame.moves.size(); ++k) {
        // Counted before the point is looked at, so a pass or a captured stone uses up its number
        // without showing it. With base 40 the move at index 40 is 1. A later move on the same
        // point replaces the earlier number. In a plain position base equals the count of moves,
        // and nothing is numbered.
        ++j;
        const KvAiMove& move = frame.moves[k];
        if (const int i = aiPointOf(move.x, move.y, size); occupied(i))
            picture.numbers[i] = j;
    }
    if (aiValid(frame.focus, frame.moves)) {
        const KvAiMove& move = frame.moves[frame.focus];
        picture.focus = aiPointOf(move.x, move.y, size);
        // The focus point carries no number besides. When the focused move is a pass the key is
        // -1, and nothing is removed.
        picture.numbers.remove(picture.focus);
    }
    for (qsizetype k = 0; k < frame.marks.size(); ++k) {
        const KvAiCand& cand = frame.marks[k];
        // The label is the place in the list, not a count of the drawn marks: if the second
        // candidate is a pass, 1 and 3 are shown.
        if (const int i = aiPointOf(cand.x, cand.y, size); i >= 0)
            picture.marks.append(AiMark{i, int(k) + 1});
    }
    if (frame.actual)
        picture.actual = aiPointOf(frame.actual->x, frame.actual->y, size);
    // The last move is pointed out only where neither numbers nor a focus do so already.
    if (!frame.moves.isEmpty() && picture.numbers.isEmpty() && picture.focus < 0)
        picture.lastIndex = aiPointOf(frame.moves.last().x, frame.moves.last().y, size);
    if (_whiteView) {
        // Half a turn: every index i becomes size² − 1 − i.
        const int last = size * size - 1;
        // On 19 lines last is 360, so 41 becomes 319. The -1 for "none" must stay -1, or it would
        // turn into 361.
        const auto flip = [last](int i) { return i < 0 ? i : last - i; };
        std::reverse(picture.board.begin(), picture.board.end());
        for (AiMark& mark : picture.marks)
            mark.point = flip(mark.point);
        // The turned keys go into a new map, since changing them in place could overwrite entries
        // not yet turned.
        QMap<int, int> turned;
        for (auto it = picture.numbers.cbegin(); it != picture.numbers.cend(); ++it)
            turned.insert(flip(it.key()), it.value());
        picture.numbers = turned;
        picture.actual = flip(picture.actual);
        picture.focus = flip(picture.focus);
        picture.lastIndex = flip(picture.lastIndex);
    }
    return picture;
}

void AiBoardScreenState::_onTap(QPointF tap, QSizeF square)
{
    const int size = _size();
    std::optional<Pt> hit = BoardPainter::hitTestPoint(tap, square, size);
    if (!hit)
        return;
    // The tap fell on the turned picture, while the state keeps unturned points: on 19 lines (3,
    // 2) becomes (15, 16).
    if (_whiteView)
        hit = Pt{size - 1 - hit->x, size - 1 - hit->y};
    if (_questionMode && !_qAnswer()) {
        const int p = std::clamp(_current, 0, _n());
        const KvAiPos* pos = _shownPos();
        const KvAiCand* cand = pos && aiValid(_selectedCandidate, pos->cands) ? &pos->cands[_selectedCandidate] : nullptr;
        QList<KvAiMove> moves = _moves().mid(0, p);
        if (cand)
            moves += _pvMoves(p, cand->pv, _lineStep);
        // This board leaves out the point marked before, so a new tap may move the mark or set it
        // again on the same spot.
        const QList<int> board = _boardOf(moves);
        const int i = aiPointOf(hit->x, hit->y, size);
        if (i >= 0 && i < board.size() && board[i] != 0)
            _message = u"そこには石がございます。空いた所を押してください。"_s;
        else if (cand && aiValid(_lineStep, cand->pv) && cand->pv[_lineStep] == QPoint(hit->x, hit->y))
            _message = u"推奨図と同じ手は、質問になりません。"_s;
        else {
            _marked = QPoint(hit->x, hit->y);
            _message.clear();
        }
        _changed();
        return;
    }
    // While a line is shown the frame has no marks, and the tap does nothing. Otherwise k is an
    // index into the same list _selectCand reads: the replies of an open question, else the
    // candidates.
    const QList<KvAiCand> marks = _frame().marks;
    for (qsizetype k = 0; k < marks.size(); ++k) {
        if (marks[k].x == hit->x && marks[k].y == hit->y) {
            _selectCand(int(k));
            return;
        }
    }
}
