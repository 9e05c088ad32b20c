/*
 * Works out the next selection of games or members after a tap, a fresh list or a chat event, and
 * answers small questions about the lists. Each function takes the present selection and lists and
 * returns a new value; nothing is stored here, so the caller has to keep the result and pass it in
 * next time. Order is preserved: additions go to the end and filters keep the sequence.
 */
#include "net/room_lobby/lobby_selection.h"

#include "net/lobby/lobby_fields.h"

#include <QSet>

#include <algorithm>

namespace room_lobby_screen {

namespace {

constexpr qsizetype kSelectionMaxGames = 4;

bool selectionFinished(const QList<OngoingGame>& games, qint64 id)
{
    for (const OngoingGame& game : games)
        if (game.game == id)
            return game.finished;
    // A game that the list no longer holds counts as unfinished.
    return false;
}

}  // namespace

GameSelection toggleGameSel(const QList<qint64>& selected, const QList<OngoingGame>& games, qint64 id,
                            const QString& memberType)
{
    // Tested first, so that a game can be taken out whatever the member type or the size of the
    // selection.
    if (selected.contains(id)) {
        QList<qint64> rest = selected;
        rest.removeAll(id);
        return {rest, std::nullopt};
    }
    const bool anyFinished = std::any_of(selected.cbegin(), selected.cend(),
                                         [&games](qint64 held) { return selectionFinished(games, held); });
    // Comes before the refusals below: the selection is replaced and not extended, so neither the
    // member type nor the limit applies.
    if (selectionFinished(games, id) || anyFinished)
        return {{id}, std::nullopt};
    if (!selected.isEmpty() && memberType == u"free")
        return {selected, QStringLiteral("マルチ観戦（複数選択の観戦）は正会員の機能です。")};
    // With four games held, a fifth tap returns the same four and the notice.
    if (selected.size() >= kSelectionMaxGames)
        return {selected, QStringLiteral("マルチ観戦は最大4局までです。")};
    return {selected + QList<qint64>{id}, std::nullopt};
}

QList<QString> toggleUid(const QList<QString>& selected, const QString& uid)
{
    QList<QString> next = selected;
    if (next.contains(uid))
        next.removeAll(uid);
    else
        next << uid;
    return next;
}

QList<qint64> keepListedGames(const QList<qint64>& selected, const QList<OngoingGame>& games)
{
    if (selected.isEmpty())
        return selected;
    QSet<qint64> listed;
    for (const OngoingGame& game : games)
        listed.insert(game.game);
    QList<qint64> kept;
    for (const qint64 id : selected)
        if (listed.contains(id))
            kept << id;
    return kept;
}

QList<QString> keepRosterUids(const QList<QString>& selected, const QList<LobbyPlayer>& players)
{
    if (selected.isEmpty())
        return selected;
    // The selection is a few members and the roster up to thousands: the roster is walked
    // once against the selection, not put into a table of its own.
    const QSet<QString> wanted(selected.cbegin(), selected.cend());
    QSet<QString> present;
    for (const LobbyPlayer& player : players)
        if (wanted.contains(player.uid)) {
            present.insert(player.uid);
            // Once every selected uid has been seen, the rest of the roster cannot change the
            // result.
            if (present.size() == wanted.size())
                break;
        }
    QList<QString> kept;
    for (const QString& uid : selected)
        if (present.contains(uid))
            kept << uid;
    return kept;
}

QList<QString> designationAfterChat(const QList<QString>& selected, const ChatEvent& event, const QString& myUid)
{
    // Without a uid there is nobody to add or remove.
    if (event.uid.isEmpty())
        return selected;
    if (event.kind == u"peer_left" && selected.contains(event.uid)) {
        QList<QString> rest = selected;
        rest.removeAll(event.uid);
        return rest;
    }
    // The member's own lines are ruled out both by the mine flag and by uid, and a sender already
    // selected is not added twice.
    if (event.kind == u"chat" && event.designated() && !event.mine && event.uid != myUid
        && !selected.contains(event.uid))
        return selected + QList<QString>{event.uid};
    return selected;
}

std::optional<OngoingGame> recorderPick(const QList<qint64>& selected, const QList<OngoingGame>& games)
{
    QList<OngoingGame> candidates;
    for (const OngoingGame& game : games)
        if (game.youRecord && !game.finished)
            candidates.append(game);
    // A selected game that is no candidate does not end the search: with 5 selected and only 8 to
    // record, the answer is 8; with 8 and 9 to record, it is none.
    if (selected.size() == 1)
        for (const OngoingGame& game : std::as_const(candidates))
            if (game.game == selected.first())
                return game;
    if (candidates.size() == 1)
        return candidates.first();
    return std::nullopt;
}

qint64 ongoingCount(const QList<OngoingGame>& games)
{
    return std::count_if(games.cbegin(), games.cend(), [](const OngoingGame& game) { return !game.finished; });
}

std::optional<qint64> myKaikyu(const QList<LobbyPlayer>& players, const QString& myUid)
{
    // A row with klass 3 and no kaikyu gives 4; a kaikyu, when present, is taken unchanged.
    for (const LobbyPlayer& player : players)
        if (player.uid == myUid)
            return player.kaikyu.value_or(lobby_fields::plus(player.klass, 1));
    return std::nullopt;
}

}  // namespace room_lobby_screen
