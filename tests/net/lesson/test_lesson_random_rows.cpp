/*
 * Feeds rows of random values under fixed keys to the lesson readers, rules and text makers, and
 * checks what must hold whatever the values: texts fit a pattern or a fixed set, counts stay at
 * zero or above, and minute choices run in unbroken tens. One seeded generator supplies the rows
 * and the time of day they are judged at, so the order of draws decides every case. Each row is
 * checked alone and also kept, and after the loop the list rules and the answer's list readers
 * take all the rows together.
 */
#include "net/lesson/kv_lesson_answer.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_prices.h"
#include "util/lesson/lesson_reserve_texts.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <array>
#include <limits>

using namespace lesson_logic_227;

namespace {

// The closing checks lean on this count too: it must not exceed the rows an answer's list may
// hold, nor fall below kMaxPhrases.
constexpr int kRandomRows = 3000;

// The keys that the readers and rules look at.
const std::array<const char*, 22> kRandomKeys = {
    "status",  "date",       "time",       "slot_date",     "slot_time",   "capacity",   "used",   "done",
    "minutes", "fee_base",   "fee_per_10min", "fee_comment", "handi_down_ok", "amount", "with_comment", "source",
    "moved_to", "pay_method", "payout_net", "slot_status",   "pro_userid",  "noshow",
};

// A value of any kind the service might send, biased towards the edges of each.
Json randomValue(QRandomGenerator& random)
{
    // 20240229 is a leap day, and 9991231 is one digit short of the yyyymmdd form.
    static const std::array<qint64, 12> kIntegers = {
        0, 1, 2, 3, 10, 30, 60, 20250105, 20240229, 9991231, std::numeric_limits<qint64>::max(),
        std::numeric_limits<qint64>::min(),
    };
    // The twenty nines exceed 64 bits, "25:70" has the shape of a time but not its range, and the
    // last text has full-width digits.
    static const std::array<const char*, 14> kTexts = {
        "", " 1 ", "12", "-5", "20250105", "19:00", "25:70", "9:5", ":30", "x:y", "99999999999999999999",
        "9999999999:00", "30.0", "１２",
    };
    // The draw is 0 to 8, so the default is the ninth kind, as likely as the others.
    switch (random.bounded(9)) {
    case 0:
        return kIntegers[random.bounded(int(kIntegers.size()))];
    case 1:
        // The random shift spreads the values over all magnitudes, where a plain 64-bit draw would
        // nearly always be huge: a shift by 60 leaves -8 to 7.
        return qint64(random.generate64()) >> random.bounded(64);
    case 2:
        // These are the top three unsigned values, none of which fits a qint64.
        return std::numeric_limits<quint64>::max() - random.bounded(3);
    case 3: {
        const std::array<double, 6> reals = {0.5, 30.0, -2.5, 1e300, -1e300, 20250105.9};
        return reals[random.bounded(int(reals.size()))];
    }
    case 4:
        return kTexts[random.bounded(int(kTexts.size()))];
    case 5:
        return random.bounded(2) == 1;
    case 6:
        // The key is present but null, unlike a key that randomRow leaves out.
        return nullptr;
    case 7:
        return Json::array({1, "2"});
    default:
        return Json::object();
    }
}

Json randomRow(QRandomGenerator& random)
{
    Json row = Json::object();
    // Each key is kept three times in four, so a row has 16 or 17 of the 22 on average and missing
    // keys are tested as well.
    for (const char* key : kRandomKeys)
        if (random.bounded(4) != 0)
            row[key] = randomValue(random);
    return row;
}

// True for an empty list and for 10, 20, 30; false for 10, 30, since the second choice must be 20.
bool ascendingTens(const QList<qint64>& choices)
{
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i] != 10 * (i + 1))
            return false;
    // The last choice is ten times the size, so bounding the size bounds the longest lesson.
    return choices.size() <= lesson_bounds::kMaxMinutes / 10;
}

}  // namespace

class TestLessonRandomRows : public QObject {
    Q_OBJECT
private slots:
    void everyReaderAndRule()
    {
        // The fixed seed repeats the same rows on every run; an added or dropped draw changes all
        // that follow.
        QRandomGenerator random(20261028);
        // Thousands must be grouped: 3,190円 matches and 3190円 does not.
        const QRegularExpression money(QStringLiteral("^(－|-?\\d{1,3}(,\\d{3})*円)$"));
        const QRegularExpression ymd(QStringLiteral("^(－|\\d{4}-\\d{2}-\\d{2})$"));
        const QRegularExpression day(QStringLiteral("^(－|\\d{1,2}月\\d{1,2}日\\([月火水木金土日]\\))$"));
        const QStringList slotStates = {QStringLiteral("終了"), QStringLiteral("完了"), QStringLiteral("満席"),
                                        QStringLiteral("締切"), QStringLiteral("受付中"), QStringLiteral("取消"),
                                        QStringLiteral("－")};
        QList<Json> rows;
        for (int n = 0; n < kRandomRows; ++n) {
            const Json row = randomRow(random);
            rows.append(row);
            // The span is about 101 years from 2000, so the dates in kIntegers can lie before or
            // after now.
            const QDateTime now = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).addSecs(random.bounded(3'200'000'000LL));
            const QByteArray seen = kvjson::dumpBytes(row);
            for (const char* key : kRandomKeys) {
                QCOMPARE(_num(row, key), _numOrNull(row, key).value_or(0));
                // Where the screen's reader finds an integer, the walk-in reader finds the same.
                if (const std::optional<qint64> n = _numOrNull(row, key))
                    QCOMPARE(lesson_handi_235::_n(row, key), *n);
                QVERIFY(lessonTextOf(row, key).size() <= lesson_bounds::kMaxTextChars);
            }
            QVERIFY2(slotStates.contains(slotStatusText(row, now)), seen.constData());
            // A row may have 10 used of a capacity of 2, which must not read as -8 places.
            QVERIFY(slotRemaining(row) >= 0 && lessonSlotWaiting(row) >= 0);
            QVERIFY2(ascendingTens(slotMinuteChoices(row)), seen.constData());
            QVERIFY2(ascendingTens(lesson_handi_235::lessonWalkinMinutes(row)), seen.constData());
            QVERIFY(money.match(reserveAmountText(row)).hasMatch());
            QVERIFY(money.match(slotPer10Text(row)).hasMatch());
            QVERIFY(ymd.match(ymdText(_numOrNull(row, "date"))).hasMatch());
            QVERIFY2(day.match(lessonDayText(_numOrNull(row, "date"))).hasMatch(), seen.constData());
            QVERIFY(!reserveStatusText(row).isEmpty() && !reservePayText(row).isEmpty());
            QVERIFY(!lessonSlotLine(row).isEmpty() && !lesson_screen_227::lessonReserveLine(row).isEmpty());
            const LessonMoveAmount move = lessonMoveAmount(row, row);
            QVERIFY(move.extra >= 0);
            // The amount can be the largest qint64, where a plain sum with a positive extra would
            // wrap below it.
            QVERIFY(move.total >= _num(row, "amount"));
            QVERIFY(money.match(reserveBreakdownText(_num(row, "fee_base"), _numOrNull(row, "fee_comment"),
                                                     _num(row, "fee_per_10min"), _num(row, "minutes"), true)
                                    .section(u' ', -1))
                        .hasMatch());
            // Either answer is acceptable for a random row, so these two calls only have to
            // return.
            lesson_handi_235::slotHandiDownOk(row);
            lesson_handi_235::lessonCanRefund(row);
            const QList<qint64> choices = lesson_handi_235::lessonWalkinMinutes(row);
            const qint64 picked = lesson_handi_235::lessonWalkinDefaultMinutes(choices, _numOrNull(row, "minutes"));
            QVERIFY(choices.isEmpty() ? picked == 0 : choices.contains(picked));
            const QList<qint64> memberChoices = condMemberMinutesChoices(_num(row, "minutes"));
            QVERIFY2(!memberChoices.isEmpty() && ascendingTens(memberChoices), seen.constData());
            const qint64 start = lesson_screen_227::lessonPickWithCond(memberChoices, _numOrNull(row, "minutes"),
                                                                       _numOrNull(row, "used"), _num(row, "capacity"));
            // With choices at hand the start is always one of them.
            QVERIFY(memberChoices.contains(start));

            const KvLessonAnswer answer(true, QString(), row);
            // The default of -7 tells an unreadable amount from a real 0.
            QCOMPARE(answer.intOf("amount", -7), _numOrNull(row, "amount").value_or(-7));
            QCOMPARE(answer.textOf("time"), lessonTextOf(row, "time"));
        }
        // The list rules pick one of the rows they were given, or none.
        for (const qint64 teacher : {qint64(0), qint64(1), qint64(20250105)}) {
            // The teacher ids and the day all occur in kIntegers, so rows can match them.
            const std::optional<Json> mine = lesson_handi_235::lessonMyReserveWith(rows, teacher, 20250105);
            QVERIFY(!mine || rows.contains(*mine));
            const std::optional<Json> walkin = lesson_handi_235::lessonSlotForWalkin(rows, teacher, 20250105);
            QVERIFY(!walkin || rows.contains(*walkin));
        }
        // The same rows serve as both lists: the slots must come back whole, the phrases cut at
        // their bound.
        const KvLessonAnswer lists(true, QString(), Json{{"slots", rows}, {"message_red", rows}});
        QCOMPARE(lists.rows("slots").size(), rows.size());
        QCOMPARE(lists.textsOf().size(), lesson_bounds::kMaxPhrases);
    }
};

KORVANE_TEST(TestLessonRandomRows)
#include "test_lesson_random_rows.moc"
