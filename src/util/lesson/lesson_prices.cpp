/*
 * Prices a lesson from a slot's fees and words the result for the screens. The breakdown, the
 * sample price and the charge for a move all rest on lessonPrice, so what a text shows and what a
 * move costs follow one formula. For a move, the two rows go through lessonKeepMinutes into
 * lessonPrice, and what exceeds the amount on the reservation becomes the extra that
 * lessonMoveDiffText words.
 */
#include "util/lesson/lesson_prices.h"

#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_sums.h"

#include <algorithm>

namespace lesson_logic_227 {

qint64 lessonPrice(qint64 feeBase, std::optional<qint64> feeComment, qint64 feePer10, qint64 minutes,
                   bool withComment)
{
    const qint64 comment = withComment ? feeComment.value_or(0) : 0;
    // The integer division drops minutes short of a full ten: 35 minutes count as 3 tens, so 1650
    // + 550 + 330 × 3 gives 3190, the same as for 30.
    return lesson_sums::plus(lesson_sums::plus(feeBase, comment), lesson_sums::times(feePer10, minutes / 10));
}

QString reserveBreakdownText(qint64 feeBase, std::optional<qint64> feeComment, qint64 feePer10, qint64 minutes,
                             bool withComment)
{
    QString text = QStringLiteral("基本料金 ") + moneyText(feeBase);
    if (withComment)
        text += QStringLiteral(" ＋ 解説料 ") + moneyText(feeComment.value_or(0));
    return text + QStringLiteral(" ＋ 10分単価 ") + moneyText(feePer10) + QStringLiteral(" × ")
        + QString::number(minutes / 10) + QStringLiteral("（") + QString::number(minutes) + QStringLiteral("分） ＝ ")
        + moneyText(lessonPrice(feeBase, feeComment, feePer10, minutes, withComment));
}

QString condSampleText(qint64 feeBase, qint64 feePer10, qint64 minutes, std::optional<qint64> feeComment)
{
    const qint64 price = lessonPrice(feeBase, std::nullopt, feePer10, minutes, false);
    // Only a null fee means that no comment is offered; a fee of 0 still takes the two-price form
    // below.
    if (!feeComment)
        return QStringLiteral("お代の目安（") + QString::number(minutes) + QStringLiteral("分・解説なし）＝ ")
            + moneyText(price);
    return QStringLiteral("お代の目安（") + QString::number(minutes) + QStringLiteral("分）＝ 解説なし ")
        + moneyText(price) + QStringLiteral("／解説あり ") + moneyText(lesson_sums::plus(price, *feeComment));
}

qint64 lessonKeepMinutes(const Json& slot, const Json& reservation)
{
    // Minutes that are missing or unreadable count as 0, and 0 wins over a positive time, which
    // leaves just the base and comment fees in the price.
    return std::min(_num(reservation, "minutes"), _num(slot, "minutes"));
}

LessonMoveAmount lessonMoveAmount(const Json& slot, const Json& reservation)
{
    const qint64 price = lessonPrice(_num(slot, "fee_base"), _numOrNull(slot, "fee_comment"),
                                     _num(slot, "fee_per_10min"), lessonKeepMinutes(slot, reservation),
                                     _num(reservation, "with_comment") == 1);
    const qint64 amount = _num(reservation, "amount");
    // With 3000 paid, a target price of 3190 gives extra 190 and total 3190; a price of 2500 gives
    // extra 0 and the total stays 3000.
    const qint64 extra = std::max<qint64>(0, lesson_sums::minus(price, amount));
    return {lesson_sums::plus(amount, extra), extra};
}

QString lessonMoveDiffText(qint64 extra)
{
    if (extra < 1)
        return QStringLiteral("追加のご負担はございません（お代は元のままでございます）。");
    return QStringLiteral("この指導枠はお代が上がります＝差額 ") + moneyText(extra)
        + QStringLiteral(" を追加でお引き落としいたします。");
}

QString lessonMoveShrinkText(qint64 reserved, qint64 slotMax)
{
    // A slot without readable minutes gives 0 here, and the second test keeps the text from
    // announcing a lesson cut to 0 minutes.
    if (slotMax >= reserved || slotMax < 1)
        return QString();
    return QStringLiteral("この指導枠の最大は") + QString::number(slotMax) + QStringLiteral("分ですので、持時間は")
        + QString::number(reserved) + QStringLiteral("分 → ") + QString::number(slotMax)
        + QStringLiteral("分になります（お代は元のままでございます）。");
}

}  // namespace lesson_logic_227
