#include "localservice/study_member.h"
#include "review_fixture.h"
#include "support/settle.h"
#include "study_page_fixture.h"
#include "support/test_registry.h"
#include "ui/board/beautiful_board.h"
#include "ui/study/kt_button.h"
#include "ui/study/review_board_area.h"
#include "ui/study/review_del_restore_box.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "util/store/env_settings_global.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The ops a scripted member received, as compact JSON.
QStringList roomOps(const StudyMember& member)
{
    QStringList out;
    for (const Json& message : member.receivedOf("op")) {
        const Json* op = kvjson::member(message, "op");
        if (op && kvjson::stringOr(*op, "act") != u"kt96")
            out << kvjson::toQString(kvjson::dump(*op));
    }
    return out;
}

}  // namespace

class TestReviewBoardRoom : public QObject {
    Q_OBJECT
private:
    ReviewRoomFixture _f;
    QPointer<ReviewScreen> _screen;

    StudySide& studies() { return _f.rig->service->studies(); }
    ReviewScreenState& state() { return _screen->state(); }
    ReviewBoardArea* area() { return _screen->boardArea(); }

    // The page for black's player, on the room when `room`, else a local study (or the
    // diagram page).
    void open(bool room, bool whiteView = false, int size = 9, bool diagram = false)
    {
        ReviewScreenArgs args = _f.blackArgs(room);
        args.size = size;
        args.board = QList<int>(size * size, 0);
        args.moves = reviewTwelveMoves();
        args.diagramPage = diagram;
        args.whiteView = whiteView;
        _screen = _f.open(std::move(args), [](ReviewScreen& s) { return s.state()._client->role() == u"join"; });
        QVERIFY(_screen);
    }

    // A press and release on the board point shown at `display`.
    void click(Pt display, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(area(), button, {}, area()->centreOf(display).toPoint());
        _f.rig->clock->advance(0);
    }

    void acquire()
    {
        state()._acquire();
        QVERIFY(waitUntil([&] { return state()._held(); }));
        _f.frame();
    }

private slots:
    void init() { QVERIFY(_f.start(QSize(760, 760))); }
    void cleanup()
    {
        _f.stop();
    }

    // As holder: marks, letters and deletions go to the room with the position and show
    // only when the room sends them back; the room chooses the letters and the points of
    // a cascade. Cutting a shown line asks the room to delete its moves.
    void holderSendsOps()
    {
        open(true);
        StudyMember follower(studies(), _f.game, u"花子"_s);
        acquire();
        QCOMPARE(state()._posKey(), u"R:12"_s);

        state()._tool = u"g○"_s;
        click(Pt{2, 2});
        QVERIFY(state()._layers.value(u"R:12"_s).isEmpty());
        QVERIFY(waitUntil([&] { return roomOps(follower).size() == 1; }));
        QCOMPARE(roomOps(follower).value(0), uR"({"act":"mark","t":"CR","points":[[2,2],[3,2],[2,3]],"pos":"R:12"})"_s);
        QVERIFY(_f.shows([&] { return area()->scene().marks.size() == 3; }));

        state()._tool = u"AB"_s;
        click(Pt{5, 2});
        click(Pt{6, 2});
        QVERIFY(_f.shows([&] { return area()->scene().marks.size() == 5; }));
        QCOMPARE(roomOps(follower).value(1), uR"({"act":"label","kind":"big","point":[5,2],"pos":"R:12","label":"A"})"_s);
        QCOMPARE(area()->scene().marks.value(6 + 2 * 9), (KtMark{u"LB"_s, u"B"_s}));

        click(Pt{5, 2}, Qt::RightButton);
        QCOMPARE(area()->scene().marks.size(), 5);
        QVERIFY(_f.shows([&] { return area()->scene().marks.size() == 3; }));
        QCOMPARE(roomOps(follower).value(3), uR"({"act":"del_cascade","point":[5,2],"pos":"R:12","points":[[5,2],[6,2]]})"_s);

        // A trial line posted, then cut from its first move.
        state()._tool = u"p12"_s;
        click(Pt{4, 6});
        click(Pt{4, 7});
        state()._confirm();
        QVERIFY(waitUntil([&] { return state()._theme == u"v1"_s; }));
        acquire();
        click(Pt{4, 6}, Qt::RightButton);
        QVERIFY(waitUntil([&] { return !follower.receivedOf("variation_deleted").isEmpty(); }));
        QVERIFY(studies().received(_f.game).join(u'\n').contains(uR"({"type":"delete_variation","id":"v1","from_move":0})"_s));
        QCOMPARE(state()._sess.tree.node(u"v1"_s)->moves.size(), 0);
        state().dispose();
    }

    // As follower: the board shows the holder's view with its red selection and the
    // holder's marks; the member's own taps only ask for the right.
    void followerFollows()
    {
        open(true);
        StudyMember holder(studies(), _f.game, u"花子"_s);
        holder.hold();
        holder.view(Json{{"theme", "R"}, {"cursor", 12}, {"trialActive", true}, {"trialParent", "R"}, {"trialFrom", 12},
                         {"trial", Json::array({Json::array({"B", 4, 6}), Json::array({"W", 4, 7}), Json::array({"B", 5, 6})})},
                         {"selNums", Json::array({2})}});
        QVERIFY(_f.shows([&] { return state()._following() && area()->scene().numbers.size() == 3; }));
        const KtBoardScene& scene = area()->scene();
        QCOMPARE(scene.numbers.value(4 + 6 * 9), 1);
        QCOMPARE(scene.numbers.value(4 + 7 * 9), 2);
        QCOMPARE(scene.hot, QSet<int>{4 + 7 * 9});

        holder.send(Json{{"type", "op"}, {"op", Json{{"act", "mark"}, {"t", "TR"}, {"points", Json::array({Json::array({2, 2})})}, {"pos", "R:12"}}}});
        QVERIFY(_f.shows([&] { return area()->scene().marks.value(2 + 2 * 9).kind == u"TR"; }));

        const int sent = int(studies().received(_f.game).size());
        click(Pt{0, 0});
        QCOMPARE(state()._notice, u"［権限］を取得してください"_s);
        QVERIFY(state()._trial.isEmpty());
        QVERIFY(!studyButton(_screen, u"実戦"_s)->isEnabled());
        QVERIFY(!studyButton(_screen, u"移動"_s)->isEnabled());
        spinEvents();
        QCOMPARE(studies().received(_f.game).size(), sent);
        state().dispose();
    }

    // A local study at 760 pixels in white's view: a tap on the displayed top-left acts on
    // the bottom-right point; a long press (the toolkit's interval on the program's clock)
    // takes a chain's marks; the navigation buttons move the cursor.
    void localBoardGestures()
    {
        open(false, true);
        acquire();
        click(Pt{0, 0});
        QCOMPARE(kvjson::dump(Json(state()._trial)), std::string(R"([["B",8,8]])"));

        state()._layerOf(u"R:12"_s).insert(2 + 2 * 9, KtMark{u"SQ"_s, {}});
        const Pt shown{6, 6};  // (2, 2) turned
        QTest::mousePress(area(), Qt::LeftButton, {}, area()->centreOf(shown).toPoint());
        QCOMPARE(state()._layers.value(u"R:12"_s).size(), 1);
        _f.rig->clock->advance(QGuiApplication::styleHints()->mousePressAndHoldInterval());
        QTest::mouseRelease(area(), Qt::LeftButton, {}, area()->centreOf(shown).toPoint());
        QVERIFY(state()._layers.value(u"R:12"_s).isEmpty());

        state()._toJissen();
        _f.frame();
        QTest::mouseClick(studyButton(_screen, u"<<"_s), Qt::LeftButton);
        QCOMPARE(state()._cursor, 7);
        _f.frame();
        QTest::mouseClick(studyButton(_screen, u"|"_s), Qt::LeftButton);
        QCOMPARE(state()._cursor, 0);
        state().dispose();
    }

    // The image board of 19 lines: taps find their points on the picture, and the overlay
    // follows the shown position.
    void imageBoard()
    {
        gEnvSettings().boardStone = 1;
        gEnvSettings().boardSize = 0;
        open(false, false, 19);
        acquire();
        QVERIFY(area()->findChild<BeautifulBoardView*>());
        click(Pt{15, 3});
        QCOMPARE(kvjson::dump(Json(state()._trial)), std::string(R"([["B",15,3]])"));
        QCOMPARE(area()->scene().numbers.value(15 + 3 * 19), 1);
        click(Pt{16, 16});
        QCOMPARE(state()._trial.size(), 2);
        QCOMPARE(area()->pointAt(area()->centreOf(Pt{18, 0})), std::optional<Pt>(Pt{18, 0}));
        state().dispose();
    }

    // The diagram page's delete-and-restore box: a category toggle, then the newest mark
    // taken back and restored; its first line offers 投稿 in place of 作図, and the right
    // has nothing to ask.
    void diagramBox()
    {
        open(false, false, 9, true);
        ReviewDelRestoreBox* box = _screen->findChild<ReviewDelRestoreBox*>();
        QVERIFY(box);
        state()._sendMark(u"CR"_s, {Pt{2, 2}});
        state()._onTap(5, 6);
        QPushButton* marks = nullptr;
        for (QPushButton* toggle : box->findChildren<QPushButton*>())
            if (toggle->text() == u"印")
                marks = toggle;
        QVERIFY(marks);
        QTest::mouseClick(marks, Qt::LeftButton);
        QCOMPARE(state()._delCat, u"印"_s);
        const QList<KtButton*> buttons = box->findChildren<KtButton*>();
        QCOMPARE(buttons.size(), 6);
        QTest::mouseClick(buttons[2], Qt::LeftButton);  // [<] of the delete side
        QVERIFY(state()._layers.value(u"R:12"_s).isEmpty());
        QCOMPARE(state()._trial.size(), 1);
        QTest::mouseClick(buttons[3], Qt::LeftButton);  // [>] of the restore side
        QCOMPARE(state()._layers.value(u"R:12"_s).size(), 1);

        QVERIFY(studyButton(_screen, u"投稿"_s) && !studyButton(_screen, u"作図"_s));
        QVERIFY(!studyButton(_screen, u"確定"_s)->isEnabled());
        QVERIFY(!studyButton(_screen, u"権限"_s)->isEnabled());
        QStringList toggles;
        for (QPushButton* toggle : box->findChildren<QPushButton*>())
            toggles << toggle->text();
        QCOMPARE(toggles, QStringList({u"着点"_s, u"英字"_s, u"英字&&印"_s, u"印"_s}));
        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            _screen->grab().save(shot + u"/review_diagram.png"_s);
        state().dispose();
    }

    // The study as a member sees it, for a look: a trial line with red selected numbers,
    // marks of every kind and a range being dragged.
    void screenshot()
    {
        open(false);
        acquire();
        ReviewScreenState& s = state();
        for (const Pt p : {Pt{4, 6}, Pt{4, 7}, Pt{5, 6}, Pt{5, 7}, Pt{3, 6}})
            s._onTap(p.x, p.y);
        s._onTap(4, 7);
        s._onTap(5, 6);
        for (const auto& [kind, p] : QList<std::pair<QString, Pt>>{{u"CR"_s, Pt{2, 2}}, {u"SQ"_s, Pt{6, 6}},
                                                                    {u"TR"_s, Pt{8, 0}}, {u"MA"_s, Pt{0, 8}},
                                                                    {u"ST"_s, Pt{1, 4}}, {u"SH"_s, Pt{2, 5}}})
            s._layerOf(u"R:12"_s).insert(p.x + 9 * p.y, KtMark{kind, {}});
        s._sendLabel(u"big"_s, 6, 2);
        s._sendLabel(u"small"_s, 7, 2);
        s._tool = u"※"_s;
        QTest::mousePress(area(), Qt::LeftButton, {}, area()->centreOf(Pt{0, 5}).toPoint());
        QTest::mouseMove(area(), area()->centreOf(Pt{2, 7}).toPoint());
        _f.frame();
        QCOMPARE(area()->scene().rect, QList<int>({0, 5, 2, 7}));
        QCOMPARE(area()->scene().hot.size(), 2);
        QCOMPARE(area()->scene().marks.size(), 8);
        QCOMPARE(_screen->width(), 760);
        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            _screen->grab().save(shot + u"/review_board.png"_s);
        QTest::mouseRelease(area(), Qt::LeftButton, {}, area()->centreOf(Pt{2, 7}).toPoint());
        _f.rig->clock->advance(0);
        QVERIFY(area()->scene().rect.isEmpty());
        s.dispose();
    }
};

KORVANE_TEST(TestReviewBoardRoom)
#include "test_review_board_room.moc"
