/*
 * Checks the text that lists a player's saved conditions for mail games, and the coloured runs
 * into which such a text is cut for display. myCondsText() takes the room's name and a JSON object
 * and returns lines in a fixed order: heading, board sizes, time, handicap, stone placement and
 * interval, then optional parts. Many tests pick one line by its number through condsLine(), so a
 * line added or moved in the text shifts the numbers used here. The span tests work on
 * hand-written texts and do not depend on that order.
 */
#include "messages/mail_conds_text.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

namespace {

const QString kCondsHead = QStringLiteral("【対局の基本条件】　交遊メール対局");

QString condsLine(const QString& text, int index)
{
    return text.split(u'\n').value(index);
}

}  // namespace

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace and
// ahead of the tests that use the type in a column.
Q_DECLARE_METATYPE(QList<mail_room_screen::CondsSpan>)

class TestMailCondsText : public QObject {
    Q_OBJECT
private slots:
    void nothingSaved()
    {
        const QString expected = QStringLiteral("【対局の基本条件】　自由メール対局\n"
                                                "（まだ［条件］を保存していません＝［対局申込］を押すと、初期値の入った条件の画面が開きます）");
        // An empty object and a default Json both count as nothing saved, and the hint replaces
        // the whole list of conditions.
        QCOMPARE(mail_room_screen::myCondsText(QStringLiteral("自由メール対局"), Json::object()), expected);
        QCOMPARE(mail_room_screen::myCondsText(QStringLiteral("自由メール対局"), Json()), expected);
    }

    void theWholeText()
    {
        Json b19 = Json::object();
        b19["range_min"] = 0;
        b19["range"] = 9;
        b19["handi_desired"] = 3;
        b19["handi_min"] = 0;
        b19["handi_max"] = 9;
        // Main time is stored in seconds but shown in minutes: 1800 becomes 30, with the limits
        // 600 and 3600 becoming 10 and 60. Byoyomi and thinking time stay in seconds.
        b19["main_time"] = 1800;
        b19["main_time_min"] = 600;
        b19["main_time_max"] = 3600;
        b19["byoyomi"] = 30;
        b19["byoyomi_min"] = 20;
        b19["byoyomi_max"] = 60;
        b19["byoyomi_periods"] = 3;
        b19["byoyomi_periods_min"] = 1;
        b19["byoyomi_periods_max"] = 5;
        b19["nhk_byoyomi"] = 30;
        b19["nhk_byoyomi_min"] = 10;
        b19["nhk_byoyomi_max"] = 60;
        b19["think_time"] = 60;
        b19["think_time_min"] = 60;
        b19["think_time_max"] = 600;
        b19["think_number"] = 10;
        b19["think_number_min"] = 1;
        b19["think_number_max"] = 10;
        Json conds = Json::object();
        // Three equal sizes add the note that the size is an absolute condition.
        conds["size_priority"] = {19, 19, 19};
        conds["time_method"] = "mochi";
        conds["time_mode"] = "designate";
        conds["handicap_mode"] = "regular";
        conds["handicap_pref"] = "designate";
        conds["stone_mode"] = "any";
        conds["interval"] = 0;
        // Only this board has a block of its own, so one board section is expected, after an empty
        // line.
        conds["b19"] = b19;
        const QStringList expected{
            kCondsHead,
            QStringLiteral("碁盤サイズ：第１優先 19路盤／第２優先 19路盤／第３優先 19路盤　※第１～第３優先が同じ場合は絶対条件になります"),
            QStringLiteral("対局時間：持時間方式 を指定する"),
            QStringLiteral("自由ハンデの可否：正規ハンデ を指定する"),
            QStringLiteral("置碁の置石方法：どちらでも可"),
            QStringLiteral("同一対戦間隔数：0局"),
            QString(),
            QStringLiteral("【１９路盤の条件】"),
            QStringLiteral("　対戦範囲：0〜9階級差／ハンデ 置石上限希望数 3子（許容 0〜9子）"),
            QStringLiteral("　持時間方式：希望持ち時間 30分（許容 10〜60分）／希望秒読み時間 30秒（許容 20〜60秒）"
                           "／希望考慮回数 3回（許容 1〜5回）"),
            QStringLiteral("　NHK方式：希望秒読み時間 30秒（許容 10〜60秒）／希望考慮時間 60秒（許容 60〜600秒）"
                           "／希望考慮回数 10回（許容 1〜10回）"),
        };
        // Comparing the split lists checks the number and order of lines as well, and a failure
        // points to the first line that differs.
        QCOMPARE(mail_room_screen::myCondsText(QStringLiteral("交遊メール対局"), conds).split(u'\n'), expected);
    }

    void sizes_data()
    {
        QTest::addColumn<QByteArray>("conds");
        QTest::addColumn<QString>("line");
        QTest::newRow("one entry") << QByteArray(R"({"size_priority":[13]})")
                                   << QStringLiteral("碁盤サイズ：第１優先 13路盤");
        // Entries after the third are ignored, so the 13 neither appears nor prevents the note
        // about equal sizes.
        QTest::newRow("four entries, three alike")
            << QByteArray(R"({"size_priority":[9,9,9,13]})")
            << QStringLiteral("碁盤サイズ：第１優先 9路盤／第２優先 9路盤／第３優先 9路盤　※第１～第３優先が同じ場合は絶対条件になります");
        // 19.7 is cut to 19, not rounded to 20. The text "13" is skipped without leaving a gap, so
        // 9 moves up to second priority.
        QTest::newRow("fractions dropped, texts passed over")
            << QByteArray(R"({"size_priority":[19.7,"13",9]})")
            << QStringLiteral("碁盤サイズ：第１優先 19路盤／第２優先 9路盤");
        // Without a priority list the single size is used, and without that, 19.
        QTest::newRow("no list: the size") << QByteArray(R"({"size":13})") << QStringLiteral("碁盤サイズ：第１優先 13路盤");
        QTest::newRow("nothing: 19") << QByteArray(R"({"interval":2})") << QStringLiteral("碁盤サイズ：第１優先 19路盤");
    }
    void sizes()
    {
        QFETCH(QByteArray, conds);
        QFETCH(QString, line);
        QCOMPARE(condsLine(mail_room_screen::myCondsText(QStringLiteral("交遊メール対局"), kvjson::parse(QByteArrayView(conds))), 1), line);
    }

    void allEvenKomi_data()
    {
        QTest::addColumn<QByteArray>("komi");
        QTest::addColumn<QString>("line");
        const QString half = QStringLiteral("　自由ハンデを全互先にする：有り（コミ 黒6目半込み出し）");
        const QString whole = QStringLiteral("　自由ハンデを全互先にする：有り（コミ 黒6目込み出し）");
        QTest::newRow("6.5") << QByteArray("6.5") << half;
        QTest::newRow("text 6.5") << QByteArray(R"("6.5")") << half;
        // The wording has just two forms: 7 gives the same six and a half points as 6.5, while 6
        // or a missing value gives six.
        QTest::newRow("7") << QByteArray("7") << half;
        QTest::newRow("6") << QByteArray("6") << whole;
        QTest::newRow("absent") << QByteArray() << whole;
    }
    void allEvenKomi()
    {
        QFETCH(QByteArray, komi);
        QFETCH(QString, line);
        // The value is pasted in as raw JSON, so a row with quotes yields a string and one without
        // yields a number. An empty value leaves the key out entirely.
        const QByteArray conds = komi.isEmpty() ? QByteArray(R"({"handicap_mode":"all_even"})")
                                                : R"({"handicap_mode":"all_even","all_even_komi":)" + komi + "}";
        const QString text = mail_room_screen::myCondsText(QStringLiteral("交遊メール対局"), kvjson::parse(QByteArrayView(conds)));
        QCOMPARE(condsLine(text, 3), QStringLiteral("自由ハンデの可否：自由ハンデ を指定する"));
        // The komi line follows the handicap line directly, taking the number that the stone
        // placement line has in other modes.
        QCOMPARE(condsLine(text, 4), line);
    }

    void mainTimeInMinutes()
    {
        const auto minutes = [](int seconds) {
            Json conds = Json::object();
            conds["b9"] = Json{{"main_time", seconds}};
            return condsLine(mail_room_screen::myCondsText(QStringLiteral("x"), conds), 9);
        };
        // Minutes are rounded to the nearest: 1830 s is 30.5 and gives 31, 1790 s is about 29.8
        // and gives 30. Missing limits are shown as 0.
        QVERIFY(minutes(1830).startsWith(QStringLiteral("　持時間方式：希望持ち時間 31分（許容 0〜0分）")));
        QVERIFY(minutes(1790).startsWith(QStringLiteral("　持時間方式：希望持ち時間 30分")));
        // An empty block still produces the board's section, because its presence is what counts.
        QCOMPARE(condsLine(mail_room_screen::myCondsText(QStringLiteral("x"), Json{{"b9", Json::object()}}), 7),
                 QStringLiteral("【９路盤の条件】"));
    }

    void absences()
    {
        // absent_eg alone adds no forfeit lines, so only the six general lines remain.
        const QString without = mail_room_screen::myCondsText(QStringLiteral("x"), Json{{"absent_eg", 3}});
        QVERIFY(!without.contains(QStringLiteral("棄権負け")));
        QCOMPARE(without.split(u'\n').size(), 6);
        Json conds = Json{{"absent_play", 5}, {"absent_play_min", 3}, {"absent_play_max", 7}, {"absent_eg", 2},
                          {"absent_eg_min", 1}, {"absent_eg_max", 4}, {"time_method", "nhk"}, {"time_mode", "prefer"},
                          {"handicap_pref", "prefer"}, {"stone_mode", "fixed"}};
        const QString text = mail_room_screen::myCondsText(QStringLiteral("x"), conds);
        // "prefer" changes the ending of the time and handicap lines; where the mode is left out,
        // as in the "unlimited" case below, the text says "designate".
        QCOMPARE(condsLine(text, 2), QStringLiteral("対局時間：NHK方式 を優先する"));
        QCOMPARE(condsLine(text, 3), QStringLiteral("自由ハンデの可否：正規ハンデ を優先する"));
        QCOMPARE(condsLine(text, 4), QStringLiteral("置碁の置石方法：定型置石を指定"));
        // With absent_play present, both forfeit lines follow the interval line at 5, before any
        // board section.
        QCOMPARE(condsLine(text, 6), QStringLiteral("対局中の不在（棄権負け）：5日（許容 3〜7日）"));
        QCOMPARE(condsLine(text, 7), QStringLiteral("終局処理（棄権負け）：2日（許容 1〜4日）"));
        QCOMPARE(condsLine(mail_room_screen::myCondsText(QStringLiteral("x"), Json{{"time_method", "unlimited"}}), 2),
                 QStringLiteral("対局時間：時間無制限 を指定する"));
        QCOMPARE(condsLine(mail_room_screen::myCondsText(QStringLiteral("x"), Json{{"stone_mode", "free"}}), 4),
                 QStringLiteral("置碁の置石方法：自由置石を指定"));
    }

    void spans_data()
    {
        using mail_room_screen::CondsSpan;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<CondsSpan>>("expected");
        // A heading line is one red run including its line break. Elsewhere the text up to and
        // including the colon is blue, and the rest, with its break, has no colour. A colon at the
        // start is a label by itself, and one at the very end leaves no empty run behind it.
        QTest::newRow("headings, labels, a leading colon")
            << QStringLiteral("【見出し】\n碁盤サイズ：19路盤\n：先頭\nただの行\n末尾：")
            << QList<CondsSpan>{
                   {QStringLiteral("【見出し】\n"), mail_room_screen::kCondsHeadingRed},
                   {QStringLiteral("碁盤サイズ："), mail_room_screen::kCondsLabelBlue},
                   {QStringLiteral("19路盤\n"), std::nullopt},
                   {QStringLiteral("："), mail_room_screen::kCondsLabelBlue},
                   {QStringLiteral("先頭\n"), std::nullopt},
                   {QStringLiteral("ただの行\n"), std::nullopt},
                   {QStringLiteral("末尾："), mail_room_screen::kCondsLabelBlue},
               };
        // The message view's example: four runs, the last line without a line break.
        QTest::newRow("four runs") << QStringLiteral("【条件】\n碁盤：19路\n備考")
                                   << QList<CondsSpan>{
                                          {QStringLiteral("【条件】\n"), mail_room_screen::kCondsHeadingRed},
                                          {QStringLiteral("碁盤："), mail_room_screen::kCondsLabelBlue},
                                          {QStringLiteral("19路\n"), std::nullopt},
                                          {QStringLiteral("備考"), std::nullopt},
                                      };
    }
    void spans()
    {
        using mail_room_screen::CondsSpan;
        QFETCH(QString, text);
        QFETCH(QList<CondsSpan>, expected);
        QCOMPARE(mail_room_screen::msgViewSpans(text, true), expected);
        // With the flag off the text stays one uncoloured run, headings included. The extra
        // parentheses keep the preprocessor from splitting the macro's arguments at the comma
        // inside the braces.
        QCOMPARE(mail_room_screen::msgViewSpans(text, false), (QList<CondsSpan>{{text, std::nullopt}}));
        // Empty text gives no runs at all, not one empty run.
        QVERIFY(mail_room_screen::msgViewSpans(QString(), true).isEmpty());
    }
};

KORVANE_TEST(TestMailCondsText)
#include "test_mail_conds_text.moc"
