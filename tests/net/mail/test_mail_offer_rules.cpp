/*
 * Checks how condition values are read as whole numbers, which conditions text is shown, how many
 * games a seek starts with, which notice an answer brings and how large a dialog body gets. Where
 * a slot has a twin ending in _data, Qt Test runs the twin first to fill a table, then the slot
 * once per row, fetching the columns by name. The rows share no state, so they can be reordered or
 * extended freely. A cell's type has to be the same in addColumn, in the row and in QFETCH, or Qt
 * Test aborts.
 */
#include "messages/mail_conds_text.h"
#include "messages/mail_msg.h"
#include "net/mail/mail_conds_rules.h"
#include "net/mail/mail_seek_rules.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

// Cells are stored as Qt metatypes; rankingConds_data and dialogBody_data have optionals as
// columns, so that "no value" stays distinct from an empty text or a zero.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qreal>)

class TestMailOfferRules : public QObject {
    Q_OBJECT

private slots:
    void conditionNumbers_data()
    {
        QTest::addColumn<QString>("value");
        // The LL suffixes in the rows matter: a plain 7 would be streamed as an int, which a
        // qint64 column refuses.
        QTest::addColumn<qint64>("fallback");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << u"1830"_s << 7LL << 1830LL;
        QTest::newRow("negative integer") << u"-4"_s << 7LL << -4LL;
        QTest::newRow("half up") << u"6.5"_s << 0LL << 7LL;
        // Halves go away from zero on both sides: 6.5 gives 7 and -2.5 gives -3, not -2.
        QTest::newRow("negative half away") << u"-2.5"_s << 0LL << -3LL;
        QTest::newRow("below half") << u"30.49"_s << 0LL << 30LL;
        // A number inside a JSON string is not read as one: "30" gives the fallback 7, as do the
        // other kinds that are no number.
        QTest::newRow("text") << u"\"30\""_s << 7LL << 7LL;
        QTest::newRow("truth") << u"true"_s << 7LL << 7LL;
        QTest::newRow("null") << u"null"_s << 3LL << 3LL;
        QTest::newRow("list") << u"[5]"_s << 3LL << 3LL;
        // A number out of range is still a number, so it is clamped and the fallback 3 is not
        // used.
        QTest::newRow("beyond 64 bits") << u"-1e30"_s << 3LL << std::numeric_limits<qint64>::min();
        // This value is 2^64 - 1, which fits an unsigned 64-bit number; a bare cast to signed
        // would turn it into -1 instead of the maximum.
        QTest::newRow("unsigned beyond 64 bits") << u"18446744073709551615"_s << 3LL << std::numeric_limits<qint64>::max();
    }
    void conditionNumbers()
    {
        QFETCH(QString, value);
        QFETCH(qint64, fallback);
        QFETCH(qint64, expected);
        const Json v = kvjson::parse(value);
        // Without this check a typing slip in a row's JSON could pass unseen in the rows that
        // expect the fallback.
        QVERIFY(!v.is_discarded());
        QCOMPARE(_mci(v, fallback), expected);
    }

    void allowanceAndDefaultZero()
    {
        // With no second argument the fallback is 0.
        QCOMPARE(_mci(Json("x")), 0);
        QCOMPARE(_mcAllow(u"1"_s, u"5"_s, u"子"_s), u"（許容 1〜5子）"_s);
    }

    void rankingConds_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("expected");
        const QString unread = u"ルカノランキング戦の対局条件を読めませんでした。時間をおいて、もう一度お開きください。"_s;
        QTest::newRow("none") << std::optional<QString>() << unread;
        QTest::newRow("empty") << std::optional<QString>(u""_s) << unread;
        // The full-width space counts as blank too, so this text is treated like an empty one.
        QTest::newRow("blanks and breaks") << std::optional<QString>(u" \n　\r\n "_s) << unread;
        // Only the outer line breaks go; the one between the two lines stays.
        QTest::newRow("trimmed") << std::optional<QString>(u"\n【条件】\n19路\n"_s) << u"【条件】\n19路"_s;
    }
    void rankingConds()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, expected);
        QCOMPARE(rankingCondsShown(text), expected);
    }

    void editableKinds()
    {
        QVERIFY(!condsEditable(u"ranking"_s));
        QVERIFY(condsEditable(u"friendly"_s));
        QVERIFY(condsEditable(u"free"_s));
    }

    // The start value is the lowest choice above the games under way, up to 30: 3 gives 4 and 9
    // gives 10, while 10 moves on to 15.
    void applyCount_data()
    {
        QTest::addColumn<qint64>("ongoing");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << 0LL << 1;
        QTest::newRow("negative") << -5LL << 1;
        QTest::newRow("three") << 3LL << 4;
        QTest::newRow("nine") << 9LL << 10;
        QTest::newRow("ten") << 10LL << 15;
        QTest::newRow("twenty-nine") << 29LL << 30;
        QTest::newRow("thirty") << 30LL << 30;
        // Adding one to this count would overflow, so the cap of 30 has to take effect without
        // that sum.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << 30;
    }
    void applyCount()
    {
        QFETCH(qint64, ongoing);
        QFETCH(int, expected);
        QCOMPARE(initialApplyCount(ongoing), expected);
        QCOMPARE(applyCountChoices().size(), 14);
    }

    // The answer's counts decide the notice; what is missing falls back to the count
    // asked for and the games under way known before.
    void seekNotices_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not above the games under way")
            << u"{\"remaining\":0,\"count\":0,\"ongoing\":3}"_s << 3 << MailMsg::seekBelowOngoing(3, 3);
        // The 5 comes from the fixed third argument in seekNotices, the games known before; the 2
        // is the count asked for.
        QTest::newRow("under way missing") << u"{\"remaining\":0}"_s << 2 << MailMsg::seekBelowOngoing(2, 5);
        QTest::newRow("waiting, remaining missing") << u"{\"count\":0}"_s << 4 << MailMsg::seekWaitingCount(4);
        QTest::newRow("waiting, remaining null") << u"{\"remaining\":null}"_s << 4 << MailMsg::seekWaitingCount(4);
        QTest::newRow("waiting") << u"{\"remaining\":2,\"count\":0}"_s << 5 << MailMsg::seekWaitingCount(2);
        QTest::newRow("made at once") << u"{\"remaining\":2,\"count\":1}"_s << 3 << MailMsg::seekMatchedCount(1, 2);
        QTest::newRow("made, remaining rounded") << u"{\"remaining\":1.5,\"count\":2}"_s << 3
                                                 << MailMsg::seekMatchedCount(2, 2);
        // A count sent as text reads as 0, so the notice is the waiting one with the 1 remaining.
        QTest::newRow("count as text is none made") << u"{\"remaining\":1,\"count\":\"2\"}"_s << 3
                                                    << MailMsg::seekWaitingCount(1);
    }
    void seekNotices()
    {
        QFETCH(QString, answer);
        QFETCH(int, asked);
        QFETCH(QString, expected);
        QCOMPARE(seekNotice(kvjson::parse(answer), asked, 5), expected);
    }

    // The expected sizes follow from the window less 72 in width and less 220 in height: 400 - 72
    // = 328 and 500 - 220 = 280. The result never exceeds the size asked for, and it stops at 220
    // wide and 160 high. When nothing is left after the subtraction, as for 60 - 72 or 200 - 220,
    // the size asked for is used unchanged. Without a height asked for, none comes back.
    void dialogBody_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<std::optional<qreal>>("height");
        QTest::addColumn<qreal>("expectedWidth");
        QTest::addColumn<std::optional<qreal>>("expectedHeight");
        const std::optional<qreal> none;
        const std::optional<qreal> asked = 420;
        QTest::newRow("wide window") << QSizeF(1200, 900) << 380.0 << none << 380.0 << none;
        QTest::newRow("narrowed") << QSizeF(400, 900) << 380.0 << none << 328.0 << none;
        QTest::newRow("exactly fits") << QSizeF(452, 900) << 380.0 << none << 380.0 << none;
        QTest::newRow("never below 220") << QSizeF(250, 900) << 300.0 << none << 220.0 << none;
        QTest::newRow("no window width") << QSizeF(60, 900) << 520.0 << none << 520.0 << none;
        QTest::newRow("tall window") << QSizeF(1200, 900) << 520.0 << asked << 520.0 << std::optional<qreal>(420);
        QTest::newRow("window height fits") << QSizeF(1200, 500) << 520.0 << asked << 520.0 << std::optional<qreal>(280);
        QTest::newRow("short window") << QSizeF(1200, 300) << 520.0 << asked << 520.0 << std::optional<qreal>(160);
        QTest::newRow("no window height") << QSizeF(1200, 200) << 520.0 << asked << 520.0 << std::optional<qreal>(420);
        QTest::newRow("at the top") << QSizeF(1200, 640) << 520.0 << asked << 520.0 << std::optional<qreal>(420);
    }
    void dialogBody()
    {
        QFETCH(QSizeF, window);
        QFETCH(qreal, width);
        QFETCH(std::optional<qreal>, height);
        QFETCH(qreal, expectedWidth);
        QFETCH(std::optional<qreal>, expectedHeight);
        const DialogBodySize size = kvDialogBodySize(window, width, height);
        QCOMPARE(size.width, expectedWidth);
        QCOMPARE(size.height, expectedHeight);
    }
};

KORVANE_TEST(TestMailOfferRules)
#include "test_mail_offer_rules.moc"
