/*
 * Derives what the endgame screens show and allow from the step, the scene and the side's flags,
 * holding no state between calls. The step text is compared first and chooses the branch; the
 * scene then separates joint marking from one side's own proposal. An unknown step yields no
 * buttons and no side switch.
 */
#include "util/game/game_view_endgame.h"

#include "util/json/json.h"

using namespace Qt::StringLiterals;

namespace game_view_parts {

int egSoloColour(const QString& scene)
{
    if (scene == kEgWhiteSoloScene)
        return 2;
    if (scene == kEgBlackSoloScene)
        return 1;
    return 0;
}

QStringList egButtons146(bool canReopen, const QString& egState, bool acting, const QString& scene,
                         const EgButtonFlags146& flags)
{
    const bool joint = scene == kEgJointScene;
    QStringList labels;
    const auto reopen = [&labels, canReopen] {
        if (canReopen)
            labels << u"再開"_s;
    };
    if (egState == u"negotiation"_s) {
        if (!acting) {
            reopen();
        } else if (flags.calcWaiting && joint) {
            // Only the joint scene has this waiting form; in a solo scene calcWaiting changes
            // nothing and the branch below applies.
            labels << u"訂正"_s << u"独自案作成"_s;
            reopen();
        } else {
            labels << u"完了"_s << (joint ? u"独自案作成"_s : u"×印全消去"_s);
            reopen();
        }
    } else if (egState == u"calculated"_s) {
        // Without calcMine the list stays empty, even when reopening is offered.
        if (flags.calcMine) {
            reopen();
            labels << u"訂正"_s << u"提示"_s;
            if (joint && !flags.calcCorrect)
                labels << u"否認"_s;
        }
    } else if (egState == u"proposed"_s) {
        // Tested first, so the proposer gets no buttons whatever the other flags say.
        if (flags.amProposer) {
        } else if (flags.correcting) {
            labels << u"完了"_s << u"×印全消去"_s;
            // Assent comes before approval: while it is required and not yet given, the last
            // branch offers 合意 and 不合意 instead of 承認.
            reopen();
        } else if (!flags.assentRequired || flags.assented) {
            reopen();
            labels << u"否認"_s << u"承認"_s;
        } else {
            reopen();
            labels << u"合意"_s << u"不合意"_s;
        }
    } else if (egState == u"reopen_request"_s) {
        // Here 再開 answers the request, so it is listed without asking canReopen.
        labels << u"再開"_s << u"拒否"_s;
    }
    return labels;
}

bool egReopenEnabled(bool pressedOnce, bool canReopen, const QString& egState, bool alreadyDeclined,
                     bool reopenQueued)
{
    if (!canReopen || pressedOnce)
        return false;
    // The declined and queued flags block only in this step; elsewhere they are ignored.
    return !(egState == u"reopen_request"_s && (alreadyDeclined || reopenQueued));
}

bool egSideSwitchAllowed(bool correcting, const QString& egState, int ownColour, std::optional<int> proposer,
                         const QString& scene)
{
    // Colour 0 must be ruled out first: egSoloColour gives 0 for a joint scene, which would
    // otherwise match it.
    if (egState == u"negotiation"_s)
        return ownColour != 0 && egSoloColour(scene) == ownColour;
    if (egState == u"proposed"_s)
        return correcting && proposer && *proposer != ownColour;
    return false;
}

QString egIdleKind(const Json* endIfIdle)
{
    if (!endIfIdle)
        return u"none"_s;
    const auto textOf = [&endIfIdle](const char* key) {
        const Json* value = kvjson::member(*endIfIdle, key);
        return value ? kvjson::textFormOrNone(*value).value_or(QString()) : QString();
    };
    const QString reason = textOf("reason");
    // The reason outranks the winner: a record with "held" and a white winner gives "held".
    if (reason == u"両負け"_s || reason == u"both_lose"_s || reason == u"double_loss"_s)
        return u"both_lose"_s;
    if (reason == u"無勝負"_s || reason == u"no_result"_s)
        return u"no_result"_s;
    if (reason == u"勝敗預かり"_s || reason == u"held"_s)
        return u"held"_s;
    const QString winner = textOf("winner");
    // The result names the loser, so a white winner becomes "lose_black".
    if (winner == u"white"_s)
        return u"lose_black"_s;
    if (winner == u"black"_s)
        return u"lose_white"_s;
    return u"none"_s;
}

bool egShowStoppedJoint(const QList<int>& calcPressed, const QList<int>& dead, const QString& egState,
                        const QList<int>& inserted, bool relayRec, const QString& scene)
{
    return !relayRec && egState == u"negotiation"_s && scene == kEgJointScene && calcPressed.isEmpty()
        && dead.isEmpty() && inserted.isEmpty();
}

}  // namespace game_view_parts
