#include "localservice/study_member.h"
#include "study_page_fixture.h"
#include "review_fixture.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/study/kt_button.h"
#include "ui/study/review_board_area.h"
#include "ui/study/review_del_restore_box.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The frames a room received, each reduced to its type (an op to "op:<act>").
QStringList sakuzuKinds(const QStringList& frames)
{
    QStringList kinds;
    for (const QString& frame : frames) {
        const Json message = kvjson::parse(frame);
        QString kind = kvjson::stringOr(message, "type");
        if (kind == u"op") {
            const Json* op = kvjson::member(message, "op");
            kind += u':' + (op ? kvjson::stringOr(*op, "act") : QString());
        }
        if (kind != u"op:kt96" && kind != u"touch")
            kinds << kind;
    }
    return kinds;
}

}  // namespace

class TestReviewSakuzu : public QObject {
    Q_OBJECT
private:
    ReviewRoomFixture _f;
    QPointer<ReviewScreen> _study;

    StudySide& studies() { return _f.rig->service->studies(); }
    ReviewScreenState& study() { return _study->state(); }
    ReviewScreen* page() { return qobject_cast<ReviewScreen*>(_f.navigator->currentPage()); }

    void open(bool room, const StudyGrants& grants = {})
    {
        studies().setGrants(_f.game, _f.rig->black.name, grants);
        ReviewScreenArgs args = _f.blackArgs(room);
        args.moves = reviewTwelveMoves();
        _study = _f.open(std::move(args), [](ReviewScreen& s) { return !s.state()._members.isEmpty(); });
        QVERIFY(_study);
    }

    // 作図 pushes the diagram page over the study.
    void openPage()
    {
        _f.frame();
        KtButton* button = studyButton(_study, u"作図"_s);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page() && page() != _study; }));
        page()->repaint();
        spinEvents();
    }

    void tapPage(Pt point)
    {
        QTest::mouseClick(page()->boardArea(), Qt::LeftButton, {}, page()->boardArea()->centreOf(point).toPoint());
        _f.rig->clock->advance(0);
    }

    // Draws on the page: a black stone at (3, 5), a triangle at (2, 2), the label A at (8, 8).
    void drawOnPage()
    {
        ReviewScreenState& p = page()->state();
        p._tool = u"AB"_s;
        tapPage(Pt{3, 5});
        p._sendMark(u"TR"_s, {Pt{2, 2}});
        p._tool = u"p12"_s;
        tapPage(Pt{8, 8});
    }

    void post()
    {
        QTest::mouseClick(studyButton(page(), u"投稿"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page() == _study; }));
        spinEvents();
    }

private slots:
    void init() { QVERIFY(_f.start(QSize(1000, 760))); }
    void cleanup()
    {
        _f.stop();
    }

    // A local study at move 12 with letters A and B put: the page starts from that
    // position; its own letters A and B come back as C and D, its two moves as a line
    // after move 12. Every edit of the page is in its log, which takes the last move back.
    void localDrawing()
    {
        open(false);
        study()._acquire();
        study()._tool = u"AB"_s;
        study()._onTap(0, 5);
        study()._onTap(1, 5);
        openPage();
        ReviewScreenState& p = page()->state();
        QVERIFY(p.args().diagramPage);
        QVERIFY(!p.args().kentouUrl);
        QCOMPARE(p.args().gid, u"review"_s);
        QCOMPARE(p.args().moves.size(), 12);
        QCOMPARE(p.args().diagramTail, 0);
        QCOMPARE(page()->windowTitle(), u"コルヴァン − 自由対局室 − 作図画面"_s);
        QVERIFY(page()->findChild<ReviewDelRestoreBox*>());
        QVERIFY(!studyButton(page(), u"作図"_s));

        p._tool = u"AB"_s;
        tapPage(Pt{3, 5});
        tapPage(Pt{4, 5});
        p._tool = u"p12"_s;
        tapPage(Pt{8, 8});
        tapPage(Pt{8, 7});
        tapPage(Pt{0, 0});
        QCOMPARE(p._trial.size(), 3);
        QCOMPARE(page()->boardArea()->scene().numbers.value(8 + 8 * 9), 1);
        p._delRestore(-1);
        QCOMPARE(p._trial.size(), 2);
        QCOMPARE(p._layers.value(u"R:12"_s).size(), 2);
        post();

        QCOMPARE(study()._notice, u"作図を検討碁盤へ投稿しました"_s);
        const RefNode* line = study()._sess.tree.node(u"v1"_s);
        QVERIFY(line);
        QCOMPARE(line->fromMove, std::optional<int>(12));
        QCOMPARE(kvjson::dump(Json(line->moves)), std::string(R"([["B",8,8],["W",8,7]])"));
        QCOMPARE(study()._theme, u"v1"_s);
        const ReviewScreenState::Layer marks = study()._layers.value(u"R:12"_s);
        QCOMPARE(marks.value(3 + 5 * 9), (KtMark{u"LB"_s, u"C"_s}));
        QCOMPARE(marks.value(4 + 5 * 9), (KtMark{u"LB"_s, u"D"_s}));
        QCOMPARE(marks.size(), 4);

        // Marks alone: no line.
        openPage();
        page()->state()._sendMark(u"SQ"_s, {Pt{0, 0}});
        post();
        QCOMPARE(study()._sess.tree.nodes().size(), 2);
        QCOMPARE(study()._layers.value(u"v1"_s).value(0), (KtMark{u"SQ"_s, {}}));
        study().dispose();
    }

    // On a shown line of five own moves, 変化 on its third move and a new move: the new
    // line hangs on that line after its second move. A page closed any other way posts nothing.
    void changeOnALine()
    {
        open(false);
        QList<Json> own;
        for (int x = 0; x < 5; ++x)
            own.append(Json::array({x % 2 ? "W" : "B", x, 5}));
        study()._sess.tree.addVariation(u"R"_s, own, 8);
        study()._theme = u"v1"_s;
        study()._whiteView = true;
        openPage();
        ReviewScreenState& p = page()->state();
        QCOMPARE(p.args().diagramTail, 5);
        QVERIFY(p.args().whiteView);
        QCOMPARE(p.args().moves.size(), 13);
        p._onTap(2, 5);
        QCOMPARE(p._sel.numbers(), QList<int>{3});
        _f.frame();
        QTest::mouseClick(studyButton(page(), u"変化"_s), Qt::LeftButton);
        QCOMPARE(p._notice, u"変化図＝石を置いて［投稿］で検討画面へ送ります"_s);
        QCOMPARE(p._trialFrom, std::optional<qint64>(10));
        p._onTap(8, 8);
        post();
        const RefNode* line = study()._sess.tree.node(u"v2"_s);
        QVERIFY(line);
        QCOMPARE(line->parent()->id(), u"v1"_s);
        QCOMPARE(line->fromMove, std::optional<int>(2));

        openPage();
        page()->state()._onTap(8, 7);
        QTest::mouseClick(studyButton(page(), u"終了"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page() == _study; }));
        spinEvents();
        QCOMPARE(study()._sess.tree.nodes().size(), 3);
        study().dispose();
    }

    // In a room: acquire, the marks by point (the room letters them), the line and confirm,
    // in this order; the line shows when the room sends it back.
    void roomDrawing()
    {
        open(true);
        StudyMember follower(studies(), _f.game, u"花子"_s);
        follower.send(Json{{"type", "acquire"}});
        follower.send(Json{{"type", "op"}, {"op", Json{{"act", "label"}, {"kind", "big"}, {"point", Json::array({0, 5})}, {"pos", "R:12"}}}});
        follower.send(Json{{"type", "confirm"}});
        QVERIFY(waitUntil([&] { return study()._layers.value(u"R:12"_s).size() == 1; }));
        openPage();
        drawOnPage();
        const qsizetype before = studies().received(_f.game).size();
        post();
        QVERIFY(waitUntil([&] { return study()._theme == u"v1"_s; }));
        QCOMPARE(sakuzuKinds(studies().received(_f.game).mid(before)),
                 (QStringList{u"acquire"_s, u"op:mark"_s, u"op:label"_s, u"add_variation"_s, u"confirm"_s}));
        QVERIFY(waitUntil([&] { return study()._layers.value(u"R:12"_s).size() == 3; }));
        // The page's A is lettered anew by the room, after the A it holds.
        QCOMPARE(study()._layers.value(u"R:12"_s).value(3 + 5 * 9), (KtMark{u"LB"_s, u"B"_s}));
        QCOMPARE(study()._sess.tree.node(u"v1"_s)->fromMove, std::optional<int>(12));
        study().dispose();
    }

    // A member the room makes a watcher while the page is open still sends the drawing
    // when it comes back, in the same order, and is told that a watcher cannot post it.
    // The room refuses it all; the drawing stays on the study as its trial line.
    void madeWatcherOnThePage()
    {
        open(true);
        openPage();
        drawOnPage();
        StudyGrants watcher;
        watcher.watchOnly = true;
        studies().regrant(_f.game, _f.rig->black.name, watcher);
        QVERIFY(waitUntil([&] { return study()._watchOnly; }));
        const qsizetype before = studies().received(_f.game).size();
        QTest::mouseClick(studyButton(page(), u"投稿"_s), Qt::LeftButton);
        QCOMPARE(page(), _study.data());
        // The study takes the drawing before anything of the room is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(study()._notice, u"検討見学ですので、作図は投稿できません"_s);
        const auto sent = [&] { return sakuzuKinds(studies().received(_f.game).mid(before)); };
        QVERIFY(waitUntil([&] { return sent().contains(u"confirm"_s); }));
        QCOMPARE(sent(), (QStringList{u"acquire"_s, u"op:mark"_s, u"op:label"_s, u"add_variation"_s, u"confirm"_s}));
        QVERIFY(waitUntil([&] { return study()._notice != u"検討見学ですので、作図は投稿できません"_s; }));
        QCOMPARE(study()._notice, u"検討見学の方は操作できません。"_s);
        spinEvents();
        QVERIFY(!study()._sess.tree.node(u"v1"_s));
        QVERIFY(study()._layers.value(u"R:12"_s).isEmpty());
        QVERIFY(study()._trialActive);
        QCOMPARE(kvjson::dump(Json(study()._trial)), std::string(R"([["B",8,8]])"));
        study().dispose();
    }

    // A watch-only member is told and gets no page.
    void watchOnly()
    {
        StudyGrants grants;
        grants.watchOnly = true;
        open(true, grants);
        QVERIFY(waitUntil([&] { return study()._watchOnly; }));
        _f.frame();
        QVERIFY(!studyButton(_study, u"作図"_s)->isEnabled());
        study()._openSakuzu();
        spinEvents();
        QCOMPARE(page(), _study.data());
        QCOMPARE(study()._notice, u"検討見学ですので、作図は投稿できません"_s);
        study().dispose();
    }
};

KORVANE_TEST(TestReviewSakuzu)
#include "test_review_sakuzu.moc"
