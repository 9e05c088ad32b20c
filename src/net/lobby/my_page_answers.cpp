/*
 * Turns the answers to the member page's requests into the note that a section shows, and into the
 * data that goes with it. Most functions ask answerOk() first, then either build a success note or
 * go through answerFailure() to failureText(), which picks the wording. No state is kept between
 * calls. A missing answer is carried as an empty optional and must be ruled out before the answer
 * is dereferenced.
 */
#include "net/lobby/my_page_answers.h"

#include "messages/settings_msg.h"
#include "util/json/json.h"

#include <limits>

namespace {

// Only the JSON true counts: a missing key, 1 or the text "true" all give false.
bool answerFlag(const Json& answer, const char* key)
{
    const Json* value = kvjson::member(answer, key);
    return value && value->is_boolean() && value->get<bool>();
}

my_page_answers::SectionNote answerFailure(const std::optional<Json>& answer, const QString& fallback)
{
    return {my_page_answers::failureText(answer, fallback), false};
}

}  // namespace

namespace my_page_answers {

bool answerOk(const std::optional<Json>& answer)
{
    return answer && answerFlag(*answer, "ok");
}

QString failureText(const std::optional<Json>& answer, const QString& fallback)
{
    // A missing answer is reported as a line failure whatever the fallback says; the fallback is
    // for an answer whose "error" is absent or empty.
    if (!answer)
        return SettingsMsg::lineDown();
    const std::optional<QString> error = kvjson::textOrNone(*answer, "error");
    return error && !error->isEmpty() ? *error : fallback;
}

NamesOutcome namesAnswer(qint64 slot, const std::optional<Json>& answer)
{
    if (!answer)
        return {{SettingsMsg::lineDown(), false}, std::nullopt};
    // With an empty fallback, a refusal that carries no error text leaves the note empty, and the
    // section shows nothing.
    if (!answerOk(answer))
        return {answerFailure(answer, QString()), std::nullopt};
    KvNameSlot names;
    names.slot = slot;
    names.id = kvjson::textOrNone(*answer, "id");
    names.nickname = kvjson::textOrNone(*answer, "nickname");
    // The id alone decides the message: without one the slot is reported as cleared, even if a
    // nickname came. The slot number is the caller's, not read from the answer.
    const QString text = names.id ? MemberNamesMsg::done(slot, *names.id, names.nickname.value_or(QString()))
                                  : MemberNamesMsg::cleared(slot);
    return {{text, true}, names};
}

std::optional<QString> passwordProblem(const QString& current, const QString& next, const QString& again)
{
    // The order decides which problem is named when several apply. Nothing is trimmed, so a single
    // space counts as filled in.
    if (current.isEmpty())
        return QStringLiteral("いまのパスワードをお入れください。");
    if (next.isEmpty())
        return QStringLiteral("新しいパスワードをお入れください。");
    if (next != again)
        return QStringLiteral("「新しいパスワード」と「もう一度」の字が違います。");
    return std::nullopt;
}

SectionNote passwordAnswer(const std::optional<Json>& answer)
{
    if (answerOk(answer))
        return {QStringLiteral("パスワードを変更しました。"), true};
    return answerFailure(answer, QString());
}

std::optional<QString> cardPageAddress(const std::optional<Json>& answer)
{
    if (!answerOk(answer))
        return std::nullopt;
    const QString address = kvjson::textOrNone(*answer, "url").value_or(QString());
    // An empty address counts as none, which leads the caller to cardPageRefusal().
    return address.isEmpty() ? std::nullopt : std::optional<QString>(address);
}

SectionNote cardPageRefusal(const std::optional<Json>& answer)
{
    // An "ok" answer without an address counts as a page that did not open.
    if (answerOk(answer))
        return {SettingsMsg::pageNotOpened(), false};
    return answerFailure(answer, SettingsMsg::pageNotOpened());
}

SectionNote cardPageOpened(bool opened)
{
    if (opened)
        return {QStringLiteral("ブラウザでカードのご登録のページを開きました。ご登録が済むと、この欄が「あり」に変わります。"), true};
    return {SettingsMsg::pageNotOpened(), false};
}

SectionNote cardRemoveAnswer(const std::optional<Json>& answer)
{
    if (answerOk(answer))
        return {QStringLiteral("カードを削除しました。"), true};
    return answerFailure(answer, SettingsMsg::cannotRead());
}

std::optional<qint64> plannedOf(const Json& answer)
{
    const Json* planned = kvjson::member(answer, "planned");
    if (!planned)
        return std::nullopt;
    // Unsigned values also pass is_number_integer(), so they are handled first:
    // 9223372036854775808, one above the largest qint64, gives nothing here instead of wrapping to
    // a negative day.
    if (planned->is_number_unsigned()) {
        const quint64 day = planned->get<quint64>();
        return day <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(day)) : std::nullopt;
    }
    if (planned->is_number_integer())
        return planned->get<qint64>();
    // A real such as 3.0 ends here too, being neither an integer nor a text.
    if (!planned->is_string())
        return std::nullopt;
    bool read = false;
    // The whole text must be a number in range: "12" gives 12, "12a" gives nothing.
    const qint64 day = kvjson::toQString(planned->get<std::string>()).toLongLong(&read, 10);
    return read ? std::optional<qint64>(day) : std::nullopt;
}

SectionNote withdrawApplyAnswer(const std::optional<Json>& answer)
{
    if (!answerOk(answer))
        return answerFailure(answer, SettingsMsg::cannotRead());
    // An accepted withdrawal stays a success when its day cannot be read; ymdText() then gets an
    // empty optional.
    const QString day = SettingsMsg::ymdText(plannedOf(*answer));
    return {SettingsMsg::myPageWdApplied(day, answerFlag(*answer, "immediate")), true};
}

SectionNote withdrawCancelAnswer(const std::optional<Json>& answer)
{
    if (answerOk(answer))
        return {QStringLiteral("退会のお申し出を取り消しました。"), true};
    return answerFailure(answer, SettingsMsg::cannotRead());
}

}  // namespace my_page_answers
