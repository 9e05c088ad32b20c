/*
 * Checks the lobby's texts: the message bodies for a refused or ended login, the rated-room
 * notice, the welcome line and the banners shown while a user is away from open boards. The login
 * bodies accept a text from outside and fall back to a built-in one.
 */
#include "messages/lobby_msg.h"
#include "support/test_registry.h"

#include <QTest>

class TestLobbyMsg : public QObject {
    Q_OBJECT
private slots:
    void endOfLoginBodies()
    {
        // Surrounding spaces are trimmed before the given text is used.
        QCOMPARE(LobbyMsg::alreadyOnlineBody(QStringLiteral("  別の端末でお使いです。 ")), QStringLiteral("別の端末でお使いです。"));
        // A text of spaces and line breaks alone counts as empty, so the built-in body appears.
        QCOMPARE(LobbyMsg::alreadyOnlineBody(QStringLiteral(" \n ")),
                 QStringLiteral("この入室名は既に別の端末でログイン中です。二重ログインはできません。先にログインしている画面を閉じてから、しばらく待って入り直してください。"));
        QCOMPARE(LobbyMsg::forcedLogoutBody(QStringLiteral("   ")),
                 QStringLiteral("別の場所でログインされたため、この画面は切断されました。ご自身での操作に心当たりがなければ、パスワードの変更をおすすめします。"));
        QCOMPARE(LobbyMsg::forcedLogoutBody(QStringLiteral("保守のため")), QStringLiteral("保守のため"));
    }

    void playRequestRated()
    {
        QCOMPARE(LobbyMsg::playRequestRated(QStringLiteral("公式対局室")),
                 QStringLiteral("公式対局室の対局は、すべてが対局条件による全自動セッティングになります。適合者が対局待ち状態にない場合は、対局セッティングされるまで観戦にてお待ち下さい。セッティングされますと音声アナウンスがあります。なお、公式対局室の対局は試合形式の考え方から、個人指定は出来ません。また、セッティング時には相手方の情報が伏せられてますのでご了承下さい。"));
    }

    void welcome()
    {
        QCOMPARE(LobbyMsg::welcome(QStringLiteral("正会員"), QStringLiteral("taro")),
                 QStringLiteral("正会員 taro さん コルヴァンへようこそ！"));
    }

    void banners_data()
    {
        // The rows cast to qint64 because a plain int literal would not match the column's type.
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QString>("watching");
        // Counts of 0 and 1 share wording without a number; 3 is printed. The limit of four boards
        // is part of the sentence and does not follow n.
        QTest::newRow("0") << qint64(0) << QStringLiteral("対局中（離席）：対局は継続しています。時計も進みます。")
                           << QStringLiteral("観戦中：盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。");
        QTest::newRow("1") << qint64(1) << QStringLiteral("対局中（離席）：対局は継続しています。時計も進みます。")
                           << QStringLiteral("観戦中：盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。");
        QTest::newRow("3") << qint64(3) << QStringLiteral("対局中（離席）：3局が継続しています。時計も進みます。")
                           << QStringLiteral("観戦中：3局の盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。");
    }
    void banners()
    {
        QFETCH(qint64, n);
        QFETCH(QString, playing);
        QFETCH(QString, watching);
        QCOMPARE(LobbyMsg::multiAwayBanner(n), playing);
        QCOMPARE(LobbyMsg::observeAwayBanner349(n), watching);
    }
};

KORVANE_TEST(TestLobbyMsg)
#include "test_lobby_msg.moc"
