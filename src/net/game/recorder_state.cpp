/*
 * Keeps the latest game state with the time it arrived and derives from them what the recorder's
 * screen shows: clocks, message lines, board figure and buttons. Events write through _onState,
 * _onMove and _onError; the const methods compute their answers afresh on each call, so nothing
 * derived can go stale. Clocks are never counted down in place: they are the stored values less
 * the time since _stateAt. A pending result takes precedence over the game's status in the
 * controls, and _blocked disables the buttons that send.
 */
#include "net/game/recorder_state.h"

#include "messages/rec_msg.h"
#include "net/game/rec_eg_logic.h"
#include "net/game/rec_logic_324.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;
using recorder_screen::RecButton;
using recorder_screen::RecControl;
using recorder_screen::RecControls;
using recorder_screen::RecFixBox;
using recorder_screen::RecSideRow;

namespace {

bool recIsInt(const Json& value)
{
    // Unsigned values count as integers too, while a float such as 3.0 does not.
    return value.is_number_integer();
}

// An integer of a move event held within int; the caller has checked its kind.
qint64 recIntOf(const Json& value)
{
    // A huge unsigned value is capped before the cast, which could otherwise turn it negative.
    // Signed values pass unchanged, and recIndexOn rejects negative ones.
    return value.is_number_unsigned() ? qint64(std::min<quint64>(value.get<quint64>(), INT_MAX)) : value.get<qint64>();
}

// The index of (x, y) on a board of `size` lines; −1 off the board, whatever the server sent.
int recIndexOn(qint64 x, qint64 y, int size)
{
    // The sum is done in 64 bits after the range tests. On 19 lines (3, 2) gives 3 + 19 * 2 = 41.
    return x >= 0 && y >= 0 && x < size && y < size ? int(x + qint64(size) * y) : -1;
}

QString recResultReason(const GameState& state)
{
    return state.result ? kvjson::stringOr(*state.result, "reason") : QString();
}

}  // namespace

RecorderState::RecorderState(std::optional<int> roomId, std::optional<QString> fallbackTitle)
    : _roomId(roomId), _fallbackTitle(std::move(fallbackTitle)), _stateAt(Clock::current().now().toUTC())
{
}

bool RecorderState::_onState(const GameState& state, const QDateTime& now)
{
    // Compared before _lastMoveNo is overwritten: going from move 10 to move 8 gives true, and the
    // caller asks for the moves again.
    const bool resync = state.moveNo < _lastMoveNo;
    // 置き直す mode refers to one particular last move, so it ends when the move number changes, when
    // play stops or when a result is waiting for confirmation. A state that merely repeats the
    // position leaves it on.
    if (state.status != u"playing" || state.relayRecPending || state.moveNo != _lastMoveNo)
        _fixMode = false;
    _lastMoveNo = state.moveNo;
    _state = state;
    // Kept in UTC: the clocks measure from it on every state and redraw, and each
    // difference from a local time looks the time zone up again.
    _stateAt = now.toUTC();
    // Must follow the storing of _state, which negotiation() reads.
    _autoAs();
    return resync;
}

const EndgameSnapshot* RecorderState::negotiation() const
{
    // The pointer leads into _state and holds only until the next state replaces it.
    return _state && _state->status == u"negotiation" && _state->endgame ? &*_state->endgame : nullptr;
}

void RecorderState::_autoAs()
{
    const EndgameSnapshot* eg = negotiation();
    if (!eg) {
        // Forgetting the key lets the next negotiation choose a side afresh, even if its key
        // happens to be the same.
        _autoKey.clear();
        return;
    }
    const QString key = rec_logic_324::recAutoKey(*eg);
    // The side is chosen once per key. Later states with the same key leave alone a side the
    // recorder has picked by hand.
    if (key == _autoKey)
        return;
    _autoKey = key;
    const std::optional<int> side = rec_logic_324::recAutoAs(*eg, _state->relayActors);
    if (side && *side != _actAs) {
        _actAs = *side;
        // 自分方 is relative to the acting side, so a change of that side starts again from true.
        _ownSide = true;
    }
}

void RecorderState::_setActAs(int side)
{
    if (side != 1 && side != 2)
        return;
    _actAs = side;
    _ownSide = true;
    // A hint was given for the former acting side and no longer applies.
    _sayText.reset();
}

void RecorderState::_onMove(const Json& event)
{
    const int size = _size();
    if (const Json* honpu = kvjson::member(event, "honpu")) {
        // Cleared first, so an empty or malformed move list leaves no mark. Otherwise the last
        // entry decides, with x and y as its second and third elements.
        _lastIndex = -1;
        const Json* moves = kvjson::member(*honpu, "moves");
        if (!moves || !moves->is_array() || moves->empty())
            return;
        const Json& last = moves->back();
        if (last.is_array() && last.size() >= 3 && recIsInt(last[1]) && recIsInt(last[2]))
            _lastIndex = recIndexOn(recIntOf(last[1]), recIntOf(last[2]), size);
        return;
    }
    if (const Json* pass = kvjson::member(event, "pass"); pass && pass->is_boolean() && pass->get<bool>()) {
        // A pass puts no stone down, so no point is marked; this also keeps 置き直す disabled after
        // it.
        _lastIndex = -1;
        return;
    }
    const Json* x = kvjson::member(event, "x");
    const Json* y = kvjson::member(event, "y");
    // Missing or non-integer coordinates leave the old mark in place, while integers off the board
    // clear it to −1.
    if (x && y && recIsInt(*x) && recIsInt(*y))
        _lastIndex = recIndexOn(recIntOf(*x), recIntOf(*y), size);
}

void RecorderState::_onError(const QString& text, const std::optional<QString>& code)
{
    _errorText = text;
    // Once set, the block outlasts later states and sends: neither _onState nor _clearForSend
    // lifts it.
    if (rec_logic_324::recChangedError332(code, text))
        _blocked = true;
}

void RecorderState::_clearForSend()
{
    _errorText.reset();
    _sayText.reset();
    _fixMode = false;
}

int RecorderState::_size() const
{
    // Move events and drawing may ask for the size before the first state is here.
    return _state ? realtime_game_screen::boardLinesOf(_state->size) : kDefaultSize;
}

qint64 RecorderState::_remainOf(const GameState& state, int side, qint64 elapsedMs)
{
    const bool playing = state.status == u"playing";
    const bool toMove = playing && state.turn == side;
    // Only the side to move loses time, and only outside a pause.
    const bool running = toMove && !state.relayPaused;
    // If the local clock is set back, the difference is negative; without this floor the remaining
    // time would grow.
    const qint64 elapsed = std::max<qint64>(0, elapsedMs);
    const std::optional<qint64> mainMs = side == 1 ? state.relayBlackMainMs : state.relayWhiteMainMs;
    // The millisecond value, when sent, takes precedence over the whole-second fields and never
    // gives less than 0.
    if (mainMs) {
        const qint64 left = running ? *mainMs - elapsed : *mainMs;
        // Rounds up, so a second is shown until it is fully used: 1500 ms left gives (1500 + 999)
        // / 1000 = 2, and 1 ms still gives 1.
        return left > 0 ? (left + 999) / 1000 : 0;
    }
    const qint64 main = side == 1 ? state.blackMain : state.whiteMain;
    if (!toMove)
        return main;
    // With main 600, relayTurnElapsed 20 and 3500 ms since the state, this gives 600 − 20 − 3 =
    // 577. In a pause the 20 are still taken off but the local time is not. The result may be
    // negative, so callers test for below 1 or at most 0.
    return main - state.relayTurnElapsed.value_or(0) - (running ? elapsed / 1000 : 0);
}

qint64 RecorderState::remainOf(int side, const QDateTime& now) const
{
    return _state ? _remainOf(*_state, side, _stateAt.msecsTo(now)) : 0;
}

QString RecorderState::clockKey(const QDateTime& now) const
{
    if (!_state)
        return {};
    // One elapsed time serves both sides, so the two halves of the key belong to the same moment.
    // The key is text such as "577|600" and changes only when a shown second does.
    const qint64 elapsedMs = _stateAt.msecsTo(now);
    return QString::number(_remainOf(*_state, 1, elapsedMs)) + u'|'
        + QString::number(_remainOf(*_state, 2, elapsedMs));
}

qint64 RecorderState::pausedSeconds(const QDateTime& now) const
{
    if (!_state || !_state->relayPausedMs)
        return 0;
    const qint64 ms = *_state->relayPausedMs + std::max<qint64>(0, _stateAt.msecsTo(now));
    // Rounded up like the clocks: 1200 ms sent plus 900 ms since gives 2100 ms, shown as 3.
    return ms > 0 ? (ms + 999) / 1000 : 0;
}

QString RecorderState::eventTitle() const
{
    const QString sent = _state ? _state->eventTitle.value_or(QString()) : QString();
    // An empty title from the server counts as none, and so does an empty fallback; the dash is
    // the last resort.
    if (!sent.isEmpty())
        return sent;
    const QString fallback = _fallbackTitle.value_or(QString());
    return fallback.isEmpty() ? u"—"_s : fallback;
}

QString RecorderState::statusWord() const
{
    const QString status = _state ? _state->status : QString();
    if (status == u"finished")
        return u"終局"_s;
    if (status == u"negotiation")
        return u"対局停止"_s;
    if (status == u"pregame")
        return u"開始前"_s;
    // Also the answer for an unknown status and before the first state.
    return u"対局中"_s;
}

QString RecorderState::_nameOf(int side) const
{
    // The mixed branches make the conditional produce a temporary copy, which the const reference
    // keeps alive to the end of the method.
    const std::optional<PlayerInfo>& player = !_state ? std::nullopt : side == 1 ? _state->blackPlayer : _state->whitePlayer;
    const QString name = player ? player->name : QString();
    return name.isEmpty() ? RecMsg::sideWord(side) : name;
}

bool RecorderState::playing() const
{
    return _state && _state->status == u"playing";
}

bool RecorderState::pending() const
{
    return _state && _state->relayRecPending.has_value();
}

bool RecorderState::_live() const
{
    return _state && (_state->status == u"playing" || _state->status == u"negotiation");
}

realtime_game_screen::BoardView RecorderState::boardView() const
{
    realtime_game_screen::BoardView view;
    const int n = _size();
    view.lines = n;
    if (!_state) {
        // Before the first state the view still gets a full grid of empty points, 361 of them on
        // 19 lines.
        view.board = QList<int>(qsizetype(n) * n, 0);
        return view;
    }
    // The endgame data decides here, not the status, so a finished game that still carries it goes
    // on showing the endgame figure.
    const std::optional<EndgameSnapshot>& eg = _state->endgame;
    if (!eg) {
        view.board = realtime_game_screen::roomPosition(_state->board, n);
        // The mark may have been set under another board size: index 200 is valid on 19 lines but
        // not on 13, which have 169 points.
        view.lastIndex = _lastIndex < n * n ? _lastIndex : -1;
        return view;
    }
    const bool calcView = eg->egState == u"calculated" && !eg->calcBoard.isEmpty();
    // The calculated figure goes first. The proposal is drawn only when it has a board and is
    // settled for display, awaits confirmation as settled, or is proposed and not under
    // correction.
    const bool propView = !calcView && !eg->proposalBoard.isEmpty()
        && (game_view_parts::egSettledResultView(eg->egState, recResultReason(*_state))
            || (pending() && eg->egState == u"settled") || (eg->egState == u"proposed" && !eg->correcting));
    return realtime_game_screen::endgameFigure(*_state, n, calcView, propView);
}

RecSideRow RecorderState::_sideRow(int side, const QDateTime& now) const
{
    RecSideRow row;
    row.side = side;
    row.colour = RecMsg::sideWord(side);
    row.name = _nameOf(side);
    row.toMove = playing() && _state->turn == side;
    const qint64 remain = remainOf(side, now);
    row.clock = rec_logic_324::recClockText(remain);
    // In whole seconds this is the same limit as in recClockText, so red and 秒読み appear together.
    row.clockRed = remain <= 0;
    row.periods = !_state ? 0 : side == 1 ? _state->blackPeriods : _state->whitePeriods;
    // A consideration period can be taken off only during play, once the main time is used up and
    // at least one period is left.
    row.minus = {side == 1 ? RecControl::considerMinusBlack : RecControl::considerMinusWhite, u"考慮−1"_s,
                 !_blocked && playing() && remain <= 0 && row.periods >= 1};
    return row;
}

QList<GvMsgLine> RecorderState::_lines(const QDateTime& now) const
{
    using recorder_screen::kRecBlue;
    using recorder_screen::kRecRed;
    QList<GvMsgLine> lines;
    if (_blocked)
        lines.append({recorder_screen::kRecBlocked, kRecRed, true});
    // The block line above already tells of the takeover, so the error that came with it is not
    // shown a second time.
    if (_errorText && !_errorText->isEmpty() && !_blocked)
        lines.append({*_errorText, kRecRed, true});
    if (_sayText)
        lines.append({*_sayText, kRecRed, false});
    if (_fixMode)
        lines.append({u"正しい所に着手する（時計と考慮回数はそのまま）。"_s, kRecRed, false});
    // Once a state is here, connecting is no longer announced; the two trouble states below are
    // shown with or without one.
    if (_linkStatus == u"connecting" && !_state)
        lines.append({u"接続中…"_s, kRecBlue, false});
    else if (_linkStatus == u"reconnecting")
        lines.append({u"再接続中…"_s, kRecRed, false});
    else if (_linkStatus == u"gave_up")
        lines.append({u"接続できない。［対局室へ戻る］→ もう一度［記録］。"_s, kRecRed, true});
    if (pending()) {
        lines.append({u"時計を止めている。下の枠で［確定］か［戻る］。"_s, kRecRed, false});
        // While a result awaits confirmation, the turn, countdown and endgame lines are left out,
        // since none of them can be acted on.
        return lines;
    }
    if (!_state)
        return lines;
    const GameState& s = *_state;
    if (s.status == u"pregame") {
        lines.append({u"立会人の合図で［開始］を押す。"_s, kRecBlue, false});
    } else if (s.status == u"playing") {
        if (s.relayLastPass)
            lines.append({RecMsg::passText(*s.relayLastPass), kRecBlue, false});
        lines.append({s.relayPaused ? u"休憩中"_s : RecMsg::turnText(s.turn), kRecBlue, false});
        // Both sides are tested, not only the one to move, so two 秒読み lines can appear together.
        for (int side : {1, 2})
            if (remainOf(side, now) < 1)
                lines.append({RecMsg::sideWord(side) + u"秒読み"_s, kRecRed, false});
    } else if (const EndgameSnapshot* eg = negotiation()) {
        lines.append({rec_logic_324::recEgGuide(*eg, _actAs), kRecBlue, false});
        for (const QString& dame : rec_logic_324::recEgDameLines(*eg, _actAs))
            lines.append({dame, kRecRed, true});
    } else if (s.status == u"finished" && s.result) {
        lines.append({RecMsg::finished(*s.result), kRecRed, true});
    }
    return lines;
}

RecFixBox RecorderState::_fixBox(const QList<RecButton>& buttons, const QString& note, const QString& lead,
                                 bool plusOk) const
{
    RecFixBox box;
    box.lead = lead;
    box.note = note;
    box.buttons = buttons;
    for (int side : {1, 2}) {
        const int periods = !_state ? 0 : side == 1 ? _state->blackPeriods : _state->whitePeriods;
        // With plusOk false the two buttons are still listed but disabled, so the box keeps them
        // in the endgame as well. A side already at relayPeriodsMax can be given no more.
        const bool enabled = plusOk && !_blocked && _live() && periods < _state->relayPeriodsMax;
        box.buttons.append({side == 1 ? RecControl::considerPlusBlack : RecControl::considerPlusWhite,
                            RecMsg::btnConsiderPlusOf(side), enabled});
    }
    return box;
}

QList<RecButton> RecorderState::_playButtons() const
{
    const GameState& s = *_state;
    const bool mayStart = !_blocked && s.status == u"pregame";
    const bool mayPlay = !_blocked && s.status == u"playing";
    QList<RecButton> row;
    if (s.status == u"pregame")
        row.append({RecControl::start, u"開始"_s, mayStart});
    row.append({RecControl::pass, u"パス"_s, mayPlay});
    // 再開 and 休憩 take the same place in the row, so just one of them is there at a time.
    if (s.relayPaused)
        row.append({RecControl::resume, u"再開"_s, mayPlay});
    else
        row.append({RecControl::pause, u"休憩"_s, mayPlay});
    // 終局 is open before the start too, so that a game that never begins can be given a result;
    // recFinishDefault then offers noshow.
    row.append({RecControl::finish, u"終局"_s, mayPlay || mayStart});
    return row;
}

RecControls RecorderState::controls() const
{
    RecControls controls;
    if (!_state)
        return controls;
    // Tested before the negotiation, because a pending result can coexist with that status and
    // must hide the endgame buttons.
    if (pending())
        return _pendingPanel();
    const GameState& s = *_state;
    if (const EndgameSnapshot* eg = negotiation())
        return _egButtons(*eg);
    if (s.status != u"playing" && s.status != u"pregame")
        return controls;
    controls.kind = RecControls::Kind::play;
    controls.row = _playButtons();

    const bool mayPlay = !_blocked && s.status == u"playing";
    // The start can be taken back only while no move has been made.
    const bool firstMove = s.status == u"playing" && s.moveNo == 0;
    QList<RecButton> fixes;
    QStringList note;
    if (firstMove) {
        fixes.append({RecControl::unstart, u"開始の取り消し"_s, mayPlay});
        note.append(u"［開始の取り消し］＝［開始］の押し間違い（1手目の前だけ）。"_s);
    }
    if (s.relayPaused) {
        fixes.append({RecControl::unpause, u"休憩の取り消し"_s, mayPlay});
        note.append(u"［休憩の取り消し］＝［休憩］の押し間違い（休憩中の秒も数える）。本当の休憩のあとは［再開］。"_s);
    }
    fixes.append({RecControl::undo, u"1手戻す"_s, mayPlay && s.moveNo > 0});
    // A move number alone is not enough: after a pass it is at least 1, yet _lastIndex is −1 and
    // there is no stone to put elsewhere.
    fixes.append({RecControl::fixMode, _fixMode ? u"置き直しをやめる"_s : u"置き直す"_s,
                  mayPlay && s.moveNo >= 1 && _lastIndex >= 0});
    controls.fixBox = _fixBox(fixes, note.join(u'\n'), {}, true);
    return controls;
}

RecControls RecorderState::_egButtons(const EndgameSnapshot& eg) const
{
    RecControls controls;
    controls.kind = RecControls::Kind::endgame;
    controls.actAs = _actAs;
    controls.ownSide = _ownSide;
    controls.sideSwitch = rec_logic_324::recEgSideSwitch(eg, _actAs);
    for (const QString& label : rec_logic_324::recEgLabels(eg, _actAs)) {
        // Each button carries two identities: press.action is the text that is sent, and the kind
        // from egButton is what pressEg matches against.
        const rec_logic_324::RecEgPress press = rec_logic_324::recEgPress(label, eg, _actAs);
        controls.egButtons.append({label, press.action, press.enabled,
                                   realtime_game_screen::egButton(label, eg, _actAs).action});
    }
    if (controls.egButtons.isEmpty())
        controls.noAction = rec_logic_324::recEgNoAction(_actAs);
    controls.row.append({RecControl::finish, u"終局"_s, !_blocked});
    // 1手戻す follows the server's relayStopUndo, whereas はじめから depends only on the block.
    const QList<RecButton> fixes{{RecControl::restart, u"はじめから"_s, !_blocked},
                                 {RecControl::undo, u"1手戻す"_s, !_blocked && _state->relayStopUndo}};
    controls.fixBox = _fixBox(fixes,
                              u"［はじめから］＝終局処理を対局停止の直後に戻す。\n"
                              u"［1手戻す］＝パスを1つ戻す（終局処理に手を付ける前だけ。止まっていた秒も数える）。"_s,
                              u"終局処理時の取り消し＝再クリック"_s, false);
    return controls;
}

RecControls RecorderState::_pendingPanel() const
{
    const GameState& s = *_state;
    const Json pendingMap = *s.relayRecPending;
    const Json* resultValue = kvjson::member(pendingMap, "result");
    // A missing or non-object result becomes an empty object, so pendingResult is always handed an
    // object.
    const Json result = resultValue && resultValue->is_object() ? *resultValue : Json::object();
    const bool fromEg = kvjson::stringOr(pendingMap, "from") == u"eg";
    const Json* wasPausedValue = kvjson::member(pendingMap, "was_paused");
    // Only a JSON true counts; a missing value, a number or a string is read as not paused.
    const bool wasPaused = wasPausedValue && wasPausedValue->is_boolean() && wasPausedValue->get<bool>();

    RecControls panel;
    panel.kind = RecControls::Kind::pending;
    panel.pendingResult = RecMsg::pendingResult(result);
    panel.pendingNotes.append(u"会場の結果と照らし、よければ［確定］（記録する）、押し間違いなら［戻る］。"_s);
    if (!fromEg)
        panel.pendingNotes.append(u"［選び直す］＝決まり方・勝った方を選び直す（時計は［終局］を押した刻で止めたまま）。"_s);
    // The order decides: coming from the endgame wins over the status, and the pause is looked at
    // only when neither pregame nor negotiation applies. Exactly one note on ［戻る］ is added.
    if (fromEg)
        panel.pendingNotes.append(u"［戻る］＝終局処理のはじめへ戻る。"_s);
    else if (s.status == u"pregame")
        panel.pendingNotes.append(u"［戻る］＝開始の前へ戻る。"_s);
    else if (s.status == u"negotiation")
        panel.pendingNotes.append(u"［戻る］＝対局停止のあとの終局処理へ戻る。"_s);
    else if (wasPaused)
        panel.pendingNotes.append(
            u"［戻る］＝休憩中へ戻る（休憩の秒は数えない。休憩が押し間違いなら、そのあと［休憩の取り消し］）。"_s);
    else
        panel.pendingNotes.append(
            u"［戻る］＝まだ終局していなかった（押し間違い）。対局中へ戻る（確かめのあいだの秒も持ち時間から引く）。"_s);
    panel.pendingButtons.append({RecControl::confirm, u"確定"_s, !_blocked});
    // A result that came out of the endgame offers no new choice, only 確定 and 戻る, in step with the
    // note left out above.
    if (!fromEg)
        panel.pendingButtons.append({RecControl::redo, u"選び直す"_s, !_blocked});
    panel.pendingButtons.append({RecControl::back, u"戻る"_s, !_blocked});
    return panel;
}

QString RecorderState::confirmText() const
{
    // The room given at construction wins even if the state names another. Without it the state's
    // room is used, and with neither the ordinary text is chosen.
    const bool eventRoom = _roomId ? *_roomId == 9 : _state && _state->room == 9;
    return eventRoom ? u"ミルダへ送る。送ったあとは直せない。会場で結果が確定したことを確かめる。"_s
                     : u"結果を記録する。記録したあとは直せない。会場で結果が確定したことを確かめる。"_s;
}
