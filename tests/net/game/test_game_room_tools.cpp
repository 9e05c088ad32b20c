/*
 * Feeds small room situations to the functions in realtime_game_screen and checks which buttons a
 * game room offers and who may chat. strip_data() lists the situations, strip() turns one row into
 * a ToolStripInputs, and toolText() flattens the answer into one string that can be compared at
 * once. Button colours and actions do not show in that string, so buttonColoursAndActions()
 * compares them separately, and rules() calls the smaller rule functions directly. States are
 * parsed from short JSON strings, so no session or server is needed. QTest pairs a slot with its
 * _data slot by name, so the two must be renamed together.
 */
#include "net/game/game_room_tools.h"
#include "net/game/game_state.h"
#include "support/game_state_json.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QStringList>
#include <QTest>

namespace {

// The strip as "label+" (enabled) or "label-" (disabled), joined by spaces.
QString toolText(const QList<realtime_game_screen::ToolButton>& buttons)
{
    // The order of the buttons is kept, so the comparison notices a moved button as well as a
    // missing one or a wrong enabled flag.
    QStringList parts;
    for (const realtime_game_screen::ToolButton& b : buttons)
        parts << b.label + (b.enabled ? u'+' : u'-');
    return parts.join(u' ');
}

}  // namespace

class TestGameRoomTools : public QObject {
    Q_OBJECT
private slots:
    void strip_data()
    {
        // 1 is black and 2 is white at the board. 0 watches, and so does the 5 used in one row.
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("state");  // empty: no state yet
        QTest::addColumn<QString>("memberType");
        QTest::addColumn<QString>("room");
        // Goes to lobbyGiven. Without it an observer's ロビー button stays in the strip but is
        // disabled.
        QTest::addColumn<bool>("lobby");
        QTest::addColumn<bool>("lesson");
        QTest::addColumn<bool>("extending");
        QTest::addColumn<int>("canPost");  // -1 form not loaded, 0 no, 1 yes
        QTest::addColumn<QString>("strip");

        const QString official = QStringLiteral("公式対局室");
        // Before the first state a player sees a single disabled button, while an observer already
        // gets the full set of six with just ロビー and 退席 usable.
        QTest::newRow("player before the first state")
            << 1 << QString() << "regular" << official << true << false << false << 1 << "退席-";
        QTest::newRow("observer before the first state")
            << 0 << QString() << "regular" << official << true << false << false << 1
            << "検討- 再生- 転送- 保存- ロビー+ 退席+";
        QTest::newRow("observer, no way to the lobby")
            << 5 << QString() << "regular" << official << false << false << false << 1
            << "検討- 再生- 転送- 保存- ロビー- 退席+";
        // Base case for the next two rows, which change canPost alone: both -1 and 0 switch 転送 off
        // and leave the other five buttons as they are.
        QTest::newRow("regular observer, official room, form allows posting")
            << 0 << R"({"status":"playing","room":0})" << "regular" << official << true << false << false << 1
            << "検討+ 再生+ 転送+ 保存+ ロビー+ 退席+";
        QTest::newRow("regular observer, form not loaded")
            << 0 << R"({"status":"playing","room":0})" << "regular" << official << true << false << false << -1
            << "検討+ 再生+ 転送- 保存+ ロビー+ 退席+";
        QTest::newRow("regular observer, form refuses posting")
            << 0 << R"({"status":"playing","room":0})" << "regular" << official << true << false << false << 0
            << "検討+ 再生+ 転送- 保存+ ロビー+ 退席+";
        // Being in room 1 gives a free observer 検討 and 再生 but neither 転送 nor 保存. In room 0, the
        // next row, those two go off as well.
        QTest::newRow("free observer in the free room")
            << 0 << R"({"status":"playing","room":1})" << "free" << "自由対局室" << true << false << false << 1
            << "検討+ 再生+ 転送- 保存- ロビー+ 退席+";
        QTest::newRow("free observer elsewhere")
            << 0 << R"({"status":"playing","room":0})" << "free" << official << true << false << false << 1
            << "検討- 再生- 転送- 保存- ロビー+ 退席+";
        // The form allows posting here, yet 転送 is off because of the room; 保存 stays on, unlike for
        // the free member above.
        QTest::newRow("regular observer in the free room never transfers")
            << 0 << R"({"status":"playing","room":1})" << "regular" << "自由対局室" << true << false << false << 1
            << "検討+ 再生+ 転送- 保存+ ロビー+ 退席+";
        // Outside its home rooms a mail member keeps 検討 and 再生, which a free member loses, but not
        // 転送 and 保存.
        QTest::newRow("mail member watching in room 0")
            << 0 << R"({"status":"playing","room":0})" << "mail_member" << official << true << false << false << 1
            << "検討+ 再生+ 転送- 保存- ロビー+ 退席+";
        // The room name still says the official room; the number 7 in the state decides, and it
        // counts as a home room for this member type.
        QTest::newRow("mail member watching in a correspondence room")
            << 0 << R"({"status":"playing","room":7})" << "mail_member" << official << true << false << false << 1
            << "検討+ 再生+ 転送+ 保存+ ロビー+ 退席+";
        QTest::newRow("porume member watching in the porume room")
            << 0 << R"({"status":"playing","room":3})" << "porume_member" << official << true << false << false
            << 1 << "検討+ 再生+ 転送+ 保存+ ロビー+ 退席+";
        QTest::newRow("observer without a member type")
            << 0 << R"({"status":"playing","room":0})" << "" << official << true << false << false << 1
            << "検討- 再生- 転送- 保存- ロビー+ 退席+";

        // "pressed" lists the colours that have already pressed start. Colour 1 is not in [2], so
        // 開始 is enabled; in the next row colour 2 is, so it is disabled.
        QTest::newRow("pregame, not pressed")
            << 1 << R"({"status":"pregame","start":{"pressed":[2]}})" << "regular" << official << true << false
            << false << 1 << "開始+ ロビー+ 退席-";
        QTest::newRow("pregame, pressed")
            << 2 << R"({"status":"pregame","start":{"pressed":[2]}})" << "regular" << official << true << false
            << false << 1 << "開始- ロビー+ 退席-";
        // Nobody has pressed here, but enabled:false in the state is enough to block 開始.
        QTest::newRow("pregame, start not enabled")
            << 1 << R"({"status":"pregame","start":{"enabled":false}})" << "regular" << official << true << false
            << false << 1 << "開始- ロビー+ 退席-";
        // During setup 定型 belongs to black. White's strip lacks the button altogether instead of
        // showing it disabled.
        QTest::newRow("setup, black") << 1 << R"({"status":"setup"})" << "regular" << official << true << false
                                      << false << 1 << "定型+ ロビー+ 退席-";
        QTest::newRow("setup, white") << 2 << R"({"status":"setup"})" << "regular" << official << true << false
                                      << false << 1 << "ロビー+ 退席-";

        // パス, 裁定 and 投了 follow the turn, as the next row shows. 無勝負 stays off in this room even on
        // the member's own turn.
        QTest::newRow("playing, my turn")
            << 1 << R"({"status":"playing","turn":1,"room":0})" << "regular" << official << true << false << false
            << 1 << "パス+ 裁定+ 無勝負- 投了+ 検討- ロビー+ 退席-";
        QTest::newRow("playing, the opponent's turn")
            << 1 << R"({"status":"playing","turn":2,"room":0})" << "regular" << official << true << false << false
            << 1 << "パス- 裁定- 無勝負- 投了- 検討- ロビー+ 退席-";
        // The turn is the member's own, but waiting for a late player switches the turn buttons
        // off all the same.
        QTest::newRow("playing, a late player awaited")
            << 1 << R"({"status":"playing","turn":1,"late":{"waiting":true}})" << "regular" << official << true
            << false << false << 1 << "パス- 裁定- 無勝負- 投了- 検討- ロビー+ 退席-";
        // Room 2 lets a player open 検討 during the game; in the other playing rows it is disabled.
        QTest::newRow("playing in the friendly room: the study opens")
            << 2 << R"({"status":"playing","turn":2,"room":2})" << "regular" << "交遊対局室" << true << false
            << false << 1 << "パス+ 裁定+ 無勝負- 投了+ 検討+ ロビー+ 退席-";
        // In room 1 裁定 stays off even on the member's own turn, while パス and 投了 are on.
        QTest::newRow("playing in a room without arbitration")
            << 1 << R"({"status":"playing","turn":1,"room":1})" << "regular" << "自由対局室" << true << false
            << false << 1 << "パス+ 裁定- 無勝負- 投了+ 検討- ロビー+ 退席-";
        // lesson_pro is white, so colour 1 is the student and gets ＋10分. It is white's turn, yet
        // 無勝負 is enabled: in the lesson room it does not wait for the turn.
        QTest::newRow("lesson room, student, teacher white")
            << 1 << R"({"status":"playing","turn":2,"room":6,"conds":{"lesson_pro":"white"}})" << "regular"
            << "指導対局室" << true << true << false << 1 << "パス- 裁定- 無勝負+ 投了- ＋10分+ 検討- ロビー+ 退席-";
        // While an extension runs the button stays in place, disabled. In the two rows after this
        // one it is left out entirely, once because the member is the teacher and once because
        // lesson is false.
        QTest::newRow("lesson room, extension under way")
            << 1 << R"({"status":"playing","turn":2,"room":6,"conds":{"lesson_pro":"white"}})" << "regular"
            << "指導対局室" << true << true << true << 1 << "パス- 裁定- 無勝負+ 投了- ＋10分- 検討- ロビー+ 退席-";
        QTest::newRow("lesson room, the teacher has no extension")
            << 2 << R"({"status":"playing","turn":2,"room":6,"conds":{"lesson_pro":"white"}})" << "regular"
            << "指導対局室" << true << true << false << 1 << "パス+ 裁定- 無勝負+ 投了+ 検討- ロビー+ 退席-";
        QTest::newRow("lesson room, no extension offered by the host")
            << 1 << R"({"status":"playing","turn":2,"room":6,"conds":{"lesson_pro":"white"}})" << "regular"
            << "指導対局室" << true << false << false << 1 << "パス- 裁定- 無勝負+ 投了- 検討- ロビー+ 退席-";
        // An open offer blocks 無勝負, which the other lesson rows have enabled. There is no ＋10分
        // because lesson is false.
        QTest::newRow("lesson room, no-result offer pending")
            << 1 << R"({"status":"playing","turn":1,"room":6,"no_result_offer":2})" << "regular" << "指導対局室"
            << true << false << false << 1 << "パス+ 裁定- 無勝負- 投了+ 検討- ロビー+ 退席-";

        // Here and in "calculated" even ロビー is gone, although the host gave a way to the lobby.
        QTest::newRow("negotiation") << 1 << R"({"status":"negotiation"})" << "regular" << official << true << false
                                     << false << 1 << "退席-";
        QTest::newRow("calculated") << 2 << R"({"status":"calculated"})" << "regular" << official << true << false
                                    << false << 1 << "退席-";
        // Once the game is finished a player may leave, and 投稿 takes the place of the playing
        // buttons. The rows below turn 投稿 off by room or by member type.
        QTest::newRow("finished, posting allowed")
            << 1 << R"({"status":"finished","room":0})" << "regular" << official << true << false << false << 1
            << "検討+ 投稿+ ロビー+ 退席+";
        QTest::newRow("finished in the free room")
            << 1 << R"({"status":"finished","room":1})" << "regular" << "自由対局室" << true << false << false << 1
            << "検討+ 投稿- ロビー+ 退席+";
        // A mail member who played may post from room 0, although one who merely watched there
        // could not transfer.
        QTest::newRow("finished, mail member player outside the free room")
            << 2 << R"({"status":"finished","room":0})" << "mail_member" << official << true << false << false << 1
            << "検討+ 投稿+ ロビー+ 退席+";
        QTest::newRow("finished, free member") << 1 << R"({"status":"finished","room":0})" << "free" << official
                                               << true << false << false << 1 << "検討+ 投稿- ロビー+ 退席+";
        // Neither the state nor the name tells the room, and an unknown room does not allow
        // posting.
        QTest::newRow("finished, unknown room")
            << 1 << R"({"status":"finished"})" << "regular" << "どこか" << true << false << false << 1
            << "検討+ 投稿- ロビー+ 退席+";
    }
    void strip()
    {
        QFETCH(int, colour);
        QFETCH(QString, state);
        QFETCH(QString, memberType);
        QFETCH(QString, room);
        QFETCH(bool, lobby);
        QFETCH(bool, lesson);
        QFETCH(bool, extending);
        QFETCH(int, canPost);
        QFETCH(QString, strip);

        // A row with a state that fails to parse would otherwise run as "no state yet" and be
        // compared with the wrong strip, so the QVERIFY below stops it.
        const std::optional<GameState> game = state.isEmpty() ? std::nullopt : stateWithFields(state);
        QVERIFY(state.isEmpty() || game);
        realtime_game_screen::ToolStripInputs in;
        in.color = colour;
        // Points into the local optional, which therefore has to outlive the toolStrip() call.
        in.state = game ? &*game : nullptr;
        in.memberType = memberType;
        in.roomName = room;
        in.lobbyGiven = lobby;
        in.lessonExtendGiven = lesson;
        in.extending = extending;
        // -1 becomes an empty optional, 0 becomes false and 1 becomes true, so "not loaded" stays
        // distinct from "refused".
        in.communityCanPost = canPost < 0 ? std::nullopt : std::optional<bool>(canPost == 1);
        QCOMPARE(toolText(realtime_game_screen::toolStrip(in)), strip);
    }

    void buttonColoursAndActions()
    {
        // The student's seat in the lesson room gives the longest strip, eight buttons. Enabled
        // flags are not compared here, so whose turn it is does not matter.
        const std::optional<GameState> game = stateWithFields(R"({"status":"playing","turn":1,"room":6,
            "conds":{"lesson_pro":"white"}})");
        realtime_game_screen::ToolStripInputs in;
        in.color = 1;
        in.state = &*game;
        in.roomName = QStringLiteral("指導対局室");
        in.lessonExtendGiven = true;
        using realtime_game_screen::ToolAction;
        const QList<realtime_game_screen::ToolButton> strip = realtime_game_screen::toolStrip(in);
        // Must come before the loop: QCOMPARE leaves the slot on failure, which keeps expected[i]
        // in range.
        QCOMPARE(strip.size(), 8);
        const QList<std::pair<quint32, ToolAction>> expected{
            {0xFF37474F, ToolAction::pass},        {0xFF1C1C1C, ToolAction::arbitration},
            {0xFF1C1C1C, ToolAction::noResultOffer}, {0xFF6D3540, ToolAction::resign},
            {0xFF546E7A, ToolAction::lessonExtend}, {0xFF37474F, ToolAction::openReview},
            {0xFF546E7A, ToolAction::lobby},        {0xFF1C1C1C, ToolAction::leave},
        };
        for (int i = 0; i < strip.size(); ++i) {
            QCOMPARE(strip[i].colour, expected[i].first);
            QCOMPARE(strip[i].action, expected[i].second);
        }

        const std::optional<GameState> over = stateWithFields(R"({"status":"finished"})");
        // The same inputs are used again with just the state exchanged. The 検討 button now carries
        // pushReview, where during the game it carried openReview.
        in.state = &*over;
        const QList<realtime_game_screen::ToolButton> after = realtime_game_screen::toolStrip(in);
        QCOMPARE(after[0].action, ToolAction::pushReview);
        QCOMPARE(after[1].action, ToolAction::webPost);
        QCOMPARE(after[1].colour, 0xFF37474Fu);
    }

    void chatPermission_data()
    {
        // A permission that is given wins over member type and room: 0 closes the chat for a
        // regular member, 1 opens it for a free member in room 0. Without one, the free member can
        // write in room 1 and is read-only in room 0 or an unknown room.
        QTest::addColumn<int>("permission");  // -1 none, 0 false, 1 true
        QTest::addColumn<QString>("memberType");
        QTest::addColumn<int>("room");  // -1 unknown
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("free member in the free room, no permission") << -1 << "free" << 1 << false;
        QTest::newRow("free member elsewhere, no permission") << -1 << "free" << 0 << true;
        QTest::newRow("free member in an unknown room") << -1 << "free" << -1 << true;
        QTest::newRow("regular member, no permission") << -1 << "regular" << 0 << false;
        QTest::newRow("closed for everybody") << 0 << "regular" << 1 << true;
        QTest::newRow("open for everybody") << 1 << "free" << 0 << false;
    }
    void chatPermission()
    {
        QFETCH(int, permission);
        QFETCH(QString, memberType);
        QFETCH(int, room);
        QFETCH(bool, readOnly);
        QCOMPARE(realtime_game_screen::chatReadOnly(permission < 0 ? std::nullopt : std::optional<bool>(permission == 1),
                                                    memberType, room < 0 ? std::nullopt : std::optional<int>(room)),
                 readOnly);
    }

    void rules()
    {
        // A missing member type is accepted in room 1, as a free member is, and refused when the
        // room is unknown too.
        QVERIFY(realtime_game_screen::observerToolsEnabled(QStringLiteral("regular"), 0));
        QVERIFY(!realtime_game_screen::observerToolsEnabled(QStringLiteral("free"), 0));
        QVERIFY(realtime_game_screen::observerToolsEnabled(QStringLiteral("free"), 1));
        QVERIFY(realtime_game_screen::observerToolsEnabled(QString(), 1));
        QVERIFY(!realtime_game_screen::observerToolsEnabled(QString(), std::nullopt));
        // 5 and 8 are inside the mail member's home rooms and 0 is outside. An unknown room counts
        // as home here, the opposite of how observerToolsEnabled() treats it for a missing type.
        QVERIFY(KvMember::inHomeRoom(QStringLiteral("mail_member"), 5));
        QVERIFY(KvMember::inHomeRoom(QStringLiteral("mail_member"), 8));
        QVERIFY(!KvMember::inHomeRoom(QStringLiteral("mail_member"), 0));
        QVERIFY(KvMember::inHomeRoom(QStringLiteral("mail_member"), std::nullopt));
        QVERIFY(!KvMember::inHomeRoom(QStringLiteral("porume_member"), 2));
        QVERIFY(KvMember::inHomeRoom(QStringLiteral("regular"), 7));
        // The number in the state wins over the room name. With no state the name is looked up,
        // and a name that is not known gives no value.
        const std::optional<GameState> inRoom3 = stateWithFields(R"({"room":3})");
        QCOMPARE(realtime_game_screen::gameRoomType(QStringLiteral("公式対局室"), &*inRoom3), 3);
        QCOMPARE(realtime_game_screen::gameRoomType(QStringLiteral("交遊対局室"), nullptr), 2);
        QCOMPARE(realtime_game_screen::gameRoomType(QStringLiteral("どこか"), nullptr), std::nullopt);
        // With no state yet a watcher may leave and a seated player may not, which matches the
        // first rows of strip_data().
        QVERIFY(realtime_game_screen::canLeaveGame(0, nullptr));
        QVERIFY(!realtime_game_screen::canLeaveGame(1, nullptr));
    }
};

// The moc include below has to follow the class, because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same translation unit.
KORVANE_TEST(TestGameRoomTools)
#include "test_game_room_tools.moc"
