/*
 * Checks small per-id values that are kept as text in the local storage, a whole number under one
 * key prefix and a "1" or "0" flag under another. Saves are compared with the raw store, and loads
 * must give the number or nullopt when the text is missing or not a valid int.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/handi_store_stub.h"

#include <QTest>

using namespace handi_store_stub;

class TestHandiStoreStub : public QObject {
    Q_OBJECT
private slots:
    void savesDecimalTextAndFlags()
    {
        StoreSandbox box;
        saveHandiDown(QStringLiteral("u77"), 2);
        saveHandiDownPro(QStringLiteral("u77"), true);
        saveHandiDownPro(QStringLiteral("u78"), false);
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_handi_down_u77":"2","kv_handi_down_pro_u77":"1","kv_handi_down_pro_u78":"0"})"));
        // The namespace is spelled out because the slot loadHandiDown() hides the function of that
        // name within the class.
        QCOMPARE(handi_store_stub::loadHandiDown(QStringLiteral("u77")), std::optional<int>(2));
        // 0 must replace the 2 and come back as a real value, not as nullopt.
        saveHandiDown(QStringLiteral("u77"), 0);
        QCOMPARE(handi_store_stub::loadHandiDown(QStringLiteral("u77")), std::optional<int>(0));
    }

    void loadHandiDown_data()
    {
        QTest::addColumn<QString>("stored");  // "-" for none
        // -1 is a legal stored number, so "none" needs a different marker.
        QTest::addColumn<int>("expected");    // -99 for none
        QTest::newRow("missing") << "-" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("integer") << "3" << 3;
        QTest::newRow("blanks around") << " 1 " << 1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("real text") << "1.5" << -99;
        QTest::newRow("words") << "三" << -99;
        // All digits, but too large for an int, so the result is nullopt and not a cut-down
        // number.
        QTest::newRow("beyond int") << "99999999999" << -99;
    }
    void loadHandiDown()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        StoreSandbox box;
        if (stored != u"-")
            DesktopLocalStorage::setValue(QStringLiteral("kv_handi_down_u1"), stored);
        QCOMPARE(handi_store_stub::loadHandiDown(QStringLiteral("u1")),
                 expected == -99 ? std::nullopt : std::optional<int>(expected));
    }
};

KORVANE_TEST(TestHandiStoreStub)
#include "test_handi_store_stub.moc"
