#include "net/mail/mail_room_help.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

class TestMailRoomHelp : public QObject {
    Q_OBJECT
private slots:
    // Eighteen one-line paragraphs, each under a heading, an empty line between two.
    void paragraphs()
    {
        const QString text = mailRoomHelpText();
        const QStringList paragraphs = text.split(u"\n\n"_s);
        QCOMPARE(paragraphs.size(), 18);
        for (const QString& p : paragraphs) {
            QVERIFY2(p.startsWith(u'【') && p.contains(u'】'), qPrintable(p.left(10)));
            QVERIFY(!p.contains(u'\n') && !p.isEmpty());
        }
        QVERIFY(paragraphs.at(0).startsWith(u"【画面構成】最上段＝基本情報"_s));
        QCOMPARE(paragraphs.at(6), u"【ルカノ】（ルカノランキング戦）この欄の対局は運営が組み合わせ、「組合せ成立」の棋譜付きメールとして受信箱に届きます（自分から申し込む欄ではありません）。対局条件は[条件]・[表示]で見られます（変えることはできません）。"_s);
        QVERIFY(paragraphs.at(17).endsWith(u"（送信待ちは残り、次に入室したときに戻ります）。"_s));
    }

    // Headings red, the rest of each line plain with its line break, the blank lines
    // single line breaks, the last line without one; together the whole text.
    void spans()
    {
        const QList<CondsSpan> spans = helpSpans();
        QCOMPARE(spans.size(), 18 * 2 + 17);
        QString joined;
        int red = 0;
        for (const CondsSpan& s : spans) {
            joined += s.text;
            if (s.colour) {
                QCOMPARE(*s.colour, kCondsHeadingRed);
                QVERIFY(s.text.startsWith(u'【') && s.text.endsWith(u'】'));
                ++red;
            }
        }
        QCOMPARE(red, 18);
        QCOMPARE(joined, mailRoomHelpText());
        QCOMPARE(spans.at(6 * 3), (CondsSpan{u"【ルカノ】"_s, kCondsHeadingRed}));
        QVERIFY(spans.at(6 * 3 + 1).text.startsWith(u"（ルカノランキング戦）"_s));
        QVERIFY(spans.at(6 * 3 + 1).text.endsWith(u'\n'));
        QCOMPARE(spans.at(6 * 3 + 2), (CondsSpan{u"\n"_s, std::nullopt}));
        QVERIFY(!spans.last().text.endsWith(u'\n'));
        QVERIFY(!spans.last().colour);
    }
};

KORVANE_TEST(TestMailRoomHelp)
#include "test_mail_room_help.moc"
