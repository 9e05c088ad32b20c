#include "support/test_registry.h"
#include "ui/lobby/lobby_sub_screen.h"

#include <QTest>

class TestLobbySubScreen : public QObject {
    Q_OBJECT
private slots:
    void theRoomMessage()
    {
        LobbySubScreen sub;
        QCOMPARE(sub.headerText(), QStringLiteral("サブ画面"));
        sub.setMessage(QString(), {QStringLiteral("【受付】指導は<18時>まで"), QStringLiteral("定員と空数")},
                       {QStringLiteral("空数")}, {{QStringLiteral("指導")}});
        QCOMPARE(sub.headerText(), QStringLiteral("指導対局を受けられる会員様へ"));
        const QString red = QStringLiteral("<span style=\"color:#d32f2f; font-weight:bold\">");
        // The heading wins over the line's words; the text stays text.
        QCOMPARE(sub.lineText(0), QStringLiteral("<p style=\"line-height:145%\">") + red
                     + QStringLiteral("【受付】</span>指導は&lt;18時&gt;まで</p>"));
        QCOMPARE(sub.lineText(1), QStringLiteral("<p style=\"line-height:145%\">定員と") + red
                     + QStringLiteral("空数</span></p>"));
        sub.setMessage(QStringLiteral("お知らせ"), {});
        QCOMPARE(sub.headerText(), QStringLiteral("サブ画面"));
        QCOMPARE(sub.lineText(0), QString());
    }
};

KORVANE_TEST(TestLobbySubScreen)
#include "test_lobby_sub_screen.moc"
