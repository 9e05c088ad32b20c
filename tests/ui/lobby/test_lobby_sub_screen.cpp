/*
 * Fills the lobby's sub screen with one message and reads back its header, the rich text of its
 * lines and the spacing of a wrapped line, then empties it again.
 */
#include "support/line_pitch.h"
#include "support/test_registry.h"
#include "ui/lobby/lobby_sub_screen.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

class TestLobbySubScreen : public QObject {
    Q_OBJECT
private slots:
    void theRoomMessage()
    {
        LobbySubScreen sub;
        QCOMPARE(sub.headerText(), QStringLiteral("サブ画面"));
        const QString long_ = QStringLiteral("定員と空数は、指導棋士の受付の残りでございます。").repeated(4);
        sub.setMessage(QString(), {QStringLiteral("【受付】指導は<18時>まで"), long_}, {QStringLiteral("空数")},
                       {{QStringLiteral("指導")}});
        QCOMPARE(sub.headerText(), QStringLiteral("指導対局を受けられる会員様へ"));
        const QString red = QStringLiteral("<span style=\"color:#d32f2f; font-weight:bold\">");
        const auto body = [&sub](qsizetype i) {
            // The opening paragraph tag is cut off, so the expected texts do not depend on its
            // style.
            return sub.lineText(i).remove(QRegularExpression(QStringLiteral("^<p style=\"[^\"]*\">")));
        };
        // The heading wins over the line's words; the text stays text.
        QCOMPARE(body(0), red + QStringLiteral("【受付】</span>指導は&lt;18時&gt;まで</p>"));
        // 空数 was passed in the list of words to stress, so it turns red where it stands inside the
        // line.
        QVERIFY(body(1).startsWith(QStringLiteral("定員と") + red + QStringLiteral("空数</span>は、")));
        // Each line's lines stand 1.45 of the type's size apart.
        const QList<QLabel*> labels = sub.findChildren<QLabel*>();
        const auto shown = std::find_if(labels.begin(), labels.end(),
                                        [&sub](QLabel* l) { return l->text() == sub.lineText(1); });
        QVERIFY(shown != labels.end());
        QVERIFY(linesSpacedBy(*shown, 1.45));
        // Without lines the default header comes back although a title is passed, and asking for a
        // line that is not there gives an empty string.
        sub.setMessage(QStringLiteral("お知らせ"), {});
        QCOMPARE(sub.headerText(), QStringLiteral("サブ画面"));
        QCOMPARE(sub.lineText(0), QString());
    }
};

KORVANE_TEST(TestLobbySubScreen)
#include "test_lobby_sub_screen.moc"
