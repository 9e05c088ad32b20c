/*
 * Checks the short Japanese labels shown for a reservation: its status, payment method, amounts
 * and comment flag. Each case parses a small JSON row and compares the label made from it. The
 * rows also fix how loosely fields are read: whole numbers and digit text are accepted, while a
 * missing field, null or an unknown code falls back to a neutral label.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_reserve_texts.h"

#include <QTest>

using namespace lesson_logic_227;

namespace {

Json reserveRow(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

class TestLessonReserveTexts : public QObject {
    Q_OBJECT
private slots:
    // The status picks the label, and two codes look at a second field: 2 reads source to mark an
    // instant booking, and 4 reads moved_to to name the reservation that replaced it.
    void status_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << QByteArray(R"({"status":1})") << QStringLiteral("仮予約（お支払い待ち）");
        QTest::newRow("2") << QByteArray(R"({"status":2,"source":1})") << QStringLiteral("本予約");
        QTest::newRow("2 at once") << QByteArray(R"({"status":2,"source":"2"})") << QStringLiteral("本予約（即時）");
        QTest::newRow("3") << QByteArray(R"({"status":3})") << QStringLiteral("消化");
        QTest::newRow("4 moved") << QByteArray(R"({"status":4,"moved_to":3012})") << QStringLiteral("振替済み（→#3012）");
        // Spaces around the digits are ignored, so " 7 " prints as #7.
        QTest::newRow("4 moved, digit text") << QByteArray(R"({"status":4,"moved_to":" 7 "})")
                                             << QStringLiteral("振替済み（→#7）");
        QTest::newRow("4 without a target") << QByteArray(R"({"status":4,"moved_to":null})")
                                            << QStringLiteral("振替済み");
        // A real number is no id, even when it is whole: 7.0 is treated like null, and the label
        // drops its arrow part.
        QTest::newRow("4 with a real target") << QByteArray(R"({"status":4,"moved_to":7.0})")
                                              << QStringLiteral("振替済み");
        QTest::newRow("5") << QByteArray(R"({"status":5})") << QStringLiteral("流れ");
        QTest::newRow("6") << QByteArray(R"({"status":6})") << QStringLiteral("取消");
        QTest::newRow("7") << QByteArray(R"({"status":7})") << QStringLiteral("返金済み");
        QTest::newRow("8") << QByteArray(R"({"status":8})") << QStringLiteral("すっぽかし（遅刻）");
        QTest::newRow("9") << QByteArray(R"({"status":9})") << QStringLiteral("お取り消し（双方不在）");
        QTest::newRow("10") << QByteArray(R"({"status":10})") << QStringLiteral("お取り消し（持ち越し）");
        // The code is given as text here, so labels must be chosen after the value is read as a
        // number.
        QTest::newRow("11") << QByteArray(R"({"status":"11"})") << QStringLiteral("返金の途中（事務局でお調べ中）");
        // 12 lies just past the last known code. Like a missing status it gives a dash, so a new
        // code needs its own label before it shows as anything else.
        QTest::newRow("12") << QByteArray(R"({"status":12})") << QStringLiteral("－");
        QTest::newRow("0") << QByteArray(R"({})") << QStringLiteral("－");
        // A boolean must not pass for the number 1, or this row would read as a reservation
        // awaiting payment.
        QTest::newRow("true") << QByteArray(R"({"status":true})") << QStringLiteral("－");
    }
    void status()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, text);
        QCOMPARE(reserveStatusText(reserveRow(row)), text);
    }

    // Codes 1 to 5 have labels, with 3 given as text to cover that form. 6 and a missing field
    // both end in the dash.
    void pay_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << QByteArray(R"({"pay_method":1})") << QStringLiteral("振込");
        QTest::newRow("2") << QByteArray(R"({"pay_method":2})") << QStringLiteral("口座振替");
        QTest::newRow("3") << QByteArray(R"({"pay_method":"3"})") << QStringLiteral("クレジット");
        QTest::newRow("4") << QByteArray(R"({"pay_method":4})") << QStringLiteral("アプリストア");
        QTest::newRow("5") << QByteArray(R"({"pay_method":5})") << QStringLiteral("その他");
        QTest::newRow("6") << QByteArray(R"({"pay_method":6})") << QStringLiteral("－");
        QTest::newRow("none") << QByteArray(R"({})") << QStringLiteral("－");
    }
    void pay()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, text);
        QCOMPARE(reservePayText(reserveRow(row)), text);
    }

    void amountsAndFlags()
    {
        const Json row = reserveRow(R"({"amount":"3190","payout_net":2233,"with_comment":1})");
        QCOMPARE(reserveAmountText(row), QStringLiteral("3,190円"));
        // Takes the number itself and not a row, and adds the note that tax is included.
        QCOMPARE(reserveTotalText(3190), QStringLiteral("3,190円（税込み）"));
        QCOMPARE(lessonPayoutText(row, true), QStringLiteral("2,233円"));
        // The flag decides before the row is looked at: the same payout of 2233 reads as not set
        // when it is false.
        QCOMPARE(lessonPayoutText(row, false), QStringLiteral("未設定"));
        QCOMPARE(reserveCommentText(row), QStringLiteral("あり"));
        // Missing data is told apart from a false flag: with the flag true, an absent payout gives
        // a dash. The comment needs the number 1, so the boolean true counts as no comment.
        const Json bare = reserveRow(R"({"amount":null,"with_comment":true})");
        QCOMPARE(reserveAmountText(bare), QStringLiteral("－"));
        QCOMPARE(lessonPayoutText(bare, true), QStringLiteral("－"));
        QCOMPARE(reserveCommentText(bare), QStringLiteral("なし"));
    }
};

KORVANE_TEST(TestLessonReserveTexts)
#include "test_lesson_reserve_texts.moc"
