/*
 * Turns the screen's current state into what the side panel displays, without changing any of it.
 * Each call works from the snapshot and the local flags for a pending move, a pending pass or
 * figure editing, so nothing is cached here. The strip's clock and the live column both take their
 * seconds from _shownThinkSec, which keeps them in step while the member thinks. Negotiation takes
 * precedence over play in the clock and in the buttons.
 */
#include "net/mail/mail_game_screen_state.h"

#include "messages/mail_msg.h"
#include "net/mail/mail_board_rules.h"
#include "net/mail/mail_eg_texts.h"
#include "net/mail/mail_game_panels.h"

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;

// The side panel's texts: the message box's lines, the progress strip's clock, the live
// think time of the member's column and the tool strip's buttons.

namespace {

constexpr quint32 kSideRed = 0xFFF44336;
constexpr quint32 kSideBlue = 0xFF1565C0;
constexpr quint32 kSideTeal = 0xFF00695C;

}  // namespace

QString MailGameScreenState::_nameFor(int colour) const
{
    return colour == _args.colour ? _args.myName : _args.opponentName;
}

// Yields seconds only for the member's own colour, with a limited clock (main not negative) that
// is running. The snapshot is tested before _mySide(), which dereferences it.
std::optional<int> MailGameScreenState::_liveElapsed(int colour) const
{
    if (colour != _args.colour || !_d.snapshot || _mySide().main < 0)
        return std::nullopt;
    if (_myTurn() && !_d.snapshot->awaitingStart && _think.isRunning())
        return _shownThinkSec();
    return std::nullopt;
}

QString MailGameScreenState::_progressTimer() const
{
    // Tested before the unlimited case, so a game without a time limit still shows the negotiation
    // countdown.
    if (_negotiating())
        return _d.egRemaining ? mail_game_panels::clockMmss(*_d.egRemaining) : u"—"_s;
    if (_unlimited())
        return u"—"_s;
    if (!_myTurn() || _d.snapshot->awaitingStart || _d.pendingMove || _d.pendingPass || _d.antEditing)
        return u"00:00"_s;
    return mail_game_panels::clockMmss(_shownThinkSec());
}

QList<GvMsgLine> MailGameScreenState::messageLines() const
{
    // Before the first snapshot the box shows the loading text unless there is already a message
    // to show.
    const auto notEmpty = [](const QString& text) { return text.isEmpty() ? MailGameScreenState::kLoading : text; };
    if (!_d.snapshot)
        return {GvMsgLine{notEmpty(_d.message), std::nullopt, false}};
    const MailSnapshot& s = *_d.snapshot;
    QList<GvMsgLine> lines;
    if (_finished() && s.result) {
        const std::optional<QString> text =
            mail_game_core::mailEgResultMessage(*s.result, _args.kids, _args.colour, _args.opponentName);
        lines.append({text.value_or(mail_game_panels::finishedText(*s.result)), kSideRed, true});
    }
    if (_negotiating() && s.endgame && _hooks.endgameLines)
        lines.append(_hooks.endgameLines());
    if (_playing()) {
        const std::optional<int> lineDrop = _args.colour == 1 ? s.lineDropBlack : s.lineDropWhite;
        if (!_unlimited() && lineDrop && _d.lineDropShown)
            lines.append({MailMsg::lineDropNote(mail_game_panels::clockMmss(*lineDrop)), kSideBlue, false});
        // On the member's turn a waiting start replaces the thinking line. On the other turn the
        // thinking line stays, unless a move or pass is pending.
        if (s.awaitingStart && _myTurn())
            lines.append({u"対局開始ボタンを押して下さい"_s, kSideTeal, false});
        else if (!_d.pendingMove && !_d.pendingPass)
            lines.append({s.turn == 1 ? u"黒の考慮中です。"_s : u"白の考慮中です。"_s, kSideRed, false});
        if (s.repeatCount > 1)
            lines.append({u"同じ局面が2回現れました。（三コウ・長生の可能性があります）"_s, kSideRed, true});
    }
    // At most one of these three hints appears; editing wins over a pending pass, and a pass over
    // a pending move.
    if (_d.antEditing)
        lines.append({u"想定図を作成します（最大8手先×8本）。予想手→応手の順に盤をタップしてください。"_s, kSideBlue, false});
    else if (_d.pendingPass)
        lines.append({u"パスを送信待ちに保存します。[終了]で送信箱の「未送信」の行へ戻り、[送信]ボタンで相手方へ送られます。"_s,
                      kSideBlue, false});
    else if (_d.pendingMove)
        lines.append({u"着手が決まりました。想定図を作成される場合は「想定図作成」ボタンを押して作成してください。"_s,
                      kSideBlue, false});
    if (_d.passNoticeColour)
        lines.append({u"相手方はパスしました（この間は考慮時間に入りません）"_s, kSideBlue, false});
    if (!_d.notice.isEmpty())
        lines.append({_d.notice, kSideBlue, false});
    if (!_d.message.isEmpty())
        lines.append({_d.message, kSideRed, true});
    return lines;
}

QList<MailGameScreenState::Tool> MailGameScreenState::_toolStrip() const
{
    if (_negotiating())
        return {};
    if (_needStart())
        return {{u"対局開始"_s, true}};
    const bool act = _canAct();
    if (_playing() && !_d.antEditing)
        return {{u"パス"_s, act},
                {u"裁定"_s, act && mail_game_core::mailJudgeSelectable(_args.roomKind)},
                {u"投了"_s, act}};
    // Editing keeps the three buttons in place but disabled, unlike negotiation, where the strip
    // is empty.
    if (_d.antEditing)
        return {{u"パス"_s, false}, {u"裁定"_s, false}, {u"投了"_s, false}};
    return {};
}
