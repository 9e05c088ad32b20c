/*
 * Checks how a ReviewScreenState moves through a game and its reference lines, takes log entries
 * back, and rebuilds its letter counters from the log. No widget is built: the tests set the
 * state's fields directly, call its methods and read the fields again. A slot ending in _data()
 * fills a table, and Qt Test runs the slot of the same name once per row with a fresh state. The
 * delete and restore test depends on _timeline, the entries taken back in _undone, and the trial
 * moves and marks on the board staying in step.
 */
#include "support/test_registry.h"
#include "study_state_fixture.h"
#include "util/async/manual_clock.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// With `diagram` false the state has already called _acquire(), so tests on the real game start
// with the right to operate. A diagram page is returned without that call. `count` is the number
// of moves asked of the fixture; the default of 40 explains the 40 in the expectations below.
std::unique_ptr<ReviewScreenState> navState(int count = 40, bool diagram = false)
{
    ReviewScreenArgs args;
    args.uid = u"太郎"_s;
    args.diagramPage = diagram;
    auto state = studyState(args, count);
    if (!diagram)
        state->_acquire();
    return state;
}

// The log's categories and, for marks, their points, as "point letter mark(1,1)".
QString navLog(const QList<Json>& log)
{
    QStringList out;
    for (const Json& entry : log) {
        QString cat = kvjson::stringOr(entry, "cat");
        // Only the first point of an entry is printed, so a mark on several points would look like
        // a mark on one. The tests here send one point per mark.
        if (const Json* pts = kvjson::member(entry, "pts"))
            cat += u'(' + QString::number((*pts)[0][0].get<int>()) + u',' + QString::number((*pts)[0][1].get<int>()) + u')';
        out << cat;
    }
    return out.join(u' ');
}

}  // namespace

class TestReviewNavigation : public QObject {
    Q_OBJECT
private slots:
    // The counter: the shown moves on three digits, a white pill after a white move.
    void counter_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("white");
        // Black plays first, so an even count ends on White: 12 gives a white pill and 7 does not.
        // With no moves there is no last move, and the pill stays black.
        QTest::newRow("12, white last") << 12 << "012" << true;
        QTest::newRow("7, black last") << 7 << "007" << false;
        QTest::newRow("none") << 0 << "000" << false;
    }
    void counter()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(bool, white);
        // Declared before the state so that it is destroyed after it.
        ManualClock clock;
        auto state = navState(count);
        QCOMPARE(state->_counterText(), text);
        QCOMPARE(state->_counterWhite(), white);
    }

    // The cursor moves stay within the game and only while the real game is shown.
    void cursor_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("after");
        // Steps beyond either end are clamped: 190 + 25 = 215 becomes 200, and 10 - 25 = -15
        // becomes 0.
        QTest::newRow(">>> at 190 of 200") << 190 << 25 << 200;
        QTest::newRow("<<< at 10") << 10 << -25 << 0;
        QTest::newRow("> at 7") << 7 << 1 << 8;
    }
    void cursor()
    {
        QFETCH(int, at);
        QFETCH(int, step);
        QFETCH(int, after);
        ManualClock clock;
        auto state = navState(200);
        state->_cursor = at;
        // Something has to be selected before the move, or the later check that moving the cursor
        // empties the selection would prove nothing.
        state->_sel.leftClick(3);
        state->_goCursor(state->_cursor + step);
        QCOMPARE(state->_cursor, after);
        QVERIFY(state->_sel.numbers().isEmpty());
        // From here a reference line is shown, so asking for move 0 must leave the cursor where
        // the first move put it.
        state->_theme = u"v1"_s;
        state->_goCursor(0);
        QCOMPARE(state->_cursor, after);
    }

    // [実戦] goes back to the real game at the shown line's branching move.
    void jissen_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("cursor");
        // The cursor takes the branching number stored with the shown line itself. v2 hangs from
        // v1 after its move 2, so the result is 2 and not a sum along the path. A line that is not
        // in the tree leaves the cursor at 40.
        QTest::newRow("v1 branches after 10") << "v1" << 10;
        QTest::newRow("v2 after 2 of v1") << "v2" << 2;
        QTest::newRow("an unknown line") << "v9" << 40;
    }
    void jissen()
    {
        QFETCH(QString, theme);
        QFETCH(int, cursor);
        ManualClock clock;
        auto state = navState();
        state->_theme = theme;
        state->_trialActive = true;
        state->_toJissen();
        QCOMPARE(state->_theme, u"R"_s);
        QCOMPARE(state->_cursor, cursor);
        QVERIFY(!state->_trialActive);
    }

    // The reference arrows walk the tree; a target that is none leaves everything.
    void refNav_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("to");
        QTest::newRow("down from v1") << "v1" << "down" << "v2";
        QTest::newRow("up from v2") << "v2" << "up" << "v1";
        // Nothing follows v2 in this direction, so the shown line stays. In the next row v1 is
        // already the last line that hangs directly from the game.
        QTest::newRow("down from v2") << "v2" << "down" << "v2";
        QTest::newRow("last among the game's lines") << "v1" << "last" << "v1";
        QTest::newRow("down from the game") << "R" << "down" << "v1";
    }
    void refNav()
    {
        QFETCH(QString, from);
        QFETCH(QString, direction);
        QFETCH(QString, to);
        ManualClock clock;
        auto state = navState();
        state->_theme = from;
        state->_refNav(direction);
        QCOMPARE(state->_theme, to);
    }

    // Delete and restore by category on the diagram page: 印 passes over moves and
    // letters and takes the newest mark back; restored, it goes to the end of the log.
    void delRestore()
    {
        ManualClock clock;
        auto state = navState(40, true);
        // The four calls log two marks with a trial move between them and a letter at the end.
        // This order lets the test see that entries of other categories are skipped, not removed.
        state->_sendMark(u"CR"_s, {Pt{1, 6}});
        state->_onTap(5, 6);
        state->_sendMark(u"SQ"_s, {Pt{2, 6}});
        state->_sendLabel(u"big"_s, 3, 6);
        QCOMPARE(navLog(state->_timeline), u"mark(1,6) point mark(2,6) letter"_s);

        state->_delCat = u"印"_s;
        // A negative count takes entries back and a positive one restores them. Here -1 steps over
        // the letter and removes mark(2,6), while the trial move and the letter keep their places.
        state->_delRestore(-1);
        QCOMPARE(navLog(state->_timeline), u"mark(1,6) point letter"_s);
        QCOMPARE(studyLayers(*state), u"R:40:1,6=CR/ 3,6=LB/A"_s);
        QCOMPARE(state->_trial.size(), 1);
        // Asking for more than there is takes what is left: one mark remains, so -5 removes just
        // that one. _undone lists entries in the order they were taken back, hence mark(2,6)
        // before mark(1,6).
        state->_delRestore(-5);
        QCOMPARE(navLog(state->_timeline), u"point letter"_s);
        QCOMPARE(navLog(state->_undone), u"mark(2,6) mark(1,6)"_s);
        // Restoring starts with the entry taken back last, mark(1,6). It is appended behind the
        // letter instead of returning to its old place, yet the board shows the same marks as
        // before.
        state->_delRestore(1);
        QCOMPARE(navLog(state->_timeline), u"point letter mark(1,6)"_s);
        QCOMPARE(studyLayers(*state), u"R:40:1,6=CR/ 3,6=LB/A"_s);

        state->_delCat = u"着点"_s;
        // Taking back the last trial move must also end the trial, so both the list and the flag
        // are checked. Restoring it below has to switch the flag on again.
        state->_delRestore(-9999);
        QVERIFY(state->_trial.isEmpty());
        QVERIFY(!state->_trialActive);
        QCOMPARE(navLog(state->_timeline), u"letter mark(1,6)"_s);
        state->_delRestore(9999);
        QCOMPARE(state->_trial.size(), 1);
        QVERIFY(state->_trialActive);
    }

    // The letter counters after a replay: the next capital follows the highest put, unless
    // a later deletion sets it back.
    void countersAfterReplay_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("big");
        QTest::addColumn<int>("small");
        QTest::newRow("after C") << R"([{"cat":"letter","i":3,"m":{"kind":"LB","label":"C"}}])" << int('D') << int('a');
        QTest::newRow("after C and a") << R"([{"cat":"letter","i":3,"m":{"kind":"LB","label":"C"}},)"
                                          R"({"cat":"letter","i":4,"m":{"kind":"LB","label":"a"}}])"
                                       << int('D') << int('b');
        // Code 66 is the letter B. The deletion sets the next capital back to B although C was put
        // earlier, so the highest letter alone does not decide the counter.
        QTest::newRow("C, then B deleted") << R"([{"cat":"letter","i":3,"m":{"kind":"LB","label":"C"}},)"
                                              R"({"cat":"letter_del","idx":[3],"big":true,"small":false,"code":66}])"
                                           << int('B') << int('a');
        // Entries that lack their fields or hold values of the wrong type must not stop the
        // replay. Both counters then stay at their starting letters.
        QTest::newRow("nothing readable") << R"([{"cat":"letter"},{"cat":"letter_del","idx":["x"]},{"cat":"mark","pts":[[1]]}])"
                                          << int('A') << int('a');
    }
    void countersAfterReplay()
    {
        QFETCH(QString, log);
        QFETCH(int, big);
        QFETCH(int, small);
        ManualClock clock;
        auto state = navState(40, true);
        // Entries go straight into the log, past the methods that send marks and letters, so the
        // counters checked below can come only from the rebuild.
        for (const Json& entry : kvjson::parse(log))
            state->_timeline.append(entry);
        state->_rebuildFromTimeline();
        QCOMPARE(state->_nextBig, big);
        QCOMPARE(state->_nextSmall, small);
    }

    // 移動 answers only while the member may operate, has a selection and sees the game.
    void moveToSelection()
    {
        ManualClock clock;
        auto state = navState();
        // The line of operations is asked for anew on each call, so the lambda reports the state
        // of that moment. Index 0 is 最終 and index 1 is 移動; value() returns a default entry if the
        // line is shorter.
        const auto moveEnabled = [&] { return state->_opsFirstLine().value(1).enabled; };
        QVERIFY(!moveEnabled());
        state->_sel.leftClick(12);
        state->_sel.leftClick(15);
        QVERIFY(moveEnabled());
        // With 12 and 15 picked, the cursor lands on 15. The move uses up the selection, as
        // _goCursor() does.
        state->_moveToSel();
        QCOMPARE(state->_cursor, 15);
        QVERIFY(state->_sel.numbers().isEmpty());
        state->_release();
        // The selection is made again after the release, so the missing right to operate is the
        // only thing that can disable the entry.
        state->_sel.leftClick(3);
        QVERIFY(!moveEnabled());
        QCOMPARE(state->_opsFirstLine().value(0).label, u"最終"_s);
    }
};

// The class carries Q_OBJECT and is defined in a .cpp file, so its moc output has to be included
// here after the class.
KORVANE_TEST(TestReviewNavigation)
#include "test_review_navigation.moc"
