/*
 * Checks that a class text gains a leading P only when the professional flag is set and the text
 * names a class, so "12" becomes "P12".
 */
#include "support/test_registry.h"
#include "util/text/pro_class_329.h"

#include <QTest>

class TestProClass329 : public QObject {
    Q_OBJECT
private slots:
    void kaikyuWithP_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("professional");
        QTest::addColumn<QString>("shown");
        QTest::newRow("marked") << QStringLiteral("12") << true << QStringLiteral("P12");
        QTest::newRow("not marked") << QStringLiteral("12") << false << QStringLiteral("12");
        // This row and the next two set the flag, yet the text stays bare, because it names no
        // class.
        QTest::newRow("zero stays") << QStringLiteral("0") << true << QStringLiteral("0");
        QTest::newRow("no class stays") << QStringLiteral("－") << true << QStringLiteral("－");
        QTest::newRow("empty stays") << QString() << true << QString();
        // Only the full-width dash stands for no class; the ASCII hyphen is prefixed like other
        // text.
        QTest::newRow("hyphen-minus is a text") << QStringLiteral("-") << true << QStringLiteral("P-");
    }
    void kaikyuWithP()
    {
        QFETCH(QString, text);
        QFETCH(bool, professional);
        QFETCH(QString, shown);
        QCOMPARE(pro_class_329::kaikyuWithP(text, professional), shown);
    }
};

KORVANE_TEST(TestProClass329)
#include "test_pro_class_329.moc"
