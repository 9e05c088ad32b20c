// The board's reload: the snapshot, what follows from it, and the queued row restored once.
#include "engine/go_rules.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_anticipation_rows.h"
#include "net/mail/mail_game_screen_state.h"
#include "net/mail/mail_kifu_save.h"
#include "util/text/net_error_text_322.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kReloadFailed = u"同期失敗："_s;
const QString kRestoredNotice =
    u"着手はそのままです（打ち直しはしません）。想定図の作成・追加・消去ができます。［終了］で送信箱の「未送信」の行へ戻ります。"_s;

// The identity of the present endgame step: the server's key, else its state joined.
QString reloadEgKey(const MailEndgame& eg)
{
    if (!eg.windowKey.isEmpty())
        return eg.windowKey;
    // A state "a" in scene "b" with 2 disagreements and no correction gives "a/b/2/false"; a
    // change in one of the four parts makes a new step.
    return QStringList{eg.egState, eg.scene, QString::number(eg.disagreements), eg.correcting ? u"true"_s : u"false"_s}
        .join(u'/');
}

}  // namespace

// Runs three requests in a row: the snapshot, the endgame sync, the rank labels. The result is
// false without a client, after dispose() or when the snapshot is not taken; once it is taken the
// result is true, even if the labels fail and the old ones stay.
Pending<bool> MailGameScreenState::_refresh()
{
    if (!_args.client)
        return Pending<bool>::resolved(false);
    Promise<bool> done;
    _args.client->snapshot(_args.gameId, _args.colour).onDone(this, [this, done](const Outcome<MailSnapshot>& got) {
        if (!shown()) {
            done.resolve(false);
            return;
        }
        // A board that cannot be drawn is as good as no answer: the old one stays.
        const Failure failure = got.ok() ? Failure::decode(u"a board that cannot be drawn"_s) : got.failure();
        // _takeSnapshot runs only on a good answer, so the failure prepared above covers both
        // cases: the request's own, or the undrawable board.
        if (!got.ok() || !_takeSnapshot(got.value())) {
            _d.message = net_error_text_322::kvPrefixed(kReloadFailed, failure);
            _repaint();
            done.resolve(false);
            return;
        }
        _syncEndgame().onDone(this, [this, done](const Outcome<std::monostate>&) {
            if (!shown()) {
                done.resolve(true);
                return;
            }
            _args.client->gameRankLabels(_args.gameId).onDone(this, [this, done](const Outcome<QMap<int, QString>>& labels) {
                if (labels.ok() && shown()) {
                    _d.rankLabels = labels.value();
                    _repaint();
                }
                done.resolve(true);
            });
        });
    });
    return done.pending();
}

bool MailGameScreenState::_takeSnapshot(const MailSnapshot& snapshot)
{
    // The steps after this read the stored snapshot, so it goes first. _restoreDraft comes last:
    // it plays the row on the new board and stops the think clock after _syncThinkClock has dealt
    // with it.
    if (!_applySnapshot(snapshot))
        return false;
    _syncThinkClock();
    _syncStopPassNotice();
    mail_game_core::_autoSaveKifu(*_d.snapshot, _args.gameId, _args.colour, _args.myName, _args.opponentName,
                                  _args.roomKind);
    _restoreDraft();
    _repaint();
    return true;
}

bool MailGameScreenState::_applySnapshot(const MailSnapshot& snapshot)
{
    // Tested before the first assignment, so a refused snapshot leaves the whole old state in
    // place.
    if (!mail_anticipation_rows::_drawable(snapshot))
        return false;
    _d.snapshot = snapshot;
    _d.boardSize = snapshot.size;
    _d.board = snapshot.board;
    // The line-drop note shows while the member's allowance goes down.
    const std::optional<int> mine = _args.colour == 1 ? snapshot.lineDropBlack : snapshot.lineDropWhite;
    // With 5 at the last reload and 4 now the note shows; if the next reload gives 4 again it
    // goes. The first value has nothing before it and is held against the limit: 8 of 10 shows the
    // note.
    if (!mine)
        _d.lineDropShown = false;
    else if (_d.lastLineDrop)
        _d.lineDropShown = *mine < *_d.lastLineDrop;
    else
        _d.lineDropShown = snapshot.lineDropLimit && *mine < *snapshot.lineDropLimit;
    _d.lastLineDrop = mine;
    // Only the loading text goes; another message, such as a refusal, outlives the reload.
    if (_d.message == kLoading)
        _d.message.clear();
    return true;
}

// Needs a stored snapshot, which _takeSnapshot provides. A failed open request is turned into a
// normal completion, so the chain in _refresh goes on to the labels.
Pending<std::monostate> MailGameScreenState::_syncEndgame()
{
    const MailSnapshot& s = *_d.snapshot;
    if (!(_negotiating() && s.endgame)) {
        // A non-empty key means a step was being followed, so the reset and its repaint happen
        // once on leaving the negotiation.
        if (!_d.egWindowKey.isEmpty()) {
            _d.egWindowKey.clear();
            _d.egRemaining.reset();
            _d.ownSide = true;
            _repaint();
        }
        return Pending<std::monostate>::resolved({});
    }
    const QString key = reloadEgKey(*s.endgame);
    // Only a new step resets the chosen side and takes the snapshot's seconds; a reload within the
    // same step keeps the member's choice.
    if (key != _d.egWindowKey) {
        _d.egWindowKey = key;
        _d.ownSide = true;
        _d.egRemaining = s.egRemaining;
        _repaint();
    }
    if (s.unlimited || _unlimited())
        return Pending<std::monostate>::resolved({});
    // Asked on every reload while negotiating, so the server counts the member as there.
    return _args.client->endgameOpen(_args.gameId, _args.colour)
        .map(this,
             [this](const MailEgOpenResult& open) {
                 if (shown()) {
                     _d.egRemaining = open.remaining;
                     _repaint();
                 }
                 return std::monostate{};
             })
        .recover(this, [](const Failure&) { return std::monostate{}; });
}

void MailGameScreenState::_restoreDraft()
{
    if (!_args.draft || _d.rowRestored || !_d.snapshot)
        return;
    // Set before the checks, so a row that no longer fits is reported once and not tried again at
    // the next reload.
    _d.rowRestored = true;
    const MailMoveDraft& row = *_args.draft;
    if (!(_playing() && _d.snapshot->turn == _args.colour)) {
        _d.message = kChangedRow;
        return;
    }
    if (row.pass) {
        _d.pendingMove.reset();
        _d.pendingPass = true;
        _d.previewBoard.clear();
        _d.previewKo = -1;
    } else {
        // The stored move is replayed on the fresh board with its ko point; if the rules refuse
        // it, nothing becomes pending.
        const go_rules::PlayResult played =
            go_rules::play(_d.board, _d.boardSize, row.x, row.y, _args.colour, _d.snapshot->ko);
        if (!played.ok) {
            _d.message = kChangedRow;
            return;
        }
        _d.pendingMove = Pt{row.x, row.y};
        _d.pendingPass = false;
        _d.previewBoard = *played.board;
        _d.previewKo = played.koPoint;
        _d.lastMove = go_rules::idx(_d.boardSize, row.x, row.y);
    }
    _d.pendingSeconds = row.seconds;
    _d.antSlots = mail_game_core::antSlotsFromLines(row.anticipation);
    _builder.clear();
    // Sorted by slot number, so slots stored as 3, 1, 2 enter the builder as 1, 2, 3.
    QList<AntSlot> bySlot = _d.antSlots.entries();
    std::sort(bySlot.begin(), bySlot.end(), [](const AntSlot& a, const AntSlot& b) { return a.number < b.number; });
    for (const AntSlot& slot : bySlot)
        (void)_builder.addLine(slot.line);
    // No lines means none, not an empty set, which keeps the rule that pendingLines is never
    // empty.
    _d.pendingLines = _builder.isEmpty() ? std::nullopt : std::optional(_builder.build());
    _d.linesLoaded = !_d.antSlots.isEmpty();
    // The row carries its own seconds, so the clock stops. The editor opens at once, and
    // _exitScreen refuses to leave until it is closed.
    _think.stop();
    _d.antEditing = true;
    _d.currentLine.clear();
    _d.selectedSlot.reset();
    _d.notice = kRestoredNotice;
    _d.message.clear();
}
