/*
 * Checks the text, the tab and the fill colour of a chat entry, and how chosen partners are
 * reduced to recipients. lineOf, visibleIn and fillOf take the same entry, so a data row fixes
 * their results together. Recipients are told apart by uid, and names are for display.
 */
#include "support/test_registry.h"
#include "util/chat/chat_panel_lines.h"

#include <QTest>

using chat_panel::ChatEntry;
using chat_panel::ChatPartner;

class TestChatPanelLines : public QObject {
    Q_OBJECT
private slots:
    void lineTexts_data()
    {
        QTest::addColumn<ChatEntry>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("designateTab");
        QTest::addColumn<quint32>("fill");
        // A notice has no sender, so its text stands alone without a name or ：. It belongs to the
        // designate tab although its designated flag is false.
        QTest::newRow("notice") << ChatEntry{{}, QStringLiteral("花子さんが退室されました。"), false, false, {}, true}
                                << QStringLiteral("花子さんが退室されました。") << true << 0xFFEEEEEEu;
        // An own designated line names the recipients in place of the sender.
        QTest::newRow("own, designated")
            << ChatEntry{QStringLiteral("太郎"), QStringLiteral("どうも"), true, true, QStringLiteral("花子、次郎"), false}
            << QStringLiteral("花子、次郎へ指定：どうも") << true << 0xFFFFE0B2u;
        // The entry carries 旧名 but the line shows 太郎: for own lines the name comes from lineOf's
        // second argument, so older lines follow a change of name.
        QTest::newRow("own, to the room")
            << ChatEntry{QStringLiteral("旧名"), QStringLiteral("こんにちは"), true, false, {}, false}
            << QStringLiteral("太郎：こんにちは") << false << 0xFFFCE4ECu;
        // Here the sender is named, so the line is complete even with an empty recipient text.
        QTest::newRow("someone else's, designated")
            << ChatEntry{QStringLiteral("花子"), QStringLiteral("内緒"), false, true, {}, false}
            << QStringLiteral("花子の指定：内緒") << true << 0xFFE8F5E9u;
        // The tags stay in the line as typed; lineOf neither strips nor escapes them.
        QTest::newRow("someone else's, to the room")
            << ChatEntry{QStringLiteral("花子"), QStringLiteral("<b>やあ</b>"), false, false, {}, false}
            << QStringLiteral("花子：<b>やあ</b>") << false << 0xFFFFFFFFu;
    }
    void lineTexts()
    {
        QFETCH(ChatEntry, entry);
        QFETCH(QString, text);
        QFETCH(bool, designateTab);
        QFETCH(quint32, fill);
        QCOMPARE(chat_panel::lineOf(entry, QStringLiteral("太郎")), text);
        QCOMPARE(chat_panel::visibleIn(entry, designateTab), true);
        // An entry shows in exactly one of the two tabs, so the opposite flag must answer false.
        QCOMPARE(chat_panel::visibleIn(entry, !designateTab), false);
        QCOMPARE(chat_panel::fillOf(entry), fill);
    }

    void recipientsAreUidsWithoutTheMemberAndWithoutRepeats()
    {
        // Five choices go in and two come out: u1 is the member, the second u2 is a repeat, and
        // the partner without a uid is dropped. u2 and u3 remain in the order they were chosen.
        const QList<ChatPartner> chosen{{QStringLiteral("u2"), QStringLiteral("花子")},
                                        {QStringLiteral("u1"), QStringLiteral("太郎")},
                                        {QStringLiteral("u3"), QStringLiteral("花子")},
                                        {QStringLiteral("u2"), QStringLiteral("花子")},
                                        {QString(), QStringLiteral("名無し")}};
        const QList<ChatPartner> to = chat_panel::recipients(chosen, QStringLiteral("u1"));
        // Two members named 花子 stay two partners; the member's own uid never is one.
        QCOMPARE(to, (QList<ChatPartner>{{QStringLiteral("u2"), QStringLiteral("花子")},
                                         {QStringLiteral("u3"), QStringLiteral("花子")}}));
        QCOMPARE(chat_panel::namesOf(to), QStringLiteral("花子、花子"));
        // A member who shares the member's name is still a partner.
        QCOMPARE(chat_panel::recipients({{QStringLiteral("u9"), QStringLiteral("太郎")}}, QStringLiteral("u1")).size(),
                 1);
        QVERIFY(chat_panel::recipients({{QStringLiteral("u1"), QStringLiteral("太郎")}}, QStringLiteral("u1")).isEmpty());
    }
};

KORVANE_TEST(TestChatPanelLines)
#include "test_chat_panel_lines.moc"
