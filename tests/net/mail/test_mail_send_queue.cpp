/*
 * Exercises the queue of unsent mails and game rows from its JSON form to the decision whether a
 * row already reached the game. Two small builders make the rows through queueItem, so the tests
 * work on the same wrapped variant the queue holds: either a MailDraft or a MailMoveDraft. The
 * middle tests cover what is shown for a row and which mails travel with a game's row. The later
 * ones compare a row with a game state read back from the server, using the move count at sending,
 * and check the fingerprint by which a row is recognised again.
 */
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

// A game of 0 makes a mail that belongs to no game; the attachment and note tests rely on that.
MailQueueItem sqMail(const QString& to, qint64 game, const QString& title = u"t"_s)
{
    return queueItem(MailDraft{to, title, u"b"_s, game});
}

// The row is white's (color 2) whatever the kind. Just a move gets a point, 3,4; a pass or endgame
// keeps -1,-1, and the flags pass and endgame tell those two apart.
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
    // The mail alternative is tested first because std::get throws when the variant holds the
    // other type.
    for (const MailQueueItem& item : queue)
        out << (std::holds_alternative<MailDraft>(*item) ? u"m"_s : std::get<MailMoveDraft>(*item).kind())
                   + QString::number(queueGameId(*item));
    return out.join(u' ');
}

}  // namespace

// These types are columns of the tables below. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(MailQueueItem)
Q_DECLARE_METATYPE(MailSendQueue)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(MailRowFate)

class TestMailSendQueue : public QObject {
    Q_OBJECT
private slots:
    // Rows go to the server in a fixed key order and come back as they went.
    void queueJson()
    {
        // One row of each alternative, with the values that are easily lost on the way: an empty
        // title, game 0 and no anticipation lines.
        const MailSendQueue queue{sqMail(u"花子"_s, 0, QString()), sqMove(7, u"pass"_s)};
        const Json items = queueToJson(queue);
        // The dump is compared as text, so a changed key order fails too. An empty title stays ""
        // and missing lines are written as null; neither key is left out.
        QCOMPARE(QString::fromStdString(items.dump()),
                 uR"([{"kind":"mail","to":"花子","title":"","body":"b","game_id":0},)"
                 uR"({"kind":"pass","game_id":7,"color":2,"x":-1,"y":-1,"seconds":0,"opponent":"次郎","anticipation":null}])"_s);
        const MailSendQueue back = queueFromJson(items);
        QCOMPARE(back.size(), 2);
        // The items are dereferenced, so the comparison is between the rows' contents.
        QCOMPARE(*back.at(0), *queue.at(0));
        QCOMPARE(*back.at(1), *queue.at(1));
    }

    void viewText_data()
    {
        QTest::addColumn<MailQueueItem>("item");
        QTest::addColumn<QString>("text");
        // An empty title is shown as (無題), and game 0 adds no line about a game.
        QTest::newRow("mail without title")
            << queueItem(MailDraft{u"花子"_s, QString(), u"よろしく"_s, 0})
            << u"宛先：花子\n標題：(無題)\n\nよろしく\n\nこのメッセージは［送信］ボタンで送られます。"_s;
        // The two entries of MailLines are counted as 2本, however many points each one has. Unlike
        // a pass, a move also says that the board is for viewing only until it is sent.
        QTest::newRow("move with two lines")
            << sqMove(12, u"move"_s, MailLines{{{1, 1}, {2, 2}}, {{3, 3}, {4, 4}}})
            << u"着手：対局#12（次郎）\n想定図：2本（［戻る］で追加・消去できます）\n\n"
               "この着手は［送信］ボタンで相手方に送られます（送信までこの対局の盤面は閲覧のみです）。\n"
               "［戻る］ボタンで想定図の作成・追加・消去ができます（着手は戻しません）。"_s;
        QTest::newRow("pass without lines")
            << sqMove(12, u"pass"_s)
            << u"パス：対局#12（次郎）\n想定図：なし（［戻る］で作成できます）\n\n"
               "このパスは［送信］ボタンで相手方に送られます。\n［戻る］ボタンで想定図の作成・追加・消去ができます。"_s;
        // An endgame row has no 想定図 part, and its closing line says that it cannot be cancelled
        // from the queue.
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
        // For game rows the view has to open with the very label that queueItemLabel gives, so a
        // change to one wording must be made in both.
        if (std::holds_alternative<MailMoveDraft>(*item))
            QVERIFY(text.startsWith(queueItemLabel(*item)));
    }

    void noteLines_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<qint64>("game");
        QTest::addColumn<QStringList>("lines");
        // A missing recipient takes precedence: game 5 is set here, yet the lines speak of no game
        // and ask for a selection instead.
        QTest::newRow("nobody") << QString() << qint64(5)
                                << QStringList{u"宛先：（未選択）"_s, u"（一覧で相手のメール・対局を選択してください）"_s};
        QTest::newRow("plain mail") << u"花子"_s << qint64(0)
                                    << QStringList{u"宛先：花子"_s, u"（宛先は一覧の行選択から自動で決まります）"_s};
        // The expected line is taken from composeGameNote, so rewording that message does not
        // break this row.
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
        // Games 12 and 5 have a row, 9 and 0 have none. The mail of game 5 stands before its
        // endgame row and is still taken, so the position of mail and row does not matter.
        MailSendQueue queue{sqMail(u"a"_s, 9),  sqMove(12, u"move"_s), sqMail(u"b"_s, 12), sqMail(u"c"_s, 0),
                            sqMail(u"d"_s, 5), sqMove(5, u"endgame"_s), sqMail(u"e"_s, 12)};
        // takeAttachables changes the queue in place; the copy keeps the original positions for
        // the checks below.
        const MailSendQueue before = queue;
        MailAttachables taken = takeAttachables(queue);
        QCOMPARE(sqShown(queue), u"m9 move12 m0 endgame5"_s);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(taken.games, (QList<qint64>{12, 5}));
        QCOMPARE(taken.count(), 3);
        QVERIFY(taken.mails.value(12) == (MailSendQueue{before.at(2), before.at(6)}));
        QVERIFY(taken.take(5) == MailSendQueue{before.at(4)});
        // Taking a game's mails removes them, so a second take of the same game is empty and
        // takeAll returns just what is left, here the two mails of game 12.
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
        // Games are counted, not rows: the move and the pass of game 3 count once, game 4 adds
        // one, which makes 2. Endgame rows and mails add nothing, as the row above shows.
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
        // A reader colour that is given but null still settles the matter: there is no seat, and
        // the names are not consulted.
        QTest::newRow("reader null") << true << std::optional<int>() << std::optional<int>();
        // A colour other than 1 or 2 gives no seat instead of being passed on.
        QTest::newRow("reader 3") << true << std::optional<int>(3) << std::optional<int>();
        QTest::newRow("by names, the last") << false << std::optional<int>() << std::optional<int>(2);
    }
    void mySeat()
    {
        QFETCH(bool, hasReader);
        QFETCH(std::optional<int>, reader);
        QFETCH(std::optional<int>, colour);
        MailGameSeat seat;
        // Both seats carry the member's name, so a lookup by name would always find one. That
        // makes the empty results for a null or 3 proof that no fallback took place. When names do
        // decide, the last match wins, giving 2.
        seat.names = {{1, u"太郎"_s}, {2, u"太郎"_s}};
        seat.hasReaderColor = hasReader;
        seat.readerColor = reader;
        QCOMPARE(mailMySeatOf(seat, u"太郎"_s), colour);
        seat.hasReaderColor = false;
        seat.names = {{1, u"花子"_s}};
        QCOMPARE(mailMySeatOf(seat, u"太郎"_s), std::optional<int>());
    }

    // A row whose request went unanswered, sent when the game had `count` moves: it stands
    // when the record holds white's move or pass at that number (sqMove's rows are
    // white's), or play has stopped or ended. The record is written "b"/"w" for a move and
    // "B"/"W" for a pass, "-" for a state without one; `moves` -1 is the record's length,
    // -2 a state without a count.
    void standsIn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<int>>("egPending");
        QTest::addColumn<MailRowFate>("fate");
        // The variable has the column's exact type; a bare std::nullopt streamed into the row
        // would not.
        const std::optional<int> none;
        const auto stands = MailRowFate::stands;
        const auto notTaken = MailRowFate::notTaken;
        const auto unknown = MailRowFate::unknown;
        // The count is also the index where the row should be: with 1 move before it, entry 1 of
        // "bw" is white's, so the row stands.
        QTest::newRow("move taken") << u"move"_s << u"playing"_s << u"bw"_s << -1 << 1 << none << stands;
        QTest::newRow("move taken, black moved since (a capture)")
            << u"move"_s << u"playing"_s << u"bwb"_s << -1 << 1 << none << stands;
        // The record ends at the count, 1 entry for 1 move, so nothing was added after the row was
        // sent.
        QTest::newRow("move not taken") << u"move"_s << u"playing"_s << u"b"_s << -1 << 1 << none << notTaken;
        QTest::newRow("pass taken, black moved since") << u"pass"_s << u"playing"_s << u"bWb"_s << -1 << 1 << none << stands;
        QTest::newRow("pass not taken") << u"pass"_s << u"playing"_s << u"bwb"_s << -1 << 3 << none << notTaken;
        // Entry 1 exists but is black's, which neither confirms nor rules out the row, so the
        // answer is unknown.
        QTest::newRow("black's at that number") << u"pass"_s << u"playing"_s << u"bbb"_s << -1 << 1 << none << unknown;
        // The count went from 1 to 3, but without a record nobody can tell what was played. In the
        // next row it stayed at 1, and that is enough to say the row was not taken.
        QTest::newRow("moved on without a record") << u"move"_s << u"playing"_s << u"-"_s << 3 << 1 << none << unknown;
        QTest::newRow("no record, nothing moved") << u"move"_s << u"playing"_s << u"-"_s << 1 << 1 << none << notTaken;
        // A record shorter than the count leaves moves out, and does not say which.
        QTest::newRow("a record short of the count") << u"move"_s << u"playing"_s << u"b"_s << 3 << 1 << none << unknown;
        QTest::newRow("a record short of the count, the count not past")
            << u"move"_s << u"playing"_s << u"b"_s << 2 << 2 << none << unknown;
        // Entry 1 is white's, but the record holds 2 of 4 moves; the omitted ones may come before
        // it, so its index proves nothing.
        QTest::newRow("a record short of the count, white's at that number")
            << u"move"_s << u"playing"_s << u"bw"_s << 4 << 1 << none << unknown;
        QTest::newRow("a record longer than the count") << u"move"_s << u"playing"_s << u"bWb"_s << 2 << 1 << none << stands;
        // With no count given the record speaks alone: 2 entries for a row sent after 2 moves, so
        // it was not taken.
        QTest::newRow("a record without a count") << u"move"_s << u"playing"_s << u"bw"_s << -2 << 2 << none << notTaken;
        QTest::newRow("neither record nor count") << u"move"_s << u"playing"_s << u"-"_s << -2 << 1 << none << unknown;
        QTest::newRow("count unknown") << u"move"_s << u"playing"_s << u"b"_s << -1 << -1 << none << unknown;
        // Once play has stopped the record no longer matters: the count of 3 lies past its 2
        // entries, and the row stands all the same.
        QTest::newRow("play stopped") << u"pass"_s << u"negotiation"_s << u"bW"_s << -1 << 3 << none << stands;
        QTest::newRow("game over") << u"move"_s << u"finished"_s << u"b"_s << -1 << 1 << none << stands;
        // The same record and count would stand while playing; a status that is none of the known
        // ones gives unknown.
        QTest::newRow("a status of its own") << u"move"_s << u"paused"_s << u"bw"_s << -1 << 1 << none << unknown;
        // An endgame row is judged by egMailPending and not by the record. It is not taken while
        // white, the row's colour, is still pending; with nobody or black pending it stands.
        QTest::newRow("endgame, still waiting") << u"endgame"_s << u"negotiation"_s << u""_s << -1 << -1 << std::optional(2) << notTaken;
        QTest::newRow("endgame, presented") << u"endgame"_s << u"negotiation"_s << u""_s << -1 << -1 << none << stands;
        QTest::newRow("endgame, black's waiting") << u"endgame"_s << u"negotiation"_s << u""_s << -1 << -1 << std::optional(1) << stands;
    }
    void standsIn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QString, record);
        QFETCH(int, moves);
        QFETCH(int, count);
        QFETCH(std::optional<int>, egPending);
        QFETCH(MailRowFate, fate);
        MailSnapshot state;
        state.size = 9;
        // The board stays empty whatever the record says, so the expected fates cannot come from
        // stones on it.
        state.board = QList<int>(81, 0);
        state.status = status;
        state.egMailPending = egPending;
        state.historyGiven = record != u"-"_s;
        // Upper case makes a pass at -1,-1. A lower-case move takes its index as x, so the points
        // differ: "bwb" gives 0,0 then 1,0 then 2,0.
        for (const QChar c : state.historyGiven ? record : QString())
            state.history << (c.isUpper() ? SgfMove{c == u'B' ? 1 : 2, -1, -1}
                                          : SgfMove{c == u'b' ? 1 : 2, int(state.history.size()), 0});
        state.movesGiven = moves != -2;
        // For "bw", -1 becomes 2. The -2 of a state without a count is raised to 0, and movesGiven
        // is what tells it from a real 0.
        state.moves = moves == -1 ? int(state.history.size()) : std::max(moves, 0);
        const MailMoveDraft row = std::get<MailMoveDraft>(*sqMove(7, kind));
        QCOMPARE(draftStandsIn(row, count, state), fate);
    }

    // The count the check goes by, as a state reads: the record's length when the state has
    // a record that holds every move it counts, else its count; none for a record short of
    // the count, or without either. A count the state lacks reads as 0, as the board takes
    // it, and is never taken for the record's length.
    void recordCount_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<int>("moves");
        QTest::addColumn<std::optional<qint64>>("count");
        // One move and one pass: the pass counts as an entry, so this record has a length of 2.
        const QByteArray two = R"("history":[{"color":1,"x":2,"y":2},{"pass":true,"color":2}])";
        QTest::newRow("a record without a count") << two << 0 << std::optional<qint64>(2);
        QTest::newRow("a record and its count") << R"("moves":2,)" + two << 2 << std::optional<qint64>(2);
        QTest::newRow("a record longer than the count") << R"("moves":1,)" + two << 1 << std::optional<qint64>(2);
        QTest::newRow("a record short of the count") << R"("moves":5,)" + two << 5 << std::optional<qint64>();
        // An empty record is still a record: with 5 moves counted it falls short and gives none,
        // while with 0 counted, in the next row, it is complete and gives 0.
        QTest::newRow("an empty record") << QByteArray(R"("moves":5,"history":[])") << 5 << std::optional<qint64>();
        QTest::newRow("an empty record, nothing counted") << QByteArray(R"("moves":0,"history":[])") << 0
                                                          << std::optional<qint64>(0);
        QTest::newRow("a count alone") << QByteArray(R"("moves":3)") << 3 << std::optional<qint64>(3);
        // A value of the wrong type is treated like a missing one: moves reads 0, but no count is
        // reported.
        QTest::newRow("a count that is no number") << QByteArray(R"("moves":"x")") << 0 << std::optional<qint64>();
        QTest::newRow("neither") << QByteArray() << 0 << std::optional<qint64>();
    }
    void recordCount()
    {
        QFETCH(QByteArray, fields);
        QFETCH(int, moves);
        QFETCH(std::optional<qint64>, count);
        // The comma is added only when there are extra fields, since JSON allows none before the
        // closing brace.
        const QByteArray text = R"({"komi":6.5,"board":[],"status":"playing","captures":{},)"
                                R"("clock":{"black":{},"white":{}},"time":{})"
                                + (fields.isEmpty() ? QByteArray() : "," + fields) + "}";
        const std::optional<MailSnapshot> state = MailSnapshot::fromJson(kvjson::parse(QByteArrayView(text)));
        // QVERIFY leaves the test on failure, so the state is not dereferenced when parsing gave
        // nothing.
        QVERIFY(state);
        QCOMPARE(state->moves, moves);
        QCOMPARE(mailRecordCount(*state), count);
    }

    // A row is the same action whatever lines or seconds it carries; another point, kind,
    // game or mail text is another row.
    void fingerprints()
    {
        const QString move = mailRowFingerprint(*sqMove(7, u"move"_s));
        QCOMPARE(move.size(), 64);
        QCOMPARE(mailRowFingerprint(*sqMove(7, u"move"_s, MailLines{{{1, 1}, {2, 2}}})), move);
        MailMoveDraft slower = std::get<MailMoveDraft>(*sqMove(7, u"move"_s));
        slower.seconds = 99;
        QCOMPARE(mailRowFingerprint(slower), move);
        // Copied from the slower row, which has just been shown equal to the first, so the point
        // alone accounts for the difference.
        MailMoveDraft elsewhere = slower;
        elsewhere.x = 5;
        const QStringList others{mailRowFingerprint(elsewhere), mailRowFingerprint(*sqMove(7, u"pass"_s)),
                                 mailRowFingerprint(*sqMove(7, u"endgame"_s)), mailRowFingerprint(*sqMove(8, u"move"_s)),
                                 mailRowFingerprint(*sqMail(u"次郎"_s, 7)), mailRowFingerprint(*sqMail(u"次郎"_s, 7, u"u"_s))};
        QSet<QString> all{move};
        for (const QString& other : others)
            all.insert(other);
        // Six other rows and the first move make 7 entries; a clash between any two of them, not
        // just with the first, would leave fewer.
        QCOMPARE(all.size(), others.size() + 1);
        // Two mails built separately from the same values match, so the fingerprint depends on
        // content and not on the queue item itself.
        QCOMPARE(mailRowFingerprint(*sqMail(u"次郎"_s, 7)), mailRowFingerprint(*sqMail(u"次郎"_s, 7)));
    }

    // A mail to the office never travels with its game's row, and names the game in its text.
    void officeMails()
    {
        const QSet<qint64> moving{7};
        // Both mails belong to game 7, which is in the set; the recipient alone makes the
        // difference.
        QVERIFY(attachToKifuMail(*sqMail(u"次郎"_s, 7), moving));
        QVERIFY(!attachToKifuMail(*sqMail(u"事務局"_s, 7), moving));
        // The game line is set off by a blank line when a body follows. An empty body leaves that
        // line with no trailing breaks, and game 0 leaves the body as it was.
        QCOMPARE(officeMailBody(MailDraft{u"事務局"_s, u"t"_s, u"本文"_s, 7}), u"対局#7 について\n\n本文"_s);
        QCOMPARE(officeMailBody(MailDraft{u"事務局"_s, u"t"_s, QString(), 7}), u"対局#7 について"_s);
        QCOMPARE(officeMailBody(MailDraft{u"事務局"_s, u"t"_s, u"本文"_s, 0}), u"本文"_s);
    }
};

KORVANE_TEST(TestMailSendQueue)
#include "test_mail_send_queue.moc"
