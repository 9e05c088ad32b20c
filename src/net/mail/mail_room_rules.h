#pragma once

#include "net/mail/mail_box_data.h"
#include "net/mail/mail_finished_data.h"
#include "net/mail/mail_move_draft.h"
#include "net/mail/mail_queue_data.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

// The four boxes of the mail room.
enum class MailBoxKind { inbox, sent, trash, finished };

// An unsent mail of the send queue; game id 0 is a plain mail.
struct MailDraft {
    QString to;
    QString title;
    QString body;
    qint64 gameId = 0;

    friend bool operator==(const MailDraft&, const MailDraft&) = default;
};

// One row of the send queue. Rows are shared and never changed: the room keeps a selected
// row by its identity (the pointer), so an equal row made later is another row.
using MailQueueValue = std::variant<MailDraft, MailMoveDraft>;
using MailQueueItem = std::shared_ptr<const MailQueueValue>;
using MailSendQueue = QList<MailQueueItem>;

// The mail room's rules: which kind tab opens, what the boxes list, how rows read, how the
// send queue is restored and reconciled with the server, and the member's record counts.
namespace mail_room_screen {

// "ranking", "friendly", "free": the fixed order of the kinds.
const QStringList& mailKinds();
// "ルカノ", "交遊", "自由"; "全部" for any other key.
QString mailKindLabel(const QString& kind);

// The kind tab the room opens on: the entry room's kind when allowed, else friendly when
// allowed, else the first allowed kind; none when no kind is allowed.
std::optional<QString> initialKind110(const QString& roomName, const QStringList& allowed);
// The allowed kinds in the fixed order.
QStringList kindButtons110(const QStringList& allowed);

// The stored queue's items: unreadable ones are dropped, the order kept.
MailSendQueue queueFromJson(const Json& value);
// One stored item: a mail, a move, a pass or an endgame proposal; null for anything else.
MailQueueItem draftFromJson(const Json& value);
MailQueueItem queueItem(MailQueueValue value);
// The game id of either kind of row.
qint64 queueGameId(const MailQueueValue& item);

// Queued moves of finished games leave; mails stay, even of a finished game.
MailSendQueue dropFinishedQueued(const MailSendQueue& queue, const QSet<qint64>& gameIds);
// Endgame rows follow the server's pending sends: rows it no longer lists go, and one row
// is appended per listed game that has none, while the queue holds fewer rows than its
// bound; `waiting` counts those left out. Unchanged without an answer.
MailSendQueue syncEgPendingQueue(const MailSendQueue& queue, const std::optional<QList<MailEgPending>>& pending,
                                 qsizetype* waiting = nullptr);
// One endgame row per game, as a game has one proposal to send: of a game's endgame rows the
// first that `there` holds stays, else the first; the others leave. Other rows stay, in
// order.
MailSendQueue oneEndgameRowPerGame(const MailSendQueue& queue, const QSet<const MailQueueValue*>& there);
// Games with a queued move or pass (not an endgame proposal).
QSet<qint64> queuedBlockingGids(const MailSendQueue& queue);
// The ids of the finished games, 0 left out.
QSet<qint64> finishedGids(const QList<MailFinishedGame>& games);

// Items of the kind tab: every item without a tab, else those of the tab or of no kind.
QList<MailMessage> filterByKindTab(const QList<MailMessage>& messages, const std::optional<QString>& kindTab);
QList<MailFinishedGame> filterFinishedByTab(const QList<MailFinishedGame>& games, const std::optional<QString>& kindTab);
// Without the notices of finished games: kept are plain mails, personal ones, unread ones
// when `keepUnread`, those of games not finished, and the one being read (`reading`).
QList<MailMessage> excludeFinishedGames(const QList<MailMessage>& messages, const QSet<qint64>& finished,
                                        bool keepUnread, std::optional<qint64> reading = std::nullopt);
// Both in one pass: excludeFinishedGames(filterByKindTab(messages, kindTab), …).
QList<MailMessage> shownOfTab(const QList<MailMessage>& messages, const std::optional<QString>& kindTab,
                              const QSet<qint64>& finished, bool keepUnread, std::optional<qint64> reading = std::nullopt);
// Whether one message is among those shownOfTab keeps.
bool isShownOfTab(const MailMessage& message, const std::optional<QString>& kindTab, const QSet<qint64>& finished,
                  bool keepUnread, std::optional<qint64> reading = std::nullopt);

QString finishedOpponent(const MailFinishedGame& game, const QString& me);
// The name a message row shows in the box.
QString listPartyName(const MailMessage& message, MailBoxKind box, const QString& me);
// The recipient of a mail written now for the selected game or message.
QString composeRecipient(const MailFinishedGame* finished, const QString& me, const MailMessage* selected,
                         bool sentBox, bool trashBox);

// "#" + the id; empty below 1.
QString rowGameLabel(qint64 gameId);
// The subject of a message row: a game's own title prefix is left out.
QString mailRowSubject(const QString& title, qint64 gameId);
QString draftRowSubject(const MailQueueValue& item);
QString finishedDateOf(const MailFinishedGame& game);
// "YYYY-MM-DD HH:MM:SS" (or with "T") as "YY/MM/DD HH:MM:SS"; other texts as they are.
QString formatMailDate(const QString& text);

// The list is laid out at its least width and scrolls sideways below it.
inline constexpr int kMailListMinWidth = 680;
bool mailListNeedsHScroll348(qreal width);

// Unread messages that carry a record; for a tab, those of the kind or of no kind.
int unprocessedKifuCount(const QList<MailMessage>& messages);
int unprocessedKifuCountForTab(const QList<MailMessage>& messages, const QString& kind);

// The allowed kinds one may seek or designate a game in: friendly and free.
QStringList seekKindCandidates(const QStringList& allowed);
bool designateAvailable(const QStringList& allowed);

// [wins, losses, draws] of the member in the games.
QList<int> mailRecordCounts(const QList<MailFinishedGame>& games, const QString& me);
QList<int> mailStatsForTab(const QList<MailFinishedGame>& games, const std::optional<QString>& kindTab,
                           const QString& me);

}  // namespace mail_room_screen
