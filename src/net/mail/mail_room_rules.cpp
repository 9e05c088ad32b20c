/*
 * Decides what the mail room lists, how its rows read and which rows its send queue keeps, from
 * values handed in and without state of its own. Stored JSON becomes queue rows through
 * queueFromJson; the later queue steps return new lists that share the surviving row pointers, so
 * a row keeps its identity through them. The message filters rest on two shared tests, one for the
 * kind tab and one for finished games, so a whole list and a single message are judged alike. The
 * record counts use the same tab test.
 */
#include "net/mail/mail_room_rules.h"

#include "net/mail/mail_bounds.h"
#include "net/mail/mail_game_core.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace mail_room_screen {

namespace {

// Text over the bound is cut to its first `bound` UTF-16 units; the row itself is not refused.
QString draftText(const Json& map, const char* key, qsizetype bound)
{
    return kvjson::stringOr(map, key).left(bound);
}

bool isEndgameRow(const MailQueueItem& item)
{
    const auto* move = std::get_if<MailMoveDraft>(item.get());
    return move && move->endgame;
}

// An item without a kind belongs to each tab, so it can't vanish from the room whichever tab is
// open.
template <class T>
bool isOfKindTab(const T& item, const std::optional<QString>& kindTab)
{
    return !kindTab || item.kind.isEmpty() || item.kind == *kindTab;
}

template <class T>
QList<T> ofKindTab(const QList<T>& items, const std::optional<QString>& kindTab)
{
    if (!kindTab)
        return items;
    QList<T> kept;
    for (const T& item : items)
        if (isOfKindTab(item, kindTab))
            kept << item;
    return kept;
}

// One reason is enough to keep a message. Without a `reading` id the last comparison is false, as
// an empty optional equals no number.
bool keptBesideFinished(const MailMessage& m, const QSet<qint64>& finished, bool keepUnread,
                        std::optional<qint64> reading)
{
    return m.gameId == 0 || m.personal || (keepUnread && m.unread) || !finished.contains(m.gameId) || m.id == reading;
}

}  // namespace

const QStringList& mailKinds()
{
    static const QStringList kinds{QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")};
    return kinds;
}

QString mailKindLabel(const QString& kind)
{
    if (kind == QLatin1String("ranking"))
        return QStringLiteral("ルカノ");
    if (kind == QLatin1String("friendly"))
        return QStringLiteral("交遊");
    if (kind == QLatin1String("free"))
        return QStringLiteral("自由");
    return QStringLiteral("全部");
}

// The fallback follows the fixed order of the kinds, not the order of `allowed`: with "free" and
// "ranking" allowed and an unmatched room name, "ranking" opens. Keys outside the fixed kinds
// count as none.
std::optional<QString> initialKind110(const QString& roomName, const QStringList& allowed)
{
    QString named;
    if (roomName == QStringLiteral("ルカノランキング戦"))
        named = QStringLiteral("ranking");
    else if (roomName == QStringLiteral("交遊メール対局"))
        named = QStringLiteral("friendly");
    else if (roomName == QStringLiteral("自由メール対局"))
        named = QStringLiteral("free");
    if (!named.isEmpty() && allowed.contains(named))
        return named;
    if (allowed.contains(QStringLiteral("friendly")))
        return QStringLiteral("friendly");
    const QStringList buttons = kindButtons110(allowed);
    if (buttons.isEmpty())
        return std::nullopt;
    return buttons.first();
}

QStringList kindButtons110(const QStringList& allowed)
{
    QStringList kinds;
    for (const QString& kind : mailKinds())
        if (allowed.contains(kind))
            kinds << kind;
    return kinds;
}

MailSendQueue queueFromJson(const Json& value)
{
    MailSendQueue items;
    if (!value.is_array())
        return items;
    for (const Json& element : value) {
        // The bound counts rows already read, so unreadable elements take up no room; what follows
        // once it is reached is not looked at.
        if (items.size() >= mail_bounds::kQueueItems)
            break;
        if (MailQueueItem item = draftFromJson(element))
            items << item;
    }
    return items;
}

MailQueueItem draftFromJson(const Json& value)
{
    if (!value.is_object())
        return nullptr;
    const QString kind = kvjson::stringOr(value, "kind");
    if (kind == QLatin1String("mail")) {
        MailDraft draft;
        draft.to = draftText(value, "to", mail_bounds::kMaxWordChars);
        draft.title = draftText(value, "title", mail_bounds::kTitleChars);
        draft.body = draftText(value, "body", mail_bounds::kBodyChars);
        // A mail stored without a game id is still restored, as a plain mail with id 0.
        const Json* gameId = kvjson::member(value, "game_id");
        draft.gameId = gameId ? num_read::asIntOr(*gameId, 0) : 0;
        return queueItem(std::move(draft));
    }
    if (kind == QLatin1String("move") || kind == QLatin1String("pass") || kind == QLatin1String("endgame")) {
        // A move that can't be read falls through to the null at the end, and queueFromJson then
        // skips it.
        const Outcome<MailMoveDraft> move = mail_game_core::moveDraftFromJson(value);
        if (move.ok())
            return queueItem(move.value());
    }
    return nullptr;
}

// Each call makes a new pointer, hence a new row by identity even for equal contents. Carry the
// existing item along where a selection or a pointer comparison must survive.
MailQueueItem queueItem(MailQueueValue value)
{
    return std::make_shared<const MailQueueValue>(std::move(value));
}

qint64 queueGameId(const MailQueueValue& item)
{
    // Both row types must have a `gameId` member; a further type in the variant without one would
    // not compile here.
    return std::visit([](const auto& row) -> qint64 { return row.gameId; }, item);
}

MailSendQueue dropFinishedQueued(const MailSendQueue& queue, const QSet<qint64>& gameIds)
{
    MailSendQueue kept;
    for (const MailQueueItem& item : queue) {
        // Endgame proposals are move drafts as well, so they leave together with the moves and
        // passes.
        const auto* move = std::get_if<MailMoveDraft>(item.get());
        if (!move || !gameIds.contains(move->gameId))
            kept << item;
    }
    return kept;
}

MailSendQueue syncEgPendingQueue(const MailSendQueue& queue, const std::optional<QList<MailEgPending>>& pending,
                                 qsizetype* waiting)
{
    // Reset before the early return, so the caller doesn't read an old count when there was no
    // answer.
    if (waiting)
        *waiting = 0;
    // No answer differs from an empty list: the first leaves the queue alone, the second removes
    // its endgame rows.
    if (!pending)
        return queue;
    QSet<qint64> pendingGids;
    for (const MailEgPending& entry : *pending)
        pendingGids.insert(entry.gameId);
    MailSendQueue kept;
    QSet<qint64> noted;
    for (const MailQueueItem& item : queue) {
        if (isEndgameRow(item)) {
            const qint64 gid = queueGameId(*item);
            if (!pendingGids.contains(gid))
                continue;
            // The game is noted so that no second row is appended for it below. Rows already
            // queued twice for one game both pass here; oneEndgameRowPerGame is what reduces them.
            noted.insert(gid);
        }
        // Rows already in the queue are kept even beyond the bound; the bound limits only the
        // appended ones.
        kept << item;
    }
    for (const MailEgPending& entry : *pending) {
        if (noted.contains(entry.gameId))
            continue;
        // Noted before the room is checked, so a game listed twice counts once. With a full queue
        // and new entries for games 7, 7 and 8, `waiting` becomes 2.
        noted.insert(entry.gameId);
        // The proposal waits on the server until the queue has room.
        if (kept.size() >= mail_bounds::kQueueItems) {
            if (waiting)
                ++*waiting;
            // The loop goes on instead of stopping, because the remaining entries must still be
            // counted.
            continue;
        }
        MailMoveDraft row;
        row.gameId = entry.gameId;
        row.color = entry.color;
        row.endgame = true;
        row.opponent = entry.opponent;
        kept << queueItem(std::move(row));
    }
    return kept;
}

// The first pass picks the row to stay for each game, the second copies the queue in order without
// the others. For rows A, B, C of one game with B and C in `there`, A is picked first, B replaces
// it, and C does not replace B.
MailSendQueue oneEndgameRowPerGame(const MailSendQueue& queue, const QSet<const MailQueueValue*>& there)
{
    // Plain pointers are enough here: `queue` holds the rows for the whole call.
    QHash<qint64, const MailQueueValue*> kept;
    for (const MailQueueItem& item : queue) {
        if (!isEndgameRow(item))
            continue;
        const auto it = kept.find(queueGameId(*item));
        if (it == kept.end())
            kept.insert(queueGameId(*item), item.get());
        else if (!there.contains(*it) && there.contains(item.get()))
            *it = item.get();
    }
    MailSendQueue rows;
    rows.reserve(queue.size());
    // Compared by pointer and not by contents, so an equal row made separately is still dropped.
    for (const MailQueueItem& item : queue)
        if (!isEndgameRow(item) || kept.value(queueGameId(*item)) == item.get())
            rows << item;
    return rows;
}

QSet<qint64> queuedBlockingGids(const MailSendQueue& queue)
{
    QSet<qint64> gids;
    // Endgame rows are left out here, so a waiting proposal alone does not put its game in the
    // set.
    for (const MailQueueItem& item : queue)
        if (const auto* move = std::get_if<MailMoveDraft>(item.get()); move && !move->endgame)
            gids.insert(move->gameId);
    return gids;
}

QSet<qint64> finishedGids(const QList<MailFinishedGame>& games)
{
    QSet<qint64> gids;
    for (const MailFinishedGame& game : games)
        if (game.gameId != 0)
            gids.insert(game.gameId);
    return gids;
}

QList<MailMessage> filterByKindTab(const QList<MailMessage>& messages, const std::optional<QString>& kindTab)
{
    return ofKindTab(messages, kindTab);
}

QList<MailFinishedGame> filterFinishedByTab(const QList<MailFinishedGame>& games, const std::optional<QString>& kindTab)
{
    return ofKindTab(games, kindTab);
}

QList<MailMessage> excludeFinishedGames(const QList<MailMessage>& messages, const QSet<qint64>& finished,
                                        bool keepUnread, std::optional<qint64> reading)
{
    QList<MailMessage> kept;
    for (const MailMessage& m : messages)
        if (keptBesideFinished(m, finished, keepUnread, reading))
            kept << m;
    return kept;
}

QList<MailMessage> shownOfTab(const QList<MailMessage>& messages, const std::optional<QString>& kindTab,
                              const QSet<qint64>& finished, bool keepUnread, std::optional<qint64> reading)
{
    QList<MailMessage> kept;
    for (const MailMessage& m : messages)
        if (isShownOfTab(m, kindTab, finished, keepUnread, reading))
            kept << m;
    return kept;
}

// shownOfTab asks this for each message, so a change to the rule here reaches the list as well.
bool isShownOfTab(const MailMessage& message, const std::optional<QString>& kindTab, const QSet<qint64>& finished,
                  bool keepUnread, std::optional<qint64> reading)
{
    return isOfKindTab(message, kindTab) && keptBesideFinished(message, finished, keepUnread, reading);
}

QString finishedOpponent(const MailFinishedGame& game, const QString& me)
{
    if (!game.opponent.isEmpty())
        return game.opponent;
    // When `me` is neither player the answer is Black's name.
    return game.black == me ? game.white : game.black;
}

QString listPartyName(const MailMessage& message, MailBoxKind box, const QString& me)
{
    if (box == MailBoxKind::sent)
        return message.to;
    if (box == MailBoxKind::trash) {
        if (message.trashFrom == QLatin1String("sent"))
            return message.to;
        if (message.trashFrom == QLatin1String("inbox"))
            return message.from;
        // Without a known origin box the sender decides: a mail from the member shows its
        // recipient, any other its sender.
        return message.from == me ? message.to : message.from;
    }
    return message.from;
}

// The finished game comes first, even when a message is selected too; after it the trash flag goes
// before the sent flag. An empty result means there is nobody to write to, and _saveCompose then
// refuses to save.
QString composeRecipient(const MailFinishedGame* finished, const QString& me, const MailMessage* selected,
                         bool sentBox, bool trashBox)
{
    if (finished)
        return finishedOpponent(*finished, me);
    if (!selected)
        return {};
    if (trashBox)
        return listPartyName(*selected, MailBoxKind::trash, me);
    return sentBox ? selected->to : selected->from;
}

QString rowGameLabel(qint64 gameId)
{
    return gameId < 1 ? QString() : u'#' + QString::number(gameId);
}

QString mailRowSubject(const QString& title, qint64 gameId)
{
    const QString prefix = QStringLiteral("対局#") + QString::number(gameId);
    if (gameId > 0 && title.startsWith(prefix)) {
        // A digit right after the prefix means a longer number. With id 12, "対局#123" is left
        // whole, "対局#12 着手" becomes "着手", and "対局#12" alone reads "棋譜".
        const QString rest = title.mid(prefix.size());
        if (!rest.isEmpty() && rest.front().isDigit())
            return title;
        qsizetype i = 0;
        while (i < rest.size() && rest.at(i).isSpace())
            ++i;
        const QString subject = rest.mid(i);
        return subject.isEmpty() ? QStringLiteral("棋譜") : subject;
    }
    return title.isEmpty() ? QStringLiteral("(無題)") : title;
}

QString draftRowSubject(const MailQueueValue& item)
{
    if (const auto* move = std::get_if<MailMoveDraft>(&item)) {
        // Tested before `pass`, so a proposal reads as one whatever its pass flag says.
        if (move->endgame)
            return QStringLiteral("終局案");
        return move->pass ? QStringLiteral("パス") : QStringLiteral("着手");
    }
    const QString& title = std::get<MailDraft>(item).title;
    return title.isEmpty() ? QStringLiteral("(無題)") : title;
}

QString finishedDateOf(const MailFinishedGame& game)
{
    return game.eTime.isEmpty() ? game.sTime : game.eTime;
}

QString formatMailDate(const QString& text)
{
    // The pattern is bound to the start only: text after the seconds, such as a fraction or a
    // zone, is dropped without any conversion of the time. It checks digits, not whether the date
    // exists.
    static const QRegularExpression stamp(
        QStringLiteral("^\\d\\d(\\d\\d)-(\\d\\d)-(\\d\\d)[ T](\\d\\d:\\d\\d:\\d\\d)"));
    const QRegularExpressionMatch m = stamp.match(text);
    if (!m.hasMatch())
        return text;
    return m.captured(1) + u'/' + m.captured(2) + u'/' + m.captured(3) + u' ' + m.captured(4);
}

bool mailListNeedsHScroll348(qreal width)
{
    // A width of 679 scrolls and 680 does not. An infinite or NaN width answers false.
    return std::isfinite(width) && width < kMailListMinWidth;
}

int unprocessedKifuCount(const QList<MailMessage>& messages)
{
    int n = 0;
    for (const MailMessage& m : messages)
        if (m.unread && m.hasKifu)
            ++n;
    return n;
}

// A message without a kind counts in each tab, so the tabs' counts can add up to more than
// unprocessedKifuCount gives.
int unprocessedKifuCountForTab(const QList<MailMessage>& messages, const QString& kind)
{
    const std::optional<QString> tab(kind);
    int n = 0;
    for (const MailMessage& m : messages)
        if (m.unread && m.hasKifu && isOfKindTab(m, tab))
            ++n;
    return n;
}

QStringList seekKindCandidates(const QStringList& allowed)
{
    QStringList kinds;
    for (const QString& kind : {QStringLiteral("friendly"), QStringLiteral("free")})
        if (allowed.contains(kind))
            kinds << kind;
    return kinds;
}

bool designateAvailable(const QStringList& allowed)
{
    return !seekKindCandidates(allowed).isEmpty();
}

QList<int> mailRecordCounts(const QList<MailFinishedGame>& games, const QString& me)
{
    int wins = 0;
    int losses = 0;
    int draws = 0;
    for (const MailFinishedGame& game : games) {
        // The colour stored with the game goes first; the names are compared only when it is 0. If
        // neither name matches, the game is skipped below, as no side can be given the result.
        int mine = game.myColor;
        if (mine == 0)
            mine = game.black == me ? 1 : game.white == me ? 2 : 0;
        if (!game.result.is_object() || game.result.empty() || mine == 0)
            continue;
        // The reason is read before the winner, so a game that is held or expired stays out of the
        // counts even if a winner is recorded.
        const QString reason = kvjson::stringOr(game.result, "reason");
        if (reason == QStringLiteral("両負け") || reason == QLatin1String("both_lose")
            || reason == QLatin1String("double_loss")) {
            // Both players lose here, so the member's colour doesn't matter.
            ++losses;
            continue;
        }
        if (reason == QStringLiteral("勝敗預かり") || reason == QLatin1String("held")
            || reason == QStringLiteral("期間切れ") || reason == QLatin1String("expired"))
            continue;
        if (reason == QStringLiteral("無勝負") || reason == QLatin1String("no_result")) {
            ++draws;
            continue;
        }
        const QString winner = kvjson::stringOr(game.result, "winner");
        const int winnerColour = winner == QLatin1String("black") ? 1 : winner == QLatin1String("white") ? 2 : 0;
        // A result with no readable winner counts as a draw. Otherwise the colours are compared:
        // with `mine` 2 and winner "black" (1), the game is a loss.
        if (winnerColour == 0)
            ++draws;
        else if (winnerColour == mine)
            ++wins;
        else
            ++losses;
    }
    return {wins, losses, draws};
}

QList<int> mailStatsForTab(const QList<MailFinishedGame>& games, const std::optional<QString>& kindTab,
                           const QString& me)
{
    // Games without a kind pass the tab filter, so they are counted in each tab's record.
    return mailRecordCounts(filterFinishedByTab(games, kindTab), me);
}

}  // namespace mail_room_screen
