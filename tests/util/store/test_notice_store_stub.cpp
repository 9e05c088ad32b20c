/*
 * Checks the per-member flag that hides play requests. Saving and loading both trim the name
 * before they build the key, so differently spaced spellings share one flag. The flag is set only
 * while the stored value is exactly "1".
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/notice_store_stub.h"

#include <QTest>

using namespace notice_store_stub;

class TestNoticeStoreStub : public QObject {
    Q_OBJECT
private slots:
    void flagUnderTheTrimmedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("name") << "太郎" << "kv_hide_play_request:太郎";
        QTest::newRow("name with blanks") << "  太郎 " << "kv_hide_play_request:太郎";
        // A name with nothing left after trimming gets the key "_", so blank and empty names share
        // one flag.
        QTest::newRow("blank name") << "   " << "kv_hide_play_request:_";
        QTest::newRow("empty name") << "" << "kv_hide_play_request:_";
    }
    void flagUnderTheTrimmedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        StoreSandbox box;
        QVERIFY(!loadHidePlayRequest(name));
        saveHidePlayRequest(name, true);
        QCOMPARE(DesktopLocalStorage::value(key), QStringLiteral("1"));
        QVERIFY(loadHidePlayRequest(name));
        saveHidePlayRequest(name, false);
        // Switching the flag off removes the key and stores no "0", so it reads like a member who
        // never set it.
        QVERIFY(!DesktopLocalStorage::value(key));
        QVERIFY(!loadHidePlayRequest(name));
    }

    void onlyOneMeansHidden_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("0") << "0" << false;
        // The name is trimmed but the stored value is not.
        QTest::newRow("1 with blanks") << " 1" << false;
    }
    void onlyOneMeansHidden()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hidden);
        StoreSandbox box;
        DesktopLocalStorage::setValue(QStringLiteral("kv_hide_play_request:太郎"), stored);
        QCOMPARE(loadHidePlayRequest(QStringLiteral("太郎")), hidden);
    }
};

KORVANE_TEST(TestNoticeStoreStub)
#include "test_notice_store_stub.moc"
