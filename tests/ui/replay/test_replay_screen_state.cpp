#include "replay_fixture.h"

#include "localservice/local_service.h"
#include "net/api/server_addresses.h"
#include "net/ai/kv_ai_client.h"
#include "net/ai/kv_ai_state.h"
#include "messages/kt_msg.h"
#include "net/study/kentou_client.h"
#include "net/study/study_bounds.h"
#include "ui/study/review_screen_state.h"
#include "support/await_outcome.h"
#include "support/settle.h"
#include "support/signed_in.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<ReplayScreenState> replayState(ReplayScreenArgs args)
{
    args.size = 9;
    auto state = std::make_unique<ReplayScreenState>(std::move(args));
    state->initState();
    return state;
}

// Where the state stands: the cursor, with the shown figure before it ("v1@6").
QString replayAt(const ReplayScreenState& s)
{
    const QString at = QString::number(s._cursor);
    return s._figureShown() ? *s._refId + u'@' + at : at;
}

}  // namespace

class TestReplayScreenState : public QObject {
    Q_OBJECT
private slots:
    void init() { KvAiState::reset(); }

    // The move row on a plain record: each button from a start cursor.
    void moveRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("by");  // 1000: "|" to the end, -1000: "|" to the start
        QTest::addColumn<QString>("shown");
        QTest::newRow("0 moves opens at 000") << 0 << -1 << 0 << "000";
        QTest::newRow("0 moves, >>>") << 0 << -1 << 25 << "000";
        QTest::newRow("0 moves, <") << 0 << -1 << -1 << "000";
        QTest::newRow("0 moves, end") << 0 << -1 << 1000 << "000";
        QTest::newRow("opens at the end") << 40 << -1 << 0 << "040";
        QTest::newRow(">>> 25 before the end") << 40 << 15 << 25 << "040";
        QTest::newRow(">>> 20 before the end") << 40 << 20 << 25 << "040";
        QTest::newRow(">>> further off") << 40 << 3 << 25 << "028";
        QTest::newRow("<<< at 10") << 40 << 10 << -25 << "000";
        QTest::newRow("<< at 7") << 40 << 7 << -5 << "002";
        QTest::newRow("> at the end") << 40 << -1 << 1 << "040";
        QTest::newRow("start") << 40 << -1 << -1000 << "000";
    }
    void moveRow()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(int, by);
        QFETCH(QString, shown);
        ReplayScreenArgs args;
        args.moves = replayPlain(count);
        auto s = replayState(args);
        if (start >= 0)
            s->_go(start);
        if (by == 1000)
            s->_go(s->_max());
        else if (by == -1000)
            s->_go(0);
        else
            s->_go(s->_cursor + by);
        QCOMPARE(s->_cursorText(), shown);
    }

    // Moves the rules refuse are skipped; a pass clears the ko point.
    void positions_data()
    {
        QTest::addColumn<QList<Json>>("moves");
        QTest::addColumn<QList<int>>("expect");  // index → value pairs
        QTest::addColumn<int>("last");
        // B at 1 then W on the same point: the W move is skipped, the next one plays.
        QTest::newRow("occupied point") << replayMoves({{"B", 1, 0}, {"W", 1, 0}, {"W", 4, 4}})
                                        << QList<int>{1, 1, 40, 2} << 40;
        QTest::newRow("off the board") << replayMoves({{"B", 9, 0}, {"W", 2, 2}}) << QList<int>{20, 2} << 20;
        // Around the ko at (1,1)/(2,1): black takes at (2,1), white's immediate retake is
        // refused, but after a pass it stands.
        QTest::newRow("ko retake refused") << replayMoves({{"B", 2, 1}, {"W", 1, 1}}) << QList<int>{10, 0, 11, 1}
                                           << 11;
        QTest::newRow("ko retake after a pass") << replayMoves({{"B", 2, 1}, {"B", -1, -1}, {"W", 1, 1}})
                                                << QList<int>{10, 2, 11, 0} << 10;
        QTest::newRow("lower case colour is white") << replayMoves({{"w", 4, 4}}) << QList<int>{40, 2} << 40;
    }
    void positions()
    {
        QFETCH(QList<Json>, moves);
        QFETCH(QList<int>, expect);
        QFETCH(int, last);
        ReplayScreenArgs args;
        args.moves = moves;
        QList<int> setup(81, 0);
        // The ko shape: black (1,0), (0,1), (1,2); white (2,0), (3,1), (2,2), (1,1).
        for (const int i : {1, 9, 19})
            setup[i] = 1;
        for (const int i : {2, 12, 20, 10})
            setup[i] = 2;
        if (QByteArray(QTest::currentDataTag()).startsWith("ko"))
            args.setupBoard = setup;
        auto s = replayState(args);
        for (qsizetype i = 0; i + 1 < expect.size(); i += 2)
            QCOMPARE(s->_board[expect[i]], expect[i + 1]);
        QCOMPARE(s->_lastMove, last);
    }

    void effectiveMoves_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("tail");  // the last move as compact JSON
        QTest::newRow("real game") << QString() << 20 << R"({"color":"W","x":1,"y":4})";
        QTest::newRow("R") << "R" << 20 << R"({"color":"W","x":1,"y":4})";
        QTest::newRow("v1") << "v1" << 8 << R"({"color":"W","x":2,"y":1})";
        QTest::newRow("v4 under v1") << "v4" << 8 << R"({"color":"B","x":1,"y":7})";
        QTest::newRow("unknown id") << "v99" << 20 << R"({"color":"W","x":1,"y":4})";
    }
    void effectiveMoves()
    {
        QFETCH(QString, ref);
        QFETCH(int, max);
        QFETCH(QString, tail);
        auto session = replaySession();
        // Colours as the room may send them.
        session->moves[19] = Json::array({2, 1, 4});
        ReplayScreenArgs args;
        args.session = session.get();
        args.moves = replayPlain(3);  // not read with a session
        auto s = replayState(args);
        if (!ref.isNull())
            s->_refId = ref;
        const QList<Json> eff = s->_effMoves();
        QCOMPARE(s->_max(), max);
        QCOMPARE(kvjson::toQString(kvjson::dump(eff.last())), tail);
    }

    void commentJumps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("cursor");
        QTest::newRow("next from 0") << 0 << true << 3;
        QTest::newRow("next from a comment") << 3 << true << 9;
        QTest::newRow("next past the last") << 9 << true << 9;
        QTest::newRow("previous from the end") << 12 << false << 9;
        QTest::newRow("previous from a comment") << 9 << false << 3;
        QTest::newRow("previous before the first") << 2 << false << 2;
    }
    void commentJumps()
    {
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, cursor);
        ReplayScreenArgs args;
        args.moves = replayPlain(12);
        args.comments = {{9, u"b"_s}, {3, u"a"_s}};
        auto s = replayState(args);
        s->_go(start);
        s->_commentMove(forward);
        QCOMPARE(int(s->_cursor), cursor);
    }

    // Figure navigation from a shown line; "R" or none is the real game.
    void figureNavigation_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("figureMoves");
        QTest::newRow("down from the real game") << "R" << "down" << false << "v1@8" << "01｜02" << "01-00-00-00"
                                                 << "03｜00";
        QTest::newRow("down, at the branch") << "R" << "down" << true << "v1@5" << "01｜02" << "01-00-00-00"
                                             << "00｜03";
        QTest::newRow("up back to the real game") << "v1" << "up" << false << "20" << "00｜00" << "00-00-00-00"
                                                   << "00｜00";
        QTest::newRow("up from v4") << "v4" << "up" << false << "v1@8" << "01｜02" << "01-00-00-00" << "03｜00";
        QTest::newRow("next") << "v1" << "next" << false << "v2@7" << "02｜01" << "02-00-00-00" << "02｜00";
        QTest::newRow("next on the last") << "v3" << "next" << false << "v3@7" << "03｜00" << "03-00-00-00"
                                          << "00｜02";
        QTest::newRow("prev on the first") << "v1" << "prev" << false << "v1@7" << "01｜02" << "01-00-00-00"
                                           << "02｜01";
        QTest::newRow("last") << "v1" << "last" << false << "v3@14" << "03｜00" << "03-00-00-00" << "02｜00";
        QTest::newRow("first") << "v3" << "first" << true << "v1@5" << "01｜02" << "01-00-00-00" << "00｜03";
        QTest::newRow("down to v4") << "v1" << "down" << false << "v4@8" << "01｜00" << "01-01-00-00" << "02｜00";
        QTest::newRow("up on the real game") << "R" << "up" << false << "7" << "00｜00" << "00-00-00-00" << "00｜00";
        QTest::newRow("prev on the real game") << "R" << "prev" << false << "7" << "00｜00" << "00-00-00-00"
                                               << "00｜00";
        QTest::newRow("next on the real game") << "R" << "next" << false << "7" << "00｜00" << "00-00-00-00"
                                               << "00｜00";
        // The two "|" find the real game itself.
        QTest::newRow("first on the real game") << "R" << "first" << false << "20" << "00｜00" << "00-00-00-00"
                                                << "00｜00";
        QTest::newRow("last on the real game, from the start") << "R" << "last" << true << "7" << "00｜00"
                                                               << "00-00-00-00" << "00｜00";
        QTest::newRow("down from a leaf") << "v4" << "down" << false << "v4@7" << "01｜00" << "01-01-00-00"
                                          << "01｜01";
    }
    void figureNavigation()
    {
        QFETCH(QString, from);
        QFETCH(QString, direction);
        QFETCH(bool, fromStart);
        QFETCH(QString, at);
        QFETCH(QString, counts);
        QFETCH(QString, code);
        QFETCH(QString, figureMoves);
        auto session = replaySession();
        ReplayScreenArgs args;
        args.session = session.get();
        auto s = replayState(args);
        s->_refId = from;
        s->_go(7);
        s->_refFromStart = fromStart;
        s->_refNav(direction);
        QCOMPARE(replayAt(*s), at);
        QCOMPARE(s->_refCountsText(), counts);
        QCOMPARE(s->_refCodeText(), code);
        QCOMPARE(s->_figureMovesText(), figureMoves);
        QVERIFY(!s->_detourReturn);
    }

    void withoutSession()
    {
        ReplayScreenArgs args;
        args.moves = replayPlain(10);
        auto s = replayState(args);
        for (const char* direction : {"up", "first", "prev", "next", "last", "down"}) {
            s->_refNav(QLatin1String(direction));
            QCOMPARE(replayAt(*s), u"10"_s);
        }
        QCOMPARE(s->_refCountsText(), u"00｜00"_s);
        QCOMPARE(s->_refCodeText(), u"00-00-00-00"_s);
        QCOMPARE(s->_figureMovesText(), u"00｜00"_s);
        QVERIFY(s->_branchPoints().isEmpty());
    }

    void trialDiscarded_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("note");
        QTest::newRow("a move of the cursor") << "go" << "試し打ちを破棄しました（局面移動）";
        QTest::newRow("a figure found") << "down" << "試し打ちを破棄しました（参考図切替）";
        QTest::newRow("no figure found") << "up" << "";
        QTest::newRow("from the start ticked") << "fromStart" << "";
    }
    void trialDiscarded()
    {
        QFETCH(QString, action);
        QFETCH(QString, note);
        auto session = replaySession();
        ReplayScreenArgs args;
        args.session = session.get();
        auto s = replayState(args);
        s->_trialOn = true;
        s->_trial = {Json::array({"B", 8, 8})};
        if (action == u"go")
            s->_go(3);
        else if (action == u"fromStart")
            s->_setRefFromStart(true);
        else
            s->_refNav(action);
        QCOMPARE(s->_note, note);
        QCOMPARE(s->_trial.isEmpty(), !note.isEmpty());
        QCOMPARE(s->_trialOn, true);
    }

    void refFromStartTicked()
    {
        auto session = replaySession();
        ReplayScreenArgs args;
        args.session = session.get();
        auto s = replayState(args);
        s->_go(9);
        s->_setRefFromStart(true);  // the real game: the cursor stays
        QCOMPARE(replayAt(*s), u"9"_s);
        s->_refNav(u"down"_s);
        QCOMPARE(replayAt(*s), u"v1@5"_s);
        s->_setRefFromStart(false);
        QCOMPARE(replayAt(*s), u"v1@8"_s);
        s->_setRefFromStart(true);
        QCOMPARE(replayAt(*s), u"v1@5"_s);
        QCOMPARE(s->_refInitCursor(), 5);
    }

    void branchPoints()
    {
        auto session = replaySession();
        // A figure without a from-move branches at the end of the real game.
        session->tree.addVariation(u"R"_s, {Json::array({"B", 8, 8})}, std::nullopt);
        ReplayScreenArgs args;
        args.session = session.get();
        auto s = replayState(args);
        QCOMPARE(s->_branchPoints(), (QSet<int>{5, 12, 20}));
        QCOMPARE(s->_refAt(5), std::optional<QString>(u"v1"_s));
        QCOMPARE(s->_refAt(12), std::optional<QString>(u"v3"_s));
        QCOMPARE(s->_refAt(20), std::optional<QString>(u"v5"_s));
        QCOMPARE(s->_refAt(6), std::nullopt);
    }

    // Automatic play, one tick at a time: where it stands after each tick, "=" before the
    // tick on which it stopped.
    void autoPlay_data()
    {
        QTest::addColumn<bool>("includeRefs");
        QTest::addColumn<bool>("stopAtRef");
        QTest::addColumn<bool>("stopAtComment");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("trace");
        QTest::newRow("runs through") << false << false << false << 3 << "4 5 6 7 8 9 10 11 12 13 14";
        QTest::newRow("stops at a branch point") << false << true << false << 3 << "4 =5";
        QTest::newRow("stops at a comment") << false << false << true << 3 << "4 5 =6";
        // The first figure at 5 only (v2 branches there too), back to 5, then v3 at 12.
        QTest::newRow("detours through figures")
            << true << false << false << 3 << "4 v1@5 v1@6 v1@7 v1@8 5 6 7 8 9 10 11 v3@12 v3@13 v3@14 12 13 14";
        QTest::newRow("detour beats the stop") << true << true << false << 3 << "4 v1@5 v1@6 v1@7 v1@8 5 6";
        QTest::newRow("stops at the end") << false << false << false << 18 << "19 20 =20";
    }
    void autoPlay()
    {
        QFETCH(bool, includeRefs);
        QFETCH(bool, stopAtRef);
        QFETCH(bool, stopAtComment);
        QFETCH(int, start);
        QFETCH(QString, trace);
        ManualClock clock;
        auto session = replaySession();
        session->comments = {{6, u"ここ"_s}};
        ReplayScreenArgs args;
        args.session = session.get();
        auto s = replayState(args);
        s->_go(start);
        s->_includeRefs = includeRefs;
        s->_stopAtRef = stopAtRef;
        s->_stopAtComment = stopAtComment;
        s->_toggleAuto();
        QVERIFY(s->_autoRunning());
        const QStringList steps = trace.split(u' ');
        for (const QString& step : steps) {
            QVERIFY(s->_autoRunning());
            clock.advance(1000);
            QCOMPARE(replayAt(*s), step.startsWith(u'=') ? step.mid(1) : step);
            QCOMPARE(s->_autoRunning(), !step.startsWith(u'='));
        }
    }

    void autoPlaySpeed()
    {
        ManualClock clock;
        ReplayScreenArgs args;
        args.moves = replayPlain(30);
        auto s = replayState(args);
        s->_go(0);
        s->_speed = 1.5;
        s->_toggleAuto();
        clock.advance(1499);
        QCOMPARE(s->_cursor, 0);
        clock.advance(1);
        QCOMPARE(s->_cursor, 1);
        // A new speed waits for the next start.
        s->_speed = 0.5;
        clock.advance(1500);
        QCOMPARE(s->_cursor, 2);
        s->_toggleAuto();
        QVERIFY(!s->_autoRunning());
        clock.advance(3000);
        QCOMPARE(s->_cursor, 2);
        s->_toggleAuto();
        clock.advance(500);
        QCOMPARE(s->_cursor, 3);
        // Closing stops it.
        s->dispose();
        clock.advance(5000);
        QCOMPARE(s->_cursor, 3);
    }

    void boardView_data()
    {
        QTest::addColumn<bool>("whiteView");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<int>("back");  // moves before the end
        QTest::addColumn<QString>("view");
        // White (1,0) is taken by move 2 and black plays that point at move 4. Marks: MA at
        // 0, 80 and one off the board, SQ at 2 and one off the board.
        QTest::newRow("end") << false << false << 0 << "last 1 dead 0,80 ins 2 nums -";
        QTest::newRow("one back") << false << false << 1 << "last 50 dead - ins - nums -";
        QTest::newRow("numbers") << false << true << 0 << "last -1 dead 0,80 ins 2 nums 0=2,1=4,50=3";
        QTest::newRow("white view") << true << false << 0 << "last 79 dead 0,80 ins 78 nums -";
        QTest::newRow("white view, numbers") << true << true << 0
                                             << "last -1 dead 0,80 ins 78 nums 30=3,79=4,80=2";
    }
    void boardView()
    {
        QFETCH(bool, whiteView);
        QFETCH(bool, numbers);
        QFETCH(int, back);
        QFETCH(QString, view);
        ReplayScreenArgs args;
        args.moves = replayMoves({{"W", 1, 0}, {"B", 0, 0}, {"W", 5, 5}, {"B", 1, 0}});
        args.setupBoard = [] {
            QList<int> b(81, 0);
            b[2] = b[10] = 1;  // black (2,0) and (1,1)
            return b;
        }();
        args.maMarks = {0, 80, 81};
        args.sqMarks = {2, -1};
        args.whiteView = whiteView;
        auto s = replayState(args);
        s->_showNumbers = numbers;
        s->_go(s->_max() - back);
        const ReplayBoardView v = s->_boardView();
        const auto list = [](const QSet<int>& set) {
            QList<int> sorted(set.cbegin(), set.cend());
            std::sort(sorted.begin(), sorted.end());
            QStringList out;
            for (const int i : sorted)
                out << QString::number(i);
            return out.isEmpty() ? u"-"_s : out.join(u',');
        };
        QStringList nums;
        for (auto it = v.numbers.cbegin(); it != v.numbers.cend(); ++it)
            nums << u"%1=%2"_s.arg(it.key()).arg(it.value());
        QCOMPARE(u"last %1 dead %2 ins %3 nums %4"_s.arg(v.lastIndex).arg(list(v.dead), list(v.inserted),
                                                                         nums.isEmpty() ? u"-"_s : nums.join(u',')),
                 view);
        // The board turns with the view.
        QCOMPARE(v.board[whiteView ? 80 - 2 : 2], s->_board[2]);
    }

    void toolsTexts()
    {
        auto session = replaySession();
        session->comments = {{8, u"一行目\n二行目"_s}};
        ReplayScreenArgs args;
        args.session = session.get();
        args.header.black = u"  黒田 "_s;
        args.header.white = u"白石"_s;
        auto s = replayState(args);
        QCOMPARE(s->_transferTitle(), u"局面図（黒田 対 白石）"_s);
        QVERIFY(s->_lastShownWhite());
        QCOMPARE(s->_sakuzuTail(), 0);
        s->_refNav(u"down"_s);  // v1 at its end, move 8
        QCOMPARE(s->_feedLines(), (QStringList{u"一行目"_s, u"二行目"_s, u"（v1）黒よし"_s}));
        QCOMPARE(s->_sakuzuTail(), 3);
        s->_go(7);
        QCOMPARE(s->_sakuzuTail(), 2);
        QVERIFY(!s->_lastShownWhite());
        QVERIFY(!s->_setupBoardForSakuzu());

        ReplayScreenArgs plain;
        plain.header.black = u" "_s;
        plain.setupBoard = QList<int>(81, 0);
        auto p = replayState(plain);
        QCOMPARE(p->_transferTitle(), u"局面図"_s);
        QCOMPARE(p->_setupBoardForSakuzu(), plain.setupBoard);
        QVERIFY(p->_feedLines().isEmpty());
    }

    // A study from the local study room, followed over its link: new figures and comments
    // show; closing the screen leaves the link open.
    void studyRoom()
    {
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        const QString game = u"g34"_s;
        Json moves = Json::array();
        const std::unique_ptr<KentouSession> real = replaySession(20);
        for (const Json& m : real->moves)
            moves.push_back(m);
        service.studies().openRoom(game, Json{{"size", 9}, {"setup_black", Json::array()},
                                              {"setup_white", Json::array()}, {"moves", moves}});
        const int hanako = service.studies().enter(game, u"hanako"_s, [](const Json&) {});
        service.studies().actFor(hanako, Json{{"type", "acquire"}});
        service.studies().actFor(hanako, Json{{"type", "add_variation"}, {"parent", "R"},
                                              {"moves", Json::array({Json::array({"W", 0, 1})})},
                                              {"comment", "白よし"}, {"from_move", 5}});
        service.studies().actFor(hanako, Json{{"type", "set_comment"}, {"move_no", 6}, {"text", "ここ"}});
        Json snapshot = service.studies().table(game)->snapshot();
        Json flat = snapshot["game"];
        flat["comments"] = snapshot["comments"];
        flat["ref_tree"] = snapshot["ref_tree"];
        std::optional<KentouSession> session = KentouSession::load(flat);
        QVERIFY(session);

        KentouClient client(server_addresses::kentouUrlFromGameUrl(service.gameUrl()));
        int joined = 0;
        int commentsSeen = 0;
        QObject::connect(&client, &KentouClient::events, &client, [&](const Json& e) {
            joined += e.value("type", "") == "joined";
            commentsSeen += e.value("type", "") == "comment_set";
        }, Qt::QueuedConnection);
        client.connect(game, QString(), *token, u"taro"_s);
        QVERIFY(QTest::qWaitFor([&] { return joined == 1; }, 5000));
        ReplayScreenArgs args;
        args.session = &*session;
        args.client = &client;
        args.myName = u"taro"_s;
        auto s = replayState(args);
        QCOMPARE(s->_branchPoints(), QSet<int>{5});
        s->_go(6);
        QCOMPARE(s->_feedLines(), QStringList{u"ここ"_s});
        s->_refNav(u"down"_s);
        QCOMPARE(replayAt(*s), u"v1@6"_s);
        QCOMPARE(s->_feedLines(), (QStringList{u"ここ"_s, u"（v1）白よし"_s}));

        service.studies().actFor(hanako, Json{{"type", "acquire"}});
        service.studies().actFor(hanako, Json{{"type", "add_variation"}, {"parent", "v1"},
                                              {"moves", Json::array({Json::array({"B", 2, 1})})}});
        service.studies().actFor(hanako, Json{{"type", "set_comment"}, {"move_no", 8}, {"text", "次"}});
        QVERIFY(QTest::qWaitFor([&] { return session->tree.node(u"v2"_s) && session->comments.contains(8); }, 5000));
        s->_refNav(u"down"_s);
        QCOMPARE(replayAt(*s), u"v2@7"_s);
        s->_refNav(u"up"_s);
        s->_refNav(u"up"_s);
        s->_go(8);
        QCOMPARE(s->_feedLines(), QStringList{u"次"_s});

        s->dispose();
        QVERIFY(!client.closed());
        service.studies().actFor(hanako, Json{{"type", "set_comment"}, {"move_no", 9}, {"text", "後"}});
        QVERIFY(QTest::qWaitFor([&] { return commentsSeen == 2; }, 5000));
        spinEvents();
        QVERIFY(!session->comments.contains(9));
    }

    // What the room sends beyond the study's bounds is cut or left out, and the note says so.
    void roomEventsBeyondBounds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a long comment") << u"comment"_s;
        QTest::newRow("a line of too many moves and a long comment") << u"line"_s;
        QTest::newRow("an id no line can have") << u"id"_s;
        QTest::newRow("a full study") << u"full"_s;
    }
    void roomEventsBeyondBounds()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<KentouSession> session = replaySession(20);
        ReplayScreenArgs args;
        args.session = session.get();
        args.myName = u"taro"_s;
        auto s = replayState(args);
        const std::string longText(study_bounds::kMaxCommentChars + 5000, 'a');
        const Json move = Json::array({"B", 1, 1});
        if (kind == u"comment") {
            s->_onClientEvent(Json{{"type", "comment_set"}, {"move_no", 3}, {"text", longText}});
            QCOMPARE(session->comments.value(3).size(), study_bounds::kMaxCommentChars + 6);
            QVERIFY(session->comments.value(3).endsWith(u"…（以下略）"_s));
            QCOMPARE(s->_note, KtMsg::roomCutNotice());
        } else if (kind == u"line") {
            s->_onClientEvent(Json{{"type", "variation_added"}, {"id", "v500"}, {"parent", "R"}, {"comment", longText},
                                   {"moves", Json(std::vector<Json>(study_bounds::kMaxLineMoves + 3, move))}});
            const RefNode* line = session->tree.node(u"v500"_s);
            QVERIFY(line);
            QCOMPARE(line->moves.size(), study_bounds::kMaxLineMoves);
            QCOMPARE(line->comment.size(), study_bounds::kMaxCommentChars + 6);
            QCOMPARE(s->_note, KtMsg::roomCutNotice());
        } else if (kind == u"id") {
            const qsizetype lines = session->tree.nodes().size();
            s->_onClientEvent(Json{{"type", "variation_added"}, {"id", "v" + std::string(100, '1')}, {"parent", "R"}});
            QCOMPARE(session->tree.nodes().size(), lines);
            QCOMPARE(s->_note, KtMsg::roomLineUnreadNotice());
        } else {
            while (session->tree.addVariation(u"R"_s, {}, std::nullopt).ok) {
            }
            s->_onClientEvent(Json{{"type", "variation_added"}, {"id", "v9999"}, {"parent", "R"}});
            QVERIFY(!session->tree.node(u"v9999"_s));
            QCOMPARE(s->_note, KtMsg::roomLinesFullNotice());
        }
    }

    void aiAnswer_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("withRef");
        QTest::newRow("on") << true << true;
        QTest::newRow("off") << false << true;
        QTest::newRow("no game reference") << true << false;
    }
    void aiAnswer()
    {
        QFETCH(bool, on);
        QFETCH(bool, withRef);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        service.ai().setEnabled(service.members().named(u"taro"_s)->id, on);
        ReplayScreenArgs args;
        args.moves = replayPlain(3);
        args.apiBase = service.generalBase();
        args.token = token;
        if (withRef)
            args.aiRef = KvAiGameRef{u"77"_s, u"net"_s, args.moves, 9};
        auto s = replayState(args);
        // Shares the screen's question, and hears the answer after it.
        AWAIT_VALUE(heard, KvAiState::enabledFor(KvAiClient(*args.apiBase, token)));
        QCOMPARE(heard, on);
        QCOMPARE(s->_aiOn, on && withRef);
        QCOMPARE(service.faults().count(u"/api/ai/state"_s), 1);
    }

    // The study screen asks the same question at its start and shows AI検討 on the same
    // answer; the replay opened over it asks no more.
    void reviewScreenFollows_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void reviewScreenFollows()
    {
        QFETCH(bool, on);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        service.ai().setEnabled(service.members().named(u"taro"_s)->id, on);
        ReviewScreenArgs review;
        review.size = 9;
        review.board = QList<int>(81, 0);
        review.apiBase = service.generalBase();
        review.loginToken = token;
        review.aiRef = KvAiGameRef{u"77"_s, u"net"_s, {}, 9};
        ReviewScreenState study(review);
        study.initState();
        // Shares the study's question, and hears the answer after it.
        AWAIT_VALUE(heard, KvAiState::enabledFor(KvAiClient(*review.apiBase, token)));
        QCOMPARE(heard, on);
        QCOMPARE(study._aiOn, on);
        const int asked = service.faults().count(u"/api/ai/state"_s);
        QCOMPARE(asked, 1);
        ReplayScreenArgs args;
        args.apiBase = review.apiBase;
        args.token = token;
        args.aiRef = review.aiRef;
        auto s = replayState(args);
        QTRY_COMPARE(service.faults().count(u"/api/ai/state"_s), asked + (on ? 0 : 1));
        QTRY_COMPARE(s->_aiOn, on);
        study.dispose();
    }
};

KORVANE_TEST(TestReplayScreenState)
#include "test_replay_screen_state.moc"
