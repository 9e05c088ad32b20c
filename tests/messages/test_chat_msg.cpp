/*
 * Checks the notices for someone leaving a chat and the line that lists the designated chat
 * partners.
 */
#include "messages/chat_msg.h"
#include "messages/game_view_msg.h"
#include "support/test_registry.h"

#include <QTest>

class TestChatMsg : public QObject {
    Q_OBJECT
private slots:
    void texts()
    {
        QCOMPARE(ChatMsg::peerLeftNotice(QStringLiteral("花子")), QStringLiteral("花子さんが退室されました。"));
        QCOMPARE(ChatMsg::designatedLeft(QStringLiteral("花子")), QStringLiteral("指定相手の花子様が退室されました。"));
        QCOMPARE(GameViewMsg::designated({QStringLiteral("花子"), QStringLiteral("次郎")}),
                 QStringLiteral("指定チャット：花子、次郎"));
        // With no names the label and its colon remain; the result is not an empty string.
        QCOMPARE(GameViewMsg::designated({}), QStringLiteral("指定チャット："));
    }
};

KORVANE_TEST(TestChatMsg)
#include "test_chat_msg.moc"
