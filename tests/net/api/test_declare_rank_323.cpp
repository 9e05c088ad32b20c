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
        QTest::newRow("real truncated") << QByteArray(R"([{"normal":30.9,"label":"初段","net":"1級"}])")
                                        << QList<KvRankChoice>{first};
        QTest::newRow("bad items skipped, order kept")
            << QByteArray(R"([{"normal":"30","label":"a","net":"b"},{"normal":31,"label":"","net":"b"},)"
                          R"({"normal":32,"label":"a"},7,{"normal":33,"label":"二段","net":"初段"},)"
                          R"({"normal":30,"label":"初段","net":"1級"}])")
            << QList<KvRankChoice>{{33, QStringLiteral("二段"), QStringLiteral("初段")}, first};
        QTest::newRow("label not text") << QByteArray(R"([{"normal":30,"label":5,"net":"1級"}])")
                                        << QList<KvRankChoice>();
    }
    void choices()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<KvRankChoice>, choices);
        QCOMPARE(declare_rank_323::kvRankChoicesFrom(kvjson::parse(QByteArrayView(json))), choices);
    }
};

KORVANE_TEST(TestDeclareRank323)
#include "test_declare_rank_323.moc"
