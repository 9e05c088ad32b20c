#pragma once

#include "net/mail/mail_box_data.h"
#include "net/mail/mail_finished_data.h"
#include "net/mail/mail_queue_reader.h"
#include "net/mail/mail_room_rules.h"
#include "util/async/clock.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"
#include "util/store/mail_unanswered_store.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <span>
#include <utility>
#include <variant>

class MailAnticipationClient;
struct KvRoomColors;
struct MailGameSeat;

// What one send run leaves to tell: the messages to show in order, the games answered at
// once by the opponent's anticipation, and the games a pass brought into negotiation.
struct MailSendReport {
    QStringList messages;
    QList<qint64> answered;
    QList<qint64> negotiation;
};

// The mail room's state and its actions on the server: the boxes as last refreshed, the
// send queue, the box and kind shown, the selections, the counts and the status line.
// Every change ends with one changed() (one update of the page). Work that waits on the
// server goes on only while the room is mounted.
class MailRoomState : public QObject {
    Q_OBJECT
public:
    // The client stays the caller's; it must outlive the state.
    MailRoomState(MailAnticipationClient* client, const QString& memberName, const QString& entryRoom,
                  const QStringList& allowedKinds, QObject* parent = nullptr);
    ~MailRoomState() override;

    // Start-up: the close guard, the kind tab, the saved conditions and the 15 s timer.
    void initState();
    // After the first frame: the queue is loaded, then the first refresh runs.
    Pending<std::monostate> startLoading();
    // The room has closed: nothing changes any more, the guard and timer are released.
    void dispose();
    bool mounted() const { return _mounted; }

    Pending<std::monostate> _refreshSilent();
    Pending<std::monostate> _loadQueue();
    // One tick of the 15 s timer.
    void _tick();

    // Getters of what the list shows and what is selected.
    QList<MailMessage> _list() const;
    // The same as places in `source` (the box's list as now): a box holds thousands, and
    // a list of places is made without copying a mail.
    QList<qsizetype> _listAt(QList<MailMessage>& source) const;
    const MailMessage* _selected() const;
    QList<MailFinishedGame> _finList() const;
    const MailFinishedGame* _selectedFin() const;
    MailSendQueue _draftList() const;
    MailQueueItem _curDraft() const;
    qint64 _composeGameId() const;
    QString _composeTo() const;
    QString _boxTitle() const;
    // The message view's text and whether its lines are coloured: a text put there, else
    // the selection's text by the box shown.
    std::pair<QString, bool> _msgViewText() const;
    QSet<qint64> _finishedGids() const;
    const KvRoomColors& _rc() const;
    QString _condsOwner() const;
    // The saved conditions of the kind the shown tab works on; none without such a kind
    // or without a saved map.
    std::optional<Json> _condsSaved() const;
    // Keeps the kind's map for the visit and stores it at once; a failing store is
    // ignored.
    void _setCondsSaved(const QString& kind, const Json& map);

    // Actions of the list and the buttons.
    void _switchBox(MailBoxKind box);
    void _toggleTrashBox();
    void _switchKind(const QString& kind);
    void _togglePanels();
    Pending<std::monostate> _selectRow(const MailMessage& message);
    void _selectDraft(const MailQueueItem& item);
    void _selectFin(qint64 gameId);
    Pending<std::monostate> _trashDouble(const MailMessage& message);
    // The room move's choice of a kind: shown without a selected message or game.
    void _roomMoveToKind(const QString& kind);

    // The compose fields' texts (edited by the compose panel); each edit, and a move of
    // the cursor, asks for a save.
    void setComposeTitle(const QString& text);
    void setComposeBody(const QString& text);
    void composeTouched();

    // The send queue kept on the server: a save 900 ms after the last change; a save at
    // once unless nothing changed since the last one.
    void _queueDirty();
    Pending<std::monostate> _saveQueueNow();
    // 保存, 消去 and 取消 of the compose panel and the message view. 保存 into a queue at
    // its bound is refused with a word, and what was typed stays.
    void _saveCompose();
    void _eraseCompose();
    void _takeBack();
    // The board handed a queued move or pass back with other lines: `copy` takes the
    // draft's place in the queue, with its request outstanding. False when the draft is no
    // longer queued.
    bool _replaceDraft(const MailQueueItem& draft, const MailQueueItem& copy);
    // A queue at its bound takes no row more.
    bool _queueFull() const;
    // A move, pass or endgame proposal the board handed back, queued at the end (a proposal
    // in place of the game's earlier one); null when the queue is at its bound.
    MailQueueItem _queueDraft(const MailMoveDraft& draft);
    // The phrase menu: the phrase at the end of the body.
    void _insertToBody(const QString& phrase);
    // 返信: the compose fields quote the selected received mail.
    void _reply();

    // One run of 送信: none when a run is already going or the queue is empty. The run
    // tells its progress (sendProgress) and the end of its requests (sendHandled), then
    // saves the queue, refreshes, and answers what is to be told.
    Pending<std::optional<MailSendReport>> _sendQueued();
    // A mail about a game: attached to the game when the member sits in it, else an
    // ordinary mail naming the game.
    Pending<std::monostate> _sendGameMessage(const MailDraft& mail);

    MailAnticipationClient* _client = nullptr;
    QString _me;
    QString _entryRoom;
    QStringList _allowed;

    QList<MailMessage> _inbox;
    QList<MailMessage> _sent;
    MailSendQueue _queue;
    // The rows of the server's queue beyond the rows a queue holds: kept as read, written
    // back after the queue's own, and taken into the queue as its rows leave.
    MailSendQueue _queueTail;
    bool _queueLoaded = false;
    bool _queueLoading = false;  // a load of the stored queue is under way
    MailBoxKind _box = MailBoxKind::inbox;
    bool _panelsHidden = false;
    qreal _fontSize = 13;
    QList<MailFinishedGame> _finished;
    QList<MailMessage> _trash;
    std::optional<qint64> _selFinGid;
    std::optional<QString> _kindTab;
    std::optional<qint64> _selId;
    QString _viewText;
    // The saved seek conditions per kind, repaired; null for a kind without any.
    QMap<QString, std::shared_ptr<const Json>> _conds;
    // The profiles each box named, the one that wins first (finished games, trash, inbox,
    // sent box): boxes name thousands, so they are looked up in turn, never merged.
    QList<QMap<QString, MailProfile>> _profileMaps;
    // The profile of `member` as the boxes name it; null for none.
    const MailProfile* _profileOf(const QString& member) const;
    MailQueueItem _selDraft;
    qint64 _applyCount = 0;
    qint64 _applyRemaining = 0;
    qint64 _applyOngoing = 0;
    qint64 _desApplied = 0;
    qint64 _desReceived = 0;
    bool _sending = false;
    QString _status;
    QString _title;
    QString _body;
    QString _sendProgress;  // the progress dialog's text while a run goes on

signals:
    void changed();
    void sendProgress(const QString& text);
    void sendHandled();

private:
    struct RefreshAnswers;
    // A box that held more than the room keeps is told on the status line.
    void _tellCut(const RefreshAnswers& answers);
    void _readConds();
    void _update();
    void _applyQueue(const MailStoredQueue& stored);
    // The server's queue read again before a run sends anything, once no save is under
    // way, and merged with the room's (mail_room_stored.cpp); fails, changing nothing,
    // when it cannot be read. A save reads it the same way first (_readAndMerge).
    Pending<std::monostate> _readServerQueue();
    Pending<std::monostate> _readAndMerge();
    void _mergeStored(const MailStoredQueue& stored);
    // The whole queue as the room holds it: its rows up to the bound, the rest after them.
    void _setWholeQueue(const MailSendQueue& rows);
    // Rows beyond the bound move into a queue that has room; false when none did.
    bool _refillFromTail();
    // Each row's text, made once per row.
    QList<MailRowText> _textsOf(const MailSendQueue& rows);
    // What the server's queue held for sure is now `rows`, saved or read.
    void _serverHolds(std::shared_ptr<const MailRowCounts> rows);
    // The rows the server's queue held as last known, given what it holds now: what the
    // room last read or saved for sure, or a save whose answer never came when the server
    // holds just that; else what it last knew, with, of each text, as many rows of such a
    // save as the server holds: that save was most likely taken.
    std::shared_ptr<const MailRowCounts> _serverKnownFor(const MailRowCounts& now) const;
    // Runs `next` once no save of the queue is under way.
    void _afterSaves(std::function<void()> next);
    // The word on rows another room sent, took back or added, and on a queue cut at its
    // bound.
    void _tellStored(qsizetype removed, qsizetype added);
    const MailMessage* _firstShown(const std::function<bool(const MailMessage&)>& take) const;
    qsizetype _shownCount() const;
    // The list of mails of the box shown (none for the finished games).
    const QList<MailMessage>& _boxSource() const;

    struct SendRun;
    void _sendNext(const std::shared_ptr<SendRun>& run);
    // `moves` is the game's move count read just before, remembered if no answer comes.
    void _sendDraft(const std::shared_ptr<SendRun>& run, const MailQueueItem& head, const MailMoveDraft& draft,
                    qint64 moves);
    void _draftDone(const std::shared_ptr<SendRun>& run, const MailQueueItem& head, const MailMoveDraft& draft,
                    const Outcome<std::monostate>& sent);
    // The run's mails of the game, attached one after the other; then the next row.
    void _sendAttached(const std::shared_ptr<SendRun>& run, qint64 gameId, int colour);
    // A mail that went with its game has its answer: taken, refused, or refused and kept back.
    void _attachedDone(const std::shared_ptr<SendRun>& run, const MailQueueItem& mail, const Outcome<std::monostate>& o);
    void _sendLeftovers(const std::shared_ptr<SendRun>& run);
    void _sendStep(const std::shared_ptr<SendRun>& run);
    void _sendStopped(const std::shared_ptr<SendRun>& run, const Failure& failure);
    void _sendEnded(const std::shared_ptr<SendRun>& run);

    // The requests this room follows (mail_room_unanswered.cpp, whose head gives the rule
    // they keep). Where the row's request is in _requests; -1 when none judges it.
    qsizetype _requestAt(const MailQueueItem& row) const;
    // A request for the row goes out now, `moves` the game's count then: its entry is
    // written first, with the answers not written yet, unless it was written with an
    // earlier mail's. A mail's is written with those of the mails `ahead` of it in the run
    // that have none yet, a slice at a time.
    void _requestGoes(const MailQueueItem& row, qint64 moves, std::span<const MailQueueItem> ahead = {});
    // Its answer came, taken or refused; the row leaves the queue.
    void _requestAnswered(const MailQueueItem& row, mail_unanswered_store::Answer answer);
    // Refused and kept back: the row waits in the queue as any other, its request spent.
    void _requestSpent(const MailQueueItem& row);
    // Entries written ahead whose requests did not go, as the run ended first, are spent.
    void _requestsNotGone();
    // The requests of those marks are no longer followed.
    void _dropRequests(const QStringList& ids);
    // Writes the answers and spent entries not written yet, with `change`.
    void _writeRequests(mail_unanswered_store::Change change = {});
    // Requests whose rows the room no longer holds (taken back, dropped by a refresh, sent
    // or removed by another room, decided by a run) judge them no more from here.
    void _sweepHeld();
    // Whether a request this room follows judges a row it no longer holds.
    bool _requestsLetGo();
    // The rows a run going on holds outside the queue: the mails it attaches, the rows it
    // keeps back.
    MailSendQueue _runHeld() const;
    // A read of the server's whole queue: the requests this room follows and the entries
    // others wrote are matched with the rows, and those whose rows are gone are spent.
    void _followStored(const MailStoredQueue& server);
    // A save the server took of `written`: that is what its queue holds now.
    void _serverTook(const MailSendQueue& written, std::shared_ptr<const MailRowCounts> counts);
    // The fingerprint of a row's action, found by the row's text.
    QString _printOf(const MailRowText& text, const MailQueueValue& row);
    QString _printOf(const MailQueueItem& row);
    // A mail the run does not send: answered before (told, and it leaves), or without an
    // answer and not told yet (told, and kept back).
    bool _mailDecided(const std::shared_ptr<SendRun>& run, const MailQueueItem& row);
    // Tells the member of a request that cannot be known to have arrived; the next run
    // sends it.
    void _tellUnsure(const std::shared_ptr<SendRun>& run, const MailQueueItem& row);
    // A row whose request the member has not been told of: told now and kept back unsent.
    bool _holdUnsure(const std::shared_ptr<SendRun>& run, const MailQueueItem& row);

    // The queue document as the ordered writer writes it, in its two parts: the rows'
    // texts are kept while the rows stay the same, so a keystroke writes only the compose
    // part. Two documents are the same when both are.
    struct QueueText {
        std::shared_ptr<const QList<MailRowText>> items;
        std::string compose;

        friend bool operator==(const QueueText& a, const QueueText& b)
        {
            return a.compose == b.compose && (a.items == b.items || *a.items == *b.items);
        }
    };
    QueueText _queueText();
    static std::shared_ptr<const QueueText> _queueTextOf(QList<MailRowText> items, std::string compose);
    // The body of a save, written a share a turn: a queue may be megabytes.
    Pending<QByteArray> _saveBodyOf(std::shared_ptr<const QueueText> text);

    // The entries of a run's mails written at once, before the first of them goes.
    static constexpr qsizetype kMailsWrittenAhead = 16;
    // Rows let go in one turn: a thousand long rows take a while.
    static constexpr qsizetype kRowsReleasedATurn = 100;
    bool _mounted = true;
    // A request that went out, judging one row until the server's queue no longer holds it.
    struct Request {
        QString id;
        QString fingerprint;
        qint64 moves = -1;  // the game's move count when it went out
        mail_unanswered_store::Answer answer = mail_unanswered_store::Answer::none;
        bool told = false;  // the member was told of this request: the next run sends it
        MailQueueItem row;  // the row it judges, as the room last held it
        bool held = true;   // the room holds that row (in its queue, or a run holds it)
        bool went = true;   // false while written ahead of its request, in a run
    };
    QList<Request> _requests;  // oldest first
    mail_unanswered_store::Change _unwritten;  // answers and spent entries to write
    // The rows that stand for rows of the server's queue, as last known.
    QHash<const MailQueueValue*, MailQueueItem> _onServer;
    QHash<MailRowText, QString> _prints;  // each text's fingerprint, made once
    std::shared_ptr<SendRun> _run;  // the run going on, which holds rows outside the queue
    QString _cutNotice;  // the word on boxes shown in part, as last told
    Timer _refreshTimer;
    Timer _saveTimer;
    std::shared_ptr<const QueueText> _savedPayload;  // last saved or loaded; null after a failed save
    MailSendQueue _itemsRows;  // the rows the kept texts were made of, the tail's after the queue's
    std::shared_ptr<const QList<MailRowText>> _itemsTexts;
    QHash<const MailQueueValue*, MailRowText> _rowTexts;  // each row's text, rows being immutable
    // What the server's queue held as last known for sure (after a load, a read, or a save
    // it took), and the saves since whose fate is not known, with the rows they wrote.
    std::shared_ptr<const MailRowCounts> _serverKnown;
    struct SaveWritten {
        std::shared_ptr<const MailRowCounts> counts;
        MailSendQueue rows;
    };
    QList<SaveWritten> _serverMaybe;
    bool _saveUnderWay = false;  // saves go one at a time, each read and written
    Promise<std::monostate> _savesIdle;  // resolved when the save under way has ended
    std::optional<Promise<std::monostate>> _saveNext;  // the one save asked for while one was under way
    bool _runEnding = false;  // the run's closing refresh is being started
    qsizetype _endgamesWaitingTold = 0;  // endgame proposals left out at the bound, as last told
};
