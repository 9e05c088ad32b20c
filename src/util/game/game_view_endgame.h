#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The endgame rules of the game-view kit, shared by the game room, the correspondence
// board and the recorder: which buttons a side sees, when 再開 and the opponent's side
// mode may be used, and what the running out of a window gives. Scenes and endgame
// steps are the server's texts.
namespace game_view_parts {

inline const QString kEgJointScene = QStringLiteral("共同終局案作成");
inline const QString kEgWhiteSoloScene = QStringLiteral("白方独自終局案作成");
inline const QString kEgBlackSoloScene = QStringLiteral("黒方独自終局案作成");

// The side a solo scene belongs to: 2 for white's, 1 for black's, 0 for any other scene.
int egSoloColour(const QString& scene);

// The flags of egButtons146 that name the side's part in the step; all false by default.
struct EgButtonFlags146 {
    bool amProposer = false;
    bool assentRequired = false;
    bool assented = false;
    bool calcCorrect = false;
    bool calcMine = false;
    bool calcWaiting = false;  // the side pressed 完了 and waits for the other
    bool correcting = false;
};

// The button labels of an endgame step, in their order.
QStringList egButtons146(bool canReopen, const QString& egState, bool acting, const QString& scene,
                         const EgButtonFlags146& flags = {});
// 再開 may be pressed: reopening is offered, it was not pressed already, and in a request
// to resume play the side neither declined nor queued its request.
bool egReopenEnabled(bool pressedOnce, bool canReopen, const QString& egState, bool alreadyDeclined,
                     bool reopenQueued = false);
// The side may act for the opponent (相手方): in its own solo scene, or while it corrects
// the other side's proposal.
bool egSideSwitchAllowed(bool correcting, const QString& egState, int ownColour, std::optional<int> proposer,
                         const QString& scene);
// What the running out of the window gives, from its "end_if_idle" record (null for
// none): "none", "both_lose", "no_result", "held", "lose_black" or "lose_white".
QString egIdleKind(const Json* endIfIdle);
// Joint marking has just begun: nothing marked and nobody pressed 完了 (never in a relay
// game entered by its recorder).
bool egShowStoppedJoint(const QList<int>& calcPressed, const QList<int>& dead, const QString& egState,
                        const QList<int>& inserted, bool relayRec, const QString& scene);

}  // namespace game_view_parts
