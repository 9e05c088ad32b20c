/*
 * Runs the agreement on a finished game's score as a state machine: negotiation, calculated,
 * proposed, then settled or reopen_request. Players' actions enter through act and expired time
 * through timeOut; both change the state and return an Outcome holding a refusal text, a final
 * result or the side to move when play resumes. Marks go into _dead and _inserted while _board
 * stays as begun, and _count works out the score from them on a copy. The scene tells whether both
 * sides mark jointly or one alone, which decides who may act.
 */
#include "localservice/endgame_table.h"

#include "engine/go_rules.h"
#include "localservice/endgame_seki.h"
#include "localservice/local_ints.h"
#include "util/game/game_view_endgame.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {


const QString kEgNotNow = u"いまはその操作はできません。"_s;
const QString kEgJointOther = u"共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。"_s;
const QString kEgJointOwnDead = u"共同終局案作成では、自分方の死に石指定／解除は出来ません。"_s;
const QString kEgSwitchSide = u"その石の死に石指定／解除は、［自分方］と［相手方］を切り替えて行って下さい。"_s;
const QString kEgOtherScene = u"相手方の独自終局案作成中です。暫くお待ち下さい。"_s;
const QString kEgPressedAlready = u"［完了］済みです。［訂正］で終局案作成に戻ってから操作して下さい"_s;
const QString kEgNoStone = u"そこには石がありません。"_s;
const QString kEgOtherInsert = u"相手方の挿入石は取り消せません。"_s;
const QString kEgDeclined = u"対局再開の拒否を行いました。"_s;

// act tests for each of these names but the last and hands whatever remains to _decline, so a name
// added here needs its own branch there.
const QStringList kEgActions{u"dead"_s,          u"teire"_s,  u"erase_dead"_s, u"propose"_s,
                             u"confirm"_s,       u"assent"_s, u"admit"_s,      u"start_correct"_s,
                             u"deny_calc"_s,     u"revise"_s, u"correct"_s,    u"solo_start"_s,
                             u"reopen"_s,        u"decline_reopen"_s};

EndgameTable::Outcome egRefuse(const QString& text)
{
    // Only the first field is filled; a default Outcome, returned as {}, means the action was
    // accepted with nothing to report.
    return {text, std::nullopt, std::nullopt, std::nullopt};
}

int egInt(const Json& message, const char* key, int fallback)
{
    return int(localInt(message, key, fallback, -1'000'000, 1'000'000));
}

Json egInts(const QList<int>& list)
{
    Json out = Json::array();
    for (int v : list)
        out.push_back(v);
    return out;
}

Json egNumber(double value)
{
    // Whole values go out as integers, so 7.0 becomes 7 while 6.5 stays a fraction. The bound
    // keeps the cast to qint64 in range.
    return value == std::trunc(value) && std::abs(value) < 1e9 ? Json(qint64(value)) : Json(value);
}

const char* egSide(int colour)
{
    return colour == 1 ? "black" : "white";
}

}  // namespace

bool EndgameTable::knows(const QString& type)
{
    return kEgActions.contains(type);
}

// Opens a joint negotiation with no marks and no proposal. The window counter is moved on, not set
// back, so the new round has a key of its own.
void EndgameTable::begin(const QList<int>& board, int size, double komi, int capBlack, int capWhite, bool timed)
{
    _begun = true;
    _timed = timed;
    _board = board;
    _size = size;
    _komi = komi;
    // Indexed by colour, 1 black and 2 white, as are _presented, _endPosition and _endFigure;
    // index 0 is unused.
    _captured[1] = capBlack;
    _captured[2] = capWhite;
    _egState = u"negotiation"_s;
    _scene = game_view_parts::kEgJointScene;
    _dead.clear();
    _inserted.clear();
    _calcPressed.clear();
    _calc.reset();
    _calcBy.reset();
    _calcCorrect = false;
    _proposer.reset();
    _proposal.reset();
    _disagreements = 0;
    _assentRequired = _assented = _correcting = false;
    _soloOrder.clear();
    _soloAt = 0;
    _reopenAsked.clear();
    _declined.clear();
    _final = false;
    _presented[1] = _presented[2] = false;
    _newWindow();
}

void EndgameTable::settle()
{
    if (_begun)
        _egState = u"settled"_s;
}

std::optional<int> EndgameTable::timeLimit() const
{
    if (!running() || !_timed)
        return std::nullopt;
    return _egState == u"reopen_request"_s ? kReopenSec : kWindowSec;
}

EndgameTable::Outcome EndgameTable::act(int colour, const QString& type, const Json& message)
{
    // The colour is checked before anything else because it later serves as an array index and in
    // 3 - colour for the other side.
    if (!running() || (colour != 1 && colour != 2) || !knows(type))
        return egRefuse(kEgNotNow);
    if (type == u"dead"_s || type == u"teire"_s || type == u"erase_dead"_s)
        return _mark(colour, type, message);
    if (type == u"propose"_s) {
        if (_egState != u"negotiation"_s)
            return egRefuse(kEgNotNow);
        // A side working alone needs no second press: its propose counts at once. In the joint
        // scene the first press is only noted, and the count waits for the other side's.
        if (!_joint()) {
            if (_soloColour() != colour)
                return egRefuse(kEgOtherScene);
            _calculate(colour, false);
            return {};
        }
        if (_calcPressed.contains(colour))
            return egRefuse(kEgPressedAlready);
        _calcPressed.append(colour);
        // No single side owns a joint count, so _calcBy stays empty and either may confirm or
        // revise it.
        if (_calcPressed.size() == 2)
            _calculate(std::nullopt, false);
        return {};
    }
    if (type == u"correct"_s) {
        if (_egState != u"proposed"_s || !_correcting || _proposer == colour)
            return egRefuse(kEgNotNow);
        _calculate(colour, true);
        return {};
    }
    if (type == u"revise"_s)
        return _revise(colour);
    if (type == u"solo_start"_s) {
        if (_egState != u"negotiation"_s || !_joint() || _calcPressed.contains(colour))
            return egRefuse(kEgNotNow);
        // The side that asks to work alone goes first: 2 gives the order 2, 1.
        _startSolo({colour, 3 - colour});
        return {};
    }
    if (type == u"deny_calc"_s) {
        if (_egState != u"calculated"_s || !_joint() || _calcCorrect || !_calcMine(colour))
            return egRefuse(kEgNotNow);
        // Denying a joint count starts with white whoever denied it, the same order _windowEnds
        // uses.
        _startSolo({2, 1});
        return {};
    }
    if (type == u"confirm"_s)
        return _propose(colour);
    // Answers belong to the side that did not propose, and wait while a correction is being
    // marked.
    const bool answering = _egState == u"proposed"_s && !_correcting && _proposer && *_proposer != colour;
    if (type == u"assent"_s) {
        if (!answering || !_assentRequired || _assented)
            return egRefuse(kEgNotNow);
        _assented = true;  // the same window: assenting only opens the approval
        return {};
    }
    if (type == u"admit"_s) {
        if (!answering || (_assentRequired && !_assented))
            return egRefuse(kEgNotNow);
        // The board as begun, without the marks, is kept for the side that admits.
        _endPosition[colour] = _board;
        Outcome settled = _finish(_proposal->result);
        // Prisoners come from the proposal's count, so the stones marked dead are already in them.
        // _finish leaves _proposal in place, which makes it readable here.
        settled.captures = std::pair(_proposal->captured[1], _proposal->captured[2]);
        return settled;
    }
    if (type == u"start_correct"_s) {
        if (!answering)
            return egRefuse(kEgNotNow);
        // Only begin sets the counter back, so there is one correction until the next begin: the
        // first finds 0 and raises it to 1, a second finds 1 and ends the window.
        if (_disagreements > 0)
            return _windowEnds();  // a correction denied goes as its running out would
        ++_disagreements;
        _correcting = true;
        _assented = false;
        _newWindow();
        return {};
    }
    if (type == u"reopen"_s)
        return _reopen(colour);
    return _decline(colour);
}

EndgameTable::Outcome EndgameTable::timeOut()
{
    if (!running() || !_timed)
        return egRefuse(kEgNotNow);
    return _windowEnds();
}

// Marks on the board: own true acts for the member's side (the other's stones dead, the
// member's stones inserted), false for the opponent's.
EndgameTable::Outcome EndgameTable::_mark(int colour, const QString& type, const Json& message)
{
    // Marking is open in a joint negotiation to both, in a solo one to its side, and during a
    // correction to the side that did not propose.
    const bool marking = (_egState == u"negotiation"_s && (_joint() || _soloColour() == colour))
        || (_egState == u"proposed"_s && _correcting && _proposer != colour);
    if (!marking)
        return egRefuse(_egState == u"negotiation"_s ? kEgOtherScene : kEgNotNow);
    if (_egState == u"negotiation"_s && _joint() && _calcPressed.contains(colour))
        return egRefuse(kEgPressedAlready);
    const Json* ownValue = kvjson::member(message, "own");
    // Only an explicit false means the opponent's side; a missing or non-boolean "own" counts as
    // true.
    const bool own = !(ownValue && ownValue->is_boolean() && !ownValue->get<bool>());
    const bool joint = _egState == u"negotiation"_s && _joint();
    if (joint && !own)
        return egRefuse(kEgJointOther);
    // The actor is the side the mark is made for, not always the member who sent it. Black sending
    // own false acts as white, and can then mark black's stones dead.
    const int actor = own ? colour : 3 - colour;

    if (type == u"erase_dead"_s) {
        const int side = 3 - actor;
        // Clears the dead marks on stones of the side opposite the actor; the actor's own stones
        // and the inserted ones keep theirs.
        _dead.removeIf([this, side](int p) { return p >= 0 && p < _board.size() && _board[p] == side; });
        _calcPressed.clear();
        return {};
    }
    const int x = egInt(message, "x", -1);
    const int y = egInt(message, "y", -1);
    if (x < 0 || y < 0 || x >= _size || y >= _size)
        return egRefuse(kEgNotNow);
    // Row by row from the top left: (3, 2) on 9 lines is 21.
    const int point = x + _size * y;
    const int stone = _board.value(point);
    if (type == u"dead"_s) {
        if (stone == 0)
            return egRefuse(kEgNoStone);
        if (stone == actor)
            return egRefuse(joint ? kEgJointOwnDead : kEgSwitchSide);
        const go_rules::GroupInfo group = go_rules::groupAt(_board, _size, x, y);
        // The clicked stone decides for its whole group: if it was unmarked, all become dead,
        // otherwise all are cleared. Removing each index before appending keeps it in the list
        // once, even if part of the group was marked.
        const bool add = !_dead.contains(point);
        for (const Pt& p : group.stones) {
            const int i = p.x + _size * p.y;
            _dead.removeAll(i);
            if (add)
                _dead.append(i);
        }
    } else {
        if (stone != 0)
            return egRefuse(kEgNotNow);
        // An insertion works as a switch: a free point takes the actor's stone, a second click by
        // the same actor removes it, and the other side's stone is refused.
        const auto at = std::find_if(_inserted.begin(), _inserted.end(),
                                     [point](const QPair<int, int>& e) { return e.first == point; });
        if (at == _inserted.end())
            _inserted.append({point, actor});
        else if (at->second != actor)
            return egRefuse(kEgOtherInsert);
        else
            _inserted.erase(at);
    }
    // Marks changed: a 完了 pressed on the marks before counts no more.
    _calcPressed.clear();
    return {};
}

EndgameTable::Outcome EndgameTable::_propose(int colour)
{
    if (_egState != u"calculated"_s || !_calcMine(colour) || !_calc)
        return egRefuse(kEgNotNow);
    _present(colour);
    return {};
}

EndgameTable::Outcome EndgameTable::_revise(int colour)
{
    // Taking back one's own press changes neither state nor window, so the time runs on. Past this
    // point a finished count is withdrawn and a new window begins.
    if (_egState == u"negotiation"_s && _joint() && _calcPressed.contains(colour)) {
        _calcPressed.removeAll(colour);
        return {};
    }
    if (_egState != u"calculated"_s || !_calcMine(colour))
        return egRefuse(kEgNotNow);
    _calc.reset();
    _calcPressed.clear();
    // _calcCorrect must be read before it is cleared below, since it decides which state to return
    // to.
    if (_calcCorrect) {
        // Back to the correction of the proposal that still stands.
        _egState = u"proposed"_s;
        _correcting = true;
    } else {
        _egState = u"negotiation"_s;
    }
    _calcBy.reset();
    _calcCorrect = false;
    _newWindow();
    return {};
}

bool EndgameTable::_reopenAllowed() const
{
    // A value in _canReopenSet overrides the rule; otherwise play can be resumed until the final
    // round.
    return _canReopenSet.value_or(running() && !_final);
}

EndgameTable::Outcome EndgameTable::_reopen(int colour)
{
    if (!_reopenAllowed())
        return egRefuse(kEgNotNow);
    // The first call opens the request with this side already counted as asking. Once it is open,
    // the same action is consent, and play resumes when both are in the list.
    if (_egState != u"reopen_request"_s) {
        _askReopen(colour);
        return {};
    }
    if (_declined.contains(colour))
        return egRefuse(kEgDeclined);
    if (!_reopenAsked.contains(colour))
        _reopenAsked.append(colour);
    if (_reopenAsked.size() < 2)
        return {};
    // The side that asked first moves second.
    const int turn = 3 - _reopenAsked.first();
    // Ends this round without a result; the Outcome carries only who moves next. If black asked
    // first, white moves.
    _begun = false;
    return {std::nullopt, std::nullopt, turn, std::nullopt};
}

EndgameTable::Outcome EndgameTable::_decline(int colour)
{
    if (_egState != u"reopen_request"_s || _declined.contains(colour))
        return egRefuse(kEgNotNow);
    _declined.append(colour);
    // A side that had asked may still decline, which takes its request back, so it is never in
    // both lists.
    _reopenAsked.removeAll(colour);
    if (_declined.size() == 2)
        _finalRound();
    return {};
}

// What the present window gives when it runs out (and when a correction is denied).
EndgameTable::Outcome EndgameTable::_windowEnds()
{
    // Tested first, because in the final round or an open reopen request the window's end can
    // close the game, whatever steps follow below.
    if (const std::optional<Json> result = _idleResult())
        return _finish(*result);
    const bool solo = !_joint();
    // In a timed game left idle, the joint round leads to white alone, then black alone, then the
    // request to resume. A proposal or a correction that runs out goes straight to that request.
    if (_egState == u"negotiation"_s || (_egState == u"calculated"_s && !_calcCorrect)) {
        if (!solo) {
            _startSolo({2, 1});
            return {};
        }
        if (_soloAt + 1 < _soloOrder.size()) {
            ++_soloAt;
            _scene = _soloOrder[_soloAt] == 1 ? game_view_parts::kEgBlackSoloScene
                                              : game_view_parts::kEgWhiteSoloScene;
            _egState = u"negotiation"_s;
            _calc.reset();
            _calcBy.reset();
            _newWindow();
            return {};
        }
    }
    _askReopen(std::nullopt);
    return {};
}

EndgameTable::Outcome EndgameTable::_finish(const Json& result)
{
    settle();
    return {std::nullopt, result, std::nullopt, std::nullopt};
}

void EndgameTable::_calculate(std::optional<int> by, bool correction)
{
    _egState = u"calculated"_s;
    // The count is fixed here; later views read this stored result, not the current marks.
    _calc = _count();
    _calcBy = by;
    _calcCorrect = correction;
    _calcPressed.clear();
    _newWindow();
}

void EndgameTable::_present(int colour)
{
    // A solo proposal and a correction need the other side's assent before approval.
    _assentRequired = !_joint() || _calcCorrect;
    _assented = false;
    _correcting = false;
    _egState = u"proposed"_s;
    _proposer = colour;
    // Copied before _calc is reset below; the figure then takes its score from the copy.
    _proposal = _calc;
    _presented[colour] = true;
    Json inserted = Json::array();
    for (const auto& [point, side] : _inserted)
        inserted.push_back(point);
    _endFigure[colour] = Json{{"board", egInts(_board)},
                              {"dead", egInts(_dead)},
                              {"inserted", inserted},
                              {"score", _proposal->result}};
    _calc.reset();
    _calcBy.reset();
    _calcCorrect = false;
    _newWindow();
}

void EndgameTable::_startSolo(const QList<int>& order)
{
    _soloOrder = order;
    _soloAt = 0;
    // The order must not be empty; callers pass both colours. Marks already made stay, so the solo
    // side starts from them.
    _scene = order.first() == 1 ? game_view_parts::kEgBlackSoloScene : game_view_parts::kEgWhiteSoloScene;
    _egState = u"negotiation"_s;
    _calcPressed.clear();
    _calc.reset();
    _calcBy.reset();
    _calcCorrect = false;
    _newWindow();
}

void EndgameTable::_askReopen(std::optional<int> by)
{
    _egState = u"reopen_request"_s;
    _reopenAsked.clear();
    // Empty when a window ran out: nobody has asked yet, and both sides must consent.
    if (by)
        _reopenAsked.append(*by);
    _declined.clear();
    _calc.reset();
    _calcBy.reset();
    _calcCorrect = false;
    _correcting = false;
    _newWindow();
}

// Both declined to resume play: one more round of marking, whose windows end the game.
void EndgameTable::_finalRound()
{
    // With this set, _idleResult has an answer in whatever state a timed window ends, so no
    // further solo or reopen round follows. Marks and _presented are kept, the latter because it
    // decides that answer.
    _final = true;
    _egState = u"negotiation"_s;
    _scene = game_view_parts::kEgJointScene;
    _soloOrder.clear();
    _soloAt = 0;
    _calcPressed.clear();
    _proposer.reset();
    _proposal.reset();
    _assentRequired = _assented = _correcting = false;
    _newWindow();
}

void EndgameTable::_newWindow()
{
    // json sends this number in window_key, so it moves on only where the time starts afresh.
    // Marks, a first press and an assent leave it alone.
    ++_window;
}

std::optional<Json> EndgameTable::_idleResult() const
{
    // Elsewhere an expired window leads to another step and not to a result.
    if (!_timed || (!_final && _egState != u"reopen_request"_s))
        return std::nullopt;
    // Counts the sides that have presented a proposal since begin. Exactly one wins by it. With
    // none or both, an unanswered reopen request is lost by both, while the final round gives
    // "held" for two and "no_result" for none.
    const int plans = (_presented[1] ? 1 : 0) + (_presented[2] ? 1 : 0);
    if (plans == 1) {
        const int holder = _presented[1] ? 1 : 2;
        return Json{{"reason", "no_plan"}, {"winner", egSide(holder)}, {"by_no_plan", true}};
    }
    if (!_final)
        return Json{{"reason", "both_lose"}};
    return plans == 2 ? Json{{"reason", "held"}} : Json{{"reason", "no_result"}};
}

bool EndgameTable::_calcMine(int colour) const
{
    // A correction belongs to the side that counted it, even in the joint scene; any other count
    // belongs to the solo side, or to both when joint.
    if (_calcCorrect)
        return _calcBy == colour;
    const int solo = _soloColour();
    return solo == 0 || solo == colour;
}

int EndgameTable::_soloColour() const
{
    return game_view_parts::egSoloColour(_scene);
}

bool EndgameTable::_joint() const
{
    return _soloColour() == 0;
}

// Territory and prisoners: dead stones leave the board as prisoners, inserted stones take
// their points, and an empty region bordered by one colour only is that colour's; the
// points of regions bordered by both are dame left open. White counts the komi.
EndgameTable::Count EndgameTable::_count() const
{
    const int n = _size;
    Count count;
    count.board = _board;
    count.captured[1] = _captured[1];
    count.captured[2] = _captured[2];
    // Dead stones go first, so that the regions below see their points as empty. A dead white
    // stone, 2, is a prisoner for index 3 - 2 = 1, black.
    for (int i : _dead) {
        if (i < 0 || i >= count.board.size() || count.board[i] == 0)
            continue;
        count.captured[3 - count.board[i]] += 1;
        count.board[i] = 0;
    }
    // Taken after the dead stones were added, so prisoners are in the points before any territory.
    double points[3] = {0, double(count.captured[1]), double(count.captured[2])};
    // An inserted stone makes its point occupied, so it no longer counts as territory: a black one
    // inside black's area costs black a point.
    for (const auto& [point, side] : _inserted)
        if (point >= 0 && point < count.board.size() && count.board[point] == 0)
            count.board[point] = side;
    QList<bool> seen(count.board.size(), false);
    for (int start = 0; start < count.board.size(); ++start) {
        if (count.board[start] != 0 || seen[start])
            continue;
        QList<int> region{start};
        seen[start] = true;
        int borders = 0;  // bit 1 black, bit 2 white
        for (qsizetype k = 0; k < region.size(); ++k) {
            const int p = region[k];
            const int px = p % n;
            const int py = p / n;
            const int around[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
            for (const auto& a : around) {
                if (a[0] < 0 || a[1] < 0 || a[0] >= n || a[1] >= n)
                    continue;
                const int q = a[0] + n * a[1];
                if (count.board[q] != 0)
                    borders |= count.board[q];
                else if (!seen[q]) {
                    seen[q] = true;
                    region.append(q);
                }
            }
        }
        // A region with no stones around it, as on an empty board, has borders 0 and counts for
        // nobody.
        if (borders == 1 || borders == 2)
            points[borders] += double(region.size());
        else if (borders == 3)
            count.dameLeft += int(region.size());
    }
    count.blackScore = points[1];
    count.whiteScore = points[2] + _komi;
    // With 33 points for black, 27 for white and a komi of 6.5, this is 33 - 33.5 = -0.5, so white
    // wins by a margin of 0.5.
    const double diff = count.blackScore - count.whiteScore;
    count.result = diff == 0 ? Json{{"reason", "score"}, {"winner", "draw"}}
                             : Json{{"reason", "score"},
                                    {"winner", diff > 0 ? "black" : "white"},
                                    {"margin", egNumber(std::abs(diff))}};
    return count;
}

Json EndgameTable::_view(const Count& count) const
{
    // Uses the counted board, with dead stones gone and inserted ones placed, which is also what
    // seki is judged on.
    return Json{{"board", egInts(count.board)},
                {"dead", egInts(_dead)},
                {"seki", egInts(endgame_seki::seki(count.board, _size))},
                {"dame_left", _dameLeftSet.value_or(count.dameLeft)}};
}

// The sides from whom a step is awaited now. In a joint negotiation a side drops out once it has
// pressed; in a reopen request, once it has asked or declined.
QList<int> EndgameTable::actors() const
{
    if (!running())
        return {};
    const int solo = _soloColour();
    if (_egState == u"negotiation"_s) {
        if (solo != 0)
            return {solo};
        QList<int> sides;
        for (int c : {1, 2})
            if (!_calcPressed.contains(c))
                sides.append(c);
        return sides;
    }
    if (_egState == u"calculated"_s) {
        if (_calcCorrect && _calcBy)
            return {*_calcBy};
        return solo != 0 ? QList<int>{solo} : QList<int>{1, 2};
    }
    // The side that answers a proposal also makes the correction, so this holds in both phases.
    if (_egState == u"proposed"_s && _proposer)
        return {3 - *_proposer};
    QList<int> sides;
    for (int c : {1, 2})
        if (!_declined.contains(c) && !_reopenAsked.contains(c))
            sides.append(c);
    return sides;
}

// Basic fields are always sent; the proposal, count, order, limit and figures appear only while
// they exist, so a reader must treat a missing key as "none".
Json EndgameTable::json() const
{
    Json inserted = Json::array();
    for (const auto& [point, side] : _inserted)
        inserted.push_back(point);
    Json eg{{"eg_state", kvjson::fromQString(_egState)},
            {"scene", kvjson::fromQString(_scene)},
            {"dead", egInts(_dead)},
            {"inserted", inserted},
            {"disagreements", _disagreements},
            {"can_reopen", _reopenAllowed()},
            {"declined", egInts(_declined)},
            {"calc_pressed", egInts(_calcPressed)},
            {"assent_required", _assentRequired},
            {"assented", _assented},
            {"correcting", _correcting},
            {"calc_correct", _calcCorrect}};
    if (_proposer)
        eg["proposer"] = *_proposer;
    if (_proposal) {
        // A copy, so the scores added here do not get into the result that admit returns.
        Json proposal = _proposal->result;
        proposal["blackScore"] = egNumber(_proposal->blackScore);
        proposal["whiteScore"] = egNumber(_proposal->whiteScore);
        eg["proposal"] = proposal;
        eg["proposal_view"] = _view(*_proposal);
    }
    if (_calc) {
        Json calc = _calc->result;
        // Kept in a variable because items() refers to it throughout the loop. Its fields are
        // merged into "calc", whereas a proposal's view goes under a key of its own.
        const Json view = _view(*_calc);
        for (const auto& [key, value] : view.items())
            calc[key] = value;
        eg["calc"] = calc;
        if (_calcBy)
            eg["calc_by"] = *_calcBy;
    }
    if (!_soloOrder.isEmpty()) {
        Json order = Json::array();
        for (int c : _soloOrder)
            order.push_back(egSide(c));
        eg["solo_order"] = order;
    }
    if (const std::optional<int> limit = timeLimit()) {
        eg["time_limit"] = *limit;
        eg["window_key"] = Json::array({"eg", _window});
    }
    // running() is checked as well, since _final stays set after the game is settled and would
    // still yield a result.
    if (const std::optional<Json> idle = _idleResult(); idle && running())
        eg["end_if_idle"] = *idle;
    Json positions = Json::object();
    Json figures = Json::object();
    for (int c : {1, 2}) {
        if (_endPosition[c])
            positions[egSide(c)] = egInts(*_endPosition[c]);
        if (_endFigure[c])
            figures[egSide(c)] = *_endFigure[c];
    }
    if (!positions.empty())
        eg["three_set"] = positions;
    if (!figures.empty())
        eg["three_set_figs"] = figures;
    return eg;
}
