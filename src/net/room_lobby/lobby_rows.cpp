/*
 * Turns games and players into rows of coloured text for the lobby's two lists, and gives each row
 * a key that leads back to its record. gamesRow and rosterRow settle the row's background and text
 * colour first and then build the cells with that colour, so this order has to stay. Cells are
 * matched to headers by position alone: a column added in gamesColumns or rosterColumns needs its
 * cell at the same place in the row function, under the same room condition.
 */
#include "net/room_lobby/lobby_rows.h"

#include "util/game/relay_stage_321.h"
#include "util/lobby/lobby_texts.h"
#include "util/rooms/korvane_rooms.h"

namespace room_lobby_screen {

namespace {

const QString kRowsNoValue = QStringLiteral("－");

constexpr quint32 kRowsWhite = 0xFFFFFFFF;
constexpr quint32 kRowsFinishedBackground = 0xFFECEEF1;
constexpr quint32 kRowsFinishedText = 0xFF4A4A4A;
constexpr quint32 kRowsRecordMark = 0xFFC62828;
constexpr quint32 kRowsOwnBackground = 0xFFF0F6FF;
constexpr quint32 kRowsUnpickableBackground = 0xFFEDEDED;

// The player colours of the games list, unselected and selected.
constexpr quint32 kRowsGrey = 0xFF9E9E9E;
// The alpha 0xB3 is 179 of 255, about 70 percent.
constexpr quint32 kRowsWhite70 = 0xB3FFFFFF;
constexpr quint32 kRowsBlue = 0xFF2196F3;
constexpr quint32 kRowsBlueSelected = 0xFF7FC4FF;
constexpr quint32 kRowsRed = 0xFFF44336;
constexpr quint32 kRowsRedSelected = 0xFFFF8A80;

// A cell of one run; without a colour the run takes the row's text colour.
LobbyCell rowsCell(const QString& text, std::optional<quint32> colour = std::nullopt, bool bold = false)
{
    return LobbyCell{{LobbySpan{text, colour, bold}}};
}

QString rowsOrNone(const QString& text)
{
    return text.isEmpty() ? kRowsNoValue : text;
}

QString rowsNumberOrNone(const std::optional<qint64>& number)
{
    return number ? QString::number(*number) : kRowsNoValue;
}

// The labels are split at each slash, so a label cannot contain one, and flex needs one weight per
// label.
LobbyColumns rowsColumns(const QString& labels, QList<int> flex)
{
    return LobbyColumns{labels.split(u'/'), std::move(flex)};
}

// One side's name colour: none keeps the row colour.
std::optional<quint32> rowsPlayerColour(bool finished, bool left, bool connected, bool notArrived, bool selected,
                                        std::optional<quint32> rowColour)
{
    // Once the game is over, presence no longer matters and the name looks like the rest of the
    // row.
    if (finished)
        return rowColour;
    // Having left outweighs not having arrived: a player with both flags gets the blue below, not
    // grey.
    if (notArrived && !left)
        return selected ? kRowsWhite70 : kRowsGrey;
    // Tested before connected, so a player who left shows blue even while connected is still set.
    if (left)
        return selected ? kRowsBlueSelected : kRowsBlue;
    // The normal case: no colour of its own, but white on the dark selected background.
    if (connected)
        return selected ? std::optional<quint32>(kRowsWhite) : std::nullopt;
    // What remains is a player who arrived, has not left and is not connected.
    return selected ? kRowsRedSelected : kRowsRed;
}

LobbyCell rowsEventTitleCell(const OngoingGame& game, bool selected, std::optional<quint32> rowColour)
{
    LobbyCell cell;
    if (!relay_stage_321::isRelayTitle(game.eventTitle)) {
        cell = rowsCell(rowsOrNone(game.eventTitle), rowColour);
    } else {
        using relay_stage_321::RelayStage;
        // Finished is tested first, so a finished game gets the done tag even if relayBefore is
        // still set.
        const RelayStage stage =
            game.finished ? RelayStage::done : (game.relayBefore ? RelayStage::before : RelayStage::live);
        const relay_stage_321::RelayTag tag = relay_stage_321::relayTag(stage, selected);
        // The tag has its own colour and weight, so it needs a run of its own; the rest of the
        // title keeps the row colour.
        cell.spans << LobbySpan{tag.text, tag.colour, tag.bold}
                   << LobbySpan{relay_stage_321::relayTitleRest(game.eventTitle), rowColour, false};
    }
    // The game the member is appointed to record.
    if (game.youRecord && !game.finished)
        cell.spans << LobbySpan{QStringLiteral("［記録］"), selected ? kRowsWhite : kRowsRecordMark, true};
    return cell;
}

}  // namespace

QString LobbyCell::text() const
{
    QString joined;
    for (const LobbySpan& span : spans)
        joined += span.text;
    return joined;
}

namespace {

// Has to match the literal in gamesKey: if only one of the two changes, gameOfKey stops
// recognising the rows' keys.
constexpr QStringView kGamesKeyHead = u"game-";
// Has to match the literal in rosterKey in the same way.
constexpr QStringView kRosterKeyHead = u"roster-";

}  // namespace

QString gamesKey(qint64 game)
{
    return QStringLiteral("game-") + QString::number(game);
}

std::optional<qint64> gameOfKey(QStringView key)
{
    if (!key.startsWith(kGamesKeyHead))
        return std::nullopt;
    bool ok = false;
    // The number alone is not enough: "game-007" parses as 7, but gamesKey(7) is "game-7", so the
    // key is refused.
    const qint64 game = key.sliced(kGamesKeyHead.size()).toLongLong(&ok);
    // Only the key the game's row has: no sign, no leading zero, no space.
    return ok && gamesKey(game) == key ? std::optional(game) : std::nullopt;
}

QString rosterKey(const QString& uid)
{
    return QStringLiteral("roster-") + uid;
}

std::optional<QString> uidOfKey(QStringView key)
{
    if (!key.startsWith(kRosterKeyHead))
        return std::nullopt;
    // The rest is taken as it stands: "roster-" alone gives an empty uid, not none.
    return key.sliced(kRosterKeyHead.size()).toString();
}

bool isProListRoom(std::optional<int> roomId)
{
    // An absent room id equals neither number, so it counts as an ordinary room.
    return roomId == 9 || roomId == 10;
}

LobbyColumns gamesColumns(bool proRoom)
{
    if (proRoom)
        return rowsColumns(QStringLiteral("棋戦名/白/段級位/黒/段級位/手数/観戦/検討"), {6, 3, 2, 3, 2, 1, 1, 1});
    return rowsColumns(QStringLiteral("白/段級位/黒/段級位/碁盤/手合/コミ/時間/手数/観戦/検討"),
                       {3, 2, 3, 2, 1, 1, 1, 2, 1, 1, 1});
}

LobbyRow gamesRow(const OngoingGame& game, bool proRoom, bool selected)
{
    LobbyRow row;
    row.key = gamesKey(game.game);
    // Professional rooms have the title, four player cells and three counts, 8 in all; the others
    // have four cells on size, handicap, komi and time instead of the title, 11 in all.
    row.cells.reserve(proRoom ? 8 : 11);
    const bool finished = game.finished;
    // Selection goes before finished, so a selected finished game wears the selected colours.
    if (selected) {
        row.background = kLobbySelectedRow;
        row.textColour = kRowsWhite;
    } else if (finished) {
        row.background = kRowsFinishedBackground;
        row.textColour = kRowsFinishedText;
    }
    const std::optional<quint32> rowColour = row.textColour;
    if (proRoom)
        row.cells << rowsEventTitleCell(game, selected, rowColour);
    row.cells << rowsCell(game.whiteMark + game.white,
                          rowsPlayerColour(finished, game.whiteLeft, game.whiteConn, game.whiteNotArrived, selected,
                                           rowColour))
              << rowsCell(rowsOrNone(game.whiteRank), rowColour)
              << rowsCell(game.blackMark + game.black,
                          rowsPlayerColour(finished, game.blackLeft, game.blackConn, game.blackNotArrived, selected,
                                           rowColour))
              << rowsCell(rowsOrNone(game.blackRank), rowColour);
    if (!proRoom)
        row.cells << rowsCell(QString::number(game.size), rowColour)
                  << rowsCell(rowsNumberOrNone(game.handicap), rowColour) << rowsCell(komiText(game.komi), rowColour)
                  << rowsCell(timeText(game.timeMethod), rowColour);
    // A finished game has no audience to count: the observers cell says that the game is over and
    // the last cell shows the dash, whatever numbers the record still holds.
    row.cells << rowsCell(rowsNumberOrNone(game.moves), rowColour)
              << rowsCell(finished ? QStringLiteral("終局") : QString::number(game.observers), rowColour)
              << rowsCell(finished ? kRowsNoValue : rowsNumberOrNone(game.kentou), rowColour);
    return row;
}

LobbyColumns rosterColumns(std::optional<int> roomId)
{
    // Room 6 has capacity and free places where the other rooms have the region; rosterRow makes
    // the same choice.
    if (roomId == 6)
        return rowsColumns(QStringLiteral("公開名/段級位/階級/状態/条件/会員/定員/空数"), {3, 2, 1, 2, 1, 1, 1, 1});
    if (isProListRoom(roomId))
        return rowsColumns(QStringLiteral("公開名/段級位/状態/会員/地域"), {3, 2, 2, 1, 1});
    return rowsColumns(QStringLiteral("公開名/段級位/階級/状態/条件/会員/地域"), {3, 2, 1, 2, 1, 1, 1});
}

LobbyRow rosterRow(const LobbyPlayer& player, std::optional<int> roomId, bool me, bool selected)
{
    LobbyRow row;
    row.key = rosterKey(player.uid);
    row.cells.reserve(8);
    // The first match wins: the member's own row, then a row that cannot be picked, then a
    // selected one. An own row keeps its background and dark text even when selected.
    if (me) {
        row.background = kRowsOwnBackground;
    } else if (!player.canPick) {
        row.background = kRowsUnpickableBackground;
    } else if (selected) {
        // White text only where the row wears the selected background.
        row.background = kLobbySelectedRow;
        row.textColour = kRowsWhite;
    }
    const std::optional<quint32> rowColour = row.textColour;
    const bool proRoom = isProListRoom(roomId);
    // The star and the bold type mark the member's own row.
    row.cells << rowsCell(me ? player.name + u'★' : player.name, rowColour, me)
              << rowsCell(rowsOrNone(player.rankLabel), rowColour);
    if (!proRoom)
        row.cells << rowsCell(player.shownKaikyuText(), rowColour);
    row.cells << rowsCell(rosterStateLabel(player.state, player.status), rowColour);
    if (!proRoom)
        row.cells << rowsCell(rosterCondLabel(player.cond, korvane_rooms::kvRoomRated(roomId), player.seeking), rowColour);
    row.cells << rowsCell(rowsOrNone(player.member), rowColour);
    if (roomId == 6) {
        // Only a professional has places to show, and a negative number counts as unknown: 0 shows
        // as "0", -1 as the dash.
        const auto count = [&player](qint64 n) { return player.pro && n >= 0 ? QString::number(n) : kRowsNoValue; };
        row.cells << rowsCell(count(player.capacity), rowColour) << rowsCell(count(player.free), rowColour);
    } else {
        row.cells << rowsCell(rowsOrNone(player.region), rowColour);
    }
    return row;
}

QString myRankLabel(const QList<LobbyPlayer>& players, const QString& myUid)
{
    // The first row with this uid decides; a row without a label gives the same dash as no row at
    // all.
    for (const LobbyPlayer& player : players)
        if (player.uid == myUid)
            return rowsOrNone(player.rankLabel);
    return kRowsNoValue;
}

QString myKaikyuText(const QList<LobbyPlayer>& players, const QString& myUid)
{
    for (const LobbyPlayer& player : players)
        if (player.uid == myUid)
            return player.shownKaikyuText();
    return kRowsNoValue;
}

QStringList statsCells(const std::optional<LobbySelfInfo>& info, qint64 wins, qint64 losses, qint64 draws)
{
    // The two sources are not mixed: with info, the wins, losses and draws passed in are ignored.
    // Both lists hold six cells in the order win, loss, draw, then the three totals.
    if (info)
        return {QString::number(info->win),      QString::number(info->lose),      QString::number(info->jigo),
                QString::number(info->totalWin), QString::number(info->totalLose), QString::number(info->totalJigo)};
    return {QString::number(wins), QString::number(losses), QString::number(draws),
            kRowsNoValue,          kRowsNoValue,            kRowsNoValue};
}

}  // namespace room_lobby_screen
