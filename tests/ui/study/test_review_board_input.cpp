#include "support/test_registry.h"
#include "study_state_fixture.h"
#include "util/async/manual_clock.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Moves "B 1 1, W 2 2, …" as [colour, x, y] lists; "-" for a coordinate is a pass.
QList<Json> inputMoves(const QString& text)
{
    QList<Json> moves;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList f = part.trimmed().split(u' ');
        const auto coord = [](const QString& v) { return v == u"-" ? Json() : Json(v.toInt()); };
        moves.append(Json::array({f[0].toStdString(), coord(f[1]), coord(f[2])}));
    }
    return moves;
}

// A local study on 9 lines whose real game is `moves`, shown at its end, the right held
// by 太郎 (the diagram page holds it always).
std::unique_ptr<ReviewScreenState> inputState(const QString& moves, bool diagram = false)
{
    ReviewScreenArgs args;
    args.uid = u"太郎"_s;
    args.diagramPage = diagram;
    auto state = studyState(args, 0);
    state->_realMoves = inputMoves(moves);
    state->_cursor = state->_realMoves.size();
    if (!diagram)
        state->_acquire();
    return state;
}

QString inputPoints(const QList<Pt>& points)
{
    QStringList out;
    for (const Pt& p : points)
        out << u"%1,%2"_s.arg(p.x).arg(p.y);
    return out.join(u' ');
}

QString inputNumbers(const QList<int>& numbers)
{
    QStringList out;
    for (const int n : numbers)
        out << QString::number(n);
    return out.join(u',');
}

// "index=number" of a scene's numbers, hot ones with "*".
QString inputScene(const KtBoardScene& scene)
{
    QStringList out;
    for (auto it = scene.numbers.cbegin(); it != scene.numbers.cend(); ++it)
        out << u"%1=%2%3"_s.arg(it.key()).arg(it.value()).arg(scene.hot.contains(it.key()) ? u"*"_s : QString());
    return out.join(u' ');
}

}  // namespace

class TestReviewBoardInput : public QObject {
    Q_OBJECT
private slots:
    // Clicks on numbered stones: "L n" a left click, "R n" a right click; "punct" first
    // switches the mode.
    void selectionClicks_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("two give the range") << "L5 L9" << "5,6,7,8,9";
        QTest::newRow("a third starts anew") << "L5 L9 L3" << "3";
        QTest::newRow("the sole pick again clears") << "L5 L9 L3 L3" << "";
        QTest::newRow("right inside the range") << "L5 L9 R7" << "5";
        QTest::newRow("then a click makes a range") << "L5 L9 R7 L8" << "5,6,7,8";
        QTest::newRow("right below every pick") << "L5 L9 R2" << "";
        QTest::newRow("punct toggles") << "punct L12 L9 L4 L9" << "4,12";
        QTest::newRow("punct right drops") << "punct L12 L9 R12" << "9";
    }
    void selectionClicks()
    {
        QFETCH(QString, clicks);
        QFETCH(QString, numbers);
        KtSel sel;
        for (const QString& click : clicks.split(u' ')) {
            if (click == u"punct")
                sel.kind = click;
            else if (click.startsWith(u'L'))
                sel.leftClick(click.mid(1).toInt());
            else
                sel.rightClick(click.mid(1).toInt());
        }
        QCOMPARE(inputNumbers(sel.numbers()), numbers);
    }

    // The chain in the order a stack-driven flood fill takes it; an empty point alone;
    // nothing off the board.
    void groupPoints_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<Pt>("at");
        QTest::addColumn<QString>("points");
        const QString square = u"B 1 1, W 5 5, B 2 1, W 6 6, B 2 2, W 7 7, B 1 2"_s;
        QTest::newRow("square from its corner") << square << Pt{1, 1} << "1,1 2,1 2,2 1,2";
        QTest::newRow("square from below") << square << Pt{1, 2} << "1,2 2,2 2,1 1,1";
        QTest::newRow("a column from its middle") << u"W 4 3, B 0 0, W 4 4, B 0 8, W 4 5"_s << Pt{4, 4} << "4,4 4,5 4,3";
        QTest::newRow("a lone stone") << square << Pt{6, 6} << "6,6";
        QTest::newRow("an empty point") << square << Pt{4, 4} << "4,4";
        QTest::newRow("off the board") << square << Pt{9, 1} << "";
    }
    void groupPoints()
    {
        QFETCH(QString, moves);
        QFETCH(Pt, at);
        QFETCH(QString, points);
        auto state = inputState(moves, true);
        const QList<int> board = state->_sess.boardAt(state->_seq());
        QCOMPARE(inputPoints(state->_groupPoints(board, at.x, at.y)), points);
    }

    // Two taps on one point within 300 ms confirm the edit and place nothing more; at
    // 301 ms they are two taps: the second selects the stone the first one placed.
    void doubleTap_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("300 ms") << 300 << true;
        QTest::newRow("301 ms") << 301 << false;
    }
    void doubleTap()
    {
        QFETCH(int, gap);
        QFETCH(bool, confirmed);
        ManualClock clock;
        auto state = inputState(u"B 0 0, W 1 0"_s);
        state->_onBoardTap(4, 4);
        QCOMPARE(state->_trial.size(), 1);
        clock.advance(gap);
        state->_onBoardTap(4, 4);
        QCOMPARE(!state->_held(), confirmed);
        if (confirmed) {
            QCOMPARE(state->_theme, u"v3"_s);  // the trial line went into the tree
            QVERIFY(state->_sel.numbers().isEmpty());
        } else {
            QCOMPARE(state->_trial.size(), 1);
            QCOMPARE(inputNumbers(state->_sel.numbers()), u"1"_s);
        }
    }

    // A tap with Control down on a stone of the real game selects it and moves the cursor
    // there; the diagram page takes no Control.
    void ctrlTap()
    {
        ManualClock clock;
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        args.size = 9;
        bool ctrl = true;
        ReviewScreenHooks hooks;
        hooks.ctrlDown = [&] { return ctrl; };
        auto state = std::make_unique<ReviewScreenState>(args, hooks);
        state->_realMoves = inputMoves(u"B 0 0, W 1 0, B 2 0, W 3 0, B 4 0, W 5 0"_s);
        state->_cursor = 6;
        state->_acquire();
        state->_onBoardTap(2, 0);
        QCOMPARE(inputNumbers(state->_sel.numbers()), u"3"_s);
        QCOMPARE(state->_cursor, 3);
        ctrl = false;
        state->_onBoardTap(1, 0);  // a plain tap selects only
        QCOMPARE(inputNumbers(state->_sel.numbers()), u"2,3"_s);
        QCOMPARE(state->_cursor, 3);
    }

    // Trial moves: colours alternate from the shown position, a ko is retaken at once,
    // a refusal shows the rules' text and adds nothing.
    void trialMoves()
    {
        ManualClock clock;
        // Black can take at (2, 1); white retakes at (1, 1) at once.
        auto state = inputState(u"B 1 0, W 2 0, B 0 1, W 3 1, B 1 2, W 2 2, W 1 1"_s);
        state->_onTap(2, 1);
        state->_onTap(1, 1);
        QCOMPARE(state->_trial.size(), 2);
        QCOMPARE(kvjson::dump(Json(state->_trial)), std::string(R"([["B",2,1],["W",1,1]])"));
        QVERIFY(state->_notice.isEmpty());
        QCOMPARE(state->_insKind.value_or(QString()), u"moves"_s);
        QVERIFY(state->_trialFrom == 7);

        // Black into the corner that white closes is suicide.
        auto corner = inputState(u"B 3 3, W 1 0, B 4 4, W 0 1"_s);
        corner->_onTap(0, 0);
        QCOMPARE(corner->_notice, u"自殺手（着手禁止点）"_s);
        QVERIFY(corner->_trial.isEmpty());
        QVERIFY(corner->_trialActive);  // the line this tap started stays

        // White first on an empty study with setup black stones.
        auto setup = inputState(QString());
        setup->_sess.setupBlack = {Pt{4, 4}};
        setup->_onTap(2, 2);
        QCOMPARE(kvjson::dump(Json(setup->_trial)), std::string(R"([["W",2,2]])"));
    }

    // Without the right a tap, a long press and a drag only ask for it.
    void withoutTheRight()
    {
        ManualClock clock;
        auto state = inputState(u"B 0 0"_s);
        state->_release();
        for (const auto& act : QList<std::function<void()>>{[&] { state->_onBoardTap(3, 3); },
                                                             [&] { state->_onLongPress(0, 0); },
                                                             [&] {
                                                                 state->_tool = u"※"_s;
                                                                 state->_applyEmptyRange(Pt{0, 0}, Pt{2, 2});
                                                             }}) {
            state->_notice.clear();
            act();
            QCOMPARE(state->_notice, u"［権限］を取得してください"_s);
        }
        QVERIFY(state->_trial.isEmpty() && state->_layers.value(u"R:1"_s).isEmpty());
    }

    // White's view turns every displayed index k into size² − 1 − k: a tap on the
    // displayed top-left acts on the bottom-right point, a drag over the displayed
    // top-left 2 × 2 on the bottom-right 2 × 2, and the scene shows them top-left.
    void whiteView()
    {
        ManualClock clock;
        auto state = inputState(u"B 4 4"_s);
        state->_whiteView = true;
        state->_gestureDown(Pt{0, 0}, false);
        QCOMPARE(kvjson::dump(Json(state->_trial)), std::string(R"([["W",8,8]])"));
        KtBoardScene scene = state->_boardScene();
        QCOMPARE(scene.board.value(0), 2);
        QCOMPARE(scene.board.value(40), 1);
        QCOMPARE(inputScene(scene), u"0=1"_s);
        QCOMPARE(scene.lastIndex, -1);  // the last stone carries its number

        state->_tool = u"※"_s;
        state->_gesturePanStart(Pt{0, 0});
        state->_gesturePanUpdate(Pt{1, 1});
        QCOMPARE(state->_boardScene().rect, QList<int>({0, 0, 1, 1}));
        state->_gesturePanEnd();
        // The stone at (8, 8) is passed over.
        QCOMPARE(studyLayers(*state), u"R:1:7,7=ST/ 8,7=ST/ 7,8=ST/"_s);
        scene = state->_boardScene();
        QCOMPARE(QList<int>(scene.marks.keyBegin(), scene.marks.keyEnd()), QList<int>({1, 9, 10}));
        QVERIFY(scene.rect.isEmpty());
    }

    // The last-move mark: the last move with a point on the board; none when its stone
    // is gone or it carries a number. The numbers show what the selection holds.
    void sceneNumbersAndLastMove_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("plain") << "B 0 0, W 1 0" << "" << 1 << "";
        QTest::newRow("a pass after") << "B 0 0, W - -" << "" << 0 << "";
        QTest::newRow("off the board is a pass") << "B 0 0, W 9 0, B 3 -1" << "" << 0 << "";
        QTest::newRow("a refused last move") << "B 1 0, B 0 1, W 0 0" << "" << -1 << "";
        QTest::newRow("selected numbers") << "B 0 0, W 1 0, B 2 0" << "2,3" << -1 << "1=2 2=3";
    }
    void sceneNumbersAndLastMove()
    {
        QFETCH(QString, moves);
        QFETCH(QString, selection);
        QFETCH(int, last);
        QFETCH(QString, numbers);
        ManualClock clock;
        auto state = inputState(moves);
        for (const QString& n : selection.split(u',', Qt::SkipEmptyParts))
            state->_sel.leftClick(n.toInt());
        const KtBoardScene scene = state->_boardScene();
        QCOMPARE(scene.lastIndex, last);
        QCOMPARE(inputScene(scene), numbers);
    }

    // Marks by tool on the shown position, without a room: the group tools mark a
    // stone's chain, ※ and # an empty point; a second tap selects the mark; the letter
    // tools refuse stones; a long press on a marked stone takes every mark of its chain.
    void toolsWithoutARoom()
    {
        ManualClock clock;
        auto state = inputState(u"B 1 1, W 5 5, B 2 1"_s);
        state->_tool = u"g▼"_s;
        state->_onTap(4, 4);  // empty: nothing
        state->_onTap(1, 1);
        QCOMPARE(studyLayers(*state), u"R:3:1,1=TR/ 2,1=TR/"_s);
        QCOMPARE(state->_insKind.value_or(QString()), u"TR"_s);
        state->_onTap(2, 1);
        QCOMPARE(state->_markSel, QSet<int>({10, 11}));
        QCOMPARE(state->_markSelKind, u"g"_s);
        state->_onTap(2, 1);
        QVERIFY(state->_markSel.isEmpty());

        state->_tool = u"#"_s;
        state->_onTap(5, 5);  // a stone: nothing
        state->_onTap(0, 0);
        state->_tool = u"AB"_s;
        state->_onTap(5, 5);
        QCOMPARE(state->_notice, u"英字は空点へ挿入します"_s);
        state->_onTap(3, 3);
        QCOMPARE(studyLayers(*state), u"R:3:0,0=SH/ 1,1=TR/ 2,1=TR/ 3,3=LB/A"_s);

        state->_layerOf(u"R:3"_s).insert(11, KtMark{u"CR"_s, {}});
        state->_onLongPress(1, 1);
        QCOMPARE(studyLayers(*state), u"R:3:0,0=SH/ 3,3=LB/A"_s);
        state->_onLongPress(3, 3);
        state->_onLongPress(0, 0);
        QCOMPARE(studyLayers(*state), u"R:3:"_s);
    }

    // A long press on a numbered stone of the trial: not selected, the moves from it on
    // go; selected, it only shortens the selection.
    void longPressOnTrial()
    {
        ManualClock clock;
        auto state = inputState(u"B 0 0, W 1 0"_s);
        for (int x = 2; x < 6; ++x)
            state->_onTap(x, 4);
        state->_onTap(3, 4);
        state->_onTap(5, 4);
        QCOMPARE(inputNumbers(state->_sel.numbers()), u"2,3,4"_s);
        state->_onLongPress(4, 4);
        QCOMPARE(inputNumbers(state->_sel.numbers()), u"2"_s);
        QCOMPARE(state->_trial.size(), 4);
        state->_onLongPress(4, 4);
        QCOMPARE(state->_trial.size(), 2);
        QVERIFY(state->_sel.numbers().isEmpty());
    }
};

KORVANE_TEST(TestReviewBoardInput)
#include "test_review_board_input.moc"
