#include "support/test_registry.h"
#include "study_state_fixture.h"
#include "util/async/manual_clock.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A local study (or the diagram page) on 9 lines, the fixture's game of 40 moves shown at
// its end, the right held.
std::unique_ptr<ReviewScreenState> marksState(bool diagram = false, int diagramTail = 0)
{
    ReviewScreenArgs args;
    args.uid = u"太郎"_s;
    args.diagramPage = diagram;
    args.diagramTail = diagramTail;
    auto state = studyState(args);
    if (!diagram)
        state->_acquire();
    return state;
}

QList<Json> marksTrial(int n)
{
    QList<Json> moves;
    for (int i = 0; i < n; ++i)
        moves.append(Json::array({i % 2 ? "W" : "B", i, 6}));
    return moves;
}

}  // namespace

class TestReviewMarks : public QObject {
    Q_OBJECT
private slots:
    // Letters without a room: A, B, C, then deleting B takes B and C and the next is B;
    // the small letters stay; past Z and z only the message.
    void lettersWithoutARoom()
    {
        ManualClock clock;
        auto state = marksState();
        for (int x = 5; x < 8; ++x)
            state->_sendLabel(u"big"_s, x, 6);
        state->_sendLabel(u"small"_s, 8, 6);
        QCOMPARE(state->_insLetters, QStringList{u"a"_s});
        QCOMPARE(studyLayers(*state), u"R:40:5,6=LB/A 6,6=LB/B 7,6=LB/C 8,6=LB/a"_s);
        state->_sendLabelDel(6, 6);
        QCOMPARE(studyLayers(*state), u"R:40:5,6=LB/A 8,6=LB/a"_s);
        state->_sendLabel(u"big"_s, 0, 7);
        QCOMPARE(studyLayers(*state), u"R:40:5,6=LB/A 8,6=LB/a 0,7=LB/B"_s);
        state->_sendLabelDel(8, 6);
        QCOMPARE(studyLayers(*state), u"R:40:5,6=LB/A 0,7=LB/B"_s);
        QCOMPARE(state->_nextSmall, int('a'));

        state->_nextBig = 'Z' + 1;
        state->_sendLabel(u"big"_s, 1, 7);
        QCOMPARE(state->_notice, u"英大は A〜Z まで"_s);
        state->_nextSmall = 'z' + 1;
        state->_sendLabel(u"small"_s, 1, 7);
        QCOMPARE(state->_notice, u"英小は a〜z まで"_s);
        QCOMPARE(studyLayers(*state), u"R:40:5,6=LB/A 0,7=LB/B"_s);
        QVERIFY(state->_timeline.isEmpty());  // only the diagram page logs
    }

    // A ※ drag over points that all carry ※ takes them away; over a mix it puts ※ where
    // it is missing (over #, too); over stones only it does nothing.
    void emptyRange_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<Pt>("from");
        QTest::addColumn<Pt>("to");
        QTest::addColumn<QString>("after");
        // Stones stand on (0, 0), (1, 0), (0, 1) and (1, 1).
        QTest::newRow("all carry it") << "4,5=ST 5,5=ST" << Pt{4, 5} << Pt{5, 5} << "R:4:";
        QTest::newRow("a mix") << "4,5=ST 5,5=SH" << Pt{6, 5} << Pt{4, 5} << "R:4:4,5=ST/ 5,5=ST/ 6,5=ST/";
        QTest::newRow("stones are passed over") << "" << Pt{2, 1} << Pt{1, 0} << "R:4:2,0=ST/ 2,1=ST/";
        QTest::newRow("stones only") << "" << Pt{0, 0} << Pt{1, 1} << "";
    }
    void emptyRange()
    {
        QFETCH(QString, before);
        QFETCH(Pt, from);
        QFETCH(Pt, to);
        QFETCH(QString, after);
        ManualClock clock;
        auto state = marksState();
        state->_realMoves = {Json::array({"B", 0, 0}), Json::array({"W", 1, 0}), Json::array({"B", 0, 1}),
                             Json::array({"W", 1, 1})};
        state->_cursor = 4;
        state->_tool = u"※"_s;
        for (const QString& mark : before.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList parts = mark.split(u'=');
            const QStringList xy = parts[0].split(u',');
            state->_layerOf(u"R:4"_s).insert(xy[0].toInt() + 9 * xy[1].toInt(), KtMark{parts[1], {}});
        }
        state->_applyEmptyRange(from, to);
        QCOMPARE(studyLayers(*state), after);
    }

    // Deleting numbered moves from the n-th: what stays of the trial and of the line.
    void deleteFrom_data()
    {
        QTest::addColumn<bool>("diagram");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("parent");  // the trial's parent; empty: no trial
        QTest::addColumn<int>("from");        // the trial's start; -1: at the parent's end
        QTest::addColumn<int>("trial");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("trialAfter");
        QTest::addColumn<int>("v1After");
        // v1 holds 4 moves.
        QTest::newRow("a shown line from 1") << false << "v1" << "" << 0 << 0 << 1 << 0 << 0;
        QTest::newRow("a shown line from 3") << false << "v1" << "" << 0 << 0 << 3 << 0 << 2;
        QTest::newRow("trial from the game, 3rd") << false << "R" << "R" << 20 << 4 << 3 << 2 << 4;
        QTest::newRow("trial after v1, inside v1") << false << "v1" << "v1" << -1 << 2 << 3 << 0 << 2;
        QTest::newRow("trial after v1, in the trial") << false << "v1" << "v1" << -1 << 2 << 6 << 1 << 4;
        QTest::newRow("trial inside v1") << false << "v1" << "v1" << 2 << 3 << 2 << 1 << 4;
        QTest::newRow("diagram, from 5") << true << "R" << "R" << -1 << 2 << 5 << 1 << 4;
        QTest::newRow("diagram, from 2") << true << "R" << "R" << -1 << 2 << 2 << 0 << 4;
    }
    void deleteFrom()
    {
        QFETCH(bool, diagram);
        QFETCH(QString, theme);
        QFETCH(QString, parent);
        QFETCH(int, from);
        QFETCH(int, trial);
        QFETCH(int, n);
        QFETCH(int, trialAfter);
        QFETCH(int, v1After);
        ManualClock clock;
        auto state = marksState(diagram, 3);
        state->_theme = theme;
        if (!parent.isEmpty()) {
            state->_trialActive = true;
            state->_trialParent = parent;
            state->_trialFrom = from < 0 ? std::nullopt : std::optional<qint64>(from);
            state->_trial = marksTrial(trial);
        }
        state->_sel.leftClick(1);
        state->_notice = u"前の通知"_s;
        state->_deleteReviewFrom(n);
        QCOMPARE(state->_trial.size(), trialAfter);
        QCOMPARE(state->_sess.tree.node(u"v1"_s)->moves.size(), v1After);
        QVERIFY(state->_sel.numbers().isEmpty());
        QVERIFY(state->_notice.isEmpty());
    }

    // The diagram page logs every local edit, and each new one empties what was taken back.
    void diagramLog()
    {
        ManualClock clock;
        auto state = marksState(true);
        state->_undone.append(Json{{"cat", "mark"}});
        state->_onTap(6, 6);
        state->_sendMark(u"CR"_s, {Pt{6, 6}});
        state->_sendLabel(u"big"_s, 7, 7);
        state->_sendLabelDel(7, 7);
        state->_sendDel({Pt{6, 6}}, u"CR"_s);
        QStringList log;
        for (const Json& entry : std::as_const(state->_timeline))
            log << kvjson::toQString(kvjson::dump(entry));
        QCOMPARE(log, QStringList({
                          uR"({"cat":"point","mv":["B",6,6],"from":40,"parent":"R"})"_s,
                          uR"({"cat":"mark","t":"CR","pts":[[6,6]]})"_s,
                          uR"({"cat":"letter","i":70,"m":{"kind":"LB","label":"A"}})"_s,
                          uR"({"cat":"letter_del","idx":[70],"big":true,"small":false,"code":65})"_s,
                          uR"({"cat":"del","t":"CR","pts":[[6,6]]})"_s,
                      }));
        QVERIFY(state->_undone.isEmpty());
    }
};

KORVANE_TEST(TestReviewMarks)
#include "test_review_marks.moc"
