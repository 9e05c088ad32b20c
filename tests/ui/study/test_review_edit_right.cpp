#include "localservice/study_member.h"
#include "support/settle.h"
#include "support/study_rig.h"
#include "support/test_registry.h"
#include "study_state_fixture.h"
#include "util/async/manual_clock.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The controls of the right as the member sees them: "<label>/<enabled> <indicator>
// 確定/<enabled> 接続詞/<enabled>".
QString rightControls(const ReviewScreenState& s)
{
    return u"%1/%2 %3 確定/%4 接続詞/%5"_s.arg(s._permButtonLabel())
        .arg(int(s._permButtonEnabled()))
        .arg(s._permIndicator())
        .arg(int(s._confirmEnabled()))
        .arg(int(s._conjEnabled()));
}

QList<Json> rightTrial(int n)
{
    QList<Json> moves;
    for (int i = 0; i < n; ++i)
        moves.append(Json::array({i % 2 ? "W" : "B", i, 6}));
    return moves;
}

}  // namespace

class TestReviewEditRight : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;

    StudySide& studies() { return _rig->service->studies(); }

    // A started room study of the rig's game for its black player.
    std::unique_ptr<ReviewScreenState> roomState()
    {
        ReviewScreenArgs args;
        args.size = 9;
        args.board = QList<int>(81, 0);
        args.kentouUrl = studyUrl(*_rig);
        args.gid = _game;
        args.uid = _rig->black.name;
        args.loginToken = _rig->blackToken;
        args.phase = u"post"_s;
        auto state = std::make_unique<ReviewScreenState>(std::move(args));
        state->initState();
        return state;
    }

    // The room's frames since `from` whose type is `type`.
    int roomSent(int from, const QString& type)
    {
        int n = 0;
        const QStringList frames = studies().received(_game).mid(from);
        for (const QString& frame : frames)
            n += frame.contains(u"\"type\":\""_s + type + u'"');
        return n;
    }

private slots:
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        _game = _rig->newGame();
    }
    void cleanup() { _rig.reset(); }

    // Without a room the local lease answers: 7 seconds counted down on the program's
    // clock, then given back with its notice; another name's lease refuses.
    void localLease()
    {
        ManualClock clock;
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        auto state = studyState(args);
        QCOMPARE(rightControls(*state), u"権限/1 ○ 確定/0 接続詞/0"_s);

        state->_acquire();
        QCOMPARE(rightControls(*state), u"解除/1 7 確定/1 接続詞/1"_s);
        clock.advance(3000);
        QCOMPARE(state->_remaining, 4);
        state->_touchPerm();
        QCOMPARE(state->_remaining, 7);
        clock.advance(6000);
        QCOMPARE(state->_remaining, 1);
        clock.advance(1000);
        QCOMPARE(state->_remaining, 0);
        QCOMPARE(state->_notice, u"操作権限が解除されました"_s);
        QCOMPARE(rightControls(*state), u"権限/1 ○ 確定/0 接続詞/0"_s);
        clock.advance(5000);  // the countdown stopped
        QCOMPARE(state->_notice, u"操作権限が解除されました"_s);

        state->_perm.acquire(u"花子"_s);
        state->_acquire();
        QCOMPARE(state->_notice, u"他者操作中です"_s);
        QCOMPARE(rightControls(*state), u"権限/0 × 確定/0 接続詞/0"_s);
        state->_openConjMenu();
        QCOMPARE(state->_notice, u"［権限］を取得してください"_s);
    }

    // What follows the end of a right: the phrase menu after 確定 or an expiry with a
    // selection, never after 解除; the tool goes back to placing stones.
    void endOfTheRight_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<int>("menus");
        QTest::newRow("confirm with moves") << "confirm" << true << 1;
        QTest::newRow("confirm without") << "confirm" << false << 0;
        QTest::newRow("release with moves") << "release" << true << 0;
        QTest::newRow("expiry with moves") << "expiry" << true << 1;
        QTest::newRow("expiry without") << "expiry" << false << 0;
    }
    void endOfTheRight()
    {
        QFETCH(QString, end);
        QFETCH(bool, selection);
        QFETCH(int, menus);
        ManualClock clock;
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        auto state = studyState(args);
        state->_acquire();
        state->_tool = u"mark"_s;
        if (selection) {
            state->_sel.nums = {3, 5};
            state->_sel.clicks = 2;
        }
        if (end == u"confirm")
            state->_confirm();
        else if (end == u"release")
            state->_release();
        else
            clock.advance(7000);
        QCOMPARE(state->_autoMenuRuns, menus);
        QCOMPARE(state->_tool, u"p12"_s);
        QCOMPARE(state->_perm.signal(), u"free"_s);
        QVERIFY(!state->_permTimer.isActive());
    }

    // 確定 without a room posts the open trial line as a new line under its parent;
    // a missing parent keeps the trial open.
    void localCommit_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("trial");
        QTest::newRow("on the game") << "R" << "v3" << "参考図 v3 を作成しました" << 0;
        QTest::newRow("missing parent") << "v9" << "R" << "" << 3;
    }
    void localCommit()
    {
        QFETCH(QString, parent);
        QFETCH(QString, theme);
        QFETCH(QString, notice);
        QFETCH(int, trial);
        ManualClock clock;
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        auto state = studyState(args);
        state->_acquire();
        state->_trialActive = true;
        state->_trialParent = parent;
        state->_trialFrom = 20;
        state->_trial = rightTrial(3);
        state->_confirm();
        QCOMPARE(state->_theme, theme);
        QCOMPARE(state->_notice, notice);
        QCOMPARE(state->_trial.size(), trial);
        // The trial's own numbers as the board shows them, counted from its first move.
        QCOMPARE(state->_insNums, (QList<int>{1, 2, 3}));
        if (trial == 0)
            QCOMPARE(state->_sess.tree.node(theme)->moves, rightTrial(3));
    }

    // The diagram page allows every edit and has no controls of the right.
    void diagramPage()
    {
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        args.diagramPage = true;
        auto state = studyState(args);
        QVERIFY(state->_canOperate());
        QCOMPARE(rightControls(*state), u"権限/0 ○ 確定/0 接続詞/0"_s);
        state->_acquire();
        state->_touchPerm();
        QCOMPARE(state->_perm.signal(), u"free"_s);
    }

    // 接続詞 touches the right and puts the choice in front of the composer's text.
    void conjunctionMenu_data()
    {
        QTest::addColumn<QString>("choice");  // "" closes the dialog
        QTest::addColumn<QString>("composer");
        QTest::newRow("chosen") << "別案ですが、" << "別案ですが、黒がよい";
        QTest::newRow("closed") << "" << "黒がよい";
    }
    void conjunctionMenu()
    {
        QFETCH(QString, choice);
        QFETCH(QString, composer);
        ManualClock clock;
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        QStringList asked;
        ReviewScreenHooks hooks;
        hooks.pick = [&](const QString& title, const QStringList& entries) {
            asked << title << entries;
            return Pending<std::optional<QString>>::resolved(choice.isEmpty() ? std::nullopt : std::optional(choice));
        };
        auto state = std::make_unique<ReviewScreenState>(args, hooks);
        state->_composer = u"黒がよい"_s;
        state->_acquire();
        clock.advance(4000);
        state->_openConjMenu();
        spinEvents();
        QCOMPARE(asked, (QStringList{u"接続詞"_s, u"では、"_s, u"それでは、"_s, u"新たに、"_s, u"改めて、"_s, u"別案ですが、"_s}));
        QCOMPARE(state->_remaining, 7);
        QCOMPARE(state->_composer, composer);
    }

    // In a room the room's signals rule: the member's own right counts down and 確定
    // posts the trial line, which stays until the room's echo; another's right shows ×
    // and, when no signal follows, is given up after its seconds with "confirm" and ○.
    void roomRight()
    {
        auto state = roomState();
        QVERIFY(waitUntil([&] { return state->_client->role() == u"join"; }));
        state->_acquire();
        QVERIFY(waitUntil([&] { return state->_sigState == u"busy"; }));
        QCOMPARE(rightControls(*state), u"解除/1 7 確定/1 接続詞/1"_s);
        _rig->clock->advance(2000);
        QCOMPARE(rightControls(*state), u"解除/1 5 確定/1 接続詞/1"_s);

        state->_trialActive = true;
        state->_trialParent = u"R"_s;
        state->_trial = rightTrial(3);
        state->_sel.nums = {1};
        state->_sel.clicks = 1;
        const int sent = int(studies().received(_game).size());
        state->_confirm();
        QVERIFY(state->_commitPending);
        QCOMPARE(state->_trial.size(), 3);
        QCOMPARE(state->_autoMenuRuns, 1);
        QVERIFY(waitUntil([&] { return state->_theme == u"v1"; }));
        QVERIFY(!state->_trialActive);
        QVERIFY(!state->_commitPending);
        QCOMPARE(roomSent(sent, u"add_variation"_s), 1);
        QCOMPARE(roomSent(sent, u"confirm"_s), 1);
        const QStringList frames = studies().received(_game).mid(sent);
        // The line goes first, then the end of the mirrored view, then the right.
        QVERIFY(frames.indexOf(QRegularExpression(u".*add_variation.*"_s))
                < frames.indexOf(QRegularExpression(u".*\"end\":true.*"_s)));
        QVERIFY(frames.indexOf(QRegularExpression(u".*\"end\":true.*"_s))
                < frames.indexOf(QRegularExpression(u".*\"type\":\"confirm\".*"_s)));
        QVERIFY(waitUntil([&] { return state->_sigState == u"free"; }));

        StudyMember holder(studies(), _game, u"花子"_s);
        holder.send(Json{{"type", "acquire"}});
        QVERIFY(waitUntil([&] { return state->_sigHolder == u"花子"_s; }));
        _rig->clock->advance(4000);
        state->_acquire();
        QVERIFY(waitUntil([&] { return state->_remaining == 3 && state->_permTimer.isActive(); }));
        QCOMPARE(rightControls(*state), u"権限/0 × 確定/0 接続詞/0"_s);
        const int before = int(studies().received(_game).size());
        _rig->clock->advance(2000);
        QCOMPARE(state->_permIndicator(), u"×"_s);
        _rig->clock->advance(1000);
        QCOMPARE(state->_permIndicator(), u"○"_s);
        QCOMPARE(state->_remaining, 0);
        QVERIFY(waitUntil([&] { return roomSent(before, u"confirm"_s) == 1; }));
        state->dispose();
    }

    // A signal without a state reads as free and ends the following of a view.
    void signalWithoutState()
    {
        ManualClock clock;
        ReviewScreenArgs args;
        args.uid = u"太郎"_s;
        auto state = studyState(args);
        state->_client = std::make_unique<KentouClient>(u"ws://127.0.0.1:1/kentou"_s);
        state->_onSignal(Json{{"state", "busy"}, {"holder", "花子"}, {"remaining", 3}});
        state->_followOn = true;
        state->_followTheme = u"v1"_s;
        state->_followCursor = 12;
        QVERIFY(state->_permTimer.isActive());
        state->_onSignal(Json{{"holder", "花子"}});
        QCOMPARE(state->_sigState, u"free"_s);
        QVERIFY(!state->_permTimer.isActive());
        QVERIFY(!state->_followOn);
        QCOMPARE(state->_theme, u"v1"_s);
        QCOMPARE(state->_cursor, 12);
    }
};

KORVANE_TEST(TestReviewEditRight)
#include "test_review_edit_right.moc"
