/*
 * Holds what the mail room screen shows and keeps it in step with the server. Loading reads the
 * stored send queue first, then a refresh fetches the boxes one request at a time, gathers the
 * answers aside and puts them in place together; a timer repeats the refresh. The lists, titles
 * and texts shown are worked out on demand from the fetched boxes, the chosen box, the kind tab
 * and the selection, and _update() announces a change. The queue is shared with the send run, so a
 * refresh touches it only when it has not moved meanwhile. After dispose(), late answers find
 * _mounted off and change nothing on the screen.
 */
#include "net/mail/mail_room_state.h"

#include "engine/conds/conds_ranges.h"
#include "messages/mail_msg.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_room_texts.h"
#include "util/async/in_turns.h"
#include "util/close/close_guard_346.h"
#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"
#include "util/store/conds_store_stub.h"
#include "util/store/mail_conds_owner.h"
#include "util/text/num_read.h"

#include <utility>

using namespace mail_room_screen;

namespace {

// The period of the timer set in initState(), in milliseconds.
constexpr qint64 kRefreshMs = 15'000;

// A missing member counts as 0, and 0 is also the fallback handed on for a value that is no
// integer.
qint64 countOf(const Json& map, const char* key)
{
    const Json* value = kvjson::member(map, key);
    return value ? num_read::asIntOr(*value, 0) : 0;
}

// Runs `next` with the value, or with none on a failure.
template <class T, class F>
void thenOrNone(const Pending<T>& pending, QObject* context, F next)
{
    // `next` is called on success and failure alike, so one failed request leaves its answer empty
    // and the chain still reaches its end.
    pending.onDone(context, [next = std::move(next)](const Outcome<T>& o) {
        next(o.ok() ? std::optional<T>(o.value()) : std::nullopt);
    });
}

}  // namespace

// The answers of one refresh, gathered one request after the other.
struct MailRoomState::RefreshAnswers {
    // The inbox and the sent box are plain values because a refresh is given up when either fails.
    // The optional answers below may stay empty, and what the room already holds then stands.
    MailBoxData inbox;
    MailBoxData sent;
    std::optional<MailBoxData> trash;
    std::optional<MailFinishedData> finished;
    std::optional<Json> apply;
    std::optional<Json> designate;
    std::optional<QList<MailEgPending>> pending;
    // The queue as it stood when the requests went out, and whether the run that ends
    // asked: an answer read before a change of the queue, or while a run sends it, would
    // bring back a row just sent or drop one just queued.
    MailSendQueue queue;
    // The rows waiting beyond the queue's bound, compared along with the queue, since a change
    // there also makes the answer out of date.
    MailSendQueue tail;
    bool runEnd = false;
};

// Stores its arguments and no more: the close guard and the refresh timer come with initState(),
// the first requests with startLoading().
MailRoomState::MailRoomState(MailAnticipationClient* client, const QString& memberName, const QString& entryRoom,
                             const QStringList& allowedKinds, QObject* parent)
    : QObject(parent), _client(client), _me(memberName), _entryRoom(entryRoom), _allowed(allowedKinds)
{
}

// dispose() may have run already; its check of _mounted makes the second call do nothing.
MailRoomState::~MailRoomState()
{
    dispose();
}

void MailRoomState::initState()
{
    // The guard asks when the room is about to close, so it sees the title, body and queue size of
    // that moment, not those of now. dispose() releases it.
    CloseGuard::hold(this, [this]() -> std::optional<CloseReason> {
        if (close_guard_346::mailRoomDraft346(_body, int(_queue.size()), _title))
            return CloseReason::mailDraft;
        return std::nullopt;
    });
    _kindTab = initialKind110(_entryRoom, _allowed);
    _readConds();
    _refreshTimer = Clock::current().periodic(kRefreshMs, this, [this] { _tick(); });
}

// The queue is loaded before the first refresh, which may then drop or add rows in it. The result
// resolves even when a request fails. After a failed load the refresh itself asks for the queue
// once more.
Pending<std::monostate> MailRoomState::startLoading()
{
    Promise<std::monostate> done;
    _loadQueue().onDone(this, [this, done](const Outcome<std::monostate>&) {
        if (!_mounted)
            return done.resolve({});
        _refreshSilent().onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
    });
    return done.pending();
}

void MailRoomState::dispose()
{
    if (!_mounted)
        return;
    // Cleared before anything is released, so that whatever runs from here on, _update() included,
    // already sees the room as gone.
    _mounted = false;
    CloseGuard::release(this);
    _refreshTimer.cancel();
    _saveTimer.cancel();
}

void MailRoomState::_readConds()
{
    // The two migrations must come before the reads below, which look under the keys of the owner
    // and of the member name.
    const QString owner = _condsOwner();
    conds_store_stub::migrateMailConds(_me);
    conds_store_stub::migrateMailCondsOwner(owner, _me);
    for (const QString& kind : mailKinds()) {
        // The owner's key is tried first and the member name's only when that holds nothing, so
        // conditions saved under the owner win.
        std::optional<Json> saved = conds_store_stub::_read(conds_store_stub::_key(owner, kind));
        if (!saved)
            saved = conds_store_stub::_read(conds_store_stub::_key(_me, kind));
        // Every kind gets an entry, a null one when nothing is saved. Saved values pass through
        // the range correction before use.
        _conds.insert(kind, saved ? std::make_shared<const Json>(setup_screen::kvFixCondsRanges(*saved)) : nullptr);
    }
}

// Quiet once the room is disposed, so callers need not check _mounted for the signal's sake.
void MailRoomState::_update()
{
    if (_mounted)
        emit changed();
}

// Resolves in every case, also on a failure. _queueLoaded then stays off, which is what makes the
// next refresh ask again.
Pending<std::monostate> MailRoomState::_loadQueue()
{
    Promise<std::monostate> done;
    // Keeps _refreshSilent() from starting a second load beside this one; each way out below must
    // clear it.
    _queueLoading = true;
    _client->queueLoad(_me).onDone(this, [this, done](const Outcome<std::optional<MailQueueData>>& o) {
        if (!_mounted || !o.ok() || !o.value()) {
            _queueLoading = false;
            return done.resolve({});
        }
        readStoredQueue(this, *o.value()).onDone(this, [this, done](const Outcome<MailStoredQueue>& read) {
            _queueLoading = false;
            // A run that read the queue itself meanwhile holds it already.
            if (_mounted && read.ok() && !_queueLoaded && !_sending)
                _applyQueue(read.value());
            done.resolve({});
        });
    });
    return done.pending();
}

// Joins the stored queue with whatever the member queued before the answer came.
void MailRoomState::_applyQueue(const MailStoredQueue& stored)
{
    _queueLoaded = true;
    _onServer.clear();
    // Both maps are keyed by the row's address, and rows and texts are matched by index, so the
    // two lists must run in parallel.
    for (qsizetype i = 0; i < stored.rows.size(); ++i) {
        _rowTexts.insert(stored.rows.at(i).get(), stored.texts.at(i));
        _onServer.insert(stored.rows.at(i).get(), stored.rows.at(i));
    }
    // The addresses of the rows that came from the server, which tell them apart from rows made
    // here when a game has more than one proposal.
    QSet<const MailQueueValue*> there;
    for (const MailQueueItem& row : stored.rows)
        there.insert(row.get());
    // The stored rows come first; rows made before the answer came follow them, so
    // neither is lost. Rows beyond the bound wait after the queue. A game has one proposal.
    _setWholeQueue(oneEndgameRowPerGame(stored.rows + _queue + _queueTail, there));
    if (!stored.rows.isEmpty()) {
        // The count told is held to what the queue took: with 5 stored rows and 3 left in _queue,
        // it says 3; with 2 stored and 1 made here, it says 2.
        _status = MailMsg::queueRestored(std::min(stored.rows.size(), _queue.size()));
        _tellStored(0, 0);
    }
    // The stored title and body come back only when both fields are still empty, so nothing typed
    // meanwhile is overwritten.
    if (_title.isEmpty() && _body.isEmpty()) {
        _title = kvjson::stringOr(stored.compose, "title");
        _body = kvjson::stringOr(stored.compose, "body");
    }
    _update();
    _serverHolds(std::make_shared<const MailRowCounts>(mailRowCounts(stored.texts)));
    // What came from the server is not sent back unchanged; rows made before it came are.
    _savedPayload = _queueTextOf(stored.texts, _queueText().compose);
    _followStored(stored);
}

// The steps are written last to first, as each lambda captures the one after it. They run as
// inbox, sent, trash, finished, apply, designate, pending, finish. Without the inbox or the sent
// box, the refresh ends with nothing replaced; any other missing answer leaves its part as it was.
Pending<std::monostate> MailRoomState::_refreshSilent()
{
    // A queue that could not be read is asked for again beside each refresh.
    if (!_queueLoaded && !_queueLoading)
        (void)_loadQueue();
    Promise<std::monostate> done;
    auto a = std::make_shared<RefreshAnswers>();
    a->queue = _queue;
    a->tail = _queueTail;
    // Copied now, because _sendEnded() clears the flag as soon as this call returns, long before
    // the answers are in.
    a->runEnd = _runEnding;
    const auto finish = [this, done, a] {
        if (!_mounted)
            return done.resolve({});
        // What the boxes held before is let go a share a turn.
        releaseInTurns(this, std::exchange(_inbox, a->inbox.messages));
        releaseInTurns(this, std::exchange(_sent, a->sent.messages));
        if (a->trash)
            releaseInTurns(this, std::exchange(_trash, a->trash->messages));
        // The finished games' and the trash's profiles win, as they were read last.
        QList<QMap<QString, MailProfile>> profiles{a->finished ? a->finished->profiles : QMap<QString, MailProfile>(),
                                                   a->trash ? a->trash->profiles : QMap<QString, MailProfile>(),
                                                   a->inbox.profiles, a->sent.profiles};
        // The order of this list is the order in which _profileOf() searches, so the first map
        // holding a member decides.
        for (QMap<QString, MailProfile>& old : std::exchange(_profileMaps, std::move(profiles)))
            releaseInTurns(this, std::move(old));
        // The finished games must be in place before the queue step below, which takes the ids of
        // games to drop from _finished.
        if (a->finished)
            releaseInTurns(this, std::exchange(_finished, a->finished->games));
        if (a->apply) {
            _applyCount = countOf(*a->apply, "apply_count");
            _applyRemaining = countOf(*a->apply, "remaining");
            _applyOngoing = countOf(*a->apply, "ongoing");
        }
        if (a->designate) {
            _desApplied = countOf(*a->designate, "applied");
            _desReceived = countOf(*a->designate, "received");
        }
        // A row queued while the requests were out makes the lists differ, and the queue is then
        // left alone until a later refresh finds it at rest. The run's closing refresh passes
        // although _sending is still on, as its rows have all been dealt with.
        if (a->queue == _queue && a->tail == _queueTail && (!_sending || a->runEnd)) {
            const MailSendQueue whole = _queue + _queueTail;
            const MailSendQueue kept = dropFinishedQueued(whole, _finishedGids());
            if (kept.size() < whole.size())
                _status = MailMsg::queueDroppedFinished(whole.size() - kept.size());
            qsizetype waiting = 0;
            // `waiting` is filled by the inner call. Without an answer on pending proposals it is
            // not looked at below, so a failed request does not reset what was told.
            _setWholeQueue(syncEgPendingQueue(kept, a->pending, &waiting));
            // Told once, and again when it changes.
            if (a->pending && waiting != _endgamesWaitingTold) {
                // Zero is remembered too, without a word: after 2, 2, 0, 2 the member is told at
                // the first and the last.
                _endgamesWaitingTold = waiting;
                if (waiting > 0)
                    _status = mailQueueEndgamesWaiting(waiting);
            }
        }
        // Comes after the queue step, so a new notice of a cut box takes the status line from a
        // message set there.
        _tellCut(*a);
        _update();
        _queueDirty();
        done.resolve({});
    };
    const auto pending = [this, a, finish] {
        _client->pendingSends(_me).onDone(this, [a, finish](const Outcome<std::optional<QList<MailEgPending>>>& o) {
            // The answer is itself optional, so `pending` can stay empty even when the request
            // succeeds.
            if (o.ok())
                a->pending = o.value();
            finish();
        });
    };
    const auto designate = [this, a, pending] {
        thenOrNone(_client->designateStatus(_me), this, [a, pending](std::optional<Json> v) {
            a->designate = std::move(v);
            pending();
        });
    };
    const auto apply = [this, a, designate] {
        thenOrNone(_client->mailApplyStatus(_me), this, [a, designate](std::optional<Json> v) {
            a->apply = std::move(v);
            designate();
        });
    };
    const auto finished = [this, a, apply] {
        thenOrNone(_client->finishedData(_me), this, [a, apply](std::optional<MailFinishedData> v) {
            a->finished = std::move(v);
            apply();
        });
    };
    const auto trash = [this, a, finished] {
        thenOrNone(_client->trashData(_me), this, [a, finished](std::optional<MailBoxData> v) {
            a->trash = std::move(v);
            finished();
        });
    };
    thenOrNone(_client->inboxData(_me), this, [this, a, done, trash](std::optional<MailBoxData> inbox) {
        // Nothing has been exchanged yet at this point, so giving up leaves the boxes, counts and
        // queue as they were.
        if (!inbox)
            return done.resolve({});
        a->inbox = std::move(*inbox);
        thenOrNone(_client->sentData(_me), this, [a, done, trash](std::optional<MailBoxData> sent) {
            if (!sent)
                return done.resolve({});
            a->sent = std::move(*sent);
            trash();
        });
    });
    return done.pending();
}

// Makes one notice out of all boxes the answers report as cut. Trash and finished games are named
// only when their answers came.
void MailRoomState::_tellCut(const RefreshAnswers& a)
{
    QString notice;
    const auto box = [&notice](const QString& name, qsizetype shown, qsizetype dropped, bool games) {
        if (dropped > 0)
            notice += mailBoxCutNotice(name, shown, dropped, games);
    };
    box(QStringLiteral("受信箱"), a.inbox.messages.size(), a.inbox.dropped, false);
    box(QStringLiteral("送信箱"), a.sent.messages.size(), a.sent.dropped, false);
    if (a.trash)
        box(QStringLiteral("ゴミ箱"), a.trash->messages.size(), a.trash->dropped, false);
    if (a.finished)
        box(QStringLiteral("完了箱"), a.finished->games.size(), a.finished->dropped, true);
    // Told once, and again only when it changes: a refresh every 15 s would otherwise
    // take the status line from every other word.
    if (notice == _cutNotice)
        return;
    // An empty notice is remembered as well, so a cut that goes away and later returns is told
    // again.
    _cutNotice = notice;
    if (!notice.isEmpty())
        _status = notice;
}

void MailRoomState::_tick()
{
    // No refresh starts while a run is sending; the run makes its own at its end. The beat below
    // goes out either way.
    if (!_sending && _mounted)
        (void)_refreshSilent();
    (void)_client->beatUser(_me);
}

QList<MailMessage> MailRoomState::_list() const
{
    switch (_box) {
    case MailBoxKind::inbox:
        // The message being read stays: marked read, a finished game's result mail would
        // otherwise leave the list before the member has read it.
        return shownOfTab(_inbox, _kindTab, _finishedGids(), true, _selId);
    case MailBoxKind::sent:
        return shownOfTab(_sent, _kindTab, _finishedGids(), false);
    case MailBoxKind::trash:
        return _trash;
    case MailBoxKind::finished:
        // This box holds games, not messages; they are listed by _finList().
        break;
    }
    return {};
}

const QList<MailMessage>& MailRoomState::_boxSource() const
{
    // Static, because a reference to it is returned and must outlive the call.
    static const QList<MailMessage> none;
    switch (_box) {
    case MailBoxKind::inbox:
        return _inbox;
    case MailBoxKind::sent:
        return _sent;
    case MailBoxKind::trash:
        return _trash;
    case MailBoxKind::finished:
        break;
    }
    return none;
}

// Gives the positions of the shown messages within `source`: when the first and third of a box are
// shown, the result is 0 and 2. The finished box gives an empty source and no positions.
QList<qsizetype> MailRoomState::_listAt(QList<MailMessage>& source) const
{
    source = _boxSource();
    QList<qsizetype> at;
    at.reserve(source.size());
    // QList shares its data on copying, so `source` and the box's own list have the same elements
    // in memory, and _firstShown() hands out addresses in that very block. Any non-const access to
    // `source` before the scan would detach it and make the subtraction below meaningless.
    const MailMessage* const first = source.constData();
    (void)_firstShown([&at, first](const MailMessage& m) {
        at.append(&m - first);
        // Refusing each message keeps the scan going to the end of the box.
        return false;
    });
    return at;
}

// The first message of the box shown that `take` takes (none when none does), tested
// as _list() keeps them but without making the list: a box holds thousands.
const MailMessage* MailRoomState::_firstShown(const std::function<bool(const MailMessage&)>& take) const
{
    // The pointer returned below leads into the box's own list, so it must not be kept past a
    // refresh, which replaces that list.
    if (_box == MailBoxKind::finished)
        return nullptr;
    const QList<MailMessage>& source = _boxSource();
    const bool inbox = _box == MailBoxKind::inbox;
    // The trash is shown whole, whatever the kind tab, so the set of finished games is not built
    // for it.
    const QSet<qint64> finished = _box == MailBoxKind::trash ? QSet<qint64>() : _finishedGids();
    const std::optional<qint64> reading = inbox ? _selId : std::nullopt;
    for (const MailMessage& m : source)
        if ((_box == MailBoxKind::trash || isShownOfTab(m, _kindTab, finished, inbox, reading)) && take(m))
            return &m;
    return nullptr;
}

qsizetype MailRoomState::_shownCount() const
{
    // The trash is not filtered, so its size is the count and no scan is needed.
    if (_box == MailBoxKind::trash)
        return _trash.size();
    qsizetype n = 0;
    (void)_firstShown([&n](const MailMessage&) {
        ++n;
        return false;
    });
    return n;
}

// Also null when the selected message is not among those the current box and tab show, not just
// when nothing is selected.
const MailMessage* MailRoomState::_selected() const
{
    if (!_selId)
        return nullptr;
    const qint64 id = *_selId;
    return _firstShown([id](const MailMessage& m) { return m.id == id; });
}

QList<MailFinishedGame> MailRoomState::_finList() const
{
    return filterFinishedByTab(_finished, _kindTab);
}

const MailFinishedGame* MailRoomState::_selectedFin() const
{
    if (_box != MailBoxKind::finished || !_selFinGid)
        return nullptr;
    // A game without a kind matches every tab, and without a chosen tab every game matches. A
    // selected game outside the tab counts as not selected.
    for (const MailFinishedGame& g : _finished)
        if (g.gameId == *_selFinGid && (!_kindTab || g.kind.isEmpty() || g.kind == *_kindTab))
            return &g;
    return nullptr;
}

MailSendQueue MailRoomState::_draftList() const
{
    return _box == MailBoxKind::sent ? _queue : MailSendQueue();
}

MailQueueItem MailRoomState::_curDraft() const
{
    // The row may have left the queue since it was picked, sent or dropped by a refresh; it then
    // no longer counts as selected.
    if (_box == MailBoxKind::sent && _selDraft && _queue.contains(_selDraft))
        return _selDraft;
    return nullptr;
}

// The game a new mail would be about: that of the selected queue row first, then the finished game
// or the message selected. 0 stands for no game.
qint64 MailRoomState::_composeGameId() const
{
    if (const MailQueueItem draft = _curDraft())
        return queueGameId(*draft);
    if (_box == MailBoxKind::finished) {
        const MailFinishedGame* fin = _selectedFin();
        return fin ? fin->gameId : 0;
    }
    const MailMessage* m = _selected();
    return m ? m->gameId : 0;
}

QString MailRoomState::_composeTo() const
{
    // A selected queue row decides the recipient: the opponent for a move, the addressee for a
    // mail. Otherwise it follows from the selection and the box.
    if (const MailQueueItem draft = _curDraft()) {
        if (const auto* move = std::get_if<MailMoveDraft>(draft.get()))
            return move->opponent;
        return std::get<MailDraft>(*draft).to;
    }
    return composeRecipient(_selectedFin(), _me, _selected(), _box == MailBoxKind::sent, _box == MailBoxKind::trash);
}

QString MailRoomState::_boxTitle() const
{
    const auto counted = [](const QString& name, qsizetype n) {
        // With 12 messages, the inbox title begins 受信箱（12）.
        return name + QStringLiteral("（") + QString::number(n) + QStringLiteral("）");
    };
    switch (_box) {
    case MailBoxKind::finished:
        return counted(QStringLiteral("完了箱"), _finList().size());
    case MailBoxKind::trash:
        return counted(QStringLiteral("ゴミ箱"), _shownCount()) + QStringLiteral("（行をダブルクリック＝元の箱へ戻す）");
    case MailBoxKind::sent:
        return counted(QStringLiteral("送信箱"), _shownCount()) + QStringLiteral("（行をダブルクリック＝ゴミ箱へ）");
    case MailBoxKind::inbox:
        break;
    }
    return counted(QStringLiteral("受信箱"), _shownCount()) + QStringLiteral("（行をダブルクリック＝ゴミ箱へ）");
}

// The flag is true only for a text set in _viewText, which goes before anything selected.
std::pair<QString, bool> MailRoomState::_msgViewText() const
{
    if (!_viewText.isEmpty())
        return {_viewText, true};
    switch (_box) {
    case MailBoxKind::finished: {
        const MailFinishedGame* game = _selectedFin();
        return {game ? finishedSummary(*game) : QString(), false};
    }
    case MailBoxKind::sent: {
        const MailMessage* m = _selected();
        return {m ? mailBodyShown(*m) : QString(), false};
    }
    case MailBoxKind::inbox:
    case MailBoxKind::trash:
        break;
    }
    // Without a selection the box's first message shows.
    const MailMessage* selected = _selected();
    // Looked up only without a selection, and as a single message, so the whole list is not built
    // for one text.
    const MailMessage* first = selected ? nullptr : _firstShown([](const MailMessage&) { return true; });
    return {inboxPaneBody(first ? QList<MailMessage>{*first} : QList<MailMessage>(), selected), false};
}

const MailProfile* MailRoomState::_profileOf(const QString& member) const
{
    // The pointer leads into one of these maps and holds only until the next refresh exchanges
    // them.
    for (const QMap<QString, MailProfile>& profiles : _profileMaps)
        if (const auto it = profiles.constFind(member); it != profiles.constEnd())
            return &*it;
    return nullptr;
}

QSet<qint64> MailRoomState::_finishedGids() const
{
    return finishedGids(_finished);
}

const KvRoomColors& MailRoomState::_rc() const
{
    return korvane_rooms::kvMailRoomColorsOf(_kindTab.value_or(QStringLiteral("friendly")));
}

QString MailRoomState::_condsOwner() const
{
    // The id is 0 when there is no client or it has no member; the owner is then worked out from 0
    // and the name.
    const qint64 id = _client && _client->member() ? _client->member()->userid : 0;
    return mailCondsOwner(id, _me);
}

// All selections go with the box, since an id picked in one box could otherwise be looked up in
// another.
void MailRoomState::_switchBox(MailBoxKind box)
{
    _box = box;
    _selId.reset();
    _selFinGid.reset();
    _selDraft = nullptr;
    _status.clear();
    _viewText.clear();
    _update();
}

void MailRoomState::_toggleTrashBox()
{
    _switchBox(_box == MailBoxKind::trash ? MailBoxKind::inbox : MailBoxKind::trash);
}

void MailRoomState::_switchKind(const QString& kind)
{
    _kindTab = kind;
    _selId.reset();
    _selFinGid.reset();
    _selDraft = nullptr;
    _viewText.clear();
    _update();
}

void MailRoomState::_togglePanels()
{
    _panelsHidden = !_panelsHidden;
    _update();
}

Pending<std::monostate> MailRoomState::_selectRow(const MailMessage& message)
{
    // Set before the message is marked read, because the inbox filter keeps the message being read
    // by this id.
    _selId = message.id;
    _selDraft = nullptr;
    _status.clear();
    _viewText.clear();
    _update();
    // Just an unread inbox message goes on to the server; in the other cases the selection is all
    // there is to do.
    if (_box == MailBoxKind::sent || _box == MailBoxKind::trash || !message.unread)
        return Pending<std::monostate>::resolved({});
    Promise<std::monostate> done;
    // Copied, as the reference may lead into a list that the refresh replaces before the last
    // callback runs.
    const qint64 id = message.id;
    _client->inboxRead(id, _me).onDone(this, [this, done, id](const Outcome<std::monostate>& read) {
        if (!read.ok() || !_mounted)
            return done.resolve({});
        _refreshSilent().onDone(this, [this, done, id](const Outcome<std::monostate>&) {
            // The member may have picked another message while the requests were out.
            if (_mounted && _selId == id)
                _update();
            done.resolve({});
        });
    });
    return done.pending();
}

void MailRoomState::_selectDraft(const MailQueueItem& item)
{
    _selDraft = item;
    _selId.reset();
    _status.clear();
    _viewText.clear();
    _update();
}

void MailRoomState::_selectFin(qint64 gameId)
{
    _selFinGid = gameId;
    _status.clear();
    _viewText.clear();
    _update();
}

Pending<std::monostate> MailRoomState::_trashDouble(const MailMessage& message)
{
    // Nothing moves while a run is sending, and finished games have no trash.
    if (_box == MailBoxKind::finished || _sending)
        return Pending<std::monostate>::resolved({});
    // Settled before the request, so the message shown later fits what was asked even if the
    // member changes the box meanwhile.
    const bool restore = _box == MailBoxKind::trash;
    const Pending<std::monostate> call =
        restore ? _client->trashRestore(message.id, _me)
                : _client->moveToTrash(_box == MailBoxKind::inbox ? QStringLiteral("inbox") : QStringLiteral("sent"),
                                       message.id, _me);
    Promise<std::monostate> done;
    call.onDone(this, [this, done, restore](const Outcome<std::monostate>& o) {
        if (!o.ok()) {
            // Only a refusal by the server has its text shown; other failures end quietly with the
            // selection kept.
            if (_mounted && o.failure().kind == Failure::Kind::mailApi) {
                _status = o.failure().text;
                _update();
            }
            return done.resolve({});
        }
        if (!_mounted)
            return done.resolve({});
        _status = restore ? QStringLiteral("元の箱へ戻しました")
                          : QStringLiteral("ゴミ箱に入れました（ダブルクリックで元に戻せます）");
        // The message has left this box, so the selection goes before the refresh brings the new
        // lists.
        _selId.reset();
        _update();
        _refreshSilent().onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
    });
    return done.pending();
}

void MailRoomState::_roomMoveToKind(const QString& kind)
{
    _kindTab = kind;
    _selId.reset();
    _selFinGid.reset();
    _viewText.clear();
    _update();
}

void MailRoomState::setComposeTitle(const QString& text)
{
    // The compose text is stored together with the queue, so typing marks the queue as changed. No
    // changed() is emitted from here directly.
    _title = text;
    _queueDirty();
}

void MailRoomState::setComposeBody(const QString& text)
{
    _body = text;
    _queueDirty();
}

void MailRoomState::composeTouched()
{
    _queueDirty();
}
