/*
 * The conditions of a game offer are followed from saved wishes to the values a player edits.
 * Saved JSON becomes a full set of conditions, DesignateConfirm switches that set between time
 * methods while remembering the edits of each, and the choice rows make room for values outside
 * the usual list. Received offers are filtered, ordered by id and matched to a typed name. JSON
 * results are compared as dumped text, so the order of members is part of what is expected.
 */
#include "net/mail/mail_designate.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

// A literal with a slip in it stops a debug build here, at its source, and not later as a puzzling
// comparison.
Json json(const char* text)
{
    const Json value = kvjson::parse(QByteArrayView(text));
    Q_ASSERT(!value.is_discarded());
    return value;
}

QString shown(const Json& value)
{
    return QString::fromStdString(kvjson::dump(value));
}

// A designation: received when `mine` is set.
Json designation(const Json& id, const char* opponent, bool mine)
{
    return {{"designate_id", id}, {"opponent", opponent}, {"my_turn", mine}, {"conds", defaultDesignateConds()}};
}

QList<qint64> ids(const QList<Json>& items)
{
    QList<qint64> out;
    for (const Json& item : items)
        out << _didOf(item);
    return out;
}

}  // namespace

class TestMailDesignate : public QObject {
    Q_OBJECT

private slots:
    void condsFromSaved_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("expected");
        const QString defaults = u"{\"size\":19,\"time_method\":\"mochi\",\"main_time\":2400,\"byoyomi\":60,\"byoyomi_periods\":3}"_s;
        // A null text stands for nothing saved and an empty map for saved without wishes; both
        // must give the full defaults.
        QTest::newRow("nothing saved") << QString() << defaults;
        QTest::newRow("empty map") << u"{}"_s << defaults;
        QTest::newRow("not a map") << u"[1]"_s << defaults;
        // The first size is 13, so b13 counts and b19's 50 is ignored. For nhk main_time is 0 and
        // byoyomi_periods repeats think_number.
        QTest::newRow("nhk from the first size's board")
            << u"{\"size_priority\":[13,9,19],\"time_method\":\"nhk\","
               "\"b13\":{\"nhk_byoyomi\":30,\"think_time\":60,\"think_number\":5},\"b19\":{\"nhk_byoyomi\":50}}"_s
            << u"{\"size\":13,\"time_method\":\"nhk\",\"main_time\":0,\"byoyomi\":30,\"think_time\":60,"
               "\"think_number\":5,\"byoyomi_periods\":5}"_s;
        // With no b13 the board for 19 steps in, but the size stays 13. think_time isn't there and
        // takes its default of 40.
        QTest::newRow("nhk without its board takes 19's")
            << u"{\"size_priority\":[13],\"time_method\":\"nhk\",\"b19\":{\"nhk_byoyomi\":50,\"think_number\":2.5}}"_s
            << u"{\"size\":13,\"time_method\":\"nhk\",\"main_time\":0,\"byoyomi\":50,\"think_time\":40,"
               "\"think_number\":3,\"byoyomi_periods\":3}"_s;
        // main_time_min is ignored, and a byoyomi given as the text "30" doesn't count as a
        // number, so the default 60 stays.
        QTest::newRow("mochi wishes, not the ranges")
            << u"{\"size_priority\":[9],\"b9\":{\"main_time\":1800,\"main_time_min\":600,\"byoyomi\":\"30\","
               "\"byoyomi_periods\":5}}"_s
            << u"{\"size\":9,\"time_method\":\"mochi\",\"main_time\":1800,\"byoyomi\":60,\"byoyomi_periods\":5}"_s;
        // Only the first size is tried: 25 isn't a board size and gives 19, although a good 9
        // follows. An unknown method becomes mochi.
        QTest::newRow("odd size and board not a map")
            << u"{\"size_priority\":[25,9],\"time_method\":\"other\",\"b19\":7}"_s << defaults;
        QTest::newRow("size as text")
            << u"{\"size_priority\":[\"13\"],\"time_method\":\"unlimited\"}"_s
            << u"{\"size\":19,\"time_method\":\"unlimited\",\"main_time\":0,\"byoyomi\":0,\"byoyomi_periods\":0}"_s;
    }
    void condsFromSaved()
    {
        QFETCH(QString, saved);
        QFETCH(QString, expected);
        const std::optional<Json> conds = saved.isNull() ? std::nullopt : std::optional<Json>(kvjson::parse(saved));
        QCOMPARE(shown(designateCondsFrom(conds)), expected);
    }

    void receivedOldestFirst()
    {
        const Json items = {designation(12, "hana", true),  designation(4, "jiro", false),
                            designation(9, "hana", true),   json("\"not a map\""),
                            designation(3.9, "kei", true),  designation("1", "mio", true),
                            {{"designate_id", 2}, {"opponent", "sou"}, {"my_turn", "true"}}};
        const QList<Json> received = incomingDesignates(items);
        // The text "1" has no numeric id and counts as 0, so it sorts first, and 3.9 is cut to 3.
        // jiro's is his own to answer, the bare text is no designation, and a my_turn of "true" as
        // a text isn't true.
        QCOMPARE(ids(received), (QList<qint64>{0, 3, 9, 12}));
        QCOMPARE(oldestIncomingName(received), u"mio"_s);
        QCOMPARE(oldestIncomingName({}), QString());
        QVERIFY(incomingDesignates(json("{\"items\":[]}")).isEmpty());

        const QList<Json> fromHana = incomingDesignates(Json{designation(12, "hana", true), designation(9, "hana", true)});
        QCOMPARE(oldestIncomingName(fromHana), u"hana"_s);
        // hana has two, 12 and 9; the lower id is the older and is chosen, with the blanks around
        // the name ignored.
        QCOMPARE(_didOf(incomingOf(u" hana "_s, fromHana).value()), 9);
    }

    void nameField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hint");
        QTest::newRow("received") << u"hana"_s << u"確認"_s << u"この方から申込みを受けています（いちばん古い申込）"_s;
        // The leading blank is a full-width one, which has to be trimmed like the ordinary one
        // behind the name.
        QTest::newRow("received, spaced") << u"　hana "_s << u"確認"_s << u"この方から申込みを受けています（いちばん古い申込）"_s;
        // The whole name must match: hanako begins with hana but has sent nothing.
        QTest::newRow("new") << u"hanako"_s << u"申込み"_s << u"この方へ新しく申し込みます"_s;
        QTest::newRow("own designation only") << u"jiro"_s << u"申込み"_s << u"この方へ新しく申し込みます"_s;
        QTest::newRow("blank") << u"  "_s << u"申込み"_s << QString();
    }
    void nameField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(QString, hint);
        const QList<Json> received = incomingDesignates(Json{designation(4, "jiro", false), designation(9, "hana", true)});
        QCOMPARE(designateFieldLabel(typed, received), label);
        QCOMPARE(designateFieldHint(typed, received), hint);
        // The button's label and the lookup must agree, or 確認 would be offered with no designation
        // to open.
        QCOMPARE(incomingOf(typed, received).has_value(), label == u"確認"_s);
    }

    void unlimitedKeepsTheRest()
    {
        const Json conds = json("{\"size\":13,\"time_method\":\"nhk\",\"main_time\":0,\"byoyomi\":30,"
                                "\"think_time\":60,\"think_number\":5,\"byoyomi_periods\":5,\"extra\":\"x\"}");
        // Only the method and the three time values are replaced. think_time, think_number and the
        // unknown "extra" stay where they were.
        QCOMPARE(shown(designateUnlimitedConds(conds)),
                 u"{\"size\":13,\"time_method\":\"unlimited\",\"main_time\":0,\"byoyomi\":0,\"think_time\":60,"
                 "\"think_number\":5,\"byoyomi_periods\":0,\"extra\":\"x\"}"_s);
        // The change is made on a copy; the conditions passed in still say nhk.
        QCOMPARE(shown(conds["time_method"]), u"\"nhk\""_s);
    }

    // mochi → nhk → mochi finds each method's edits; unlimited keeps the size.
    void methodSwitchesRemember()
    {
        DesignateConfirm confirm(defaultDesignateConds(), std::nullopt);
        confirm.pick("main_time", 600);
        confirm.pick("size", 9);
        confirm.setMethod(u"nhk"_s);
        // The size belongs to no method and carries over, while main_time goes to 0. The think
        // members are new and so come last.
        QCOMPARE(shown(confirm.working()),
                 u"{\"size\":9,\"time_method\":\"nhk\",\"main_time\":0,\"byoyomi\":60,\"byoyomi_periods\":3,"
                 "\"think_time\":40,\"think_number\":3}"_s);
        confirm.pick("think_number", 7);
        confirm.pick("byoyomi", 20);
        // In nhk the periods follow think_number, so picking 7 there changes both.
        QCOMPARE(confirm.working()["byoyomi_periods"].get<int>(), 7);
        confirm.setMethod(u"mochi"_s);
        // main_time is 600 again from the earlier pick, nhk's 20 hasn't leaked into byoyomi, and
        // the think members are gone.
        QCOMPARE(shown(confirm.working()),
                 u"{\"size\":9,\"time_method\":\"mochi\",\"main_time\":600,\"byoyomi\":60,\"byoyomi_periods\":3}"_s);
        confirm.setMethod(u"unlimited"_s);
        QCOMPARE(shown(confirm.working()),
                 u"{\"size\":9,\"time_method\":\"unlimited\",\"main_time\":0,\"byoyomi\":0,\"byoyomi_periods\":0}"_s);
        // Choosing unlimited twice must not store its zeros as another method's edits; nhk still
        // comes back with 20 and 7.
        confirm.setMethod(u"unlimited"_s);
        confirm.setMethod(u"nhk"_s);
        QCOMPARE(shown(confirm.working()),
                 u"{\"size\":9,\"time_method\":\"nhk\",\"main_time\":0,\"byoyomi\":20,\"byoyomi_periods\":7,"
                 "\"think_time\":40,\"think_number\":7}"_s);
    }

    void timeRows_data()
    {
        QTest::addColumn<QString>("working");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QList<qint64>>("entries");
        // A value outside the choices is put in at its place in the order, so the row can show
        // what the other side asked for.
        QTest::newRow("received 45 among them") << u"{\"byoyomi\":45}"_s << 45LL
                                                << QList<qint64>{10, 20, 30, 40, 45, 50, 60};
        // 30.9 is cut to 30 before it is looked up, so it finds the existing choice and adds no
        // second entry.
        QTest::newRow("a choice, no repeat") << u"{\"byoyomi\":30.9}"_s << 30LL << QList<qint64>{10, 20, 30, 40, 50, 60};
        QTest::newRow("missing: the first choice") << u"{}"_s << 10LL << QList<qint64>{10, 20, 30, 40, 50, 60};
        QTest::newRow("not a number") << u"{\"byoyomi\":\"45\"}"_s << 10LL << QList<qint64>{10, 20, 30, 40, 50, 60};
        QTest::newRow("above every choice") << u"{\"byoyomi\":90}"_s << 90LL << QList<qint64>{10, 20, 30, 40, 50, 60, 90};
    }
    void timeRows()
    {
        QFETCH(QString, working);
        QFETCH(qint64, value);
        QFETCH(QList<qint64>, entries);
        const DesTimeChoices row = desTimeChoices(kvjson::parse(working), "byoyomi", {10, 20, 30, 40, 50, 60});
        QCOMPARE(row.value, value);
        QCOMPARE(row.entries, entries);
    }

    void timeEntries()
    {
        // With the flag set the seconds are shown as minutes and cut, not rounded: 2430 / 60 is
        // 40.5 and reads 40. Without it the number stays as it is.
        QCOMPARE(desTimeEntryText(2430, u"分"_s, true), u"40分"_s);
        QCOMPARE(desTimeEntryText(45, u"秒"_s, false), u"45秒"_s);
        QCOMPARE(desTimeEntryText(7, u"回"_s, false), u"7回"_s);
    }

    // A method not yet visited starts from the saved conditions when they use it.
    void fallbackFromSaved()
    {
        const Json saved = json("{\"time_method\":\"nhk\",\"b19\":{\"nhk_byoyomi\":30,\"think_time\":90,\"think_number\":2}}");
        DesignateConfirm confirm(json("{\"size\":19,\"time_method\":\"unlimited\",\"main_time\":0,\"byoyomi\":0,"
                                      "\"byoyomi_periods\":0}"),
                                 saved);
        // The saved conditions are for nhk, so mochi gets the defaults and none of the saved
        // numbers. No size is included, since that comes from the working set.
        QCOMPARE(shown(confirm.fallbackFor(u"mochi"_s)),
                 u"{\"time_method\":\"mochi\",\"main_time\":2400,\"byoyomi\":60,\"byoyomi_periods\":3}"_s);
        confirm.setMethod(u"nhk"_s);
        // The first visit to nhk takes the saved 30, 90 and 2, and the periods follow the 2.
        QCOMPARE(shown(confirm.working()),
                 u"{\"size\":19,\"time_method\":\"nhk\",\"main_time\":0,\"byoyomi\":30,\"byoyomi_periods\":2,"
                 "\"think_time\":90,\"think_number\":2}"_s);
        const DesignateConfirm plain(defaultDesignateConds(), std::nullopt);
        QCOMPARE(shown(plain.fallbackFor(u"nhk"_s)),
                 u"{\"time_method\":\"nhk\",\"main_time\":0,\"byoyomi\":60,\"think_time\":40,\"think_number\":3,"
                 "\"byoyomi_periods\":3}"_s);
        QCOMPARE(plain.method(), u"mochi"_s);
        // Conditions without a time_method are treated as mochi.
        QCOMPARE(DesignateConfirm(Json::object(), std::nullopt).method(), u"mochi"_s);
    }
};

KORVANE_TEST(TestMailDesignate)
#include "test_mail_designate.moc"
