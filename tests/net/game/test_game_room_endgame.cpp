/*
 * Checks which endgame buttons a viewer gets, what a press on the board means, and what both write
 * to the game link. Table rows give an endgame block as JSON; endgameState turns it into a
 * GameState, the function under test reads that, and controlsText or tapText flattens the answer
 * so that a row can hold it as plain strings. The last test instead opens a real client against a
 * listening rig and compares the frames received. Colours are 1 for black, 2 for white and 0 for a
 * watcher throughout.
 */
#include "net/game/game_room_endgame.h"
#include "net/game/game_state.h"
#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using realtime_game_screen::BoardTap;
using realtime_game_screen::EgAction;

namespace {

// An action with an empty name reads as "none", so a button without an action prints label=none
// rather than stopping at the equals sign.
QString actionName(EgAction action)
{
    const QString name = realtime_game_screen::egActionName(action);
    return name.isEmpty() ? u"none"_s : name;
}

// The block as text: "chips" (with "+opp" when the opponent's side may be chosen and
// "+warn" for the joint-scene note), then each button as label=action, "(grey)" when it
// may not be pressed.
QStringList controlsText(const realtime_game_screen::EgControls& c)
{
    QStringList out;
    // The two flags are printed as suffixes of the chips entry, so they leave no trace when the
    // side row is absent. The suffix order is fixed: "chips+opp+warn", not the reverse.
    if (c.sideRow)
        out << u"chips"_s + (c.oppAllowed ? u"+opp"_s : QString()) + (c.showJointWarn ? u"+warn"_s : QString());
    // Buttons are listed in the order received, which makes their order part of each comparison.
    for (const realtime_game_screen::EgButton& b : c.buttons)
        out << b.label + u'=' + actionName(b.action) + (b.enabled ? QString() : u"(grey)"_s);
    return out;
}

// Takes the whole endgame object, braces included, and wraps it in a 9 by 9 game in negotiation.
// Passing "{}" still supplies a block, which unknownLabelDoesNothing needs because it reads
// state.endgame.
GameState endgameState(const QString& endgame)
{
    // One flat list of 9 × 9 = 81 points. With a single stone at index 0, a press at x 0 meets a
    // stone and a press at x 3 meets an empty point, which is how the rows of taps_data choose
    // between the two.
    QList<int> board(81, 0);
    board[0] = 1;  // a stone at 0-0
    Json state{{"status", "negotiation"}, {"size", 9}, {"endgame", kvjson::parse(endgame)}};
    state["board"] = Json::array();
    for (int v : board)
        state["board"].push_back(v);
    return *GameState::fromJson(state);
}

// Gives "nothing", "status:" plus the message, or the kind with its point and side. A dead tap at
// 2,3 with own false becomes "dead 2,3 other".
QString tapText(const BoardTap& tap)
{
    switch (tap.kind) {
    case BoardTap::Kind::nothing:
        return u"nothing"_s;
    case BoardTap::Kind::status:
        return u"status:"_s + tap.status;
    // The kinds that carry a point leave the switch and share the formatting below. With no
    // default label, a compiler that checks switches can report a kind added later.
    case BoardTap::Kind::dead:
    case BoardTap::Kind::teire:
    case BoardTap::Kind::handicap:
        break;
    }
    const QString kind = tap.kind == BoardTap::Kind::dead ? u"dead"_s
        : tap.kind == BoardTap::Kind::teire               ? u"teire"_s
                                                          : u"handicap"_s;
    // A handicap stone has no side, so its text ends after the point, as in "handicap 3,3".
    return u"%1 %2,%3%4"_s.arg(kind).arg(tap.x).arg(tap.y).arg(
        tap.kind == BoardTap::Kind::handicap ? QString() : tap.own ? u" own"_s : u" other"_s);
}

}  // namespace

// Qt Test runs the private slots and pairs a slot with the one of the same name plus _data,
// calling the test once per row. Each row builds its own state, so rows don't depend on one
// another.
class TestGameRoomEndgame : public QObject {
    Q_OBJECT
private slots:
    // Values in a row must follow the order and types of the columns, because they are streamed by
    // position and fetched by name. calcMine is an input of its own here, not something read out
    // of the block.
    void controls_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("calcMine");
        QTest::addColumn<QStringList>("shown");
        // These are bare members without braces, so that a row can splice them with arg into an
        // object together with other keys. The scenes are the joint plan and white's solo plan.
        const QString j = uR"("scene":"共同終局案作成")"_s;
        const QString ws = uR"("scene":"白方独自終局案作成")"_s;
        QTest::newRow("joint marking") << u"{%1,\"can_reopen\":true}"_s.arg(j) << 1 << true
                                       << QStringList{"chips+warn", "完了=propose", "独自案作成=solo_start",
                                                      "再開=reopen"};
        // The list of pressed colours holds the viewer, 2. So 完了 gives way to 訂正, while the solo
        // and reopen buttons stay in place but grey.
        QTest::newRow("joint after 完了") << u"{%1,\"can_reopen\":true,\"calc_pressed\":[2]}"_s.arg(j) << 2 << true
                                          << QStringList{"chips+warn", "訂正=revise", "独自案作成=solo_start(grey)",
                                                         "再開=reopen(grey)"};
        // A press by the other colour leaves the viewer's own buttons alone. 再開 is missing because
        // can_reopen is absent, not because of the press.
        QTest::newRow("the other pressed 完了") << u"{%1,\"calc_pressed\":[2]}"_s.arg(j) << 1 << true
                                                << QStringList{"chips+warn", "完了=propose",
                                                               "独自案作成=solo_start"};
        // With calcMine false in the other side's solo, reopening is all that remains; the next
        // row drops can_reopen and is left with an empty list.
        QTest::newRow("white's solo, black") << u"{%1,\"can_reopen\":true}"_s.arg(ws) << 1 << false
                                             << QStringList{"再開=reopen"};
        QTest::newRow("white's solo, black, no reopening") << u"{%1}"_s.arg(ws) << 1 << false << QStringList{};
        // In one's own solo the opponent's side may be chosen and the marks can be erased in one
        // go, while 独自案作成 is no longer offered.
        QTest::newRow("white's solo, white") << u"{%1,\"can_reopen\":true}"_s.arg(ws) << 2 << true
                                             << QStringList{"chips+opp+warn", "完了=propose",
                                                            "×印全消去=erase_dead", "再開=reopen"};
        // Once a count exists the side chips vanish, and 再開 moves from the last place to the
        // first.
        QTest::newRow("joint count") << u"{\"eg_state\":\"calculated\",%1,\"can_reopen\":true}"_s.arg(j) << 1 << true
                                     << QStringList{"再開=reopen", "訂正=revise", "提示=confirm", "否認=deny_calc"};
        // calc_correct takes away 否認, leaving a corrected count to be revised or put forward.
        QTest::newRow("corrected count") << u"{\"eg_state\":\"calculated\",%1,\"calc_correct\":true}"_s.arg(j) << 2
                                         << true << QStringList{"訂正=revise", "提示=confirm"};
        QTest::newRow("the other's count") << u"{\"eg_state\":\"calculated\",%1}"_s.arg(ws) << 1 << false
                                           << QStringList{};
        // Proposed by black. In the rows below arg(p, j) fills both places in a single pass, so
        // text brought in by the first value can't be mistaken for a placeholder.
        const QString p = uR"("eg_state":"proposed","proposer":1)"_s;
        QTest::newRow("proposer") << u"{%1,%2,\"can_reopen\":true}"_s.arg(p, j) << 1 << true << QStringList{};
        QTest::newRow("to approve") << u"{%1,%2,\"can_reopen\":true}"_s.arg(p, j) << 2 << true
                                    << QStringList{"再開=reopen", "否認=start_correct", "承認=admit"};
        // Assent is a step before approval: the viewer first gets 合意 and 不合意, and the next row
        // shows the approval pair once assented is set. 不合意 and 否認 share the action start_correct.
        QTest::newRow("to assent") << u"{%1,%2,\"assent_required\":true}"_s.arg(p, ws) << 2 << false
                                   << QStringList{"合意=assent", "不合意=start_correct"};
        QTest::newRow("assented") << u"{%1,%2,\"assent_required\":true,\"assented\":true}"_s.arg(p, ws) << 2 << false
                                  << QStringList{"否認=start_correct", "承認=admit"};
        // The viewer isn't the proposer, so the correction is theirs. The opponent's side is open
        // and the joint warning is gone although the scene is still the joint one, and 完了 now
        // means correct instead of propose.
        QTest::newRow("correcting") << u"{%1,%2,\"correcting\":true,\"can_reopen\":true}"_s.arg(p, j) << 2 << true
                                    << QStringList{"chips+opp", "完了=correct", "×印全消去=erase_dead",
                                                   "再開=reopen"};
        const QString r = uR"("eg_state":"reopen_request","can_reopen":true)"_s;
        QTest::newRow("request to resume") << u"{%1,%2}"_s.arg(r, j) << 1 << true
                                           << QStringList{"再開=reopen", "拒否=decline_reopen"};
        // The viewer's own colour in declined greys both buttons without removing them. In the
        // next row the list holds the opponent instead, and both stay usable.
        QTest::newRow("after declining") << u"{%1,%2,\"declined\":[1]}"_s.arg(r, j) << 1 << true
                                         << QStringList{"再開=reopen(grey)", "拒否=decline_reopen(grey)"};
        QTest::newRow("the other declined") << u"{%1,%2,\"declined\":[2]}"_s.arg(r, j) << 1 << true
                                            << QStringList{"再開=reopen", "拒否=decline_reopen"};
        QTest::newRow("settled") << u"{\"eg_state\":\"settled\",%1}"_s.arg(j) << 1 << true << QStringList{};
    }
    void controls()
    {
        QFETCH(QString, endgame);
        QFETCH(int, colour);
        QFETCH(bool, calcMine);
        QFETCH(QStringList, shown);
        const GameState state = endgameState(endgame);
        QCOMPARE(controlsText(realtime_game_screen::egControls(*state.endgame, colour, calcMine)), shown);
    }

    // A label outside the known set must come back disabled and without an action, so that
    // pressing it could send nothing.
    void unknownLabelDoesNothing()
    {
        const GameState state = endgameState(u"{}"_s);
        const realtime_game_screen::EgButton b = realtime_game_screen::egButton(u"終局"_s, *state.endgame, 1);
        QVERIFY(!b.enabled);
        QCOMPARE(b.action, EgAction::none);
    }

    // The expected tap depends on the block, the viewer, the chosen side, the mouse button and
    // what lies on the point. There is no y column, as taps puts each press on row 0.
    void taps_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("ownSide");
        QTest::addColumn<bool>("secondary");
        QTest::addColumn<int>("x");  // -1: off the board
        QTest::addColumn<bool>("calcMine");
        QTest::addColumn<QString>("tap");
        const QString j = uR"("scene":"共同終局案作成")"_s;
        const QString ws = uR"("scene":"白方独自終局案作成")"_s;
        // A press on the stone marks it dead, and the next row's press on an empty point gives
        // teire.
        QTest::newRow("joint, a stone") << u"{%1}"_s.arg(j) << 1 << true << false << 0 << true << u"dead 0,0 own"_s;
        QTest::newRow("joint, an empty point") << u"{%1}"_s.arg(j) << 2 << true << false << 3 << true
                                               << u"teire 3,0 own"_s;
        // The secondary button stands for the opponent's side, which the joint scene refuses with
        // a message rather than ignoring the press.
        QTest::newRow("joint, right click")
            << u"{%1}"_s.arg(j) << 1 << true << true << 0 << true
            << u"status:共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。"_s;
        QTest::newRow("joint after 完了")
            << u"{%1,\"calc_pressed\":[1]}"_s.arg(j) << 1 << true << false << 0 << true
            << u"status:［完了］済みです。［訂正］で終局案作成に戻ってから操作して下さい"_s;
        // The opponent's side can be reached in two ways: a secondary press with the own side
        // chosen, or, in the next row, a plain press with the opponent's side chosen.
        QTest::newRow("own solo, right click") << u"{%1}"_s.arg(ws) << 2 << true << true << 0 << true
                                               << u"dead 0,0 other"_s;
        QTest::newRow("own solo, opponent's side") << u"{%1}"_s.arg(ws) << 2 << false << false << 3 << true
                                                   << u"teire 3,0 other"_s;
        // Black presses during white's solo with calcMine false, and the press still becomes a tap
        // instead of a local refusal.
        QTest::newRow("other's solo goes to the server") << u"{%1}"_s.arg(ws) << 1 << true << false << 0 << false
                                                         << u"dead 0,0 own"_s;
        QTest::newRow("off the board") << u"{%1}"_s.arg(j) << 1 << true << false << -1 << true << u"nothing"_s;
        // A watcher's press is sent like a player's; the server refuses it.
        QTest::newRow("watcher, joint") << u"{%1}"_s.arg(j) << 0 << true << false << 0 << false
                                        << u"dead 0,0 own"_s;
        QTest::newRow("watcher, right click") << u"{%1}"_s.arg(j) << 0 << true << true << 3 << false
                                              << u"status:共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。"_s;
        QTest::newRow("watcher, solo") << u"{%1}"_s.arg(ws) << 0 << true << false << 3 << false
                                       << u"teire 3,0 own"_s;
        // During a count calcMine picks the message: false asks the viewer to wait, while true,
        // two rows on in the same scene, points to 訂正.
        QTest::newRow("watcher, count") << u"{\"eg_state\":\"calculated\",%1}"_s.arg(j) << 0 << true << false << 0
                                        << false << u"status:相手方の終局処理が終了するまで暫くお待ち下さい。"_s;
        QTest::newRow("count of the member") << u"{\"eg_state\":\"calculated\",%1}"_s.arg(j) << 1 << true << false
                                             << 0 << true
                                             << u"status:［訂正］で終局案作成画面に戻ってから操作してください"_s;
        QTest::newRow("count of the other") << u"{\"eg_state\":\"calculated\",%1}"_s.arg(ws) << 1 << true << false
                                            << 0 << false
                                            << u"status:相手方の終局処理が終了するまで暫くお待ち下さい。"_s;
        const QString p = uR"("eg_state":"proposed","proposer":1)"_s;
        QTest::newRow("proposer") << u"{%1,%2}"_s.arg(p, j) << 1 << true << false << 0 << true
                                  << u"status:相手方が終局案を確認しています。暫くお待ち下さい。"_s;
        QTest::newRow("to approve") << u"{%1,%2}"_s.arg(p, j) << 2 << true << false << 0 << true
                                    << u"status:承認・否認はボタンで行って下さい。"_s;
        QTest::newRow("watcher, proposed") << u"{%1,%2}"_s.arg(p, j) << 0 << true << false << 0 << false
                                           << u"status:承認・否認はボタンで行って下さい。"_s;
        // A running correction changes nothing for the proposer, who is still told to wait. In the
        // next row the corrector may mark the opponent's side even in the joint scene.
        QTest::newRow("proposer while corrected") << u"{%1,%2,\"correcting\":true}"_s.arg(p, j) << 1 << true << false
                                                  << 0 << true
                                                  << u"status:相手方が終局案を確認しています。暫くお待ち下さい。"_s;
        QTest::newRow("corrector") << u"{%1,%2,\"correcting\":true}"_s.arg(p, j) << 2 << false << false << 0 << true
                                   << u"dead 0,0 other"_s;
        QTest::newRow("request to resume") << uR"({"eg_state":"reopen_request"})"_s << 1 << true << false << 0
                                           << true << u"nothing"_s;
    }
    void taps()
    {
        QFETCH(QString, endgame);
        QFETCH(int, colour);
        QFETCH(bool, ownSide);
        QFETCH(bool, secondary);
        QFETCH(int, x);
        QFETCH(bool, calcMine);
        QFETCH(QString, tap);
        const GameState state = endgameState(endgame);
        // A negative x turns into an empty optional, the form in which egTap receives a press off
        // the board.
        const std::optional<Pt> point = x < 0 ? std::nullopt : std::optional(Pt{x, 0});
        QCOMPARE(tapText(realtime_game_screen::egTap(state, colour, ownSide, secondary, point, calcMine)), tap);
    }

    void setupTaps()
    {
        GameState state = endgameState(u"{}"_s);
        // The helper builds a game in negotiation, so the status is replaced before setupTap sees
        // it. The four checks cover white pressing, a press off the board, an occupied point and,
        // last, a free point pressed by black.
        state.status = u"setup"_s;
        QCOMPARE(tapText(realtime_game_screen::setupTap(state, 2, Pt{3, 3})), u"nothing"_s);
        QCOMPARE(tapText(realtime_game_screen::setupTap(state, 1, std::nullopt)), u"nothing"_s);
        QCOMPARE(tapText(realtime_game_screen::setupTap(state, 1, Pt{0, 0})), u"status:すでに石があります"_s);
        QCOMPARE(tapText(realtime_game_screen::setupTap(state, 1, Pt{3, 3})), u"handicap 3,3"_s);
    }

    // What each button and press writes on the game link.
    void sends()
    {
        GameLinkRig rig;
        QVERIFY(rig.listening);
        GameSetup setup;
        setup.size = 9;
        const QString game = rig.newGame(setup);
        RealtimeClient client(rig.url());
        LinkProbe probe(client);
        client.connect(game, 1, rig.black.name, rig.blackToken);
        // The presses begin once the probe has seen "online", so they go out over an established
        // link.
        QVERIFY(waitUntil([&] { return probe.statuses.contains(u"online"_s); }));
        // The order matches the expected frames below. EgAction::none comes last and has no
        // counterpart there: a frame written for it would land between decline_reopen and dead and
        // break the comparison.
        const QList<EgAction> actions{EgAction::propose,  EgAction::correct,      EgAction::eraseDead,
                                      EgAction::revise,   EgAction::soloStart,    EgAction::confirm,
                                      EgAction::admit,    EgAction::assent,       EgAction::startCorrect,
                                      EgAction::denyCalc, EgAction::reopen,       EgAction::decline,
                                      EgAction::none};
        // The false argument is the chosen side. Of these frames, erase_dead is the one that
        // carries it, as "own":false.
        for (EgAction action : actions)
            realtime_game_screen::sendEgAction(client, action, false);
        realtime_game_screen::sendTap(client, BoardTap{BoardTap::Kind::dead, QString(), 2, 3, false});
        realtime_game_screen::sendTap(client, BoardTap{BoardTap::Kind::teire, QString(), 4, 5, true});
        realtime_game_screen::sendTap(client, BoardTap{BoardTap::Kind::handicap, QString(), 6, 6});
        // A status tap is a message for the viewer and has no expected frame.
        realtime_game_screen::sendTap(client, BoardTap{BoardTap::Kind::status, u"x"_s});
        const QStringList expected{
            uR"({"type":"propose"})"_s,        uR"({"type":"correct","add":[],"remove":[]})"_s,
            uR"({"type":"erase_dead","own":false})"_s, uR"({"type":"revise"})"_s,
            uR"({"type":"solo_start"})"_s,     uR"({"type":"confirm"})"_s,
            uR"({"type":"admit"})"_s,          uR"({"type":"assent"})"_s,
            uR"({"type":"start_correct"})"_s,  uR"({"type":"deny_calc"})"_s,
            uR"({"type":"reopen"})"_s,         uR"({"type":"decline_reopen"})"_s,
            uR"({"type":"dead","x":2,"y":3,"own":false})"_s, uR"({"type":"teire","x":4,"y":5,"own":true})"_s,
            uR"({"type":"place_handicap","x":6,"y":6})"_s};
        // Twelve named actions and three board taps make 15 frames, and one more precedes them on
        // the link, so the wait is for 16. mid(1) then drops that first frame before comparing.
        QVERIFY(waitUntil([&] { return rig.frames(game).size() == expected.size() + 1; }));
        QCOMPARE(rig.frames(game).mid(1), expected);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp, so
// its generated code must be compiled in this same unit.
KORVANE_TEST(TestGameRoomEndgame)
#include "test_game_room_endgame.moc"
