/*
 * Reads the ranks a member may declare from the login reply, finds the one picked and judges the
 * server's answer to the declaration. kvDeclareRankError is for an answer that kvDeclareRankDone
 * has turned down, as it does not look at "ok" itself.
 */
#include "net/api/declare_rank_323.h"

#include "net/api/api_bounds.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

namespace declare_rank_323 {
namespace {

const QString kDeclareNoAnswer =
    QStringLiteral("サーバから答えがありません。少しおいて、もう一度［登録する］を押してください。");

QString declareErrorText(const Json& answer)
{
    return kvjson::textOrNone(answer, "error").value_or(QString());
}

}  // namespace

QList<KvRankChoice> kvRankChoicesFrom(const Json& value)
{
    QList<KvRankChoice> choices;
    // A list over the bound is refused whole, not cut short. It then counts as no choices, and
    // kvMustDeclare asks for nothing.
    if (!value.is_array() || value.size() > std::size_t(api_bounds::kRankChoices))
        return choices;
    for (const Json& item : value) {
        const Json* normal = kvjson::member(item, "normal");
        if (!normal || !normal->is_number())
            continue;
        const std::optional<qint64> whole = num_read::asIntOrNull(*normal);
        const QString label = kvjson::stringOr(item, "label");
        const QString net = kvjson::stringOr(item, "net");
        if (!whole || label.isEmpty() || net.isEmpty())
            continue;
        choices.append(KvRankChoice{*whole, label, net});
    }
    return choices;
}

}  // namespace declare_rank_323

namespace declare_rank_323 {

bool kvMustDeclare(bool mustDeclare, const QList<KvRankChoice>& choices)
{
    // Without choices the member would have nothing to pick, so the demand alone is not enough.
    return mustDeclare && !choices.isEmpty();
}

std::optional<KvRankChoice> kvRankChoiceOf(const QList<KvRankChoice>& choices, std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    for (const KvRankChoice& choice : choices)
        if (choice.normal == *value)
            return choice;
    return std::nullopt;
}

QString kvRankNetNote(const KvRankChoice& choice)
{
    return QStringLiteral("コルヴァン段級位は「") + choice.net
        + QStringLiteral("」から始まります（ふだんの段級位の2段級下・新しくご登録の方と同じです）。");
}

bool kvDeclareRankDone(const std::optional<Json>& answer)
{
    if (!answer)
        return false;
    const Json* ok = kvjson::member(*answer, "ok");
    if (ok && ok->is_boolean() && ok->get<bool>())
        return true;
    // Matched by its beginning, so more text may follow. The wording must stay equal to the
    // server's, or a repeated declaration would show as an error.
    return declareErrorText(*answer).startsWith(QStringLiteral("段級位は、もう登録されています"));
}

QString kvDeclareRankError(const std::optional<Json>& answer)
{
    if (!answer)
        return kDeclareNoAnswer;
    const QString text = declareErrorText(*answer);
    // An answer without an error text gets the same request to try again as no answer at all.
    return text.isEmpty() ? kDeclareNoAnswer : text;
}

}  // namespace declare_rank_323
