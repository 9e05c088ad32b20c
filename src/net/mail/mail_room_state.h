#pragma once

#include "net/mail/mail_box_data.h"
#include "net/mail/mail_finished_data.h"
#include "net/mail/mail_room_rules.h"
#include "util/async/clock.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class MailAnticipationClient;
struct KvRoomColors;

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
    const MailMessage* _selected() const;
    QList<MailFinishedGame> _finList() const;
    const MailFinishedGame* _selectedFin() const;
    MailSendQueue _draftList() const;
    MailQueueItem _curDraft() const;
    qint64 _composeGameId() const;
    QString _composeTo() const;
    QString _boxTitle() const;
    QSet<qint64> _finishedGids() const;
    const KvRoomColors& _rc() const;
    QString _condsOwner() const;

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

    // The compose fields' texts (edited by the compose panel).
    void setComposeTitle(const QString& text);
    void setComposeBody(const QString& text);

    MailAnticipationClient* _client = nullptr;
    QString _me;
    QString _entryRoom;
    QStringList _allowed;

    QList<MailMessage> _inbox;
    QList<MailMessage> _sent;
    MailSendQueue _queue;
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
    QMap<QString, MailProfile> _profiles;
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

signals:
    void changed();

private:
    void _readConds();
    void _update();
    void _applyQueue(const MailQueueData& stored);

    bool _mounted = true;
    Timer _refreshTimer;
};
