/*
 * Checks how shownPlain makes characters visible that would otherwise be unseen or disturb the
 * line. Breaks and tabs become a symbol, other control characters and direction marks are written
 * as [U+XXXX], and ordinary text, markup and emoji pass through unchanged.
 */
#include "support/test_registry.h"
#include "util/chat/chat_text.h"

#include <QTest>

class TestChatText : public QObject {
    Q_OBJECT
private slots:
    void shownAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("よろしく") << QStringLiteral("よろしく");
        // Entities are not decoded either: &amp; stays five characters and does not become a
        // single &.
        QTest::newRow("markup stays markup") << QStringLiteral("<b>太字</b> &amp; <a href=x>x</a>")
                                             << QStringLiteral("<b>太字</b> &amp; <a href=x>x</a>");
        QTest::newRow("line break") << QStringLiteral("一行目\n二行目") << QStringLiteral("一行目↵二行目");
        // CR LF gives one ↵ and the lone CR between b and c gives another, so three letters are
        // parted by two symbols.
        QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a↵b↵c");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a⇥b");
        // The length 5 has to be given, because fromUtf16 would otherwise stop at the NUL and
        // yield just a.
        QTest::newRow("nul and escape") << QString::fromUtf16(u"a\u0000b\u001Bc", 5)
                                        << QStringLiteral("a[U+0000]b[U+001B]c");
        QTest::newRow("delete") << QStringLiteral("a\u007Fb") << QStringLiteral("a[U+007F]b");
        QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << QStringLiteral("a[U+0085]b");
        QTest::newRow("right-to-left override") << QStringLiteral("名\u202Eの指定") << QStringLiteral("名[U+202E]の指定");
        QTest::newRow("isolates") << QStringLiteral("\u2066x\u2069") << QStringLiteral("[U+2066]x[U+2069]");
        // U+1F600 takes two UTF-16 units in a QString, and the pair must stay whole.
        QTest::newRow("emoji stays") << QString::fromUcs4(U"笑\U0001F600") << QString::fromUcs4(U"笑\U0001F600");
        QTest::newRow("empty") << QString() << QString();
    }
    void shownAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(chat_text::shownPlain(text), shown);
    }
};

KORVANE_TEST(TestChatText)
#include "test_chat_text.moc"
