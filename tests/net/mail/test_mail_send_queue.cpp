#include "messages/mail_msg.h"
#include "net/mail/mail_game_view.h"
#include "net/mail/mail_send_queue.h"
#include "net/mail/mail_snapshot.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

MailQueueItem sqMail(const QString& to, qint64 game, const QString& title = u"t"_s)
{
    return queueItem(MailDraft{to, title, u"b"_s, game});
}

MailQueueItem sqMove(qint64 game, const QString& kind, std::optional<MailLines> lines = std::nullopt)
{
    MailMoveDraft row;
    row.gameId = game;
    row.color = 2;
    row.x = kind == u"move"_s ? 3 : -1;
    row.y = kind == u"move"_s ? 4 : -1;
    row.pass = kind == u"pass"_s;
    row.endgame = kind == u"endgame"_s;
    row.anticipation = std::move(lines);
    row.opponent = u"次郎"_s;
    return queueItem(row);
}

// "m<game>" for a mail, "<kind><game>" for a move row.
QString sqShown(const MailSendQueue& queue)
{
    QStringList out;
    for (const MailQueueItem& item : queue)
        out << (std::holds_alternative<MailDraft>(*item) ? u"m"_s : std::get<MailMoveDraft>(*item).kind())
                   + QString::number(queueGameId(*item));
    return out.join(u' ');
}

}  // namespace

Q_DECLARE_METATYPE(MailQueueItem)
Q_DECLARE_METATYPE(MailSendQueue)
Q_DECLARE_METATYPE(std::optional<int>)

class TestMailSendQueue : public QObject {
    Q_OBJECT
private slots:
    // Rows go to the server in a fixed key order and come back as they went.
    void queueJson()
    {
        const MailSendQueue queue{sqMail(u"花子"_s, 0, QString()), sqMove(7, u"pass"_s)};
        const Json items = queueToJson(queue);
        QCOMPARE(QString::fromStdString(items.dump()),
                 uR"([{"kind":"mail","to":"花子","title":"","body":"b","game_id":0},)"
                 uR"({"kind":"pass","game_id":7,"color":2,"x":-1,"y":-1,"seconds":0,"opponent":"次郎","anticipation":null}])"_s);
        const MailSendQueue back = queueFromJson(items);
        QCOMPARE(back.size(), 2);
        QCOMPARE(*back.at(0), *queue.at(0));
        QCOMPARE(*back.at(1), *queue.at(1));
    }

    void viewText_data()
    {
        QTest::addColumn<MailQueueItem>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("mail without title")
            << queueItem(MailDraft{u"花子"_s, QString(), u"よろしく"_s, 0})
            << u"宛先：花子\n標題：(無題)\n\nよろしく\n\nこのメッセージは［送信］ボタンで送られます。"_s;
        QTest::newRow("move with two lines")
            << sqMove(12, u"move"_s, MailLines{{{1, 1}, {2, 2}}, {{3, 3}, {4, 4}}})
            << u"着手：対局#12（次郎）\n想定図：2本（［戻る］で追加・消去できます）\n\n"
               "この着手は［送信］ボタンで相手方に送られます（送信までこの対局の盤面は閲覧のみです）。\n"
               "［戻る］ボタンで想定図の作成・追加・消去ができます（着手は戻しません）。"_s;
        QTest::newRow("pass without lines")
            << sqMove(12, u"pass"_s)
            << u"パス：対局#12（次郎）\n想定図：なし（［戻る］で作成できます）\n\n"
               "このパスは［送信］ボタンで相手方に送られます。\n［戻る］ボタンで想定図の作成・追加・消去ができます。"_s;
        QTest::newRow("endgame has no line note")
            << sqMove(12, u"endgame"_s)
            << u"終局案：対局#12（次郎さんへ）\n\n"
               "この便は［送信］ボタンで相手方に送られます（終局案・パス・添え文は1通に同封されます）。\n"
               "この行は取消できません（取り下げたいときは対局を開き、[再開]等の協議の操作で行います）。"_s;
    }
    void viewText()
    {
        QFETCH(MailQueueItem, item);
        QFETCH(QString, text);
        QCOMPARE(draftViewText(*item), text);
        if (std::holds_alternative<MailMoveDraft>(*item))
            QVERIFY(text.startsWith(queueItemLabel(*item)));
    }

    void noteLines_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<qint64>("game");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nobody") << QString() << qint64(5)
                                << QStringList{u"宛先：（未選択）"_s, u"（一覧で相手のメール・対局を選択してください）"_s};
        QTest::newRow("plain mail") << u"花子"_s << qint64(0)
                                    << QStringList{u"宛先：花子"_s, u"（宛先は一覧の行選択から自動で決まります）"_s};
        QTest::newRow("game mail") << u"次郎"_s << qint64(12)
                                   << QStringList{u"宛先：次郎"_s, MailMsg::composeGameNote(12)};
    }
    void noteLines()
    {
        QFETCH(QString, to);
        QFETCH(qint64, game);
        QFETCH(QStringList, lines);
        QCOMPARE(composeNoteLines(to, game), lines);
    }

    // Mails of a game with a move, pass or endgame row leave the queue, grouped by game in
    // the order the games first occur; the rest stays in order.
    void attachables()
    {
        MailSendQueue queue{sqMail(u"a"_s, 9),  sqMove(12, u"move"_s), sqMail(u"b"_s, 12), sqMail(u"c"_s, 0),
                            sqMail(u"d"_s, 5), sqMove(5, u"endgame"_s), sqMail(u"e"_s, 12)};
        const MailSendQueue before = queue;
        MailAttachables taken = takeAttachables(queue);
        QCOMPARE(sqShown(queue), u"m9 move12 m0 endgame5"_s);
        QCOMPARE(taken.games, (QList<qint64>{12, 5}));
        QCOMPARE(taken.count(), 3);
        QVERIFY(taken.mails.value(12) == (MailSendQueue{before.at(2), before.at(6)}));
        QVERIFY(taken.take(5) == MailSendQueue{before.at(4)});
        QVERIFY(taken.take(5).isEmpty());
        QVERIFY(taken.takeAll() == (MailSendQueue{before.at(2), before.at(6)}));
        QCOMPARE(taken.count(), 0);
    }

    void clockRunning_data()
    {
        QTest::addColumn<MailSendQueue>("queue");
        QTest::addColumn<int>("games");
        QTest::newRow("empty") << MailSendQueue{} << 0;
        QTest::newRow("endgame and mail only") << MailSendQueue{sqMove(3, u"endgame"_s), sqMail(u"a"_s, 3)} << 0;
        QTest::newRow("move and pass of one game, a move of another")
            << MailSendQueue{sqMove(3, u"move"_s), sqMove(3, u"pass"_s), sqMove(4, u"move"_s)} << 2;
    }
    void clockRunning()
    {
        QFETCH(MailSendQueue, queue);
        QFETCH(int, games);
        QCOMPARE(mailClockRunningGames(queue), games);
    }

    void mySeat_data()
    {
        QTest::addColumn<bool>("hasReader");
        QTest::addColumn<std::optional<int>>("reader");
        QTest::addColumn<std::optional<int>>("colour");
        QTest::newRow("reader white") << true << std::optional<int>(2) << std::optional<int>(2);
        QTest::newRow("reader null") << true << std::optional<int>() << std::optional<int>();
        QTest::newRow("reader 3") << true << std::optional<int>(3) << std::optional<int>();
        QTest::newRow("by names, the last") << false << std::optional<int>() << std::optional<int>(2);
    }
    void mySeat()
    {
        QFETCH(bool, hasReader);
        QFETCH(std::optional<int>, reader);
        QFETCH(std::optional<int>, colour);
        MailGameSeat seat;
        seat.names = {{1, u"太郎"_s}, {2, u"太郎"_s}};
        seat.hasReaderColor = hasReader;
        seat.readerColor = reader;
        QCOMPARE(mailMySeatOf(seat, u"太郎"_s), colour);
        seat.hasReaderColor = false;
        seat.names = {{1, u"花子"_s}};
        QCOMPARE(mailMySeatOf(seat, u"太郎"_s), std::optional<int>());
    }

    // A row whose request went unanswered stands when the game moved on from the turn it
    // was made on; sqMove's rows are white's (colour 2), a move at (3, 4).
    void standsIn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("stoneAt34");
        QTest::addColumn<std::optional<int>>("egPending");
        QTest::addColumn<bool>("stands");
        const std::optional<int> none;
        QTest::newRow("move, still white to play") << u"move"_s << u"playing"_s << 2 << 0 << none << false;
        QTest::newRow("move, black to play") << u"move"_s << u"playing"_s << 1 << 2 << none << true;
        QTest::newRow("move answered at once") << u"move"_s << u"playing"_s << 2 << 2 << none << true;
        QTest::newRow("move, play stopped") << u"move"_s << u"negotiation"_s << 1 << 2 << none << true;
        QTest::newRow("move, game over, point empty") << u"move"_s << u"finished"_s << 1 << 0 << none << false;
        QTest::newRow("move, no turn told") << u"move"_s << u"playing"_s << 0 << 0 << none << false;
        QTest::newRow("pass, still white to play") << u"pass"_s << u"playing"_s << 2 << 1 << none << false;
        QTest::newRow("pass, black to play") << u"pass"_s << u"playing"_s << 1 << 0 << none << true;
        QTest::newRow("pass, play stopped") << u"pass"_s << u"negotiation"_s << 1 << 0 << none << true;
        QTest::newRow("endgame, still waiting") << u"endgame"_s << u"negotiation"_s << 1 << 0 << std::optional(2) << false;
        QTest::newRow("endgame, presented") << u"endgame"_s << u"negotiation"_s << 1 << 0 << none << true;
        QTest::newRow("endgame, black's waiting") << u"endgame"_s << u"negotiation"_s << 1 << 0 << std::optional(1) << true;
    }
    void standsIn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(int, turn);
        QFETCH(int, stoneAt34);
        QFETCH(std::optional<int>, egPending);
        QFETCH(bool, stands);
        MailSnapshot state;
        state.size = 9;
        state.board = QList<int>(81, 0);
        state.board[3 + 9 * 4] = stoneAt34;
        state.status = status;
        state.turn = turn;
        state.egMailPending = egPending;
        const MailMoveDraft row = std::get<MailMoveDraft>(*sqMove(7, kind));
        QCOMPARE(draftStandsIn(row, state), stands);
        // A board that does not cover the game tells nothing.
        state.board.removeLast();
        if (kind == u"move"_s && status == u"playing"_s && turn == 2)
            QVERIFY(!draftStandsIn(row, state));
    }
};

KORVANE_TEST(TestMailSendQueue)
#include "test_mail_send_queue.moc"
