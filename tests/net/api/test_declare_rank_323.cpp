/*
 * Checks the rules for declaring a rank: which choices are taken from JSON, when a declaration is
 * demanded, which choice a number stands for, and what an answer to the declaration means. The
 * functions are called directly with values built here, so no service or event loop is involved.
 * The choices read from JSON are the kind of list that the demand and the lookup work on. An
 * answer is judged twice from the same optional map, once for whether the matter is done and once
 * for the note to show.
 */
#include "net/api/declare_rank_323.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

class TestDeclareRank323 : public QObject {
    Q_OBJECT
private slots:
    void choices_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<KvRankChoice>>("choices");
        const KvRankChoice first{30, QStringLiteral("初段"), QStringLiteral("1級")};
        QTest::newRow("not a list") << QByteArray(R"({"normal":30})") << QList<KvRankChoice>();
        QTest::newRow("null") << QByteArray("null") << QList<KvRankChoice>();
        QTest::newRow("one good") << QByteArray(R"([{"normal":30,"label":"初段","net":"1級"}])")
                                  << QList<KvRankChoice>{first};
        // The fraction is cut off, not rounded: 30.9 becomes 30 and not 31.
        QTest::newRow("real truncated") << QByteArray(R"([{"normal":30.9,"label":"初段","net":"1級"}])")
                                        << QList<KvRankChoice>{first};
        // Dropped in turn are a number given as text, an empty label, a missing net and an item
        // that is no object. The two good ones keep the order of the list, 33 before 30, and are
        // not sorted.
        QTest::newRow("bad items skipped, order kept")
            << QByteArray(R"([{"normal":"30","label":"a","net":"b"},{"normal":31,"label":"","net":"b"},)"
                          R"({"normal":32,"label":"a"},7,{"normal":33,"label":"二段","net":"初段"},)"
                          R"({"normal":30,"label":"初段","net":"1級"}])")
            << QList<KvRankChoice>{{33, QStringLiteral("二段"), QStringLiteral("初段")}, first};
        // A number is not turned into text here, unlike in the login box lines, where 7 becomes
        // "7".
        QTest::newRow("label not text") << QByteArray(R"([{"normal":30,"label":5,"net":"1級"}])")
                                        << QList<KvRankChoice>();
    }
    void choices()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<KvRankChoice>, choices);
        QCOMPARE(declare_rank_323::kvRankChoicesFrom(kvjson::parse(QByteArrayView(json))), choices);
    }

    void mustDeclare()
    {
        const QList<KvRankChoice> some{{30, QStringLiteral("初段"), QStringLiteral("1級")}};
        QVERIFY(declare_rank_323::kvMustDeclare(true, some));
        // Without choices nothing is demanded even when the flag is set, as the member would have
        // nothing to pick from.
        QVERIFY(!declare_rank_323::kvMustDeclare(true, {}));
        QVERIFY(!declare_rank_323::kvMustDeclare(false, some));
    }

    void choiceOf()
    {
        const KvRankChoice first{30, QStringLiteral("初段"), QStringLiteral("1級")};
        // Shares the number 30 with the entry before it, to show that the first match in list
        // order wins.
        const KvRankChoice twin{30, QStringLiteral("初段（二）"), QStringLiteral("2級")};
        const KvRankChoice other{20, QStringLiteral("10級"), QStringLiteral("10級")};
        const QList<KvRankChoice> choices{other, first, twin};
        QCOMPARE(declare_rank_323::kvRankChoiceOf(choices, 30), first);
        QCOMPARE(declare_rank_323::kvRankChoiceOf(choices, 20), other);
        QVERIFY(!declare_rank_323::kvRankChoiceOf(choices, 31));
        // No number gives no choice, just as an unknown number does; neither falls back to the
        // first entry.
        QVERIFY(!declare_rank_323::kvRankChoiceOf(choices, std::nullopt));
    }

    void netNote()
    {
        // Only the net rank goes into the sentence; the number and the label do not appear in it.
        QCOMPARE(declare_rank_323::kvRankNetNote({30, QStringLiteral("初段"), QStringLiteral("1級")}),
                 QStringLiteral("コルヴァン段級位は「1級」から始まります（ふだんの段級位の2段級下・新しくご登録の方と同じです）。"));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");  // empty: no answer
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("note");
        const QString noAnswer =
            QStringLiteral("サーバから答えがありません。少しおいて、もう一度［登録する］を押してください。");
        QTest::newRow("no answer") << QByteArray() << false << noAnswer;
        // The note is worked out apart from done: a success carries no error text, so it still
        // yields the no-answer wording. Callers therefore have to look at done first.
        QTest::newRow("ok") << QByteArray(R"({"ok":true,"normal_label":"初段","net_label":"1級"})") << true << noAnswer;
        // Done although ok is false: the rank is already registered, so asking again would be
        // pointless. This answer and the refused one below differ only in their error text, so the
        // text decides, and a new wording on the server would change the outcome.
        QTest::newRow("declared before")
            << QByteArray(R"({"ok":false,"error":"段級位は、もう登録されています（初段）"})") << true
            << QStringLiteral("段級位は、もう登録されています（初段）");
        QTest::newRow("refused") << QByteArray(R"({"ok":false,"error":"選べない段級位です。"})") << false
                                 << QStringLiteral("選べない段級位です。");
        QTest::newRow("refused without text") << QByteArray(R"({"ok":false})") << false << noAnswer;
        // Only the boolean true counts as success. The text "true" is treated as a refusal without
        // a reason.
        QTest::newRow("ok not true") << QByteArray(R"({"ok":"true"})") << false << noAnswer;
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, done);
        QFETCH(QString, note);
        // An empty column stands for no answer and must become nullopt without being parsed. The
        // optional is spelled out so that both branches of the conditional have a common type.
        const std::optional<Json> map =
            answer.isEmpty() ? std::nullopt : std::optional<Json>(kvjson::parse(QByteArrayView(answer)));
        QCOMPARE(declare_rank_323::kvDeclareRankDone(map), done);
        QCOMPARE(declare_rank_323::kvDeclareRankError(map), note);
    }
};

KORVANE_TEST(TestDeclareRank323)
#include "test_declare_rank_323.moc"
