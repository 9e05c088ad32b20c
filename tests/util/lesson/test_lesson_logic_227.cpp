/*
 * Checks the shared reading and wording helpers for lessons: numbers, days and times taken from
 * JSON rows, and the Japanese sentences built from them. The number reader here is strict and
 * gives null for anything that is not a whole number within 64 bits, and the date and time texts
 * rest on that. Unknown amounts and dates show as a full-width dash instead of failing. Some
 * tables call the function under test in the data slot already, so their test slots only compare
 * two finished texts.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"
#include "util/lesson/lesson_logic_227.h"

#include <QStringList>
#include <QTest>

#include <limits>

using namespace lesson_logic_227;

namespace {

using OptInt = std::optional<qint64>;

Json logicRow(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

class TestLessonLogic227 : public QObject {
    Q_OBJECT
private slots:
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<OptInt>("numOrNull");
        QTest::newRow("integer") << QByteArray("30") << OptInt(30);
        QTest::newRow("negative") << QByteArray("-5") << OptInt(-5);
        QTest::newRow("digits with blanks") << QByteArray(R"(" 12 ")") << OptInt(12);
        // A leading plus sign is accepted in a text, like the minus sign further down.
        QTest::newRow("signed text") << QByteArray(R"("+7")") << OptInt(7);
        // The whole text must be a number; leading digits before a unit are not picked out.
        QTest::newRow("text with a unit") << QByteArray(R"("12円")") << OptInt();
        QTest::newRow("empty text") << QByteArray(R"("")") << OptInt();
        // Even a real with no fraction is refused, so 30.0 is null and not 30.
        QTest::newRow("real") << QByteArray("30.0") << OptInt();
        QTest::newRow("real text") << QByteArray(R"("30.0")") << OptInt();
        QTest::newRow("true") << QByteArray("true") << OptInt();
        QTest::newRow("null") << QByteArray("null") << OptInt();
        QTest::newRow("list") << QByteArray("[1]") << OptInt();
        QTest::newRow("largest") << QByteArray("9223372036854775807") << OptInt(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest text") << QByteArray(R"("-9223372036854775808")")
                                       << OptInt(std::numeric_limits<qint64>::min());
        // This is one more than the largest value. It becomes null instead of being held at the
        // maximum, so a wrong amount cannot pass for a real one.
        QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << OptInt();
        QTest::newRow("beyond 64 bits as text") << QByteArray(R"("99999999999999999999")") << OptInt();
        // Texts are read as decimal only; the 0x prefix is not understood.
        QTest::newRow("hexadecimal text") << QByteArray(R"("0x10")") << OptInt();
    }
    void numbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(OptInt, numOrNull);
        const Json row = logicRow("{\"v\":" + value + "}");
        QCOMPARE(_numOrNull(row, "v"), numOrNull);
        // The plain reader differs only in the fallback: it gives 0 wherever the strict one gives
        // null, so a caller cannot tell a real 0 from an unreadable value.
        QCOMPARE(_num(row, "v"), numOrNull.value_or(0));
        QCOMPARE(_num(row, "missing"), 0);
    }

    void slotDayAndTime_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<qint64>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("own keys") << QByteArray(R"({"date":20250105,"time":"19:00"})") << qint64(20250105) << "19:00";
        // When a row carries both sets of keys, the slot's own day and time win over the general
        // ones.
        QTest::newRow("slot keys first") << QByteArray(R"({"date":20250105,"time":"19:00","slot_date":"20250107",)"
                                                       R"("slot_time":"10:30"})")
                                         << qint64(20250107) << "10:30";
        // For the date, the presence of slot_date decides: a null there reads as 0 and the other
        // date is not consulted.
        QTest::newRow("slot date null reads 0") << QByteArray(R"({"date":20250105,"slot_date":null})") << qint64(0)
                                                << QString();
        // The time behaves differently: a null slot_time falls back to time.
        QTest::newRow("slot time null") << QByteArray(R"({"time":"19:00","slot_time":null})") << qint64(0) << "19:00";
    }
    void slotDayAndTime()
    {
        QFETCH(QByteArray, row);
        QFETCH(qint64, date);
        QFETCH(QString, time);
        QCOMPARE(slotDateOf(logicRow(row)), date);
        QCOMPARE(slotTimeOf(logicRow(row)), time);
    }

    void texts()
    {
        // Every text is cut at the line's bound, in whole code points.
        const QString longName(lesson_bounds::kMaxTextChars + 10, u'碁');
        // The name is ten characters over the bound. Each of them is a single UTF-16 unit, so the
        // size in units equals the count of code points.
        const Json row{{"name", kvjson::fromQString(longName)}, {"n", 12}, {"f", false}, {"z", nullptr}};
        QCOMPARE(lessonTextOf(row, "name").size(), lesson_bounds::kMaxTextChars);
        QCOMPARE(lessonTextOf(row, "n"), QStringLiteral("12"));
        // Numbers and booleans are written out as text, while null and a missing key both give an
        // empty text.
        QCOMPARE(lessonTextOf(row, "f"), QStringLiteral("false"));
        QCOMPARE(lessonTextOf(row, "z"), QString());
        QCOMPARE(lessonTextOf(row, "missing"), QString());
    }

    void money_data()
    {
        QTest::addColumn<OptInt>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("1650") << OptInt(1650) << QStringLiteral("1,650円");
        QTest::newRow("100") << OptInt(100) << QStringLiteral("100円");
        QTest::newRow("zero") << OptInt(0) << QStringLiteral("0円");
        QTest::newRow("a million and a half") << OptInt(1500000) << QStringLiteral("1,500,000円");
        // The sign is not counted as a digit when grouping, so there is no comma between it and
        // the 500.
        QTest::newRow("minus five hundred") << OptInt(-500) << QStringLiteral("-500円");
        QTest::newRow("minus a thousand") << OptInt(-1000) << QStringLiteral("-1,000円");
        QTest::newRow("largest") << OptInt(std::numeric_limits<qint64>::max())
                                 << QStringLiteral("9,223,372,036,854,775,807円");
        // The smallest value has no positive counterpart in 64 bits, so grouping the digits after
        // a simple negation would overflow.
        QTest::newRow("smallest") << OptInt(std::numeric_limits<qint64>::min())
                                  << QStringLiteral("-9,223,372,036,854,775,808円");
        QTest::newRow("null") << OptInt() << QStringLiteral("－");
    }
    void money()
    {
        QFETCH(OptInt, amount);
        QFETCH(QString, text);
        QCOMPARE(moneyText(amount), text);
    }

    void dates_data()
    {
        QTest::addColumn<OptInt>("date");
        QTest::addColumn<QString>("ymd");
        QTest::addColumn<QString>("day");
        QTest::newRow("5 January 2025, a Sunday") << OptInt(20250105) << "2025-01-05" << QStringLiteral("1月5日(日)");
        QTest::newRow("a Monday") << OptInt(20250106) << "2025-01-06" << QStringLiteral("1月6日(月)");
        QTest::newRow("a Saturday") << OptInt(20250111) << "2025-01-11" << QStringLiteral("1月11日(土)");
        QTest::newRow("29 February of a leap year") << OptInt(20240229) << "2024-02-29" << QStringLiteral("2月29日(木)");
        // The two texts differ in strictness: the first only slices digits and shows 2025-02-29,
        // while the second checks the calendar and gives a dash.
        QTest::newRow("29 February of another year") << OptInt(20250229) << "2025-02-29" << QStringLiteral("－");
        QTest::newRow("30 February") << OptInt(20240230) << "2024-02-30" << QStringLiteral("－");
        QTest::newRow("31 April") << OptInt(20250431) << "2025-04-31" << QStringLiteral("－");
        // 1231 is padded to 00001231 before slicing. QDate knows no year 0, so the weekday here
        // cannot come from a plain QDate.
        QTest::newRow("31 December of year 0") << OptInt(1231) << "0000-12-31" << QStringLiteral("12月31日(日)");
        QTest::newRow("month 13") << OptInt(20251305) << "2025-13-05" << QStringLiteral("－");
        QTest::newRow("day 0") << OptInt(20250100) << "2025-01-00" << QStringLiteral("－");
        // Slicing takes the first eight digits, 12025010, hence 1202-50-10. The day text divides
        // instead and finds year 12025, month 1, day 5. It is a Sunday like 5 January 2025,
        // because the calendar repeats every 400 years and 10,000 is 25 times that.
        QTest::newRow("the year 12025") << OptInt(120250105) << "1202-50-10" << QStringLiteral("1月5日(日)");
        // The first eight digits are 92233720, while the last four, 5807, would be month 58, so
        // the day text is a dash.
        QTest::newRow("a far year") << OptInt(std::numeric_limits<qint64>::max())
                                    << "9223-37-20" << QStringLiteral("－");
        // Zero and negative numbers are no dates for either text, so their digits are not sliced
        // at all.
        QTest::newRow("zero") << OptInt(0) << "－" << QStringLiteral("－");
        QTest::newRow("negative") << OptInt(-20250105) << "－" << QStringLiteral("－");
        QTest::newRow("null") << OptInt() << "－" << QStringLiteral("－");
    }
    void dates()
    {
        QFETCH(OptInt, date);
        QFETCH(QString, ymd);
        QFETCH(QString, day);
        QCOMPARE(ymdText(date), ymd);
        QCOMPARE(lessonDayText(date), day);
    }

    void whenText_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray(R"({"date":20250105,"time":"19:00"})") << "2025-01-05 19:00";
        QTest::newRow("digit text") << QByteArray(R"({"date":" 20250105 ","time":"19:00"})") << "2025-01-05 19:00";
        // The blank between day and time stays even when there is no time to follow it.
        QTest::newRow("no time") << QByteArray(R"({"date":20250105})") << "2025-01-05 ";
        // The strict reader refuses the real date, so its place shows a dash, while the time is
        // passed on as it stands, without a leading zero.
        QTest::newRow("real date") << QByteArray(R"({"date":20250105.0,"time":"9:00"})") << QStringLiteral("－ 9:00");
    }
    void whenText()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, text);
        QCOMPARE(lessonWhenText(logicRow(row)), text);
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("member") << lessonWhoText(QStringLiteral("花子"), false) << QStringLiteral("花子 様");
        QTest::newRow("teacher") << lessonWhoText(QStringLiteral("星野"), true) << QStringLiteral("星野 様（指導棋士）");
        QTest::newRow("today count") << lessonTodayCountText(3) << QStringLiteral("3名");
        QTest::newRow("picked") << lessonPickedText(QStringLiteral("30分")) << QStringLiteral("選んでいるもの＝30分");
        QTest::newRow("cancel warning") << lessonSlotCancelWarn(2)
                                        << QStringLiteral("すでにお申し込みが2件あります。それでも取り消しますか？");
        QTest::newRow("telop") << lessonTelopNotice(12)
                               << QStringLiteral("事務局からのお知らせが12件届いております。［〒対局］をお開きください。");
        QTest::newRow("notice dialog")
            << lessonNoticeDialogBody(3)
            << QStringLiteral("事務局からのお知らせが3件届いております。\n［〒対局］をお開きになって、お確かめくださいませ。");
        // All four lines are compared, so their order and the line breaks between them count too.
        QTest::newRow("close a slot, nobody waiting")
            << lessonSlotCloseAskBody(0)
            << QStringList{QStringLiteral("この指導枠に、新しいお申し込みは入らなくなります。"),
                           QStringLiteral("お申し込みは、まだ1件も入っておりません。"),
                           QStringLiteral("入室一覧の「定員」「空数」は、この指導枠のぶんが「―」になります。"),
                           QStringLiteral("元には戻せません（続けたいときは、あらためて指導枠をお作りください）。")}
                   .join(u'\n');
        // Only the second line depends on the number waiting, so it alone is picked out here.
        QTest::newRow("close a slot, two waiting")
            << lessonSlotCloseAskBody(2).split(u'\n').at(1)
            << QStringLiteral("すでにお申し込みの2件は、そのままお打ちいただけます（お知らせは出ません）。");
        // The arguments are the number of slots and then the number of applications; swapping them
        // would change the first two lines.
        QTest::newRow("logout")
            << lessonLogoutAskBody(3, 0)
            << QStringList{QStringLiteral("ご退室になりますと、本日の指導枠3件の受付を終えます。"),
                           QStringLiteral("お申し込みは、まだ1件も入っておりません。"),
                           QStringLiteral("入室一覧の「定員」「空数」は、その指導枠のぶんが「―」になります。"),
                           QStringLiteral("★元には戻せません（もう一度ログインなさっても、受付は戻りません）。")}
                   .join(u'\n');
    }
    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void teacherRole()
    {
        QVERIFY(lessonIsPro(QStringLiteral("pro")));
        // Only the role text "pro" makes a teacher; an empty role counts as not one.
        QVERIFY(!lessonIsPro(QStringLiteral("member")));
        QVERIFY(!lessonIsPro(QString()));
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
KORVANE_TEST(TestLessonLogic227)
#include "test_lesson_logic_227.moc"
