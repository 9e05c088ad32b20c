#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

struct GameState;

// Which commands the game room's tool strip offers, by the member's role and the game's
// status, and the rules on the room and the member type that decide them.
namespace realtime_game_screen {

// What a button of the tool strip does.
enum class ToolAction {
    openReview,     // 検討 of an observer or of a player during play
    pushReview,     // 検討 of a player after the game
    openReplay,     // 再生
    webPost,        // 転送, 投稿
    saveKifu,       // 保存
    lobby,          // ロビー
    leave,          // 退席
    startGame,      // 開始
    placeFixed,     // 定型
    pass,           // パス
    arbitration,    // 裁定
    noResultOffer,  // 無勝負
    resign,         // 投了
    lessonExtend,   // ＋10分
};

// One button: its label, its fill (ARGB) and whether the rules allow it now. The room
// shows it disabled also when it has no action for it.
struct ToolButton {
    QString label;
    quint32 colour = 0;
    ToolAction action = ToolAction::leave;
    bool enabled = false;

    friend bool operator==(const ToolButton&, const ToolButton&) = default;
};

inline constexpr quint32 kToolSlate = 0xFF37474F;
inline constexpr quint32 kToolGreyBlue = 0xFF546E7A;
inline constexpr quint32 kToolNearBlack = 0xFF1C1C1C;
inline constexpr quint32 kToolResignRed = 0xFF6D3540;

// What the tool strip is decided from.
struct ToolStripInputs {
    int color = 0;                     // 1 black, 2 white, any other value an observer
    const GameState* state = nullptr;  // none before the first state
    QString memberType;
    QString roomName;
    bool lobbyGiven = false;           // the host offers a way back to the lobby
    bool lessonExtendGiven = false;    // the host offers the paid lesson extension
    bool extending = false;            // a ＋10分 request is under way
    std::optional<bool> communityCanPost;  // the community form's can-post flag; none until loaded
};

// The buttons of the tool strip, left to right, without the chat pair ↑ ↓.
QList<ToolButton> toolStrip(const ToolStripInputs& in);

// The game's room: the state's room when it has one, else the catalogue's id of the
// room's name.
std::optional<int> gameRoomType(const QString& roomName, const GameState* state);
// A player may leave only a finished game; an observer always.
bool canLeaveGame(int colour, const GameState* state);
// The observer's study, replay and save: any member type but "free", which has them only
// in the free room (1).
bool observerToolsEnabled(const QString& memberType, std::optional<int> roomType);
// Saving and transferring records: any member type but "free".
bool canSaveOrTransfer(const QString& memberType);
// The member may keep the game's record: a player always, an observer in a room of the
// member's own kind.
bool canSaveTransferHere(const QString& memberType, bool observer, const GameState* state);
// The record may go to the community board: it may be kept, the room is known and is not
// the free room, and the board's form allows posting.
bool transferPossible(const ToolStripInputs& in);
// The student of a lesson game in play may buy ten minutes more.
bool lessonExtendOn(const ToolStripInputs& in);
// Playing, the member's turn, and no late player awaited.
bool myTurnIn(int colour, const GameState* state);
// The game's chat is read-only: as the server's permission for the game's phase says when
// it gave one; else for a "free" member outside the free room (1).
bool chatReadOnly(std::optional<bool> permission, const QString& memberType, std::optional<int> roomType);

}  // namespace realtime_game_screen

// The member types' home rooms.
struct KvMember {
    // "mail_member" belongs to the correspondence rooms 5, 7 and 8, "porume_member" to the
    // porume room 3; every other member type, and a game without a room, is at home.
    static bool inHomeRoom(const QString& memberType, std::optional<int> room);
};
