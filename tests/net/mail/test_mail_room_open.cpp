/*
 * Exercises the helpers behind opening a mail game: a snapshot becomes replay moves, a header and
 * time conditions, the send queue is searched for new endgame rows, and replies are quoted from a
 * title and body. The table-driven tests come in pairs: Qt Test runs the slot ending in _data
 * first, then calls its partner once per row, and QFETCH finds each value by column name and exact
 * type. Tests build their own values and share no state, so their order does not matter.
 */
#include "net/mail/mail_room_open.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

MailQueueItem openMove(qint64 game, bool endgame, bool pass = false)
{
    MailMoveDraft d;
    d.gameId = game;
    d.color = 1;
    d.endgame = endgame;
    d.pass = pass;
    return queueItem(d);
}

// The view does not copy the text, so pass something that outlives the call, such as the literals
// used here.
Json openJson(const char* text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

class TestMailRoomOpen : public QObject {
    Q_OBJECT
private slots:
    // A pass has null coordinates and does not count as a move of the header.
    void replayMovesAndHeader()
    {
        MailSnapshot snap;
        // Entries are colour, x, y, with 1 giving B and 2 giving W. The last one has only y
        // negative, yet both its coordinates come out null: one negative value is enough to make a
        // pass. That leaves two real moves out of four for the header's count.
        snap.history = {{1, 3, 3}, {2, -1, -1}, {1, 15, 2}, {2, 4, -1}};
        snap.komiExact = 6.5;
        QList<Json> expected{openJson(R"({"color":"B","x":3,"y":3})"), openJson(R"({"color":"W","x":null,"y":null})"),
                             openJson(R"({"color":"B","x":15,"y":2})"), openJson(R"({"color":"W","x":null,"y":null})")};
        QCOMPARE(mailReplayMoves(snap), expected);
        QVERIFY(mailReplayMoves(MailSnapshot()).isEmpty());

        MailFinishedGame game;
        game.black = u"太郎"_s;
        game.white = u"次郎"_s;
        game.sTime = u"2025-03-07 09:05:00"_s;
        const kentou_sgf::KtKifuHeader h = mailReplayHeader(game, snap, u"交遊メール対局"_s);
        QCOMPARE(h.black, u"太郎"_s);
        QCOMPARE(h.white, u"次郎"_s);
        QCOMPARE(h.roomLabel, u"交遊メール対局"_s);
        QCOMPARE(h.moveCount, 2);
        QCOMPARE(h.handicap, 0);
        QCOMPARE(h.date->date(), QDate(2025, 3, 7));
    }

    void conds_data()
    {
        QTest::addColumn<bool>("unlimited");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("conds");
        QTest::newRow("unlimited flag wins") << true << u"nhk"_s << true << uR"({"time_method":"unlimited"})"_s;
        QTest::newRow("unlimited method") << false << u"unlimited"_s << true << uR"({"time_method":"unlimited"})"_s;
        QTest::newRow("nhk") << false << u"nhk"_s << true
                             << uR"({"time_method":"nhk","byoyomi":30,"think_time":600,"think_number":10})"_s;
        QTest::newRow("mochi agreed")
            << false << u"mochi"_s << true
            << uR"({"time_method":"mochi","byoyomi":30,"main_time":86400,"byoyomi_periods":5})"_s;
        QTest::newRow("mochi without agreement") << false << u"mochi"_s << false
                                                 << uR"({"time_method":"mochi","byoyomi":30})"_s;
        QTest::newRow("unknown method reads as mochi") << false << u"fischer"_s << false
                                                       << uR"({"time_method":"mochi","byoyomi":30})"_s;
    }
    void conds()
    {
        QFETCH(bool, unlimited);
        QFETCH(QString, method);
        QFETCH(bool, agreed);
        QFETCH(QString, conds);
        MailSnapshot snap;
        // Every row gets the same 30, 600 and 10, so the expected JSON shows which fields a method
        // picks: nhk uses all three and ignores the agreed figures, while mochi takes only the 30
        // from them.
        snap.unlimited = unlimited;
        snap.timeMethod = method;
        snap.considerSec = 30;
        snap.extraSec = 600;
        snap.thinkNumber = 10;
        // Without agreement both fields stay unset, and main_time and byoyomi_periods must then be
        // missing from the result, not written as zero.
        if (agreed) {
            snap.mainTimeAgreed = 86400;
            snap.periodsAgreed = 5;
        }
        QCOMPARE(kvjson::dump(mailReplayConds(snap)), kvjson::fromQString(conds));
    }

    void boardName_data()
    {
        // Colour 0 stands for none.
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("name");
        QTest::newRow("no colour") << 0 << u"me"_s;
        QTest::newRow("trimmed") << 1 << u"太郎"_s;
        QTest::newRow("blank name") << 2 << u"me"_s;
        QTest::newRow("no entry") << 3 << u"me"_s;
    }
    void boardName()
    {
        QFETCH(int, colour);
        QFETCH(QString, name);
        // The entry for 0 is a trap: colour 0 is passed as nullopt below, so a lookup that treated
        // no colour as 0 would return this name instead of the fallback. The name for 1 ends in a
        // full-width space, which must be trimmed too.
        const QMap<int, QString> names{{0, u"零"_s}, {1, u" 太郎　"_s}, {2, u"  "_s}};
        QCOMPARE(mailBoardMyName332(names, colour ? std::optional<int>(colour) : std::nullopt, u"me"_s), name);
    }

    // Endgame rows alone count; a row is found only for a game that had none before.
    void endgameRows()
    {
        const MailQueueItem move7 = openMove(7, false);
        const MailQueueItem pass8 = openMove(8, false, true);
        const MailQueueItem eg9 = openMove(9, true);
        const MailQueueItem eg7 = openMove(7, true);
        const MailQueueItem eg7b = openMove(7, true);
        MailSendQueue queue{queueItem(MailDraft{u"次郎"_s, u"題"_s, u"本文"_s, 7}), move7, pass8, eg9};
        QCOMPARE(egQueuedGids(queue), (QSet<qint64>{9}));
        // Taken before the new rows are appended, as the later lookups compare the grown queue
        // with this set.
        const QSet<qint64> before = egQueuedGids(queue);
        QCOMPARE(egQueuedOnReturn(queue, before, 7), MailQueueItem());
        // Game 7 now has endgame rows and is not in the earlier set, so its row is found. Game 9
        // was already in it and game 8 has only a pass, so both give a default item.
        queue << eg7 << eg7b;
        QCOMPARE(egQueuedOnReturn(queue, before, 7), eg7);
        QCOMPARE(egQueuedOnReturn(queue, before, 9), MailQueueItem());
        QCOMPARE(egQueuedOnReturn(queue, before, 8), MailQueueItem());
        QCOMPARE(egQueuedGids(queue), (QSet<qint64>{7, 9}));
    }

    void finishedOf()
    {
        MailFinishedGame a;
        a.gameId = 4;
        a.black = u"a"_s;
        MailFinishedGame b;
        b.gameId = 5;
        b.black = u"b"_s;
        // Shares id 5 with the game before it, so the lookup must return the first match in list
        // order.
        MailFinishedGame c = b;
        c.black = u"c"_s;
        const QList<MailFinishedGame> games{a, b, c};
        QCOMPARE(mailFinishedOf(games, 5)->black, u"b"_s);
        QVERIFY(!mailFinishedOf(games, 6));
        QVERIFY(!mailFinishedOf({}, 4));
    }

    void reply_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("replyTitle");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("kept") << u"Re: 対局"_s << u"Re: 対局"_s << u"一行目\n二行目"_s << u"> 一行目\n> 二行目\n\n"_s;
        QTest::newRow("added") << u"対局"_s << u"Re: 対局"_s << u"一行"_s << u"> 一行\n\n"_s;
        QTest::newRow("no space is no prefix") << u"Re:対局"_s << u"Re: Re:対局"_s << QString() << QString();
        // The trailing line break leaves an empty fourth piece, which is quoted as well; the
        // closing blank line follows it. A wholly empty body, as in the row above, gives no quote
        // at all.
        QTest::newRow("empty lines quoted") << QString() << u"Re: "_s << u"a\n\nb\n"_s << u"> a\n> \n> b\n> \n\n"_s;
    }
    void reply()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        // QTEST fetches the expected column itself. A QFETCH of replyTitle here would declare a
        // local that hides the function under test.
        QTEST(replyTitle(title), "replyTitle");
        QTEST(buildReplyBody(body), "quoted");
    }

    void replyNote()
    {
        QCOMPARE(replyNotice(u"事務局"_s, u"help@example.jp"_s),
                 u"この便は、事務局のメール（help@example.jp）へ届きます（〒対局の受信箱へは届きません）。"_s);
        // The same address is passed, so the recipient's name alone decides whether there is a
        // notice.
        QCOMPARE(replyNotice(u"次郎"_s, u"help@example.jp"_s), QString());
    }
};

KORVANE_TEST(TestMailRoomOpen)
#include "test_mail_room_open.moc"
