/*
 * Runs the mail room's rules as plain function calls on small queues, boxes and game lists built
 * in memory, with no server or room object. Where a slot has a partner ending in _data, QtTest
 * runs it once per row of that table and QFETCH reads the columns by name, so names and types must
 * match in both. The helpers at the top build the input and flatten the results into strings or id
 * lists, which lets one comparison cover both content and order. No state passes from one slot to
 * another.
 */
#include "net/mail/mail_room_rules.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/mail_conds_owner.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

// A queue in one line: "mail:<to>/<title>/<game>", "<kind>:<game>/<opponent>".
QString queueShown(const MailSendQueue& queue)
{
    QStringList rows;
    for (const MailQueueItem& item : queue) {
        // get_if gives null for a row that is not a mail, which leads to the move branch. The two
        // strings go in together and the number takes the marker left, %3: jiro, t and game 1 read
        // "mail:jiro/t/1".
        if (const auto* mail = std::get_if<MailDraft>(item.get()))
            rows << u"mail:%1/%2/%3"_s.arg(mail->to, mail->title).arg(mail->gameId);
        else {
            // std::get throws if the row is neither type, so a new kind of row needs its own
            // branch here.
            const auto& move = std::get<MailMoveDraft>(*item);
            rows << u"%1:%2/%3"_s.arg(move.kind()).arg(move.gameId).arg(move.opponent);
        }
    }
    // An empty queue gives an empty string, which the "not a list" row of queueRead expects.
    return rows.join(u' ');
}

MailQueueItem queuedMail(qint64 game)
{
    return queueItem(MailDraft{u"jiro"_s, u"t"_s, u"b"_s, game});
}

// The label shown for the row comes from kind(), so the two flags decide whether it reads move,
// pass or endgame. Fields not set here keep the struct's defaults.
MailQueueItem queuedMove(qint64 game, bool pass = false, bool endgame = false)
{
    MailMoveDraft row;
    row.gameId = game;
    row.color = 1;
    row.pass = pass;
    row.endgame = endgame;
    row.opponent = u"jiro"_s;
    return queueItem(row);
}

MailMessage boxMessage(qint64 id, qint64 game, bool unread, bool personal, const QString& kind = {})
{
    MailMessage m;
    m.id = id;
    m.gameId = game;
    m.unread = unread;
    m.personal = personal;
    m.kind = kind;
    return m;
}

QList<qint64> boxIds(const QList<MailMessage>& messages)
{
    QList<qint64> out;
    for (const MailMessage& m : messages)
        out << m.id;
    return out;
}

// The result is JSON text, so a case can leave out the winner or the reason. With colour 0 the
// member's side has to come from the two names, which is why only those games in recordCounts
// carry names.
MailFinishedGame finishedGame(int myColor, const QString& black, const QString& white, const char* result,
                          const QString& kind = {})
{
    MailFinishedGame g;
    g.myColor = myColor;
    g.black = black;
    g.white = white;
    g.kind = kind;
    g.result = kvjson::parse(QByteArrayView(result));
    return g;
}

}  // namespace

// QTest::addColumn refuses a type not declared to Qt's meta-type system. The macro specialises a
// global template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(MailBoxKind)

class TestMailRoomRules : public QObject {
    Q_OBJECT
private slots:
    void initialKind_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("kind");  // "-" for none
        const QStringList all{u"free"_s, u"ranking"_s, u"friendly"_s};
        QTest::newRow("room's kind") << u"ルカノランキング戦"_s << all << u"ranking"_s;
        QTest::newRow("free room") << u"自由メール対局"_s << all << u"free"_s;
        // Ranking is expected although free stands first in the list, so the fallback is not
        // simply the first allowed kind.
        QTest::newRow("kind not allowed, no friendly")
            << u"交遊メール対局"_s << QStringList{u"free"_s, u"ranking"_s} << u"ranking"_s;
        QTest::newRow("kind not allowed, friendly")
            << u"ルカノランキング戦"_s << QStringList{u"free"_s, u"friendly"_s} << u"friendly"_s;
        QTest::newRow("other room") << u"公式対局室"_s << QStringList{u"free"_s} << u"free"_s;
        // With no kind allowed there is no answer at all, even for a room that has a kind of its
        // own.
        QTest::newRow("nothing allowed") << u"交遊メール対局"_s << QStringList{} << u"-"_s;
    }
    void initialKind()
    {
        QFETCH(QString, room);
        QFETCH(QStringList, allowed);
        QFETCH(QString, kind);
        QCOMPARE(initialKind110(room, allowed).value_or(u"-"_s), kind);
    }

    void queueRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("queue");
        QTest::newRow("not a list") << QByteArray(R"({"kind":"mail"})") << QString();
        // A game number may come as text: "7" is read as 7. The pass has no opponent and is still
        // kept, shown as "pass:6/".
        QTest::newRow("every kind, order kept")
            << QByteArray(R"([{"kind":"move","game_id":5,"x":3,"y":4,"opponent":"jiro"},)"
                          R"({"kind":"mail","to":"hana","title":"やあ","game_id":"7"},)"
                          R"({"kind":"pass","game_id":6},{"kind":"endgame","game_id":8,"opponent":"ken"}])")
            << u"move:5/jiro mail:hana/やあ/7 pass:6/ endgame:8/ken"_s;
        // Five of the six items go: a number, a bare string, an unknown kind, a game number that
        // is not one, and a move with a letter as a coordinate in its lines. A mail without fields
        // stays, with blank texts and game 0.
        QTest::newRow("unreadable items dropped")
            << QByteArray(R"([1,"mail",{"kind":"reply"},{"kind":"move","game_id":"x"},)"
                          R"({"kind":"move","game_id":9,"anticipation":[[["a",1],[2,2]]]},{"kind":"mail"}])")
            << u"mail://0"_s;
    }
    void queueRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, queue);
        QCOMPARE(queueShown(queueFromJson(kvjson::parse(QByteArrayView(json)))), queue);
    }

    void dropFinished()
    {
        const MailSendQueue queue{queuedMove(1), queuedMail(1), queuedMove(2, true), queuedMove(3, false, true), queuedMail(0)};
        // Games 1 and 2 lose their move and their pass, but the mail about game 1 stays. The
        // endgame row stays because game 3 is not in the finished list.
        QCOMPARE(queueShown(dropFinishedQueued(queue, {1, 2})), u"mail:jiro/t/1 endgame:3/jiro mail:jiro/t/0"_s);
        QCOMPARE(queueShown(dropFinishedQueued(queue, {})), queueShown(queue));
    }

    void syncEndgameRows_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QList<qint64>>("pending");
        QTest::addColumn<QString>("queue");
        QTest::newRow("no answer: as it is") << false << QList<qint64>{} << u"endgame:3/jiro move:4/jiro endgame:5/jiro"_s;
        QTest::newRow("none pending: rows go") << true << QList<qint64>{} << u"move:4/jiro"_s;
        // Traced: 3 is not pending and goes, 5 stays in its place, 9 is added once though listed
        // twice. 4 is added too, since the queued move of game 4 is no endgame row.
        QTest::newRow("kept and added in the list's order")
            << true << QList<qint64>{9, 5, 4, 9} << u"move:4/jiro endgame:5/jiro endgame:9/ken endgame:4/ken"_s;
    }
    void syncEndgameRows()
    {
        QFETCH(bool, answered);
        QFETCH(QList<qint64>, pending);
        QFETCH(QString, queue);
        std::optional<QList<MailEgPending>> list;
        if (answered) {
            // An answer with nothing pending must be an empty list, not an absent one: the first
            // clears the endgame rows, the second leaves the queue alone.
            list.emplace();
            for (qint64 gid : pending)
                list->append(MailEgPending{gid, 2, u"ken"_s});
        }
        const MailSendQueue before{queuedMove(3, false, true), queuedMove(4), queuedMove(5, false, true)};
        const MailSendQueue after = syncEgPendingQueue(before, list);
        QCOMPARE(queueShown(after), queue);
        // A kept row is the very row it was.
        if (answered && pending.contains(5))
            QCOMPARE(after.at(1), before.at(2));
        // An added row is a bare proposal.
        if (answered && after.size() > 2) {
            const auto& added = std::get<MailMoveDraft>(*after.at(2));
            QVERIFY(added.x == -1 && added.y == -1 && added.seconds == 0 && !added.pass && !added.anticipation);
            // The rows queued before carry colour 1, so a 2 can only have come from the pending
            // entry.
            QCOMPARE(added.color, 2);
        }
    }

    // One endgame row per game: of two rooms' rows for one proposal, the one that stands for
    // the server's stays where it is, else the first; other rows stay in order.
    void oneEndgameRow_data()
    {
        QTest::addColumn<QList<int>>("there");  // places of the rows known on the server
        QTest::addColumn<QString>("kept");      // places kept
        QTest::newRow("none known: the first") << QList<int>{} << u"0 1 2 4"_s;
        QTest::newRow("the later one known") << QList<int>{3} << u"1 2 3 4"_s;
        QTest::newRow("both known: the first") << QList<int>{0, 3} << u"0 1 2 4"_s;
    }
    void oneEndgameRow()
    {
        QFETCH(QList<int>, there);
        QFETCH(QString, kept);
        const MailSendQueue queue{queuedMove(3, false, true), queuedMove(4), queuedMove(5, false, true),
                                  queuedMove(3, false, true), queuedMail(3)};
        // Rows 0 and 3 have equal contents, so known rows are told apart by address. The queue
        // owns them and must outlive this set.
        QSet<const MailQueueValue*> known;
        for (int at : there)
            known.insert(queue.at(at).get());
        const MailSendQueue rows = oneEndgameRowPerGame(queue, known);
        QStringList places;
        // indexOf compares the handles, not the contents, so a kept row 3 is reported as 3 and not
        // as its twin at 0.
        for (const MailQueueItem& row : rows)
            places << QString::number(queue.indexOf(row));
        QCOMPARE(places.join(u' '), kept);
    }

    // Game 42 has finished.
    void finishedNotices_data()
    {
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<bool>("keepUnread");
        QTest::addColumn<bool>("kept");
        QTest::newRow("read notice, inbox") << false << false << true << false;
        QTest::newRow("unread notice, inbox") << true << false << true << true;
        QTest::newRow("personal, inbox") << false << true << true << true;
        // Without keepUnread, being unread no longer saves a notice; a personal message stays
        // either way.
        QTest::newRow("unread notice, sent") << true << false << false << false;
        QTest::newRow("personal, sent") << false << true << false << true;
    }
    void finishedNotices()
    {
        QFETCH(bool, unread);
        QFETCH(bool, personal);
        QFETCH(bool, keepUnread);
        QFETCH(bool, kept);
        // Only message 1 belongs to the finished game. Message 2 has no game and 3 has another
        // one, so both must survive in each case.
        const QList<MailMessage> box{boxMessage(1, 42, unread, personal), boxMessage(2, 0, false, false),
                                     boxMessage(3, 43, false, false)};
        const QList<qint64> expected = kept ? QList<qint64>{1, 2, 3} : QList<qint64>{2, 3};
        QCOMPARE(boxIds(excludeFinishedGames(box, {42}, keepUnread)), expected);
        // The notice being read stays in its place whatever it is.
        QCOMPARE(boxIds(excludeFinishedGames(box, {42}, keepUnread, 1)), (QList<qint64>{1, 2, 3}));
        // Naming another message as the one being read does not rescue message 1.
        QCOMPARE(boxIds(excludeFinishedGames(box, {42}, keepUnread, 3)), expected);
    }

    void kindTab()
    {
        const QList<MailMessage> box{boxMessage(1, 0, false, false, u"friendly"_s), boxMessage(2, 0, false, false),
                                     boxMessage(3, 0, false, false, u"free"_s)};
        // Message 2 has no kind and still shows under the friendly tab; only the free one is left
        // out.
        QCOMPARE(boxIds(filterByKindTab(box, u"friendly"_s)), (QList<qint64>{1, 2}));
        QCOMPARE(boxIds(filterByKindTab(box, std::nullopt)), (QList<qint64>{1, 2, 3}));
    }

    void partyName_data()
    {
        QTest::addColumn<MailBoxKind>("box");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("trashFrom");
        QTest::addColumn<QString>("party");
        QTest::newRow("inbox") << MailBoxKind::inbox << u"jiro"_s << u""_s << u"jiro"_s;
        QTest::newRow("sent") << MailBoxKind::sent << u"taro"_s << u""_s << u"hana"_s;
        // A recorded origin outweighs the sender: from jiro but trashed out of the sent box, the
        // other party is the recipient.
        QTest::newRow("trash from sent") << MailBoxKind::trash << u"jiro"_s << u"sent"_s << u"hana"_s;
        QTest::newRow("trash from inbox") << MailBoxKind::trash << u"taro"_s << u"inbox"_s << u"taro"_s;
        // With no origin recorded, the sender's name decides: taro is the member, so the recipient
        // is shown.
        QTest::newRow("trash, mine, no origin") << MailBoxKind::trash << u"taro"_s << u""_s << u"hana"_s;
        QTest::newRow("trash, theirs, no origin") << MailBoxKind::trash << u"jiro"_s << u""_s << u"jiro"_s;
    }
    void partyName()
    {
        QFETCH(MailBoxKind, box);
        QFETCH(QString, from);
        QFETCH(QString, trashFrom);
        QFETCH(QString, party);
        MailMessage m;
        m.from = from;
        // The recipient differs from both senders used in the table, so the result shows which
        // field was picked.
        m.to = u"hana"_s;
        m.trashFrom = trashFrom;
        QCOMPARE(listPartyName(m, box, u"taro"_s), party);
    }

    void subject_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("game");
        QTest::addColumn<QString>("subject");
        QTest::newRow("colour after the prefix") << u"対局#12 黒番"_s << qint64(12) << u"黒番"_s;
        // The prefix for game 12 must not match the start of 123, so the title stays whole.
        QTest::newRow("a longer number") << u"対局#123"_s << qint64(12) << u"対局#123"_s;
        // Nothing is left once the prefix is cut, and a fixed word stands in. An empty title gets
        // a different one.
        QTest::newRow("prefix alone") << u"対局#12"_s << qint64(12) << u"棋譜"_s;
        QTest::newRow("empty title") << u""_s << qint64(12) << u"(無題)"_s;
        QTest::newRow("plain mail") << u"対局#12 黒番"_s << qint64(0) << u"対局#12 黒番"_s;
    }
    void subject()
    {
        QFETCH(QString, title);
        QFETCH(qint64, game);
        QFETCH(QString, subject);
        QCOMPARE(mailRowSubject(title, game), subject);
    }

    void recordCounts()
    {
        const QList<MailFinishedGame> games{
            finishedGame(1, {}, {}, R"({"reason":"両負け","winner":"black"})"),
            finishedGame(1, {}, {}, R"({"reason":"held","winner":"black"})"),
            finishedGame(2, {}, {}, R"({"reason":"resign"})"),
            finishedGame(0, u"jiro"_s, u"hana"_s, R"({"winner":"black"})"),
            finishedGame(0, u"jiro"_s, u"taro"_s, R"({"winner":"white"})"),
            finishedGame(0, u"taro"_s, u"jiro"_s, R"({"winner":"white"})"),
            finishedGame(1, {}, {}, R"({})"),
            finishedGame(2, {}, {}, R"({"reason":"無勝負","winner":"white"})", u"free"_s),
        };
        // Five of the eight games are counted; the other three add to no figure.
        QCOMPARE(mailRecordCounts(games, u"taro"_s), (QList<int>{1, 2, 2}));
        // The ranking tab drops the free game, which takes the third count from 2 to 1. Games
        // without a kind still count here.
        QCOMPARE(mailStatsForTab(games, u"ranking"_s, u"taro"_s), (QList<int>{1, 2, 1}));
    }

    void condsOwner()
    {
        // A nonzero id gives a key made from the number alone; with id 0 the name itself is the
        // key.
        QCOMPARE(mailCondsOwner(57, u"taro"_s), u"u57"_s);
        QCOMPARE(mailCondsOwner(0, u"taro"_s), u"taro"_s);
    }

    void mailDate()
    {
        QCOMPARE(formatMailDate(u"2026-12-15T05:03:09Z"_s), u"26/12/15 05:03:09"_s);
        QCOMPARE(formatMailDate(u"2025-03-07T09:05:00Z"_s), u"25/03/07 09:05:00"_s);
        // The fraction and the offset are cut off and the clock time is not converted: 09:05 stays
        // 09:05 with +09:00 as with Z.
        QCOMPARE(formatMailDate(u"2025-03-07 09:05:00.123+09:00"_s), u"25/03/07 09:05:00"_s);
        // Text that is not a dashed date followed by a time comes back unchanged, a date alone
        // included.
        QCOMPARE(formatMailDate(u"2025/03/07"_s), u"2025/03/07"_s);
        QCOMPARE(formatMailDate(u"2025-03-07"_s), u"2025-03-07"_s);
        QCOMPARE(formatMailDate(u"昨日"_s), u"昨日"_s);
    }
};

// The class is declared in a source file, so moc's output has to be included below it, where the
// full class is known.
KORVANE_TEST(TestMailRoomRules)
#include "test_mail_room_rules.moc"
