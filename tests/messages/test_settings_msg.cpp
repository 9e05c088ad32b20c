/*
 * Checks the texts of SettingsMsg, member_texts and MemberNamesMsg: dates, membership fees,
 * withdrawal, rules and name slots. The date and category tests are table-driven, with optional
 * integers as input so that a missing value gets its own row; the others compare directly. Dates
 * are integers of the form yyyymmdd. The two date formatters treat odd values differently, so
 * their tables should not be merged.
 */
#include "messages/settings_msg.h"
#include "support/test_registry.h"

#include <QTest>

#include <optional>

using OptionalDay = std::optional<qint64>;
// QTest stores and fetches column values through Qt's meta-type system, which has to know the
// optional type.
Q_DECLARE_METATYPE(OptionalDay)

class TestSettingsMsg : public QObject {
    Q_OBJECT
private slots:
    void ymdText_data()
    {
        QTest::addColumn<OptionalDay>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("a day") << OptionalDay(20261130) << "2026年11月30日";
        // The digits are split into 2026, 01 and 05, and each part is printed as a number, so the
        // zeros vanish.
        QTest::newRow("no leading zeros") << OptionalDay(20260105) << "2026年1月5日";
        QTest::newRow("no calendar test") << OptionalDay(20250230) << "2025年2月30日";
        // Month and day are printed unchecked: 20261399 splits into 2026, 13 and 99.
        QTest::newRow("no range test") << OptionalDay(20261399) << "2026年13月99日";
        QTest::newRow("none") << OptionalDay() << "－";
        // Zero and negative values give the same dash as a missing date.
        QTest::newRow("zero") << OptionalDay(0) << "－";
        QTest::newRow("negative") << OptionalDay(-20261130) << "－";
    }
    void ymdText()
    {
        QFETCH(OptionalDay, date);
        QFETCH(QString, text);
        QCOMPARE(SettingsMsg::ymdText(date), text);
    }

    void feeUntil_data()
    {
        QTest::addColumn<OptionalDay>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("a day") << OptionalDay(20261231) << "2026年12月31日";
        // 99991231 is not shown as a date but stands for a fee period without an end.
        QTest::newRow("free until the fee starts") << OptionalDay(99991231) << "未定（会費開始まで無料）";
        // The day is checked against 1 to 31 only, not against the length of the month, so 30
        // February passes.
        QTest::newRow("30 February, no calendar test") << OptionalDay(20250230) << "2025年2月30日";
        // This row and the next fix the lower limit: 1899 gives the dash, 1900 is the first year
        // shown.
        QTest::newRow("year 1899") << OptionalDay(18991231) << "－";
        QTest::newRow("year 1900") << OptionalDay(19000101) << "1900年1月1日";
        // Unlike ymdText, this function refuses months outside 1 to 12 and days outside 1 to 31.
        QTest::newRow("month 13") << OptionalDay(20261301) << "－";
        QTest::newRow("month 0") << OptionalDay(20260001) << "－";
        QTest::newRow("day 32") << OptionalDay(20261232) << "－";
        QTest::newRow("day 0") << OptionalDay(20261200) << "－";
        QTest::newRow("negative") << OptionalDay(-20261231) << "－";
        QTest::newRow("none") << OptionalDay() << "－";
    }
    void feeUntil()
    {
        QFETCH(OptionalDay, date);
        QFETCH(QString, text);
        QCOMPARE(member_texts::memberFeeUntilText(date), text);
    }

    void cardNumberNote()
    {
        QCOMPARE(SettingsMsg::cardNumberNote(QStringLiteral("某ペイ")),
                 QStringLiteral("※カード番号は、決済代行会社（某ペイ）の画面に直接お入れいただきます。当方のサーバには一度も入りません"));
        // Without a company name its brackets disappear too.
        QCOMPARE(SettingsMsg::cardNumberNote(QString()),
                 QStringLiteral("※カード番号は、決済代行会社の画面に直接お入れいただきます。当方のサーバには一度も入りません"));
    }

    void memberTexts()
    {
        QCOMPARE(member_texts::memberValueText(QStringLiteral("  太郎 ")), QStringLiteral("太郎"));
        // A half-width and a full-width space are both trimmed, which leaves nothing and so gives
        // the dash.
        QCOMPARE(member_texts::memberValueText(QStringLiteral(" 　")), QStringLiteral("－"));
        QCOMPARE(member_texts::memberValueText(std::nullopt), QStringLiteral("－"));
        QCOMPARE(member_texts::memberSlotSuffix(2), QStringLiteral("（第2組）"));
        QCOMPARE(member_texts::memberFeeDaysSuffix(12), QStringLiteral("（残 12日）"));
        QCOMPARE(member_texts::memberFeeDaysSuffix(0), QStringLiteral("（残 0日）"));
        // Zero days still produce a suffix; only a missing count gives an empty string.
        QCOMPARE(member_texts::memberFeeDaysSuffix(std::nullopt), QString());
        QCOMPARE(SettingsMsg::myPageSlotName(3), QStringLiteral("第3組"));
    }

    void withdrawal()
    {
        // The flag means that withdrawal takes effect today. It adds 本日 and leaves out the line,
        // present in the next case, saying the service stays usable until that day.
        QCOMPARE(SettingsMsg::myPageWdAsk(QStringLiteral("2026年10月28日"), true),
                 QStringLiteral("本日（2026年10月28日）をもって退会となります。よろしいですか？\n今後、会費のお引き落としは行いません。"));
        QCOMPARE(SettingsMsg::myPageWdAsk(QStringLiteral("2026年11月30日"), false),
                 QStringLiteral("2026年11月30日 をもって退会となります。よろしいですか？\nその日までは、いままでどおりご利用いただけます。\n今後、会費のお引き落としは行いません。"));
        QCOMPARE(SettingsMsg::myPageWdApplied(QStringLiteral("2026年10月28日"), true),
                 QStringLiteral("退会のお手続きが完了いたしました（退会日 2026年10月28日）。"));
        // The date text is inserted unchecked, so a dash for an unknown day ends up in the
        // sentence.
        QCOMPARE(SettingsMsg::myPageWdApplied(QStringLiteral("－"), false),
                 QStringLiteral("退会のお申し出を承りました（退会の日 －）。"));
    }

    void rulesByCategory_data()
    {
        QTest::addColumn<OptionalDay>("category");
        QTest::addColumn<QString>("rules");
        QTest::newRow("4") << OptionalDay(4) << "「ルカノ」会員規約";
        QTest::newRow("64") << OptionalDay(64) << "ぽるめ会員規約";
        QTest::newRow("1") << OptionalDay(1) << "正会員規約";
        // A missing category falls back to the same rules as category 1.
        QTest::newRow("none") << OptionalDay() << "正会員規約";
    }
    void rulesByCategory()
    {
        QFETCH(OptionalDay, category);
        QFETCH(QString, rules);
        // Only the name of the rules depends on the category; the sentence around it and the
        // article number are fixed.
        QCOMPARE(SettingsMsg::myPageWdNote3Of(category),
                 QStringLiteral("※すでにお支払いいただいた会費の払い戻しは、いたしかねます（") + rules + QStringLiteral(" 第12条）"));
    }

    void names()
    {
        // The login name comes before the public name; differing values here would expose a swap.
        QCOMPARE(MemberNamesMsg::done(2, QStringLiteral("jiro"), QStringLiteral("次郎")),
                 QStringLiteral("第2組を変更しました（入室名=jiro／公開名=次郎）。次回ログインから有効です。"));
        QCOMPARE(MemberNamesMsg::cleared(3), QStringLiteral("第3組をクリアしました。"));
    }
};

KORVANE_TEST(TestSettingsMsg)
#include "test_settings_msg.moc"
