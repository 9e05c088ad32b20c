/*
 * Formats dates, slot names and notices for a member page. Dates arrive as yyyymmdd numbers and
 * are cut apart by division, then joined by one shared helper; missing values share one dash.
 * There are two date paths: one rejects only missing and non-positive numbers, the other also
 * checks ranges and knows a special date. The withdrawal texts take their date as finished text,
 * so it has to be formatted beforehand.
 */
#include "messages/settings_msg.h"

namespace {

// Division with a non-negative remainder, so a negative date never reads as a day.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    // C++ division rounds towards zero, so an inexact quotient of operands with different signs is
    // one too high: -5 / 100 gives 0 and becomes -1. The divisor must not be 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    // With a positive divisor the result lies from 0 to b - 1: for -5 and 100 it is -5 + 100 = 95.
    return a - floorDiv(a, b) * b;
}

QString ymdOf(qint64 year, qint64 month, qint64 day)
{
    return QString::number(year) + QStringLiteral("年") + QString::number(month) + QStringLiteral("月")
        + QString::number(day) + QStringLiteral("日");
}

const QString kNoValue = QStringLiteral("－");

}  // namespace

QString SettingsMsg::ymdText(std::optional<qint64> date)
{
    // Past this test the number is positive, so plain / and % are enough below.
    if (!date || *date <= 0)
        return kNoValue;
    // 20261130 splits into 2026, 202611 % 100 = 11 and 30. Digits are not checked, so 20261399
    // would read as month 13, day 99.
    return ymdOf(*date / 10000, (*date / 100) % 100, *date % 100);
}

QString SettingsMsg::myPageWdAsk(const QString& date, bool immediate)
{
    if (immediate)
        return QStringLiteral("本日（") + date
            + QStringLiteral("）をもって退会となります。よろしいですか？\n今後、会費のお引き落としは行いません。");
    return date
        + QStringLiteral(" をもって退会となります。よろしいですか？\nその日までは、いままでどおりご利用いただけます。\n今後、会費のお引き落としは行いません。");
}

QString SettingsMsg::myPageWdApplied(const QString& date, bool immediate)
{
    if (immediate)
        return QStringLiteral("退会のお手続きが完了いたしました（退会日 ") + date + QStringLiteral("）。");
    return QStringLiteral("退会のお申し出を承りました（退会の日 ") + date + QStringLiteral("）。");
}

QString SettingsMsg::myPageWdNote3Of(std::optional<qint64> category)
{
    // An empty optional equals no number, so a member without a category falls through to the
    // regular rules.
    const QString rules = category == 4    ? QStringLiteral("「ルカノ」会員規約")
                        : category == 64 ? QStringLiteral("ぽるめ会員規約")
                                         : QStringLiteral("正会員規約");
    return QStringLiteral("※すでにお支払いいただいた会費の払い戻しは、いたしかねます（") + rules
        + QStringLiteral(" 第12条）");
}

QString SettingsMsg::myPageSlotName(qint64 n)
{
    return QStringLiteral("第") + QString::number(n) + QStringLiteral("組");
}

QString SettingsMsg::lineDown()
{
    return QStringLiteral("回線の不通状態");
}

QString SettingsMsg::cannotRead()
{
    return QStringLiteral("いま読めません（時間をおいてお開き直しください）");
}

QString SettingsMsg::pageNotOpened()
{
    return QStringLiteral("ページを開けませんでした（時間をおいてお試しください）");
}

QString SettingsMsg::cardNumberNote(const QString& provider)
{
    // The brackets are built together with the name, so an empty provider leaves no empty pair
    // behind.
    const QString who = provider.isEmpty() ? QString() : QStringLiteral("（") + provider + QStringLiteral("）");
    return QStringLiteral("※カード番号は、決済代行会社") + who
        + QStringLiteral("の画面に直接お入れいただきます。当方のサーバには一度も入りません");
}

QString MemberNamesMsg::done(qint64 n, const QString& id, const QString& nickname)
{
    return QStringLiteral("第") + QString::number(n) + QStringLiteral("組を変更しました（入室名=") + id
        + QStringLiteral("／公開名=") + nickname + QStringLiteral("）。次回ログインから有効です。");
}

QString MemberNamesMsg::cleared(qint64 n)
{
    return QStringLiteral("第") + QString::number(n) + QStringLiteral("組をクリアしました。");
}

namespace member_texts {

QString memberValueText(const std::optional<QString>& text)
{
    // A missing text becomes an empty one, so missing and blank values meet in the single test
    // below.
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? kNoValue : trimmed;
}

QString memberSlotSuffix(qint64 n)
{
    return QStringLiteral("（第") + QString::number(n) + QStringLiteral("組）");
}

QString memberFeeUntilText(std::optional<qint64> date)
{
    if (!date)
        return kNoValue;
    // Has to come before the range checks, which this number would pass and be shown as an
    // ordinary day in 9999.
    if (*date == 99991231)
        return QStringLiteral("未定（会費開始まで無料）");
    const qint64 year = floorDiv(*date, 10000);
    const qint64 month = floorMod(floorDiv(*date, 100), 100);
    const qint64 day = floorMod(*date, 100);
    // Ranges only, not the calendar: 20260231 passes as February 31.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31)
        return kNoValue;
    return ymdOf(year, month, day);
}

QString memberFeeDaysSuffix(std::optional<qint64> days)
{
    if (!days)
        return QString();
    // Only a missing count is left out; 0 and negative days are printed.
    return QStringLiteral("（残 ") + QString::number(*days) + QStringLiteral("日）");
}

}  // namespace member_texts
