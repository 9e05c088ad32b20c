/*
 * Checks what the review screen's state works out from its fields, with no screen built. Apart
 * from the first test, which needs only a selection, a test makes a state from launch arguments,
 * writes the fields a user or the room would change, and compares the derived move list, keys,
 * rights or message. The fields interact: the shown theme, cursor and trial decide the position
 * unless the member is following, when the followed fields replace them. Expected move lists are
 * written as short descriptors, which one helper expands to the coordinates the fixture uses.
 */
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "study_state_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The moves a descriptor names: "R<n>" the first n real moves of the fixture, "v1.<n>" and
// "v2.<n>" the first n own moves of a line, "T<n>" n trial moves.
QList<Json> studyMovesOf(const QString& descriptor, const QList<Json>& trial)
{
    // Parts are expanded in the order written, so a descriptor reads as the path from the game to
    // the shown position: "R10 v1.2 v2.5 T3" gives 10 + 2 + 5 + 3 = 20 moves. An empty descriptor
    // gives an empty list.
    QList<Json> moves;
    for (const QString& part : descriptor.split(u' ', Qt::SkipEmptyParts)) {
        if (part.startsWith(u'R')) {
            // Black has the even indices, and the points fill rows of nine from the top. "R12"
            // thus ends with index 11, a white move at x 2, y 1. The pattern must match the
            // fixture's game, or every row with an R part fails.
            for (int i = 0; i < part.mid(1).toInt(); ++i)
                moves.append(Json::array({i % 2 ? "W" : "B", i % 9, i / 9}));
        } else if (part.startsWith(u'T')) {
            // The count is a prefix of the caller's own trial list, so the expectation holds the
            // same moves the test put into the state. A count beyond the list's length just takes
            // the whole list.
            moves += trial.mid(0, part.mid(1).toInt());
        } else {
            // Own moves of the two lines differ only in their row, 7 or 8. The 40 game moves end
            // in row 4, so a move taken from the wrong line or from the game cannot pass for the
            // right one. The number starts at the fourth character, after "v1." or "v2.".
            const int y = part.startsWith(u"v1") ? 7 : 8;
            for (int i = 0; i < part.mid(3).toInt(); ++i)
                moves.append(Json::array({"B", i, y}));
        }
    }
    return moves;
}

}  // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data". A fresh state
// is made for each row, so the fields written in one row do not reach the next.
class TestReviewScreenState : public QObject {
    Q_OBJECT
private slots:
    void selection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("nums");
        QTest::addColumn<QList<int>>("numbers");
        // A range is filled in between its two ends, whichever was picked first: 12 and 9 give 9,
        // 10, 11, 12. The punct kind keeps the picks alone and only sorts them, giving 9 and 12.
        QTest::newRow("range of 12 and 9") << u"range"_s << QList<int>{12, 9} << QList<int>{9, 10, 11, 12};
        QTest::newRow("punct of 12 and 9") << u"punct"_s << QList<int>{12, 9} << QList<int>{9, 12};
        QTest::newRow("one number") << u"range"_s << QList<int>{5} << QList<int>{5};
        QTest::newRow("none") << u"range"_s << QList<int>{} << QList<int>{};
    }
    void selection()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, nums);
        QFETCH(QList<int>, numbers);
        KtSel sel{kind, nums, 3};
        QCOMPARE(sel.numbers(), numbers);
        // Clearing drops the picks and the click count but keeps the kind, so the next picks are
        // read in the same way as before.
        sel.clear();
        QVERIFY(sel.nums.isEmpty());
        QCOMPARE(sel.clicks, 0);
        QCOMPARE(sel.kind, kind);
    }

    // The shown list, its numbered tail and keys, over the fixture's 40 moves.
    void shownPosition_data()
    {
        QTest::addColumn<bool>("diagram");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("trialParent");  // empty: no trial
        QTest::addColumn<int>("trialFrom");        // -1: none
        QTest::addColumn<QString>("seq");
        QTest::addColumn<int>("numbered");
        QTest::addColumn<bool>("jissen");
        QTest::addColumn<QString>("posKey");
        QTest::addColumn<QString>("feedKey");
        // The diagram page is opened with a tail of 3, so over 40 moves its base is move 37. At
        // the base nothing is numbered and the position still counts as the game's; one move
        // further, at 38, one move is numbered and it no longer does.
        QTest::newRow("diagram page at its base") << true << u"R"_s << 37 << QString() << -1 << u"R37"_s << 0 << true
                                                  << u"R:37"_s << u"R:37"_s;
        QTest::newRow("diagram page past its base") << true << u"R"_s << 38 << QString() << -1 << u"R38"_s << 1 << false
                                                    << u"R:38"_s << u"R:38"_s;
        // The numbered tail adds both parts here: 40 - 37 = 3 moves past the base and 3 trial
        // moves make 6.
        QTest::newRow("diagram page, trial from the game's end")
            << true << u"R"_s << 40 << u"R"_s << -1 << u"R40 T3"_s << 6 << false << u"R:40"_s << u"R:40"_s;
        // A trial started inside the game cuts the shown list at its start, 14, while both keys
        // keep the cursor's 40. Only the three trial moves are numbered.
        QTest::newRow("game at 40, trial after move 14")
            << false << u"R"_s << 40 << u"R"_s << 14 << u"R14 T3"_s << 3 << false << u"R:40"_s << u"R:40"_s;
        // Line v2 hangs from the 2nd move of v1, which itself leaves the game after move 10, so
        // the path takes only part of each parent. The position key stays with the theme, while
        // the feed key goes to the trial's parent.
        QTest::newRow("trial after the 2nd move of v2") << false << u"R"_s << 40 << u"v2"_s << 2 << u"R10 v1.2 v2.2 T3"_s
                                                        << 3 << false << u"R:40"_s << u"v2"_s;
        // With no start given, the trial follows all five of v2's own moves, and these are
        // numbered along with it: 5 + 3 = 8. In the row above, with a start inside the line, only
        // the trial's 3 are.
        QTest::newRow("trial after the end of v2") << false << u"R"_s << 40 << u"v2"_s << -1 << u"R10 v1.2 v2.5 T3"_s << 8
                                                   << false << u"R:40"_s << u"v2"_s;
        // An unknown parent contributes no moves, not even the game's, so the trial stands alone.
        QTest::newRow("trial under a missing line") << false << u"R"_s << 40 << u"v9"_s << 1 << u"T3"_s << 3 << false
                                                    << u"R:40"_s << u"v9"_s;
        QTest::newRow("a reference line") << false << u"v1"_s << 40 << QString() << -1 << u"R10 v1.4"_s << 4 << false
                                          << u"v1"_s << u"v1"_s;
        // An unknown theme shows the game's moves with no numbers, yet it does not count as the
        // game, and both keys keep the unknown name.
        QTest::newRow("a line not in the tree") << false << u"v9"_s << 40 << QString() << -1 << u"R40"_s << 0 << false
                                                << u"v9"_s << u"v9"_s;
        QTest::newRow("the game at 12") << false << u"R"_s << 12 << QString() << -1 << u"R12"_s << 0 << true << u"R:12"_s
                                        << u"R:12"_s;
    }
    void shownPosition()
    {
        QFETCH(bool, diagram);
        QFETCH(QString, theme);
        QFETCH(int, cursor);
        QFETCH(QString, trialParent);
        QFETCH(int, trialFrom);
        QFETCH(QString, seq);
        QFETCH(int, numbered);
        QFETCH(bool, jissen);
        QFETCH(QString, posKey);
        QFETCH(QString, feedKey);
        ReviewScreenArgs args;
        args.diagramPage = diagram;
        args.diagramTail = 3;
        auto state = studyState(args);
        const QList<Json> trial{Json::array({"B", 8, 0}), Json::array({"W", 8, 1}), Json::array({"B", 8, 2})};
        state->_theme = theme;
        state->_cursor = cursor;
        if (!trialParent.isEmpty()) {
            state->_trialActive = true;
            state->_trialParent = trialParent;
            // A missing start means "after the parent's last move", which differs from a start of
            // 0. The table's int column cannot hold a missing value, so -1 stands for it.
            state->_trialFrom = trialFrom < 0 ? std::nullopt : std::optional<qint64>(trialFrom);
            state->_trial = trial;
        }
        QVERIFY(state->_seq() == studyMovesOf(seq, trial));
        // Cutting the list or adding a trial must affect only the shown sequence; the session
        // keeps the game's full moves.
        QVERIFY(state->_sess.moves == state->_realMoves);
        QCOMPARE(state->_numberedTail(), numbered);
        QCOMPARE(state->_themeIsJissen(), jissen);
        QCOMPARE(state->_posKey(), posKey);
        QCOMPARE(state->_feedKey(), feedKey);
    }

    // A member who cannot operate shows the followed view; one who holds the right, or
    // the diagram page, its own.
    void followedView_data()
    {
        QTest::addColumn<bool>("holds");
        QTest::addColumn<QString>("seq");
        QTest::addColumn<QString>("posKey");
        QTest::addColumn<QString>("feedKey");
        QTest::addColumn<int>("numbered");
        // The followed trial starts after move 1 of v1, so the list is ten game moves, one of v1's
        // and three trial moves. The member's own cursor at 20 plays no part.
        QTest::newRow("following") << false << u"R10 v1.1 T3"_s << u"v1"_s << u"v1"_s << 3;
        QTest::newRow("holding") << true << u"R20"_s << u"R:20"_s << u"R:20"_s << 0;
    }
    void followedView()
    {
        QFETCH(bool, holds);
        QFETCH(QString, seq);
        QFETCH(QString, posKey);
        QFETCH(QString, feedKey);
        QFETCH(int, numbered);
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        auto state = studyState(args);
        // With a client set, the right is read from the room's signal fields; without one, it
        // comes from the local lease, as the roles test shows.
        state->_client = std::make_unique<KentouClient>(u"ws://127.0.0.1:1/kentou"_s);
        if (holds) {
            state->_sigState = u"busy"_s;
            state->_sigHolder = u"太郎"_s;
        }
        const QList<Json> trial{Json::array({"B", 8, 0}), Json::array({"W", 8, 1}), Json::array({"B", 8, 2})};
        state->_cursor = 20;
        state->_followOn = true;
        state->_followTheme = u"v1"_s;
        state->_followTrialActive = true;
        state->_followTrialParent = u"v1"_s;
        state->_followTrialFrom = 1;
        state->_followTrial = trial;
        // Following is switched on in both rows, so holding the right is what turns it off.
        QCOMPARE(state->_following(), !holds);
        QVERIFY(state->_seq() == studyMovesOf(seq, trial));
        QCOMPARE(state->_posKey(), posKey);
        QCOMPARE(state->_feedKey(), feedKey);
        QCOMPARE(state->_numberedTail(), numbered);
    }

    void roles_data()
    {
        QTest::addColumn<QString>("mode");  // "diagram", "local", "room"
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("signal");
        // The diagram page can be operated with no holder at all, and its signal still reads free.
        QTest::newRow("diagram page") << u"diagram"_s << QString() << true << u"free"_s;
        QTest::newRow("local lease of the member") << u"local"_s << u"太郎"_s << true << u"busy"_s;
        QTest::newRow("local lease of another") << u"local"_s << u"花子"_s << false << u"busy"_s;
        QTest::newRow("local, free") << u"local"_s << QString() << false << u"free"_s;
        QTest::newRow("room right of the member") << u"room"_s << u"太郎"_s << true << u"busy"_s;
        QTest::newRow("room right of another") << u"room"_s << u"花子"_s << false << u"busy"_s;
    }
    void roles()
    {
        QFETCH(QString, mode);
        QFETCH(QString, holder);
        QFETCH(bool, held);
        QFETCH(QString, signal);
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        args.diagramPage = mode == u"diagram";
        auto state = studyState(args);
        // The clock is fixed at 1000 and the local lease below ends at 8000, so the lease is
        // running whatever the real time is.
        state->_perm.now = [] { return qint64(1000); };
        if (mode == u"room") {
            state->_client = std::make_unique<KentouClient>(u"ws://127.0.0.1:1/kentou"_s);
            state->_sigState = holder.isEmpty() ? u"free"_s : u"busy"_s;
            state->_sigHolder = holder;
        } else if (!holder.isEmpty()) {
            state->_perm.holder = holder;
            state->_perm.expiresAt = 8000;
        }
        QCOMPARE(state->_held(), held);
        QCOMPARE(state->_canOperate(), held);
        QCOMPARE(state->_signal(), signal);
    }

    // The mirrored view, keys in order; "trialFrom" only with a start inside the parent.
    void viewOp_data()
    {
        QTest::addColumn<int>("trialFrom");
        QTest::addColumn<QString>("op");
        QTest::newRow("with a start")
            << 3
            << uR"({"act":"kt96","sub":"view","by":"太郎","theme":"v1","cursor":12,"trialActive":true,"trialParent":"v1","trialFrom":3,"trial":[["B",1,1]],"selNums":[9,10,11,12]})"_s;
        // Without a start the key is left out altogether, not sent as null.
        QTest::newRow("without")
            << -1
            << uR"({"act":"kt96","sub":"view","by":"太郎","theme":"v1","cursor":12,"trialActive":true,"trialParent":"v1","trial":[["B",1,1]],"selNums":[9,10,11,12]})"_s;
    }
    void viewOp()
    {
        QFETCH(int, trialFrom);
        QFETCH(QString, op);
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        auto state = studyState(args);
        state->_theme = u"v1"_s;
        state->_cursor = 12;
        state->_trialActive = true;
        state->_trialParent = u"v1"_s;
        state->_trialFrom = trialFrom < 0 ? std::nullopt : std::optional<qint64>(trialFrom);
        state->_trial = {Json::array({"B", 1, 1})};
        // The picks are stored as clicked, but the message carries the filled range 9 to 12.
        state->_sel.nums = {12, 9};
        KV_COMPARE_JSON(state->_viewOp(), kvjson::parse(op));
    }

    // [最終] adopts the longer moves of the running game and shows the last one.
    void refresh_data()
    {
        QTest::addColumn<int>("source");  // moves the game answers; -1: no source
        QTest::addColumn<int>("known");
        QTest::addColumn<int>("launch");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("notice");
        QTest::newRow("newer moves") << 45 << 40 << int(ReviewLaunch::ingame) << 45
                                     << u"実戦最新局面（45手）へ更新しました。"_s;
        QTest::newRow("older moves are kept") << 30 << 40 << int(ReviewLaunch::ingame) << 40
                                              << u"実戦最新局面（40手）へ更新しました。"_s;
        // Here -1 leaves the source unset, unlike the last row, where a source exists and answers
        // with an empty list.
        QTest::newRow("after the game, no source") << -1 << 40 << int(ReviewLaunch::postgameSelf) << 40
                                                   << u"実戦最終局面（40手）へ移動しました。"_s;
        QTest::newRow("no moves at all") << 0 << 0 << int(ReviewLaunch::observe) << 0
                                         << u"実戦の着手がまだ届いていません（対局の進行をお待ちください）。"_s;
    }
    void refresh()
    {
        QFETCH(int, source);
        QFETCH(int, known);
        QFETCH(int, launch);
        QFETCH(int, cursor);
        QFETCH(QString, notice);
        ReviewScreenArgs args;
        args.launch = ReviewLaunch(launch);
        if (source >= 0)
            args.movesSource = [source] {
                QList<Json> maps;
                // The source answers with objects holding color, x and y, whereas the state's own
                // moves are arrays of three, so the refresh has to convert them.
                for (int i = 0; i < source; ++i)
                    maps.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", i % 9}, {"y", i / 9}});
                return maps;
            };
        auto state = studyState(args, known);
        // The state starts away from the game, with a line, a trial and a selection, so the checks
        // below can tell that the refresh reset each of them.
        state->_theme = u"v1"_s;
        state->_cursor = 3;
        state->_trialActive = true;
        state->_trial = {Json::array({"B", 1, 1})};
        state->_sel.nums = {4};
        state->_refresh();
        QCOMPARE(state->_cursor, cursor);
        QCOMPARE(state->_realMoves.size(), cursor);
        QCOMPARE(state->_theme, u"R"_s);
        QVERIFY(!state->_trialActive && state->_trial.isEmpty() && state->_sel.nums.isEmpty());
        QCOMPARE(state->_notice, notice);
    }

    // A study opened without moves takes the final board as its start, until moves come.
    void startPosition_data()
    {
        QTest::addColumn<QList<int>>("board");
        QTest::addColumn<bool>("fromBoard");
        QTest::addColumn<int>("blackAtStart");
        // The board holds two points of value 1, hence two black stones at the start. The empty
        // board is not taken, and the one black stone of the setup board is used instead.
        QTest::newRow("stones on the board") << QList<int>{1, 2, 1, 0} << true << 2;
        QTest::newRow("an empty board") << QList<int>{0, 0, 0, 0} << false << 1;
    }
    void startPosition()
    {
        QFETCH(QList<int>, board);
        QFETCH(bool, fromBoard);
        QFETCH(int, blackAtStart);
        ReviewScreenArgs args;
        args.size = 2;
        args.board = board;
        // On a board of size 2, index 3 is the point x 1, y 1, the only setup stone expected
        // further down.
        args.setupBoard = QList<int>{0, 0, 0, 1, 1};  // the 5th entry lies beyond the board
        ReviewScreenState state(args);
        state.initState();
        QCOMPARE(state._setupFromBoard, fromBoard);
        QCOMPARE(state._sess.setupBlack.size(), blackAtStart);
        QCOMPARE(state._cursor, 0);
        // The first real moves replace the borrowed board with the setup board: in the first row
        // the two black stones shrink to one and the white stone goes. Otherwise the moves would
        // be played on top of a position that already contains them.
        state._adoptHonpu({Json::array({"B", 0, 0})});
        QVERIFY(!state._setupFromBoard);
        QCOMPARE(state._sess.setupBlack, (QList<Pt>{Pt{1, 1}}));
        QVERIFY(state._sess.setupWhite.isEmpty());
        state.dispose();
    }
};

KORVANE_TEST(TestReviewScreenState)
#include "test_review_screen_state.moc"
