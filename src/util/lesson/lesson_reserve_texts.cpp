/*
 * Turns the codes and amounts of one reservation row into display texts. Codes are read with _num,
 * where a missing value becomes 0 and so falls to "－" or the plain wording. Amounts are read with
 * _numOrNull, which keeps a missing amount ("－") apart from a real 0 ("0円").
 */
#include "util/lesson/lesson_reserve_texts.h"

#include "util/lesson/lesson_logic_227.h"

#include <array>

namespace lesson_logic_227 {

QString reserveStatusText(const Json& reservation)
{
    switch (_num(reservation, "status")) {
    case 1:
        return QStringLiteral("仮予約（お支払い待ち）");
    case 2:
        // Source 2 alone marks the immediate booking; a missing source reads 0 and gets the plain
        // text.
        return _num(reservation, "source") == 2 ? QStringLiteral("本予約（即時）") : QStringLiteral("本予約");
    case 3:
        return QStringLiteral("消化");
    case 4: {
        // Read as an optional so that a row without the target's number drops the "→#" part
        // instead of naming reservation 0.
        const std::optional<qint64> movedTo = _numOrNull(reservation, "moved_to");
        return movedTo ? QStringLiteral("振替済み（→#") + QString::number(*movedTo) + QStringLiteral("）")
                       : QStringLiteral("振替済み");
    }
    case 5:
        return QStringLiteral("流れ");
    case 6:
        return QStringLiteral("取消");
    case 7:
        return QStringLiteral("返金済み");
    case 8:
        return QStringLiteral("すっぽかし（遅刻）");
    case 9:
        return QStringLiteral("お取り消し（双方不在）");
    case 10:
        return QStringLiteral("お取り消し（持ち越し）");
    case 11:
        return QStringLiteral("返金の途中（事務局でお調べ中）");
    default:
        return QStringLiteral("－");
    }
}

QString reserveAmountText(const Json& reservation)
{
    return moneyText(_numOrNull(reservation, "amount"));
}

QString reserveTotalText(std::optional<qint64> amount)
{
    return moneyText(amount) + QStringLiteral("（税込み）");
}

QString reservePayText(const Json& reservation)
{
    static const std::array<QString, 5> kPayMethods = {
        QStringLiteral("振込"), QStringLiteral("口座振替"), QStringLiteral("クレジット"),
        QStringLiteral("アプリストア"), QStringLiteral("その他"),
    };
    const qint64 method = _num(reservation, "pay_method");
    // The codes start at 1 and the array at 0, so code 3 picks index 2. The range test has to
    // guard the index, since operator[] of std::array does not check it.
    return method >= 1 && method <= 5 ? kPayMethods[std::size_t(method - 1)] : QStringLiteral("－");
}

QString lessonPayoutText(const Json& reservation, bool payoutsSettled)
{
    // Before settlement the row's payout is not read at all, so a figure already in it stays
    // hidden; afterwards a missing one shows as "－".
    return payoutsSettled ? moneyText(_numOrNull(reservation, "payout_net")) : QStringLiteral("未設定");
}

QString reserveCommentText(const Json& reservation)
{
    return _num(reservation, "with_comment") == 1 ? QStringLiteral("あり") : QStringLiteral("なし");
}

}  // namespace lesson_logic_227
