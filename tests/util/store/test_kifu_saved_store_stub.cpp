/*
 * Checks how the list of saved kifu keys is read and how one key is added to it. Reading turns any
 * text into a list of strings and falls back to an empty one. Adding starts from what is stored,
 * writes the list back and returns it, together with whether the key was already there.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/kifu_saved_store_stub.h"

#include <QTest>

using namespace kifu_saved_store_stub;

class TestKifuSavedStoreStub : public QObject {
    Q_OBJECT
private slots:
    void loadSavedKifuKeys_data()
    {
        QTest::addColumn<QString>("stored");  // "-" for none
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("missing") << "-" << QStringList{};
        QTest::newRow("empty text") << "" << QStringList{};
        QTest::newRow("not json") << "net:1" << QStringList{};
        QTest::newRow("json object") << R"({"net:1":true})" << QStringList{};
        QTest::newRow("stored order") << R"(["net:2","mail:7","net:1"])" << QStringList{"net:2", "mail:7", "net:1"};
        // Reading keeps repeats, here net:1 twice; it is adding that removes them.
        QTest::newRow("text forms, empties dropped")
            << R"(["net:1","",7,"net:1",6.5,true])" << QStringList{"net:1", "7", "net:1", "6.5", "true"};
        QTest::newRow("lists, maps and null dropped")
            << R"([["net:1"],{"net:2":1},null,"net:3"])" << QStringList{"net:3"};
    }
    void loadSavedKifuKeys()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, keys);
        StoreSandbox box;
        // The "-" row leaves the key unset, which is a different case from storing an empty text.
        if (stored != u"-")
            DesktopLocalStorage::setValue(QStringLiteral("kv_kifu_saved"), stored);
        QCOMPARE(kifu_saved_store_stub::loadSavedKifuKeys(), keys);
    }

    // A key joins what is stored, however it got there, once, and the oldest go beyond
    // the bound.
    void addsToWhatIsStored()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(QStringLiteral("kv_kifu_saved"), QStringLiteral(R"(["net:1",7,"net:1"])"));
        auto added = kifu_saved_store_stub::addSavedKifuKey(QStringLiteral("mail:2"), 3);
        QVERIFY(added);
        QCOMPARE(added->keys, (QStringList{"net:1", "7", "mail:2"}));
        QVERIFY(!added->known);
        // The list is stored as text inside the JSON file, hence the doubled escapes. The number 7
        // has been written back as a string.
        QCOMPARE(box.readStore(), QByteArray("{\"kv_kifu_saved\":\"[\\\"net:1\\\",\\\"7\\\",\\\"mail:2\\\"]\"}"));

        added = kifu_saved_store_stub::addSavedKifuKey(QStringLiteral("7"), 3);
        QVERIFY(added && added->known);
        // A fourth key exceeds the bound of 3, so net:1 goes. That "7" now comes first shows that
        // adding it again did not move it to the newest place.
        added = kifu_saved_store_stub::addSavedKifuKey(QStringLiteral("net:3"), 3);
        QVERIFY(added && !added->known);
        QCOMPARE(added->keys, (QStringList{"7", "mail:2", "net:3"}));
        QCOMPARE(kifu_saved_store_stub::loadSavedKifuKeys(), added->keys);
    }
};

KORVANE_TEST(TestKifuSavedStoreStub)
#include "test_kifu_saved_store_stub.moc"
