// The anticipation editor of the board: lines entered on the board, saved into eight
// numbered slots, checked with the service and attached to the pending move or pass.
#include "engine/go_rules.h"
#include "messages/mail_msg.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_screen_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Limits the moves in one line when a stone is tapped in. The slot limit below appears in the
// saving text, while a full set of slots shows itself as a 0 from nextAnticipationSlot.
constexpr int kAntMaxItems = 8;
constexpr int kAntMaxSlots = 8;
const QString kAntDeselected = u"選択を解除しました"_s;

bool antOnBoard(Pt p, int size)
{
    return p.x >= 0 && p.y >= 0 && p.x < size && p.y < size;
}

}  // namespace

int MailGameScreenState::_koNow() const
{
    return _d.snapshot ? _d.snapshot->ko : -1;
}

// The ko that holds before the first move of a line: the one left by the pending move, none (-1)
// after a pending pass since a pass lifts the ko, otherwise the one in the snapshot.
int MailGameScreenState::_antRootKo() const
{
    if (_d.pendingMove)
        return _d.previewKo;
    if (_d.pendingPass)
        return -1;
    return _koNow();
}

// Replays the current line afresh on each call, from the preview when a move is pending and from
// the real board otherwise. The opponent moves first, so items 0, 2, 4 are the opponent's and 1,
// 3, 5 the player's own.
MailGameScreenState::AntBoard MailGameScreenState::_antBoard() const
{
    AntBoard at{_d.pendingMove ? _d.previewBoard : _d.board, _antRootKo()};
    int colour = opponentColour();
    for (const Pt& item : _d.currentLine) {
        // A pass puts no stone down but ends the ko ban, and the turn still changes below.
        if (mail_game_core::antIsPass(item)) {
            at.ko = -1;
        } else {
            const go_rules::PlayResult played = go_rules::play(at.board, _d.boardSize, item.x, item.y, colour, at.ko);
            if (played.ok) {
                at.board = *played.board;
                at.ko = played.koPoint;
            }
        }
        // The colour changes even after a stone the rules refused, which keeps it in step with the
        // item's place in the line, as _antTap reckons it.
        colour = colour == 1 ? 2 : 1;
    }
    return at;
}

bool MailGameScreenState::_antOpenEnabled() const
{
    return (_d.pendingMove || _d.pendingPass) && !_finished();
}

void MailGameScreenState::_antSay(const QString& text)
{
    _d.message = text;
    _repaint();
}

// Gives the index of the chosen button. A missing dialog or a failure counts as 0, the first
// button, which is the refusing one in the two-button questions here; callers therefore act only
// on 1.
Pending<int> MailGameScreenState::_antAsk(const AntAsk& ask)
{
    const Pending<int> answer = _ask ? _ask(ask) : Pending<int>::resolved(0);
    return answer.recover(this, [](const Failure&) { return 0; });
}

// Opens the editor with an empty line but keeps the saved slots. `linesLoaded` falls, so closing
// the panel checks those slots again.
void MailGameScreenState::_openAntMode()
{
    if (!_d.pendingMove && !_d.pendingPass)
        return;
    _d.antEditing = true;
    _d.currentLine.clear();
    _d.selectedIndex.reset();
    _d.selectedSlot.reset();
    _d.linesLoaded = false;
    _antSay(QString());
}

// A tap selects a move of the line if it meets one, and otherwise adds a stone. Selection comes
// before the tests for a stopped or full line, so the moves of such a line can still be picked for
// a variation.
void MailGameScreenState::_antTap(Pt point)
{
    if (!_d.antEditing)
        return;
    const AntBoard at = _antBoard();
    const int opponent = opponentColour();
    const int i = mail_game_core::antSelectIndex(_d.currentLine, at.board, _d.boardSize, opponent, _args.colour,
                                                 point.x, point.y);
    if (i >= 0) {
        // Tapping the selected move again lifts the selection.
        if (_d.selectedIndex == i) {
            _d.selectedIndex.reset();
            _antSay(kAntDeselected);
        } else {
            _d.selectedIndex = i;
            _antSay(QString::number(i + 1) + u"手目を選択しました（[変化]でこの手以降を消去して変化図を作成）"_s);
        }
        return;
    }
    if (mail_game_core::antStopped(_d.currentLine, _d.pendingPass)) {
        _antSay(u"両者連続パスで対局停止しています（この先の想定着手は入れられません）"_s);
        return;
    }
    if (_d.currentLine.size() >= kAntMaxItems) {
        _antSay(u"想定図は最大8手先まで、8図まで作成できます。"_s);
        return;
    }
    // Without the on-board test x = -1, y = 1 on a 19-line board would give index 18, a point in
    // another row. A tap off the board goes on to go_rules::play instead.
    if (antOnBoard(point, _d.boardSize) && at.board.value(point.x + _d.boardSize * point.y) != 0) {
        _antSay(u"すでに石があります"_s);
        return;
    }
    // Before the stone is added an even length means the opponent's turn. The test after adding is
    // the reverse: length 1 means an expected move was just placed and the reply is next.
    const int colour = _d.currentLine.size() % 2 == 1 ? _args.colour : opponent;
    const go_rules::PlayResult played = go_rules::play(at.board, _d.boardSize, point.x, point.y, colour, at.ko);
    if (!played.ok) {
        _antSay(u"着手できません："_s + played.message.value_or(QString()));
        return;
    }
    _d.currentLine.append(point);
    _d.selectedIndex.reset();
    _antSay(_d.currentLine.size() % 2 == 1 ? u"予想手を置きました→次は自分の応手をタップ"_s
                                           : u"応手を置きました→次の予想手、または[保存]"_s);
}

void MailGameScreenState::_antPass()
{
    if (!_d.antEditing)
        return;
    if (const std::optional<QString> reason = mail_game_core::antPassBlockReason(_d.currentLine, _d.pendingPass)) {
        _antSay(*reason);
        return;
    }
    // A pass is stored as the point (-1, -1), so it takes a place in the line and the parity tests
    // hold for it too.
    _d.currentLine.append(Pt{-1, -1});
    _d.selectedIndex.reset();
    // The stop is tested before the parity, since no further move can follow it whichever side
    // passed last.
    if (mail_game_core::antStopped(_d.currentLine, _d.pendingPass))
        _antSay(u"両者連続パス＝想定図の対局停止です（[保存]で保存できます。この先の想定着手は入れられません）"_s);
    else if (_d.currentLine.size() % 2 == 1)
        _antSay(u"予想手にパスを置きました→次は自分の応手をタップ（または[パス]）"_s);
    else
        _antSay(u"応手にパスを置きました→次の予想手、または[保存]"_s);
}

void MailGameScreenState::_antUndo()
{
    // The selection may point at the move about to be removed, so it goes first.
    _d.selectedIndex.reset();
    if (!_d.currentLine.isEmpty()) {
        _d.currentLine.removeLast();
        _antSay(u"一手戻しました"_s);
        return;
    }
    _repaint();
}

void MailGameScreenState::_antPassTap(int index)
{
    if (!mail_game_core::antCanSelectPass(_d.currentLine, index))
        return;
    if (_d.selectedIndex == index) {
        _d.selectedIndex.reset();
        _antSay(kAntDeselected);
        return;
    }
    _d.selectedIndex = index;
    _antSay(QString::number(index + 1) + u"手目（パス）を選択しました（["_s + u"変化"_s
            + u"]でこの手以降を消去して変化図を作成）"_s);
}

// Keeps the moves before `index`: with index 2 in a line of five, two remain and the message
// speaks of move 3 onwards. The minimum stops resize from lengthening a shorter line with default
// points.
void MailGameScreenState::_antCutAt(int index)
{
    _d.currentLine.resize(std::min<qsizetype>(index, _d.currentLine.size()));
    _d.selectedIndex.reset();
    _antSay(QString::number(index + 1) + u"手目以降を消去しました（続きの番号から変化図を作成できます）"_s);
}

void MailGameScreenState::_antVariationBtn()
{
    if (!_d.selectedIndex)
        return;
    const int cut = *_d.selectedIndex;
    // A line that is also held in a slot can be cut without asking, because the slot keeps the
    // whole of it.
    if (mail_game_core::antLineSaved(_d.antSlots, _d.currentLine)) {
        _antCutAt(cut);
        return;
    }
    const AntAsk ask{u"メッセージウィンドウ"_s, u"変化図が未保存ですので消去されますが、よろしいですか？"_s,
                     {u"いいえ"_s, u"はい"_s}, true};
    _antAsk(ask).then(this, [this, cut](int answer) {
        if (!shown())
            return;
        // The line may have become shorter while the question was open, so the cut is tested
        // against its present length.
        if (answer == 1 && cut < _d.currentLine.size())
            _antCutAt(cut);
        else
            _antSay(u"消去をやめました（手順はそのままです）"_s);
    });
}

// Saves the current line into a free slot after four tests: it is not empty, it ends in a complete
// pair, it does not clash with a saved line, and a slot is free. The line stays on the board, so a
// variation can be made from it.
void MailGameScreenState::_antSave()
{
    if (_d.currentLine.isEmpty()) {
        _antSay(u"保存する手順がありません"_s);
        return;
    }
    // Three moves are refused, as the last expected move has no reply. A line that ends the game
    // by passes may be odd; pendingPass is handed over because the pass being held can count
    // towards that stop.
    if (_d.currentLine.size() % 2 == 1 && !mail_game_core::antStopped(_d.currentLine, _d.pendingPass)) {
        _antSay(u"手順は予想手と応手の対で終える必要があります（偶数手。例外＝両者連続パスの対局停止で終わる手順）"_s);
        return;
    }
    if (const std::optional<AntConflict> clash = mail_game_core::anticipationConflict(_d.antSlots, _d.currentLine)) {
        const QString text = clash->kind == u"dup"_s ? MailMsg::anticipationDup(clash->slot)
                                                      : MailMsg::anticipationDupLastMove(clash->slot);
        (void)_antAsk({u"メッセージウィンドウ"_s, text, {u"Ok"_s}, false});
        return;
    }
    const int n = mail_game_core::nextAnticipationSlot(_d.antSlots.used());
    if (n == 0) {
        _antSay(u"想定図は最大8本までです（番号をタップ→[消去]で減らせます）"_s);
        return;
    }
    _d.antSlots.put(n, _d.currentLine);
    _d.selectedIndex.reset();
    _d.selectedSlot = n;
    // The lines collected in the builder lack the new slot, so they have to be checked again.
    _d.linesLoaded = false;
    _antSay(u"No."_s + QString::number(n) + u" に保存（保存"_s + QString::number(_d.antSlots.size()) + u"本／最大"_s
            + QString::number(kAntMaxSlots) + u"本）。盤面はそのまま＝[変化]で途中からの変化図を作成できます"_s);
}

void MailGameScreenState::_loadSlot(int number)
{
    if (!_d.antEditing)
        return;
    const QList<AntSlot>& saved = _d.antSlots.entries();
    const auto it = std::find_if(saved.cbegin(), saved.cend(), [number](const AntSlot& s) { return s.number == number; });
    if (it == saved.cend())
        return;
    // The line is copied, so editing it leaves the slot as it was until the player erases or
    // saves.
    _d.currentLine = it->line;
    _d.selectedIndex.reset();
    _d.selectedSlot = number;
    _d.linesLoaded = false;
    _antSay(u"No."_s + QString::number(number) + u" を読込みました（["_s + u"一手戻す"_s + u"]で編集・["_s + u"消去"_s
            + u"]で削除・["_s + u"保存"_s + u"]で空き番号へ保存）"_s);
}

void MailGameScreenState::_antErase()
{
    if (!_d.selectedSlot)
        return;
    const int n = *_d.selectedSlot;
    _d.antSlots.erase(n);
    _d.selectedSlot.reset();
    _d.linesLoaded = false;
    _antSay(u"No."_s + QString::number(n) + u" を消去しました（盤の手順はそのまま編集・保存できます）"_s);
}

// Sends the saved lines to the service and reports how it went. `collected` means the builder now
// holds them, `refused` that the service found a contradiction, `noAnswer` that it could not be
// asked or did not reply, and `nothing` that no line is saved.
Pending<MailGameScreenState::AntCheck> MailGameScreenState::_loadAndCheck()
{
    if (_d.antSlots.isEmpty()) {
        _antSay(u"保存された想定図がありません"_s);
        return Pending<AntCheck>::resolved(AntCheck::nothing);
    }
    if (!_args.client)
        return Pending<AntCheck>::resolved(AntCheck::noAnswer);
    // Sent by slot number; the clash test alone walks the slots as they were filled.
    QList<AntSlot> bySlot = _d.antSlots.entries();
    std::sort(bySlot.begin(), bySlot.end(), [](const AntSlot& a, const AntSlot& b) { return a.number < b.number; });
    MailLines lines;
    for (const AntSlot& slot : bySlot)
        lines.append(slot.line);
    Promise<AntCheck> done;
    _args.client->checkAnticipation(lines, _d.pendingPass)
        .onDone(this, [this, done, lines](const Outcome<MailAntCheck>& got) {
            if (got.ok()) {
                // Emptied first, so that a second check does not add the same lines twice. The
                // builder is filled from the captured `lines`, the very ones the service accepted,
                // not from the slots, which may have changed since.
                _builder.clear();
                for (const QList<Pt>& line : lines)
                    (void)_builder.addLine(line);
                if (shown())
                    _d.linesLoaded = true;
                done.resolve(AntCheck::collected);
                return;
            }
            if (got.failure().kind != Failure::Kind::mailApi) {
                done.resolve(AntCheck::noAnswer);
                return;
            }
            _d.linesLoaded = false;
            if (!shown()) {
                done.resolve(AntCheck::refused);
                return;
            }
            const QString text = got.failure().text;
            // The result is given only once this message is closed, so the follow-up question in
            // _antEndPanel does not open on top of it.
            _antAsk({u"矛盾あり・読込できません"_s, text, {u"閉じる"_s}, false}).onDone(this, [this, done, text](const Outcome<int>&) {
                if (shown())
                    _antSay(u"想定図に矛盾："_s + text);
                done.resolve(AntCheck::refused);
            });
        });
    return done.pending();
}

void MailGameScreenState::_antClose()
{
    // With the slots all erased, the builder may still hold lines from an earlier check, and these
    // must not be attached.
    if (_d.antSlots.isEmpty())
        _builder.clear();
    // No lines are stored as none rather than as an empty set, which makes the count 0 and clears
    // the message.
    _d.pendingLines = _builder.isEmpty() ? std::nullopt : std::optional(_builder.build());
    _d.antEditing = false;
    const qint64 n = _d.pendingLines ? _d.pendingLines->size() : 0;
    if (n == 0)
        _d.message.clear();
    else
        _d.message = _d.pendingPass ? MailMsg::antAttachedPassNote(n) : MailMsg::antAttachedNote(n);
    _repaint();
}

// Ends the editor in up to three steps: ask about an unsaved line, check the saved ones, and offer
// to go on without lines if they were refused. The promise is resolved on each way out, also when
// the editor stays open, so the result does not tell whether it closed.
Pending<std::monostate> MailGameScreenState::_antEndPanel()
{
    if (!_d.antEditing)
        return Pending<std::monostate>::resolved({});
    Promise<std::monostate> done;
    // The check and the question on attaching nothing, once the current line is dealt with.
    const auto checkAndClose = [this, done] {
        // Nothing saved or everything already checked needs no request to the service.
        if (_d.antSlots.isEmpty() || _d.linesLoaded) {
            _antClose();
            done.resolve({});
            return;
        }
        _loadAndCheck().then(this, [this, done](AntCheck check) {
            // No answer at all ends the step silently, everything as it was.
            if (!shown() || check == AntCheck::noAnswer || _d.linesLoaded) {
                if (shown() && _d.linesLoaded)
                    _antClose();
                done.resolve({});
                return;
            }
            const AntAsk ask{u"メッセージウィンドウ"_s,
                             u"想定図を添付できません。想定図なしで着手を送信待ちに保存しますか？"_s,
                             {u"取消"_s, u"想定図なしで保存"_s}, false};
            _antAsk(ask).then(this, [this, done](int answer) {
                if (shown() && answer == 1) {
                    // Builder and slots are both emptied before _antClose, which then attaches
                    // nothing while the pending move or pass remains.
                    _builder.clear();
                    _d.antSlots = {};
                    _d.selectedSlot.reset();
                    _d.linesLoaded = false;
                    _antClose();
                }
                done.resolve({});
            });
        });
    };
    if (_d.currentLine.isEmpty() || mail_game_core::antLineSaved(_d.antSlots, _d.currentLine)) {
        checkAndClose();
        return done.pending();
    }
    const AntAsk ask{QString(), u"作成中の手順は保存されていません。破棄して終了しますか？"_s, {u"いいえ"_s, u"はい"_s},
                     false};
    _antAsk(ask).then(this, [this, done, checkAndClose](int answer) {
        // Anything but a yes leaves the editor open with the line untouched.
        if (!shown() || answer != 1) {
            done.resolve({});
            return;
        }
        _d.currentLine.clear();
        _d.selectedIndex.reset();
        _d.selectedSlot.reset();
        _repaint();
        checkAndClose();
    });
    return done.pending();
}
