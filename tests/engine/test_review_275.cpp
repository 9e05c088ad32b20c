/*
 * Runs the functions of namespace review_275 against tables of inputs and expected results. Qt
 * Test calls a slot that has a matching _data slot once per table row, and the slot fetches its
 * columns by name, so names and types have to agree in both. Lists of members or rows are
 * flattened into one string, which puts the order, number and content of the entries into a single
 * comparison. Results that are JSON are compared as parsed values instead. The slots share no
 * state, so they can run alone or in another order.
 */
#include "engine/review_275.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestReview275 : public QObject {
    Q_OBJECT
private slots:
    // Both ends count, so 0 to 18 makes 19 entries. Each value equals its index, which fixes the
    // order as well.
    void spansFromNoneToEighteen()
    {
        const QList<int> spans = review_275::ktSpanChoices();
        QCOMPARE(spans.size(), 19);
        for (int i = 0; i < spans.size(); ++i)
            QCOMPARE(spans[i], i);
    }
    void aNewListEveryCall()
    {
        QList<int> first = review_275::ktSpanChoices();
        // This empties the local list. The next call still has to answer with all 19 entries.
        first.clear();
        QCOMPARE(review_275::ktSpanChoices().size(), 19);
    }

    // Two things hide an invitation in these rows: the inviter has the user's own name, or the
    // user is an observer and the guide is disabled.
    void showInvite_data()
    {
        QTest::addColumn<QString>("inviter");
        QTest::addColumn<bool>("guideDisabled");
        QTest::addColumn<bool>("observer");
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("shown");
        QTest::newRow("other player") << "太郎" << false << false << "花子" << true;
        QTest::newRow("own invitation") << "花子" << false << false << "花子" << false;
        // Both names are empty and therefore equal, yet the invitation shows: an empty own name
        // must not count as a match with the inviter.
        QTest::newRow("no name of my own") << "" << false << false << "" << true;
        QTest::newRow("observer, guide off") << "太郎" << true << true << "花子" << false;
        // Differs from the row above in the observer flag alone: the disabled guide hides nothing
        // from a player.
        QTest::newRow("player, guide off") << "太郎" << true << false << "花子" << true;
    }
    void showInvite()
    {
        QFETCH(QString, inviter);
        QFETCH(bool, guideDisabled);
        QFETCH(bool, observer);
        QFETCH(QString, me);
        QFETCH(bool, shown);
        QCOMPARE(review_275::ktShowInvite(inviter, guideDisabled, observer, me), shown);
    }

    // The observer flag matters in the post phase. In the live phase observer and player get the
    // same key.
    void inviteLaunchKey_data()
    {
        QTest::addColumn<bool>("observer");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("key");
        QTest::newRow("live, observer") << true << "live" << "observe";
        QTest::newRow("live, player") << false << "live" << "observe";
        QTest::newRow("post, observer") << true << "post" << "postgameObserve";
        QTest::newRow("post, player") << false << "post" << "postgameOpp";
    }
    void inviteLaunchKey()
    {
        QFETCH(bool, observer);
        QFETCH(QString, phase);
        QFETCH(QString, key);
        QCOMPARE(review_275::ktInviteLaunchKey(observer, phase), key);
    }

    void parseMembers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("members");  // "name/watch" joined by spaces
        // The third entry has no role and counts as not watching.
        QTest::newRow("names and roles")
            << R"([{"name":"太郎","role":"join"},{"name":"花子","role":"watch"},{"name":"次郎"}])"
            << "太郎/0 花子/1 次郎/0";
        // The four entries that are no objects are skipped rather than turned into blank members.
        // The object without a name stays, with an empty name, hence "/1".
        QTest::newRow("entries that are no objects") << R"([1,"x",null,[],{"role":"watch"}])" << "/1";
        // A number is accepted as a name and turned into text. The role is compared with its case,
        // so "WATCH" is not "watch" and gives 0.
        QTest::newRow("a number as name") << R"([{"name":7,"role":"WATCH"}])" << "7/0";
        // An object is not taken as a list of one, so no members come out.
        QTest::newRow("not a list") << R"({"name":"太郎"})" << "";
        QTest::newRow("absent") << "null" << "";
    }
    void parseMembers()
    {
        QFETCH(QString, value);
        QFETCH(QString, members);
        QStringList shown;
        for (const review_275::KtMember& m : review_275::ktParseMembers(kvjson::parse(value)))
            shown << m.name + u'/' + QString::number(int(m.watch));
        QCOMPARE(shown.join(u' '), members);
    }

    // The time method decides which rows appear. With "unlimited" the 持ち時間 row is left out, and
    // with "nhk" a 考慮時間 row after 秒読み takes its place. A row whose value is missing stays in the
    // list and shows －.
    void condRows_data()
    {
        QTest::addColumn<QString>("conds");
        QTest::addColumn<QString>("komi");
        QTest::addColumn<int>("black");
        QTest::addColumn<int>("white");
        QTest::addColumn<QString>("rows");  // "label=value" joined by "|"
        // 階級差 is the distance between the two numbers, whichever is larger: 3 and 5 give 2.
        QTest::newRow("none") << "null" << "null" << 3 << 5
                              << "階級差=2|手合い=2|コ　ミ=－|対局時間=－|持ち時間=－|秒読み=－|考慮回数=－";
        // A 0 on one side means there is nothing to compare, so 階級差 is － and not 5. The main_time
        // of 600 has no row to appear in. The komi keeps its written form, 6.0.
        QTest::newRow("unlimited, real komi")
            << R"({"time_method":"unlimited","main_time":600})" << "6.0" << 0 << 5
            << "階級差=－|手合い=2|コ　ミ=6.0|対局時間=時間無制限|秒読み=－|考慮回数=－";
        // 600 seconds become 10分. The 12 periods already have two digits and are not padded.
        QTest::newRow("mochi") << R"({"time_method":"mochi","main_time":600,"byoyomi":30,"byoyomi_periods":12})"
                               << "6.5" << 4 << 4
                               << "階級差=0|手合い=2|コ　ミ=6.5|対局時間=持ち時間方式|持ち時間=10分|秒読み=30秒|考慮回数=12回";
        // 90 seconds are cut down to 1分, not rounded up to 2. An unknown time method shows －.
        QTest::newRow("minutes dropped, periods padded")
            << R"({"time_method":"x","main_time":90,"byoyomi_periods":3})" << "7" << 1 << 9
            << "階級差=8|手合い=2|コ　ミ=7|対局時間=－|持ち時間=1分|秒読み=－|考慮回数=03回";
        // A main_time of 0 reads なし, while a missing one reads －. The byoyomi is a text here, so
        // it counts as missing.
        QTest::newRow("no main time") << R"({"main_time":0,"byoyomi":"30"})" << "null" << 1 << 1
                                      << "階級差=0|手合い=2|コ　ミ=－|対局時間=－|持ち時間=なし|秒読み=－|考慮回数=－";
        QTest::newRow("real numbers count as missing") << R"({"main_time":600.0,"byoyomi":30.0})" << "null" << 1 << 1
                                                       << "階級差=0|手合い=2|コ　ミ=－|対局時間=－|持ち時間=－|秒読み=－|考慮回数=－";
        // 考慮回数 comes from think_number, 3, and not from byoyomi_periods, 9. The main_time is not
        // shown.
        QTest::newRow("nhk") << R"({"time_method":"nhk","main_time":600,"byoyomi":30,"think_time":60,"think_number":3,"byoyomi_periods":9})"
                             << "0" << 2 << 1
                             << "階級差=1|手合い=2|コ　ミ=0|対局時間=ＮＨＫ方式|秒読み=30秒|考慮時間=60秒|考慮回数=03回";
        QTest::newRow("nhk without values") << R"({"time_method":"nhk"})" << "null" << 2 << 1
                                            << "階級差=1|手合い=2|コ　ミ=－|対局時間=ＮＨＫ方式|秒読み=－|考慮時間=－|考慮回数=－";
    }
    void condRows()
    {
        QFETCH(QString, conds);
        QFETCH(QString, komi);
        QFETCH(int, black);
        QFETCH(int, white);
        QFETCH(QString, rows);
        QStringList shown;
        // The fixed 2 is what each expected text shows as 手合い.
        for (const review_275::KtRow& row : review_275::ktCondRows(kvjson::parse(conds), 2, kvjson::parse(komi), black, white))
            shown << row.first + u'=' + row.second;
        QCOMPARE(shown.join(u'|'), rows);
    }

    void infoRows_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("black");
        QTest::addColumn<QString>("blackRank");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QString>("rows");
        // Title and name are trimmed. The year is counted in the Reiwa era: 2024 - 2018 = 6.
        QTest::newRow("title wins, rank added") << " 名人戦 " << "棋聖戦" << " 太郎 " << "三段" << true
                                               << "棋　戦=名人戦|黒=太郎（三段）|白=－|対局日=令和6年5月1日|手　数=120手|結　果=白中押勝";
        // A blank rank adds no brackets after the name.
        QTest::newRow("event title, then the room") << "  " << " " << "太郎" << " " << false
                                                     << "棋　戦=自由対局室|黒=太郎|白=－|対局日=－|手　数=120手|結　果=白中押勝";
        QTest::newRow("event title") << "" << "棋聖戦" << "  " << "三段" << false
                                     << "棋　戦=棋聖戦|黒=－|白=－|対局日=－|手　数=120手|結　果=白中押勝";
    }
    void infoRows()
    {
        QFETCH(QString, title);
        QFETCH(QString, event);
        QFETCH(QString, black);
        QFETCH(QString, blackRank);
        QFETCH(bool, dated);
        QFETCH(QString, rows);
        kentou_sgf::KtKifuHeader header;
        header.roomLabel = u"自由対局室"_s;
        header.eventTitle = event;
        header.black = black;
        // Without a date the header keeps a default QDateTime, which is invalid and must show as
        // －.
        if (dated)
            header.date = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
        header.result = kvjson::parse(uR"({"winner":"white","reason":"resign"})"_s);
        QStringList shown;
        for (const review_275::KtRow& row : review_275::ktInfoRows(header, blackRank, 120, title, u"五段"_s))
            shown << row.first + u'=' + row.second;
        QCOMPARE(shown.join(u'|'), rows);
    }
    // With an empty header there is no room label to fall back on either, so even the first row
    // shows －.
    void infoRowsWithoutResult()
    {
        const QList<review_275::KtRow> rows = review_275::ktInfoRows({}, {}, 0, {}, {});
        QCOMPARE(rows.last(), review_275::KtRow(u"結　果"_s, u"－"_s));
        QCOMPARE(rows.first(), review_275::KtRow(u"棋　戦"_s, u"－"_s));
    }

    // The letter before the plus names the winner and the rest gives the reason or margin. Text
    // that follows no known form gives JSON null, while "?" gives an object whose winner is null.
    void resultFromRe_data()
    {
        QTest::addColumn<QString>("re");  // "<none>" for none
        QTest::addColumn<bool>("noPlan");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("result");
        QTest::newRow("resign") << "W+R" << false << "" << R"({"winner":"white","reason":"resign"})";
        QTest::newRow("resign long") << " B+Resign " << false << " " << R"({"winner":"black","reason":"resign"})";
        QTest::newRow("time") << "B+Time" << false << "" << R"({"winner":"black","reason":"timeout"})";
        QTest::newRow("forfeit") << "W+F" << false << "" << R"({"winner":"white","reason":"回線切れ"})";
        // A number after the plus means a counted game. The margin keeps its type: 3.5 is real, 12
        // in the next row is an integer.
        QTest::newRow("margin") << "B+3.5" << false << "" << R"({"winner":"black","reason":"双方合意","margin":3.5})";
        QTest::newRow("whole margin") << "W+12" << false << "" << R"({"winner":"white","reason":"双方合意","margin":12})";
        QTest::newRow("empty rest") << "W+" << false << "" << R"({"winner":"white","reason":""})";
        // An unknown rest does not lose the winner; the reason is left empty.
        QTest::newRow("other rest") << "W+X" << false << "" << R"({"winner":"white","reason":""})";
        QTest::newRow("draw") << "Jigo" << false << "" << R"({"winner":"draw","reason":"双方合意"})";
        QTest::newRow("zero") << "0" << false << "" << R"({"winner":"draw","reason":"双方合意"})";
        QTest::newRow("void") << "?" << false << "" << R"({"winner":null,"reason":"無勝負"})";
        QTest::newRow("B alone") << "B" << false << "" << "null";
        QTest::newRow("X+R") << "X+R" << false << "" << "null";
        QTest::newRow("none") << "<none>" << false << "" << "null";
        // The same "W+" as in "empty rest", but a reason that is not blank takes over after
        // trimming. With 双方合意 and nothing after the plus, by_no_plan is set although noPlan is
        // false.
        QTest::newRow("reason decides") << "W+" << false << " 双方合意 "
                                        << R"({"winner":"white","reason":"双方合意","by_no_plan":true})";
        // A reason alone is enough for a result, with a null winner.
        QTest::newRow("reason, none") << "<none>" << false << "打ち掛け" << R"({"winner":null,"reason":"打ち掛け"})";
    }
    void resultFromRe()
    {
        QFETCH(QString, re);
        QFETCH(bool, noPlan);
        QFETCH(QString, reason);
        QFETCH(QString, result);
        // Keeps a missing RE apart from one that is present but empty.
        const std::optional<QString> text = re == u"<none>" ? std::nullopt : std::optional(re);
        KV_COMPARE_JSON(review_275::ktResultFromRe(text, noPlan, reason), kvjson::parse(result));
    }

    // by_no_plan needs the reason 双方合意 and no margin. It is then set if nothing follows the plus,
    // or if the noPlan flag is given.
    void resultFromReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("re");
        QTest::addColumn<bool>("noPlan");
        QTest::addColumn<QString>("result");
        QTest::newRow("no plan by length") << "双方合意" << "W+" << false
                                           << R"({"winner":"white","reason":"双方合意","by_no_plan":true})";
        QTest::newRow("no number, no flag") << "双方合意" << "W+X" << false << R"({"winner":"white","reason":"双方合意"})";
        QTest::newRow("no number, flag") << "双方合意" << "W+X" << true
                                         << R"({"winner":"white","reason":"双方合意","by_no_plan":true})";
        // Nothing follows the plus and the flag is set, but the reason is another one, so
        // by_no_plan stays out.
        QTest::newRow("other reason, no number") << "時間切れ" << "B+" << true << R"({"winner":"black","reason":"時間切れ"})";
        // The margin is read, so the flag has no effect.
        QTest::newRow("margin") << "双方合意" << "B+0.5" << true << R"({"winner":"black","reason":"双方合意","margin":0.5})";
        // B+R names a winner, yet 勝敗預かり leaves the winner null.
        QTest::newRow("held wins over RE") << "勝敗預かり" << "B+R" << false << R"({"winner":null,"reason":"勝敗預かり"})";
        QTest::newRow("draw") << "持碁" << " Draw " << false << R"({"winner":"draw","reason":"持碁"})";
        // No winner can be read from "R+B". The reason still makes an object, not a plain null.
        QTest::newRow("unreadable") << "中押し" << "R+B" << false << R"({"winner":null,"reason":"中押し"})";
    }
    void resultFromReason()
    {
        QFETCH(QString, reason);
        QFETCH(QString, re);
        QFETCH(bool, noPlan);
        QFETCH(QString, result);
        KV_COMPARE_JSON(review_275::ktResultFromReason332(reason, re, noPlan), kvjson::parse(result));
    }

    void whenToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("when");
        QTest::newRow("space") << " 2024-05-01 12:30:00 " << QDateTime(QDate(2024, 5, 1), QTime(12, 30));
        QTest::newRow("T") << "2024-05-01T08:05:09" << QDateTime(QDate(2024, 5, 1), QTime(8, 5, 9));
        // QDateTime compares moments in time, so the Z has to be honoured wherever local time
        // differs from UTC.
        QTest::newRow("UTC") << "2024-05-01 12:30:00Z" << QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::UTC);
        QTest::newRow("garbage") << "2024-13-45 x" << QDateTime();
        QTest::newRow("empty") << "  " << QDateTime();
    }
    void whenToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, when);
        // A refused text gives no value, which value_or turns into the invalid QDateTime that the
        // last two rows expect.
        QCOMPARE(review_275::ktWhenToDate(text).value_or(QDateTime()), when);
    }
    void whenToDateOfNone() { QVERIFY(!review_275::ktWhenToDate(std::nullopt)); }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below;
// without it the meta-object code would be missing at link time.
KORVANE_TEST(TestReview275)
#include "test_review_275.moc"
