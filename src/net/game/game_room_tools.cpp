/*
 * Decides which buttons the room's tool strip holds and which of them can be pressed, from the
 * member's colour and type, the room number and the last state. The small predicates each settle
 * one permission, and toolStrip combines them in one branch for observers and one per game status
 * for players. Nothing is stored between calls, so the strip follows the inputs it is given. The
 * state may be null throughout, and an unknown room number is carried as an empty optional.
 */
#include "net/game/game_room_tools.h"

#include "net/game/game_state.h"
#include "util/lesson/lesson_clock_254.h"
#include "util/rooms/korvane_rooms.h"

namespace realtime_game_screen {
namespace {

bool toolStatusIs(const GameState* state, const char16_t* status)
{
    // A null state matches no status, so a true answer also tells the caller that the pointer can
    // be dereferenced.
    return state && state->status == QStringView(status);
}

}  // namespace

std::optional<int> gameRoomType(const QString& roomName, const GameState* state)
{
    if (state && state->room)
        return state->room;
    return korvane_rooms::kvRoomIdOfName(roomName);
}

bool canLeaveGame(int colour, const GameState* state)
{
    // Players need a finished state; with no state yet they may not leave, while observers may at
    // any time.
    if (colour != 1 && colour != 2)
        return true;
    return toolStatusIs(state, u"finished");
}

bool observerToolsEnabled(const QString& memberType, std::optional<int> roomType)
{
    // An empty member type is treated like "free": both get the tools only in room 1, and an
    // unknown room does not equal 1.
    if (!memberType.isEmpty() && memberType != u"free")
        return true;
    return roomType == 1;
}

bool canSaveOrTransfer(const QString& memberType)
{
    return !memberType.isEmpty() && memberType != u"free";
}

bool canSaveTransferHere(const QString& memberType, bool observer, const GameState* state)
{
    if (!canSaveOrTransfer(memberType))
        return false;
    // Players skip the home-room rule. For observers the room comes from the state alone, not from
    // the room name, and an unknown one passes.
    return !observer || KvMember::inHomeRoom(memberType, state ? state->room : std::nullopt);
}

bool transferPossible(const ToolStripInputs& in)
{
    const bool observer = in.color != 1 && in.color != 2;
    const std::optional<int> room = gameRoomType(in.roomName, in.state);
    // Here, unlike in the home-room rule, an unknown room refuses, and so does room 1 for every
    // member type.
    return canSaveTransferHere(in.memberType, observer, in.state) && room && *room != 1
        && in.communityCanPost == true;
}

bool lessonExtendOn(const ToolStripInputs& in)
{
    // An empty optional compares unequal to 6, so an unknown room also ends here.
    if (!in.lessonExtendGiven || gameRoomType(in.roomName, in.state) != 6)
        return false;
    return lesson_clock_254::lessonExtendVisible(in.state ? in.state->lessonPro() : std::nullopt, in.color,
                                                 in.state ? in.state->status : QString());
}

bool myTurnIn(int colour, const GameState* state)
{
    return toolStatusIs(state, u"playing") && state->turn == colour && !state->lateWaiting;
}

bool chatReadOnly(std::optional<bool> permission, const QString& memberType, std::optional<int> roomType)
{
    // An explicit permission overrides the member type in both directions. Without one, a free
    // member can write only in room 1, and an unknown room is read-only.
    if (permission)
        return !*permission;
    return memberType == u"free" && roomType != 1;
}

QList<ToolButton> toolStrip(const ToolStripInputs& in)
{
    QList<ToolButton> buttons;
    // A button that is not allowed is normally still added, disabled; only a few are left out
    // altogether. The order of the calls is the order of the list.
    const auto add = [&buttons](const QString& label, quint32 colour, ToolAction action, bool enabled) {
        buttons.append({label, colour, action, enabled});
    };
    const GameState* state = in.state;
    const bool observer = in.color != 1 && in.color != 2;
    const std::optional<int> room = gameRoomType(in.roomName, state);
    const auto lobby = [&] { add(QStringLiteral("ロビー"), kToolGreyBlue, ToolAction::lobby, in.lobbyGiven); };
    const auto leave = [&](bool enabled) { add(QStringLiteral("退席"), kToolNearBlack, ToolAction::leave, enabled); };

    if (observer) {
        // Even an entitled observer needs a state before the four tools are enabled, whereas
        // leaving is always possible.
        const bool tools = observerToolsEnabled(in.memberType, room) && state;
        add(QStringLiteral("検討"), kToolSlate, ToolAction::openReview, tools);
        add(QStringLiteral("再生"), kToolSlate, ToolAction::openReplay, tools);
        add(QStringLiteral("転送"), kToolSlate, ToolAction::webPost, tools && transferPossible(in));
        add(QStringLiteral("保存"), kToolSlate, ToolAction::saveKifu,
            tools && canSaveTransferHere(in.memberType, true, state));
        lobby();
        leave(true);
    } else if (toolStatusIs(state, u"pregame")) {
        // Disabled once this side has pressed start; a missing startEnabled counts as allowed.
        add(QStringLiteral("開始"), kToolSlate, ToolAction::startGame,
            !state->startPressed.contains(in.color) && state->startEnabled.value_or(true));
        lobby();
        leave(false);
    } else if (toolStatusIs(state, u"setup")) {
        if (in.color == 1)
            add(QStringLiteral("定型"), kToolSlate, ToolAction::placeFixed, true);
        lobby();
        leave(false);
    } else if (toolStatusIs(state, u"playing")) {
        const bool myTurn = myTurnIn(in.color, state);
        add(QStringLiteral("パス"), kToolSlate, ToolAction::pass, myTurn);
        add(QStringLiteral("裁定"), kToolNearBlack, ToolAction::arbitration,
            korvane_rooms::kvJudgeEnabled(room) && myTurn);
        // Offered only in room 6 and while no offer is standing; unlike pass and resign, it does
        // not depend on whose turn it is.
        add(QStringLiteral("無勝負"), kToolNearBlack, ToolAction::noResultOffer,
            room == 6 && !state->noResultOffer);
        add(QStringLiteral("投了"), kToolResignRed, ToolAction::resign, myTurn);
        if (lessonExtendOn(in))
            add(QStringLiteral("＋10分"), kToolGreyBlue, ToolAction::lessonExtend, !in.extending);
        add(QStringLiteral("検討"), kToolSlate, ToolAction::openReview, room == 2);
        lobby();
        leave(false);
    } else if (toolStatusIs(state, u"finished")) {
        add(QStringLiteral("検討"), kToolSlate, ToolAction::pushReview, true);
        add(QStringLiteral("投稿"), kToolSlate, ToolAction::webPost, transferPossible(in));
        lobby();
        leave(canLeaveGame(in.color, state));
    } else {
        // Reached by a player without a state or in a status not named above, such as negotiation:
        // leaving is the sole button, and it is disabled because the game is not finished.
        leave(canLeaveGame(in.color, state));
    }
    return buttons;
}

}  // namespace realtime_game_screen

bool KvMember::inHomeRoom(const QString& memberType, std::optional<int> room)
{
    // An unknown room restricts nobody. Otherwise two member types are bound to listed rooms, so a
    // "mail_member" passes in 7 but not in 3, and all other types pass everywhere.
    if (!room)
        return true;
    if (memberType == u"mail_member")
        return *room == 5 || *room == 7 || *room == 8;
    if (memberType == u"porume_member")
        return *room == 3;
    return true;
}
