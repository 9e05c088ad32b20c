/*
 * Checks how settings objects are read from and written to the local storage under a key built
 * from the trimmed owner name. Loading gives a value only when the stored text parses to a JSON
 * object; a blank name, a missing or empty entry, broken text, a list or a plain string gives
 * nullopt. Saving under a blank name must not even create the store file.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/env_store_stub.h"

#include <QFileInfo>
#include <QTest>

class TestEnvStoreStub : public QObject {
    Q_OBJECT
private slots:
    void loadEnvSettings_data()
    {
        QTest::addColumn<QString>("stored");  // under "kv_env_settings:太郎"; "-" for none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");  // "nullopt" for none
        QTest::newRow("object") << R"({"mode":3})" << "太郎" << QByteArray(R"({"mode":3})");
        QTest::newRow("name trimmed") << R"({"mode":3})" << "  太郎 " << QByteArray(R"({"mode":3})");
        QTest::newRow("blank name") << R"({"mode":3})" << "  " << QByteArray("nullopt");
        QTest::newRow("missing") << "-" << "太郎" << QByteArray("nullopt");
        QTest::newRow("empty text") << "" << "太郎" << QByteArray("nullopt");
        QTest::newRow("broken json") << R"({"mode":)" << "太郎" << QByteArray("nullopt");
        QTest::newRow("json list") << R"([1,2])" << "太郎" << QByteArray("nullopt");
        QTest::newRow("json text") << R"("mode")" << "太郎" << QByteArray("nullopt");
    }
    void loadEnvSettings()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        StoreSandbox box;
        // Leaving the key unset for "-" keeps the missing case apart from the empty text, which is
        // really stored.
        if (stored != u"-")
            DesktopLocalStorage::setValue(QStringLiteral("kv_env_settings:太郎"), stored);
        const std::optional<Json> map = env_store_stub::loadEnvSettings(name);
        QCOMPARE(map ? kvjson::dumpBytes(*map) : QByteArray("nullopt"), expected);
    }

    void saveEnvSettings()
    {
        StoreSandbox box;
        env_store_stub::saveEnvSettings(QStringLiteral("   "), Json::object());
        QVERIFY(!QFileInfo::exists(box.storeFile()));
        // "b" stands before "a" and 1.0 is a real, so the stored text shows that saving neither
        // sorts the keys nor turns 1.0 into 1.
        env_store_stub::saveEnvSettings(QStringLiteral(" 太郎 "), kvjson::parse(QByteArrayView(R"({"b":1.0,"a":2})")));
        QCOMPARE(box.readStore(), QByteArray("{\"kv_env_settings:太郎\":\"{\\\"b\\\":1.0,\\\"a\\\":2}\"}"));
    }
};

KORVANE_TEST(TestEnvStoreStub)
#include "test_env_store_stub.moc"
