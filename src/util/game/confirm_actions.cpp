/*
 * Supplies the wording, seconds and clock figures for a countdown confirmation, and turns the
 * server's reply to a lesson extension into a status line. The functions keep no state, so each
 * result depends on its arguments alone.
 */
#include "util/game/confirm_actions.h"

#include "util/json/json.h"

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace confirm_actions {

ConfirmAsk confirmAsk(ConfirmAction action)
{
    switch (action) {
    case ConfirmAction::resign:
        return {10, u"投了になります。よろしいですか？"_s};
    case ConfirmAction::pass:
        return {10, u"着手パスになります。よろしいですか？"_s, true};
    case ConfirmAction::arbitration:
        return {30, u"当対局が終了し、勝敗は審査役会の裁定になりますが、理由が認められない場合は負けまたはペナルティが課されます。よろしいですか？"_s};
    case ConfirmAction::noResultOffer:
        return {30, u"無勝負を申し出ます。よろしいですか？"_s};
    case ConfirmAction::noResultAnswer:
        return {30, u"相手方から無勝負の申し出がありました。同意しますか？（同意しない場合は対局を続けます）"_s};
    // Leaves the switch so that the return below serves both this case and any value outside the
    // enum.
    case ConfirmAction::lessonExtend:
        break;
    }
    return {30, u"持時間を10分追加いたします。よろしゅうございますか。（ご登録のカードからお代を頂戴いたします）"_s};
}

qint64 confirmHoldCapMs(int seconds)
{
    // Widening before the multiplication keeps it in 64 bits; a negative count gives 500 ms.
    return qint64(std::max(seconds, 0)) * 1000 + 500;
}

int wholeSeconds(qint64 ms)
{
    // Clamping before the cast keeps a huge time from wrapping; 10 999 ms gives 10.
    return int(std::clamp<qint64>(ms / 1000, 0, INT_MAX));
}

QString lessonExtendStatus(const Json* answer)
{
    const auto textOf = [answer](const char* key) {
        const Json* value = answer ? kvjson::member(*answer, key) : nullptr;
        return value ? kvjson::textFormOrNone(*value).value_or(QString()) : QString();
    };
    const Json* ok = answer ? kvjson::member(*answer, "ok") : nullptr;
    // Only a JSON true counts as success: a number 1 or the text "true" falls through to the error
    // text.
    if (ok && ok->is_boolean() && ok->get<bool>()) {
        const QString message = textOf("message");
        return message.isEmpty() ? u"＋10分"_s : message;
    }
    const QString error = textOf("error");
    return error.isEmpty() ? u"持時間の追加ができませんでした。"_s : error;
}

bool lessonWarnOn(bool offered, int mainSecondsLeft)
{
    return offered && mainSecondsLeft > 0 && mainSecondsLeft <= 180;
}

}  // namespace confirm_actions
