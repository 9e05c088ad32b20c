#include "support/test_registry.h"
#include "util/text/text_hash.h"

#include <QHash>
#include <QSet>
#include <QTest>

class TestTextHash : public QObject {
    Q_OBJECT
private slots:
    // Texts each side of the length where the hash changes method, and short texts that
    // differ only by trailing nulls, which the short method pads with.
    void keysStayApart()
    {
        QList<QString> texts = {QString(), QString(QChar(0)), QStringLiteral("a"), QString::fromUtf16(u"a\0", 2),
                                QString::fromUtf16(u"a\0\0", 3), QStringLiteral("正会員"), QStringLiteral("東京都")};
        for (int length = 1; length <= 20; ++length)
            texts << QString(length, u'x') << QString(length - 1, u'x') + u'y';
        for (int length = 2; length <= 8; ++length)
            texts << QString(length - 1, u'x') + QChar(0);
        for (const size_t seed : {size_t(0), size_t(0x9e3779b97f4a7c15), size_t(QHashSeed::globalSeed())}) {
            QSet<size_t> hashes;
            for (const QString& text : std::as_const(texts))
                hashes.insert(kvTextHash(text, seed));
            QCOMPARE(hashes.size(), texts.size());
        }
        QHash<KvTextKey, int> byText;
        QHash<KvTextView, int> byView;
        for (int i = 0; i < texts.size(); ++i) {
            byText.insert(KvTextKey{texts.at(i)}, i);
            byView.insert(texts.at(i), i);
        }
        QCOMPARE(byText.size(), texts.size());
        QCOMPARE(byView.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            // An equal text held elsewhere finds the entry, by copy and by view.
            const QString copy(texts.at(i).constData(), texts.at(i).size());
            QCOMPARE(byText.value(KvTextKey{copy}, -1), i);
            QCOMPARE(byView.value(KvTextView(copy), -1), i);
        }
    }

    // The seed changes every hash, short or long: a table's seed is what keeps a server's
    // chosen texts from all falling into one bucket.
    void seedChangesTheHash()
    {
        for (int length = 0; length <= 20; ++length) {
            const QString text = QString(length, u'r');
            QVERIFY2(kvTextHash(text, 1) != kvTextHash(text, 2), qPrintable(QString::number(length)));
        }
    }
};

KORVANE_TEST(TestTextHash)
#include "test_text_hash.moc"
