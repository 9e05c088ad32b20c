#pragma once

#include <QString>

// How a study was opened: by a player during the game (ingame), by an observer while it
// runs or on an invitation to a live study (observe), or after the game by an observer,
// by an invited player, or by the member alone (postgameSelf: also the diagram pages and
// the mail room's studies).
enum class ReviewLaunch { ingame, observe, postgameObserve, postgameOpp, postgameSelf };

namespace review_launch {

// The study counts as after the game from its start.
bool afterTheGame(ReviewLaunch launch);
// The screen watches every 3 seconds whether the game has ended.
bool watchesTheEnd(ReviewLaunch launch);

// The question of an invitation, and the answers of its two buttons.
QString inviteQuestion(ReviewLaunch launch);
QString inviteAccept(ReviewLaunch launch);
QString inviteDecline(ReviewLaunch launch);

}  // namespace review_launch
