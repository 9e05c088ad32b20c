// The board's endgame negotiation: which figure and controls each step shows, the taps
// on the board, the actions (one POST, then a reload) and the endgame lines of the
// message box. The server runs the negotiation; the board never changes its record.
#include "messages/endgame_msg.h"
#include "messages/mail_msg.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_eg_controls.h"
#include "net/mail/mail_eg_texts.h"
#include "net/mail/mail_game_screen_state.h"
#include "net/mail/mail_info_314.h"
#include "util/game/game_view_endgame.h"
#include "util/json/json.h"
#include "util/text/net_error_text_322.h"

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;

namespace {

// Opaque ARGB colours of the message lines: red for warnings and for guidance that concerns this
// player, green for what rests with the opponent, blue for the note on a proposal waiting to be
// mailed.
constexpr quint32 kEgRed = 0xFFD32F2F;
constexpr quint32 kEgGreen = 0xFF006400;
constexpr quint32 kEgBlue = 0xFF1565C0;
const QString kEgConfirmedNotice =
    u"終局案を確定しました。[終了]で送信箱の「未送信」の行に入り、[送信]ボタンで相手方に送られます。"_s;

// A figure the server sent is used only when it covers the board exactly.
bool egFigureFits(const QList<int>& figure, int size)
{
    // A 19 by 19 board needs exactly 361 entries. The views below rely on this before they swap
    // the board for a server figure, so a short list is never indexed as a full board.
    return !figure.isEmpty() && figure.size() == qsizetype(size) * size;
}

// The points of a mark list that lie on the board.
QSet<int> egOnBoard(const QList<int>& points, int size)
{
    // Points are numbered x + size * y, so on a 19 board 0 to 360 are kept and -1 or 361 dropped.
    // The set also merges duplicates.
    QSet<int> marks;
    const qsizetype cells = qsizetype(size) * size;
    for (int p : points)
        if (p >= 0 && p < cells)
            marks.insert(p);
    return marks;
}

// Gives an empty text when there is no result yet, when it is no object or when it has no textual
// reason.
QString egResultReason(const MailSnapshot& s)
{
    if (!s.result || !s.result->is_object())
        return {};
    return kvjson::textOrNone(*s.result, "reason").value_or(QString());
}

}  // namespace

// The snapshot is dereferenced without a test of its own: this and several methods below rely on
// _negotiating() being true only when a snapshot is present. Keep it first in the condition.
bool MailGameScreenState::_calcView() const
{
    return _negotiating() && _d.snapshot->endgame && _d.snapshot->endgame->egState == u"calculated"_s
           && egFigureFits(_d.snapshot->endgame->calcBoard, _d.boardSize);
}

// True for the player who received the proposal, not for the one who made it, and only while the
// proposer is known. With proposer 1 and correcting set, colour 2 gets true and colour 1 false.
bool MailGameScreenState::_egCorrecting() const
{
    if (!_d.snapshot || !_d.snapshot->endgame)
        return false;
    const MailEndgame& eg = *_d.snapshot->endgame;
    return eg.egState == u"proposed"_s && eg.correcting && eg.proposer && *eg.proposer != _args.colour;
}

// While this holds, the receiving player does not yet see the proposal: _egProposalView stays
// false and _egMsgLines leaves out the proposed result. A missing proposer compares unequal to the
// own colour, so it counts as the other side.
bool MailGameScreenState::_egAssentPending() const
{
    if (!_d.snapshot || !_d.snapshot->endgame)
        return false;
    const MailEndgame& eg = *_d.snapshot->endgame;
    return eg.egState == u"proposed"_s && eg.assentRequired && !eg.assented && eg.proposer != _args.colour;
}

// Correcting takes precedence over the proposed figure, so that the player works on the recorded
// board with the current marks. The same fallback applies while assent is pending or the figure
// has the wrong size.
bool MailGameScreenState::_egProposalView() const
{
    if (!_d.snapshot || !_d.snapshot->endgame)
        return false;
    const MailEndgame& eg = *_d.snapshot->endgame;
    return eg.egState == u"proposed"_s && !_egCorrecting() && !_egAssentPending()
           && egFigureFits(eg.proposalBoard, _d.boardSize);
}

// Does not ask _negotiating(), so the agreed figure can stay on show after the negotiation is
// over. Whether it does is decided from the endgame state together with the reason of the result.
bool MailGameScreenState::_egSettledView() const
{
    if (!_d.snapshot || !_d.snapshot->endgame)
        return false;
    const MailEndgame& eg = *_d.snapshot->endgame;
    return egFigureFits(eg.proposalBoard, _d.boardSize)
           && game_view_parts::egSettledResultView(eg.egState, egResultReason(*_d.snapshot));
}

bool MailGameScreenState::_egBoardScene() const
{
    return _negotiating() || _egSettledView();
}

bool MailGameScreenState::_egMyScene() const
{
    return _d.snapshot && _d.snapshot->endgame
           && mail_game_core::mailEgActors(*_d.snapshot->endgame).contains(_args.colour);
}

// Picks the position to draw: the calculated figure, else the proposed or settled one, else the
// recorded board. The three mark methods below test the views in the same order, so marks and
// stones come from the same step; change them together.
QList<int> MailGameScreenState::_egViewBoard() const
{
    if (_calcView())
        return _d.snapshot->endgame->calcBoard;
    if (_egProposalView() || _egSettledView())
        return _d.snapshot->endgame->proposalBoard;
    return _d.board;
}

QSet<int> MailGameScreenState::_egViewDead() const
{
    if (_calcView())
        return egOnBoard(_d.snapshot->endgame->calcDead, _d.boardSize);
    if (_egProposalView() || _egSettledView())
        return egOnBoard(_d.snapshot->endgame->proposalDead, _d.boardSize);
    // No server figure is on show, so the marks are those of the marking in progress.
    if (_negotiating() && _d.snapshot->endgame)
        return egOnBoard(_d.snapshot->endgame->dead, _d.boardSize);
    return {};
}

// Seki marks come with a calculated or proposed figure only; during plain marking there are none.
QSet<int> MailGameScreenState::_egViewSeki() const
{
    if (_calcView())
        return egOnBoard(_d.snapshot->endgame->calcSeki, _d.boardSize);
    if (_egProposalView() || _egSettledView())
        return egOnBoard(_d.snapshot->endgame->proposalSeki, _d.boardSize);
    return {};
}

// The reverse of the seki marks: inserted points are drawn over the recorded board during marking,
// and not over a finished figure.
QSet<int> MailGameScreenState::_egViewInserted() const
{
    if (_calcView() || _egProposalView() || _egSettledView())
        return {};
    if (_negotiating() && _d.snapshot->endgame)
        return egOnBoard(_d.snapshot->endgame->inserted, _d.boardSize);
    return {};
}

realtime_game_screen::EgControls MailGameScreenState::_negotiationControls() const
{
    if (!_negotiating() || !_d.snapshot->endgame)
        return {};
    return mail_game_core::mailEgControls(*_d.snapshot->endgame, _args.colour, _egMyScene(), _egCorrecting(),
                                          _d.snapshot->egReopenIntent == _args.colour);
}

// Going back to the own side is allowed in any step that has an endgame; switching to the
// opponent's side must pass egSideSwitchAllowed. A refused switch changes nothing and gives no
// message.
void MailGameScreenState::_setSideMode(bool own)
{
    if (!_d.snapshot || !_d.snapshot->endgame)
        return;
    const MailEndgame& eg = *_d.snapshot->endgame;
    if (!own
        && !game_view_parts::egSideSwitchAllowed(_egCorrecting(), eg.egState, _args.colour, eg.proposer, eg.scene))
        return;
    _d.ownSide = own;
    _repaint();
}

// Turns a tap into at most one action. The rules in mailEgTap either refuse with a text, which is
// shown without asking the server, name an action to post, or leave both empty, in which case the
// tap does nothing.
void MailGameScreenState::_negTap(Pt point, bool secondary)
{
    if (!_negotiating() || !_d.snapshot->endgame)
        return;
    // A point off the board is never looked up.
    if (point.x < 0 || point.y < 0 || point.x >= _d.boardSize || point.y >= _d.boardSize)
        return;
    // A secondary tap means the other side for this one tap; the chosen mode stays as it is.
    const bool own = secondary ? !_d.ownSide : _d.ownSide;
    // Looks at the recorded board, not at the figure on show. The range check above is needed
    // because x = 19 on a 19 board would otherwise address point 0 of the next row.
    const bool occupied = _d.board.value(point.x + _d.boardSize * point.y) != 0;
    const mail_game_core::MailEgTap tap =
        mail_game_core::mailEgTap(*_d.snapshot->endgame, _args.colour, _egCorrecting(), own, occupied);
    if (tap.refusal) {
        _d.message = *tap.refusal;
        _repaint();
        return;
    }
    if (!tap.action.isEmpty())
        (void)_egAct(tap.action, point.x, point.y, tap.own);
}

void MailGameScreenState::_egButton(realtime_game_screen::EgAction action)
{
    const QString name = realtime_game_screen::egActionName(action);
    if (name.isEmpty())
        return;
    // Erasing dead marks works on one side, so it carries the current mode; the other buttons send
    // their name alone.
    if (action == realtime_game_screen::EgAction::eraseDead)
        (void)_egAct(name, std::nullopt, std::nullopt, _d.ownSide);
    else
        (void)_egAct(name);
}

// Posts one action and reloads the game. The returned Pending resolves once the reload has ended,
// or at once without a client, and also after a failure, so it tells when the step is over and not
// whether it worked.
Pending<std::monostate> MailGameScreenState::_egAct(const QString& action, std::optional<int> x, std::optional<int> y,
                                                    std::optional<bool> own)
{
    if (!_args.client)
        return Pending<std::monostate>::resolved({});
    Promise<std::monostate> done;
    _args.client->endgame(_args.gameId, action, _args.colour, x, y, own)
        .onDone(this, [this, done, action](const Outcome<MailPlayResult>& sent) {
            // Any failure other than mailApi ends here with a message and without a reload. A
            // mailApi failure is the server's own refusal: its text is shown and the game is still
            // reloaded, as the board may be out of date.
            if (!sent.ok() && sent.failure().kind != Failure::Kind::mailApi) {
                if (shown()) {
                    _d.message = net_error_text_322::kvPrefixed(u"通信に失敗しました："_s, sent.failure());
                    _repaint();
                }
                done.resolve({});
                return;
            }
            if (!sent.ok() && shown()) {
                _d.message = sent.failure().text;
                _repaint();
            }
            // Remembered for the callback below, which clears the message only after an accepted
            // action; otherwise the reload would wipe out the refusal just shown.
            const bool refused = !sent.ok();
            _refresh().onDone(this, [this, done, action, refused](const Outcome<bool>&) {
                if (shown() && !refused) {
                    _d.message.clear();
                    // Checked after the reload, so the notice appears only when the fresh snapshot
                    // says that a mail of this colour is pending.
                    if (action == u"confirm"_s && _negotiating() && _d.snapshot->egMailPending == _args.colour)
                        _d.notice = kEgConfirmedNotice;
                    _repaint();
                }
                done.resolve({});
            });
        });
    return done.pending();
}

// Collects the lines from top to bottom: result, reopening, guidance, pending mail, remaining
// time. The blocks are independent tests, so several lines can appear together; outside a
// negotiation the list is empty.
QList<GvMsgLine> MailGameScreenState::_egMsgLines() const
{
    QList<GvMsgLine> lines;
    if (!_negotiating() || !_d.snapshot->endgame)
        return lines;
    const MailSnapshot& s = *_d.snapshot;
    const MailEndgame& eg = *s.endgame;
    const int me = _args.colour;
    const auto warn = [&lines](const QString& text) { lines.append({text, kEgRed, true}); };
    if (eg.egState == u"calculated"_s && eg.calc) {
        lines.append({u"終局案："_s + mail_game_core::mailWinLabel(eg.calc), std::nullopt, false});
        if (!eg.calcSeki.isEmpty())
            warn(u"セキ石（▲△）が発生しております。間違いの場合は訂正ボタンを押され、関連石から「駄目詰め」、または「死に石指定」を行って下さい。"_s);
        // Shown only to a player who can act in this step, as the text refers to the correction
        // button.
        if (eg.calcDameLeft > 0 && _egMyScene())
            warn(EndgameMsg::dameLeft(u"訂正"_s));
    }
    if (eg.egState == u"proposed"_s && eg.proposal && !_egAssentPending()) {
        QString text = u"終局案："_s + mail_game_core::mailWinLabel(eg.proposal);
        // The count appears from the first disagreement on: with 2 the line ends in （不一致2回）.
        if (eg.disagreements >= 1)
            text += u"（不一致"_s + QString::number(eg.disagreements) + u"回）"_s;
        lines.append({text, std::nullopt, false});
        if (eg.proposalDameLeft > 0 && eg.proposer != me && !_egCorrecting())
            warn(EndgameMsg::dameLeft(u"否認"_s));
    }
    // Both players may have declined; then both lines appear, the own one first.
    if (eg.egState == u"reopen_request"_s && !eg.declined.isEmpty()) {
        if (eg.declined.contains(me))
            warn(u"対局再開の拒否の意思表示を行いました。相手方の［再開］または［拒否］をお待ち下さい。"_s);
        if (std::any_of(eg.declined.cbegin(), eg.declined.cend(), [me](int c) { return c != me; }))
            lines.append({u"相手方が対局再開の拒否の意思表示を行いました。"_s, kEgGreen, false});
    }
    const QString guide = mail_game_core::mailEgGuidance(eg, _egCorrecting(), me);
    if (!guide.isEmpty())
        lines.append({guide, mail_game_core::mailEgGuideMine(eg, _egCorrecting(), me) ? kEgRed : kEgGreen, false});
    if (s.egMailPending == me)
        lines.append({mail_game_core::mailEgPendingGuide332(eg), kEgBlue, false});
    if (_d.egRemaining)
        warn(MailMsg::egRemainNote(mail_info_314::mailInfoMmss314(*_d.egRemaining)));
    return lines;
}
