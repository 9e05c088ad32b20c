#pragma once

#include <QString>

#include <optional>

// When the lobby's tool bar offers its commands, from the room, the member type and the
// lobby's state.
namespace room_lobby_screen {

// Record search: any member type but none and "free".
bool kifuSearchEnabled(const QString& memberType);

// The observer's study, replay and save: any member type but none and "free", which has
// them only in the free room (1).
bool observerToolsEnabled(const QString& memberType, std::optional<int> roomId);

// Watching here: the room lets everyone watch, or the member's type is among those it
// lets watch (never without a member type).
bool canObserveHere(std::optional<int> roomId, const QString& memberType);

// A room whose members may play several games at once.
bool isMultiGameRoom(std::optional<int> roomId);

// "対局": not while resting, only where the member may play, never for a teacher in the
// lesson room, and with boards in use only in a multi-game room below four boards.
bool playEnabled(bool away, bool canPlayHere, bool lessonProHere, qsizetype slotsInUse, bool multiGameRoom);

// "観戦": where the member may watch, with a game selected or one watched.
bool observeEnabled(bool canObserveHere, qsizetype selectedGames, qsizetype watchedGames);

// "検討": exactly one game selected, not resting, where the member may watch and has the
// observer's tools.
bool studyEnabled(qsizetype selectedGames, bool away, bool canObserveHere, bool observerTools);

}  // namespace room_lobby_screen
