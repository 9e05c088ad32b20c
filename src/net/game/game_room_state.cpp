/*
 * Keeps the room's picture of a game from three inputs: states, line statuses and move events,
 * each of which rewrites the shared fields that the text builders read later. A state is compared
 * with what the previous one left behind, so lost lines, returned lines and reopened play are
 * found as differences, and those fields must be read before they are overwritten. The const
 * methods then turn the stored state, its arrival time and the local line's condition into names,
 * countdowns and clock cells, with the current time passed in by the caller.
 */
#include "net/game/game_room_state.h"

#include "messages/endgame_msg.h"
#include "messages/play_msg.h"
#include "net/game/game_info_rows.h"
#include "net/game/game_room_rules.h"
#include "net/game/game_session.h"
#include "net/game/net_info_314.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>

using namespace Qt::StringLiterals;

GameRoomState::GameRoomState(int colour, const std::optional<QString>& opponentName)
    : _color(colour), _opponentName(opponentName)
{
}

// The name comes from the state passed in rather than from _state, so a status text can be built
// for a state that has not been stored yet, as _takeLines does.
QString GameRoomState::nameFor(const GameState& state, int colour) const
{
    const std::optional<PlayerInfo>& player = colour == 1 ? state.blackPlayer : state.whitePlayer;
    if (player && !player->name.isEmpty())
        return player->name;
    return _nameWithout(colour);
}

QString GameRoomState::nameFor(int colour) const
{
    return _state ? nameFor(*_state, colour) : _nameWithout(colour);
}

// A side's name where the state names nobody.
QString GameRoomState::_nameWithout(int colour) const
{
    // This test comes before the opponent's name, so a player's own side never receives it. An
    // observer matches neither side, so a given opponent name would answer for both colours.
    if (colour == _color)
        return u"貴方"_s;
    if (_opponentName && !_opponentName->isEmpty())
        return *_opponentName;
    return colour == 1 ? u"黒方"_s : u"白方"_s;
}

void GameRoomState::adoptFirstState(const GameState& state, qint64 arrivedAt, const LostLines& lines)
{
    // The state's lost lines are named once, here, and stand: the next state tells them
    // no more than it would a room open all along. Their order is the session's, which
    // saw them go; the state alone cannot tell it.
    _blackLost = lines.black;
    // These flags are the baseline for _lineText: with them set here, the next state with the same
    // lost lines shows no change and yields no text.
    _whiteLost = lines.white;
    _firstLost = lines.firstLost;
    const std::optional<int> named = lines.named();
    // The text is built from the state argument because _state is still empty at this point.
    // Without a named side, or in a finished game, the assignment also removes the connecting
    // text.
    _status = named && state.status != u"finished"_s ? _lostText(state, *named) : QString();
    _state = realtime_game_screen::roomStateOf(state);
    _size = realtime_game_screen::boardLinesOf(state.size);
    _lastStatus = state.status;
    _reopensSeen = state.relayReopens;
    _stateAt = arrivedAt;
}

QString GameRoomState::_lostText(const GameState& state, int colour) const
{
    const QString name = nameFor(state, colour);
    return state.status == u"pregame"_s ? PlayMsg::lineLostPregame(name) : PlayMsg::lineLostOpp(name);
}

// Tells one change per state by comparing the new flags with the stored ones. A new loss outranks
// a return, and black outranks white: if black comes back in the same state in which white drops,
// only white's loss is told.
QString GameRoomState::_lineText(const GameState& state, bool blackLost, bool whiteLost) const
{
    if (blackLost && !_blackLost)
        return _lostText(state, 1);
    if (whiteLost && !_whiteLost)
        return _lostText(state, 2);
    if ((_blackLost && !blackLost) || (_whiteLost && !whiteLost))
        return kLineBack;
    return {};
}

QString GameRoomState::_takeLines(const GameState& state)
{
    const bool blackLost = LostLines::lostIn(state, 1);
    const bool whiteLost = LostLines::lostIn(state, 2);
    // The text must be worked out before the flags below are replaced, since it depends on the old
    // values. A finished game gets no text, yet its flags are still recorded.
    const QString line = state.status == u"finished"_s ? QString() : _lineText(state, blackLost, whiteLost);
    // A later loss overwrites an earlier one, so this holds the side that went last: black lost,
    // then white, leaves 2. If both go in the same state, the second test wins and it is 2 as
    // well.
    if (blackLost && !_blackLost)
        _firstLost = 1;
    if (whiteLost && !_whiteLost)
        _firstLost = 2;
    _blackLost = blackLost;
    _whiteLost = whiteLost;
    return line;
}

bool GameRoomState::applyState(const GameState& state, qint64 now, const QString& noResultNotice)
{
    // Read before _lastStatus is replaced at the end; the entry into negotiation and the reopening
    // below are both recognised by this previous status.
    const bool wasNegotiating = _lastStatus == u"negotiation"_s;
    const QString line = _takeLines(state);

    _state = realtime_game_screen::roomStateOf(state);
    _size = realtime_game_screen::boardLinesOf(state.size);
    _stateAt = now;
    // A line text takes precedence over the no-result notice. When both are empty the status line
    // is cleared, so an earlier message does not outlive the next state.
    _status = line.isEmpty() ? noResultNotice : line;

    // Set only on entry, so further negotiation states leave the flag as it stands.
    if (state.status == u"negotiation"_s && !wasNegotiating)
        _ownSide = true;

    bool reopenedForPlayer = false;
    if (state.status == u"playing"_s && wasNegotiating) {
        _passNotice.reset();
        // A recorded relay returning to play counts as reopened only when its counter has grown.
        // With _reopensSeen at 1, a state carrying 1 gives no notice and one carrying 2 does,
        // which is why _reopensSeen is updated only after this test.
        const bool sameRecordedRelay = state.isRelay && state.relayRec && state.relayReopens <= _reopensSeen;
        if (!sameRecordedRelay) {
            _reopenMyTurn = !isObserver() && state.turn == _color;
            if (isObserver()) {
                _reopenNotice = EndgameMsg::reopenedTurnObs(state.turn == 1 ? u"黒"_s : u"白"_s);
            } else {
                _reopenNotice = u"対局が再開されました。\n"_s + (_reopenMyTurn ? u"貴方の手番です。"_s : u"相手方の手番です。"_s);
                reopenedForPlayer = true;
            }
        }
    }
    _reopensSeen = state.relayReopens;
    _lastStatus = state.status;
    return reopenedForPlayer;
}

// Handles four statuses and answers false for any other, leaving every field untouched.
bool GameRoomState::applyConnection(const QString& status, const std::optional<QString>& noGameError, qint64 now)
{
    if (status == u"reconnecting"_s || status == u"gave_up"_s) {
        const bool gaveUp = status == u"gave_up"_s;
        _offline = true;
        // Only the first failure sets the moment. Going from reconnecting to giving up, or
        // repeated reconnecting, keeps the original start, so the member's own absence is counted
        // from when the line first dropped.
        if (!_offlineSince)
            _offlineSince = now;
        _noResultRecheck = true;
        _gaveUp = gaveUp;
        _status = gaveUp ? kGaveUp : kReconnecting;
        return true;
    }
    if (status == u"online"_s) {
        _offline = false;
        _offlineSince.reset();
        _gaveUp = false;
        // Only texts about the connection are removed; a lost opponent's line or a no-result
        // notice stays when the link returns.
        if (_status.startsWith(u"再接続中"_s) || _status == kConnecting || _status == kGaveUp)
            _status.clear();
        return true;
    }
    if (status == u"no_game"_s) {
        _gaveUp = false;
        _status = noGameError && !noGameError->isEmpty() ? *noGameError : kGameGone;
        return true;
    }
    return false;
}

bool GameRoomState::applyMoveEvent(const Json& event)
{
    if (kvjson::member(event, "honpu"))
        return false;
    // For an observer, any event that gets this far, pass or stone, does no more than dismiss the
    // reopening notice; pass notices are for players.
    if (isObserver()) {
        if (!_reopenNotice)
            return false;
        _reopenNotice.reset();
        return true;
    }
    const Json* pass = kvjson::member(event, "pass");
    // Only a JSON boolean true counts as a pass; anything else falls through to the stone case,
    // which clears both notices. A pass without a readable colour is taken as the opponent's.
    if (pass && pass->is_boolean() && pass->get<bool>()) {
        const Json* colour = kvjson::member(event, "color");
        const bool mine = colour && num_read::asIntOrNull(*colour) == _color;
        _reopenNotice.reset();
        _passNotice = mine ? u"相手方の着手パスにより対局停止になり、着手により対局継続になります。\nしばしお待ち下さい。"_s
                           : u"相手方が着手パスを行いました。\n貴方の着手パスにより対局停止になり、着手により対局継続になります。"_s;
        return true;
    }
    const bool hadNotice = _passNotice || _reopenNotice;
    _passNotice.reset();
    _reopenNotice.reset();
    return hadNotice;
}

qint64 GameRoomState::elapsedSinceState(qint64 now) const
{
    // Integer division drops the part second: 1999 ms gives 1.
    return _stateAt ? (now - *_stateAt) / 1000 : 0;
}

qint64 GameRoomState::discElapsedFor(int colour, qint64 now) const
{
    if (colour == _color && _offline)
        return _offlineSince ? (now - *_offlineSince) / 1000 : 0;
    return elapsedSinceState(now);
}

// The checks run in order of precedence, and the first that applies supplies the text. A phase
// whose remaining time is absent falls through to 00:00.
QString GameRoomState::progressTimer(qint64 now, std::optional<qint64> turnStartAt, int progressElapsedSec) const
{
    using realtime_game_screen::mmss;
    if (_confirmOpen && _confirmProgress)
        return *_confirmProgress;
    if (negotiating() && _egLeft)
        return mmss(*_egLeft);
    // Held at zero so that a time before the state's arrival cannot lengthen a countdown. With
    // startRemain 60, 20 seconds later gives 00:40, and after 75 seconds it stays at 00:00.
    const qint64 sinceState = std::max<qint64>(elapsedSinceState(now), 0);
    if (pregame() && _state->startRemain)
        return mmss(std::max<qint64>(*_state->startRemain - sinceState, 0));
    if (setupPhase() && _state->setupRemain)
        return mmss(std::max<qint64>(*_state->setupRemain - sinceState, 0));
    if (playing()) {
        const GameState& s = *_state;
        // The member's own broken link counts as away even though the last state, received before
        // the break, may not say so.
        const bool blackAway = LostLines::lostIn(s, 1) || (_color == 1 && _offline);
        const bool whiteAway = LostLines::lostIn(s, 2) || (_color == 2 && _offline);
        const std::optional<int> side = blackAway && whiteAway ? std::optional(_firstLost.value_or(1))
                                        : blackAway            ? std::optional(1)
                                        : whiteAway            ? std::optional(2)
                                                               : std::nullopt;
        if (!side) {
            const std::optional<PresenceInfo>& mover = s.turn == 1 ? s.blackPresence : s.whitePresence;
            if ((mover && mover->notArrived) || s.lateWaiting || !turnStartAt)
                return u"00:00"_s;
            return mmss(progressElapsedSec);
        }
        const std::optional<PresenceInfo>& away = *side == 1 ? s.blackPresence : s.whitePresence;
        // Without presence data, 300 seconds are assumed. An allowance of 300 with 42 seconds gone
        // shows 04:18.
        const qint64 allowance = away ? away->discRemaining : 300;
        return mmss(std::max<qint64>(allowance - std::max<qint64>(discElapsedFor(*side, now), 0), 0));
    }
    return u"00:00"_s;
}

// Fills the cells common to all games first, then lets relay games leave early with their own
// texts, and finally settles main time, allowance and name colour for the rest.
GameRoomState::SideInfo GameRoomState::sideInfo(int colour, const ClockView& view, qint64 now) const
{
    using realtime_game_screen::mmss;
    SideInfo info;
    info.periodsText = QString::number(view.periodsLeft) + u" 回"_s;
    if (!_state) {
        info.mainText = mmss(view.mainLeft) + u" 分"_s;
        info.byoText = net_info_314::netByoText(view, false, 0);
        info.thinkText = net_info_314::netThinkText(view, false, std::nullopt);
        info.discText = realtime_game_screen::discCellValue(std::nullopt, 0, false);
        info.capsText = u"0 子"_s;
        return info;
    }
    const GameState& s = *_state;
    const bool nhk = s.isNhk();
    const bool finished = s.status == u"finished"_s;
    const std::optional<PresenceInfo>& presence = colour == 1 ? s.blackPresence : s.whitePresence;
    info.running = s.status == u"playing"_s && s.turn == colour;
    // A missing byo-yomi value is read as 99, so it raises no warning unless the period has
    // expired.
    info.warn = info.running && view.inByoyomi && (view.expired || view.byoyomiLeft.value_or(99) <= 10);
    info.capsText = QString::number(colour == 1 ? s.capBlack : s.capWhite) + u" 子"_s;
    if (finished && presence && presence->disconnected) {
        info.seatText = u"退席中"_s;
        info.seatColor = kSideBlue;
    } else if (!finished && presence && presence->notArrived) {
        info.seatText = u"未着席"_s;
        info.seatColor = kSideGrey;
    }

    // The local link decides first, then the server's presence can add an absence. Once the game
    // is finished, only presence counts, so a link dropped afterwards does not mark the member as
    // having left.
    bool away = colour == _color && _offline;
    if (presence && presence->disconnected)
        away = true;
    else if (finished)
        away = false;
    info.offline = away && !finished;
    const bool notSeated = presence && presence->notArrived && !finished;

    // The early return leaves nameColor unset in a relay, while any seat text chosen above is
    // kept.
    if (s.isRelay) {
        info.warn = false;
        info.offline = false;
        info.mainText = GameSession::relayMainText(view, s.relayPaused && info.running);
        info.byoText = QString::number(s.periodSec) + u" 秒"_s;
        info.discText = u"－"_s;
        info.thinkText = u"— 秒"_s;
        return info;
    }
    if (colour == 1 ? s.blackUnlimited : s.whiteUnlimited)
        info.mainText = u"無制限"_s;
    else if (notSeated && presence->lateMain)
        info.mainText = mmss(realtime_game_screen::lateProjectedMain(*presence->lateMain, elapsedSinceState(now),
                                                                     presence->lateMult, presence->lateWait))
            + u" 分"_s;
    else if (view.inByoyomi)
        info.mainText = u"00:00 分"_s;
    else
        info.mainText = mmss(view.mainLeft) + u" 分"_s;
    info.byoText = net_info_314::netByoText(view, nhk, s.periodSec);
    info.thinkText = net_info_314::netThinkText(view, nhk, realtime_game_screen::thinkUnitOf(s));
    info.discText = realtime_game_screen::discCellValue(presence ? std::optional<qint64>(presence->discRemaining)
                                                                 : std::nullopt,
                                                        discElapsedFor(colour, now), info.offline);
    // Grey for an empty seat outranks the absence colours; notSeated is false in a finished game,
    // so blue remains possible there.
    if (notSeated)
        info.nameColor = kSideGrey;
    else if (away)
        info.nameColor = finished ? kSideBlue : kSideRed;
    return info;
}
