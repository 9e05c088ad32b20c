/*
 * Checks length and cut, which count code points where QString counts UTF-16 units. Each row gives
 * a text, its length, a limit and what is left of the text after cutting to that limit.
 */
#include "support/test_registry.h"
#include "support/texts.h"
#include "util/text/code_points.h"

#include <QTest>

class TestCodePoints : public QObject {
    Q_OBJECT
private slots:
    void lengthAndCut_data()
    {
        QTest::addColumn<QString>("text");
        // QTest compares a row's types with its columns at run time, so the plain int literals
        // have to be cast to qsizetype.
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("cut");
        QTest::newRow("shorter than the limit") << QStringLiteral("囲碁") << qsizetype(2) << qsizetype(5)
                                                << QStringLiteral("囲碁");
        QTest::newRow("longer") << QStringLiteral("abcdef") << qsizetype(6) << qsizetype(4) << QStringLiteral("abcd");
        // Five UTF-16 units but three code points; a limit of 2 keeps both pairs, which are four
        // units.
        QTest::newRow("pair counts once") << QString(kFace + kFace + u'a') << qsizetype(3) << qsizetype(2)
                                          << QString(kFace + kFace);
        QTest::newRow("pair never split") << QString(u'a' + kFace) << qsizetype(2) << qsizetype(1)
                                          << QStringLiteral("a");
        // A surrogate without its partner counts as one and is kept as it stands.
        QTest::newRow("lone surrogate counts once") << QString(QChar(0xD800)) + u'b' << qsizetype(2) << qsizetype(1)
                                                    << QString(QChar(0xD800));
        QTest::newRow("limit zero") << QStringLiteral("abc") << qsizetype(3) << qsizetype(0) << QString();
        // A limit below zero acts like zero.
        QTest::newRow("negative limit") << QStringLiteral("abc") << qsizetype(3) << qsizetype(-1) << QString();
        QTest::newRow("empty") << QString() << qsizetype(0) << qsizetype(3) << QString();
    }
    void lengthAndCut()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, length);
        QFETCH(qsizetype, limit);
        QFETCH(QString, cut);
        QCOMPARE(code_points::length(text), length);
        QCOMPARE(code_points::cut(text, limit), cut);
    }
};

KORVANE_TEST(TestCodePoints)
#include "test_code_points.moc"
