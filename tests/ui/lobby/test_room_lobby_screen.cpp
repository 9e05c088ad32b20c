/*
 * Runs the lobby screen against a local service and checks what it sends, what it holds in its
 * state and what its tables, snack bar, banner and dialogs show. Changes to the service's
 * residents reach the screen with its next poll, so those tests move a manual clock by ten seconds
 * and wait for the result. Other messages are pushed down the member's line, or emitted from the
 * screen's link where a test needs an exact list or moment. Where a manual clock is used it is
 * declared before the rig, so it outlives the screen's timers.
 */
#include "localservice/lobby_residents.h"
#include "net/lobby/lobby_client.h"
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/lobby/lobby_app_bar.h"
#include "ui/lobby/lobby_list_panel.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"
#include "ui/lobby/lobby_rig.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

const QString kScreenSeatReady = QStringLiteral("着座は、対局開始の定刻５分前です。");
// Expected for a seat notice that names room 6; the text above is expected for one that names no
// room.
const QString kScreenLessonSeat = QStringLiteral("指導対局の座席ができました。着座は、指導開始の５分前です。");

QString screenSnack(LobbyRig& rig)
{
    return rig.navigator->snackBar()->currentText();
}

// The conditions of the last "set_conds" the service received.
Json screenLastConds(LobbyRig& rig)
{
    // A null value comes back both when no such request was received and when it carried no
    // conditions. The member pointer leads into the local message, so the result is returned as a
    // copy.
    const std::optional<LocalRequest> sent = rig.service.faults().last(QStringLiteral("/lobby/set_conds"));
    if (!sent)
        return Json();
    const Json message = sent->json();
    const Json* conds = kvjson::member(message, "conds");
    return conds ? *conds : Json();
}

// A resident's roster entry.
Json screenMember(const QString& uid, const QString& status = QStringLiteral("online"))
{
    // The uid is the identity: adding a member with a uid already present changes that resident.
    // The tests use this to switch someone from online to away.
    Json p = Json::object();
    p["uid"] = kvjson::fromQString(uid);
    p["name"] = kvjson::fromQString(QStringLiteral("名") + uid);
    p["status"] = kvjson::fromQString(status);
    p["kaikyu"] = 40;
    return p;
}

// Adding a game with a known number updates it as well. A finished game keeps its row but is no
// longer counted in the panel's title.
Json screenGame(qint64 id, qint64 moves = 10, bool finished = false)
{
    Json g = Json::object();
    g["game"] = id;
    g["white"] = "白さん";
    g["black"] = "黒さん";
    g["moves"] = moves;
    g["finished"] = finished;
    return g;
}

// Taps the row with that key in a list (scrolled into sight first).
bool screenTap(LobbyTable* table, const QString& key)
{
    return LobbyRig::tap(table, key);
}

}  // namespace

class TestRoomLobbyScreen : public QObject {
    Q_OBJECT
private slots:
    void startUpSendsOnlineConditionsListGames()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // From the line that stood: a slow first line may have been given up and opened again.
        const QStringList all = rig.service.lobby().receivedTypes();
        const QStringList received = all.mid(all.lastIndexOf(QStringLiteral("online")));
        QVERIFY(received.size() >= 4);
        // The order matters: the line is opened first, then the conditions are set, and the roster
        // and the games are asked for after that.
        QCOMPARE(received.mid(0, 4), (QStringList{"online", "set_conds", "list", "games"}));
        // The online message names the room and the study span; the games ask for the room.
        const Json online = rig.service.faults().last(QStringLiteral("/lobby/online"))->json();
        QCOMPARE(online["room"].get<qint64>(), 0);
        QCOMPARE(online["review_span"].get<qint64>(), 18);
        QCOMPARE(rig.service.faults().last(QStringLiteral("/lobby/games"))->json()["room"].get<qint64>(), 0);
        // The member's record from the standings.
        QTRY_COMPARE(rig.screen->state()._recWins, 10 + rig.user.id);
        // Read without a wait of its own, so the losses have to arrive together with the wins.
        QCOMPARE(rig.screen->state()._recLosses, 5 + rig.user.id % 3);
    }

    void pollsEveryTenSecondsUnlessBoardsAreOpen()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.enter());
        const int lists = rig.received(QStringLiteral("list"));
        const int games = rig.received(QStringLiteral("games"));

        // One millisecond short of the period. The real wait that follows gives a request sent too
        // early time to reach the service before the count is compared.
        clock.advance(9'999);
        QTest::qWait(50);
        QCOMPARE(rig.received(QStringLiteral("list")), lists);
        clock.advance(1);
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
        QVERIFY(rig.receives(QStringLiteral("games"), games + 1));
        // Within one poll the roster is asked for before the games.
        QCOMPARE(rig.service.lobby().receivedTypes().mid(rig.service.lobby().receivedTypes().size() - 2),
                 (QStringList{"list", "games"}));

        // The playing host is open: both requests wait.
        rig.screen->setBoardsOpen(true);
        // Three full periods pass with the boards open, and neither count may move.
        clock.advance(30'000);
        QTest::qWait(50);
        QCOMPARE(rig.received(QStringLiteral("list")), lists + 1);
        QCOMPARE(rig.received(QStringLiteral("games")), games + 1);
        rig.screen->setBoardsOpen(false);
        // Closing the boards lets the polls go on: one more period is enough for the next roster
        // and games requests.
        clock.advance(10'000);
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 2));
        QVERIFY(rig.receives(QStringLiteral("games"), games + 2));
    }

    void ownClassAdjustsTheConditionsOnce()
    {
        ManualClock clock;
        LobbyRig rig;
        // The steps are taken one by one here because the member's class has to be set at the
        // service before the screen opens and gets its first roster.
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.service.lobby().residents().setMemberFields(rig.uid(), Json{{"kaikyu", 100}});
        rig.open();
        QVERIFY(rig.started());
        // The start sends the room's defaults, the first roster the member's sizes.
        QTRY_COMPARE(rig.received(QStringLiteral("set_conds")), 2);
        // Class 100 gives the order 13, 19, 9 with 13 preferred. The screen's own state must hold
        // just what was sent.
        Json conds = screenLastConds(rig);
        QCOMPARE(kvjson::dump(conds["size_priority"]), std::string("[13,19,9]"));
        QCOMPARE(conds["size"].get<qint64>(), 13);
        QCOMPARE(conds["size_mode"].get<std::string>(), std::string("prefer"));
        QCOMPARE(kvjson::dump(rig.screen->state()._conds), kvjson::dump(conds));

        // The same roster again: nothing more.
        const int lists = rig.received(QStringLiteral("list"));
        clock.advance(10'000);
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
        // A further set of conditions would come as an answer to the roster, so some real time is
        // left for it before the count is checked.
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("set_conds")), 2);

        // A new class moves the sizes once more.
        rig.service.lobby().residents().setMemberFields(rig.uid(), Json{{"kaikyu", 20}});
        // The change at the service is seen with the next roster. Class 20 leaves 19 as the one
        // size, and the mode turns from "prefer" to "designate".
        clock.advance(10'000);
        QTRY_COMPARE(rig.received(QStringLiteral("set_conds")), 3);
        conds = screenLastConds(rig);
        QCOMPARE(kvjson::dump(conds["size_priority"]), std::string("[19,19,19]"));
        QCOMPARE(conds["size_mode"].get<std::string>(), std::string("designate"));
    }

    void closingEndsPollsAndLink()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.enter());
        QCOMPARE(rig.service.lobby().connectionCount(), 1);
        rig.navigator->removePage(rig.screen);
        QTRY_COMPARE(rig.service.lobby().connectionCount(), 0);
        // Counted after the connection has gone, so a message that was still on its way during the
        // close does not spoil the comparison.
        const int received = int(rig.service.lobby().receivedTypes().size());
        // Six poll periods. A timer left running would send again or still be pending on the clock
        // at the end.
        clock.advance(60'000);
        QTest::qWait(50);
        QCOMPARE(int(rig.service.lobby().receivedTypes().size()), received);
        QTRY_COMPARE(clock.pendingTimers(), 0);
    }

    void eventsAfterTheCloseAreDropped()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Fetched while the page is open. The signals below are emitted before the page is
        // removed, but handled after it.
        LobbyClient* link = rig.screen->state()._lobby;
        // Events already on their way when the page leaves.
        emit link->movedRoom(2);
        emit link->seatReady(QStringLiteral("5"));
        emit link->lessonNotice(QStringLiteral("お知らせ"));
        emit link->errors(QStringLiteral("エラー"));
        QList<LobbyPlayer> nobody;
        emit link->players(nobody, {});
        // The pointer turns null if the page is deleted, so the check further down proves that the
        // state can still be read.
        QPointer<RoomLobbyScreen> screen = rig.screen;
        // The count to hold on to: the emitted roster is empty and would clear the list if it were
        // taken in.
        const qsizetype players = screen->state()._players.size();
        rig.navigator->removePage(screen);
        // The events arrive; the page is gone from the navigator but not yet deleted.
        QCoreApplication::processEvents();
        QVERIFY(screen);
        QCOMPARE(screen->state()._room, QStringLiteral("公式対局室"));
        QCOMPARE(screen->state()._players.size(), players);
        // The page may be deleted while these events run, so from here on the navigator alone is
        // looked at.
        spinEvents();
        QVERIFY(screenSnack(rig).isEmpty());
        QVERIFY(!openDialog(rig.navigator.get()));
    }

    void movedRoom_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("notice");
        // The service names a room by number, and the screen finds its name in the catalogue. Room
        // 2 is known and differs from the present one, so the name, the title and the notice
        // change. Room 0 is where the member already is, and 77 has no entry, so both leave the
        // screen as it was without a notice.
        QTest::newRow("another room") << 2 << QStringLiteral("交遊対局室")
                                      << QStringLiteral("ご対局の 交遊対局室 へお移りしました（入室一覧とチャットは、"
                                                        "この室のものでございます）。");
        QTest::newRow("the same room") << 0 << QStringLiteral("公式対局室") << QString();
        QTest::newRow("a room the catalogue lacks") << 77 << QStringLiteral("公式対局室") << QString();
    }
    void movedRoom()
    {
        QFETCH(int, to);
        QFETCH(QString, room);
        QFETCH(QString, notice);
        LobbyRig rig;
        QVERIFY(rig.enter());
        QVERIFY(rig.service.lobby().moveRoom(rig.uid(), to));
        // In two of the three cases nothing should happen, and there is no change to wait for. A
        // fixed wait gives a wrong move time to show.
        QTest::qWait(100);
        spinEvents();
        QCOMPARE(rig.screen->state()._room, room);
        QCOMPARE(screenSnack(rig), notice);
        QCOMPARE(rig.screen->appBar()->title(), QStringLiteral("コルヴァン － ") + room);
    }

    void rowsFollowTheRoom()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // The same record is sent in three rooms. Its row has to differ from room to room, so a
        // row cannot be kept on the strength of an unchanged record alone.
        LobbyPlayer seeker;
        seeker.uid = QStringLiteral("r1");
        seeker.name = QStringLiteral("a");
        seeker.status = QStringLiteral("seeking");
        seeker.seeking = true;
        seeker.cond = QStringLiteral("fit");
        const QList<LobbyPlayer> roster{seeker};
        LobbyClient* link = rig.screen->state()._lobby;
        LobbyTableModel* rows = rig.screen->rosterPanel()->table()->model();
        const auto condOfSeeker = [&] {
            // While the row is not there the text is empty, and the waiting comparison simply
            // tries again.
            const int at = rows->indexOf(QStringLiteral("roster-r1"));
            return at < 0 ? QString() : rows->row(at).cells.at(4).text();
        };
        emit link->players(roster, {});
        QTRY_COMPARE(condOfSeeker(), QStringLiteral("適合"));
        // The same member in a room that is not rated.
        emit link->movedRoom(2);
        QTRY_COMPARE(rig.screen->state()._room, QStringLiteral("交遊対局室"));
        emit link->players(roster, {});
        QTRY_COMPARE(condOfSeeker(), QStringLiteral("適合※"));
        // And in a professional room, with fewer columns.
        emit link->movedRoom(9);
        QTRY_COMPARE(rig.screen->state()._room, QStringLiteral("イベント対局"));
        emit link->players(roster, {});
        QTRY_COMPARE(rows->rowCount(), 1);
        // In room 9 the row has five cells in all.
        QTRY_COMPARE(rows->row(0).cells.size(), 5);
    }

    // What the link tells of a roster's origin stands in for comparing records only for
    // the list the rows were made from: an origin naming another list, places of another
    // length, no serial, or a list held with a member twice, is compared record by record.
    void originsThatCannotVouchAreCompared_data()
    {
        QTest::addColumn<QStringList>("held");  // "uid" or "uid:status", in order
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<quint64>("basis");
        QTest::addColumn<QList<qint32>>("from");
        const QStringList ab{"a", "b"};
        const QStringList changed{"a:away", "b"};
        // The places claim that both members are unchanged although a is now away. They were
        // counted from list 4 while list 5 is held, so believing them would leave a shown as
        // online.
        QTest::newRow("another basis") << ab << quint64(5) << changed << quint64(4) << QList<qint32>{0, 1};
        // One place for two records does not say which record it belongs to, so b and a are both
        // looked at.
        QTest::newRow("places of another length") << ab << quint64(5) << changed << quint64(5) << QList<qint32>{0};
        // Serial 0 stands for no serial. The basis is 0 too, but two lists without a serial must
        // not count as the same one.
        QTest::newRow("no serial") << ab << quint64(0) << changed << quint64(0) << QList<qint32>{0, 1};
        // The held list has a as online and as away. Its places cannot be matched surely to the
        // rows made from it, so place 0 is not enough to keep a row.
        QTest::newRow("a member twice in the list held")
            << QStringList{"a", "a:away"} << quint64(5) << ab << quint64(5) << QList<qint32>{0, -1};
        // The counter-case: basis, length and places fit and the records are the same, so taking
        // over the rows gives the right result too.
        QTest::newRow("vouched, the same list again") << ab << quint64(5) << ab << quint64(5) << QList<qint32>{0, 1};
    }
    void originsThatCannotVouchAreCompared()
    {
        QFETCH(QStringList, held);
        QFETCH(quint64, serial);
        QFETCH(QStringList, next);
        QFETCH(quint64, basis);
        QFETCH(QList<qint32>, from);
        LobbyRig rig;
        QVERIFY(rig.enter());
        LobbyClient* link = rig.screen->state()._lobby;
        LobbyTableModel* model = rig.screen->rosterPanel()->table()->model();
        const auto roster = [](const QStringList& entries) {
            QList<LobbyPlayer> players;
            for (const QString& entry : entries) {
                LobbyPlayer p;
                // "a:away" becomes uid a with status away; a plain "b" has no second part and is
                // online.
                p.uid = entry.section(u':', 0, 0);
                p.name = p.uid;
                p.status = entry.contains(u':') ? entry.section(u':', 1) : QStringLiteral("online");
                players << p;
            }
            return players;
        };
        // The first list sets what is held, under the serial of the test row. Its own basis is 0
        // with no places, so it vouches for nothing.
        emit link->players(roster(held), LobbyListOrigin{serial, 0, {}});
        QTRY_COMPARE(rig.screen->state()._players.size(), held.size());
        emit link->players(roster(next), LobbyListOrigin{serial + 1, basis, from});
        QTRY_COMPARE(rig.screen->state()._players, roster(next));
        QCOMPARE(model->rowCount(), next.size());
        // Each shown row is compared with one made afresh from the new record, so a row wrongly
        // kept from the first list is found even where its key is right.
        for (qsizetype i = 0; i < next.size(); ++i)
            QVERIFY(model->row(int(i)) == room_lobby_screen::rosterRow(roster(next)[i], rig.screen->roomId(), false, false));
    }

    void seatReadyAsksForTheGames()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        const int games = rig.received(QStringLiteral("games"));
        // The message names no room, so the ordinary notice is expected. The games are asked for
        // because of the notice, without waiting for the next poll.
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), Json{{"type", "event_seat_ready"}, {"game", 12}}));
        QVERIFY(rig.receives(QStringLiteral("games"), games + 1));
        QCOMPARE(screenSnack(rig), kScreenSeatReady);
    }

    void lessonSeatNoticesAreSpaced()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Room 6 makes this a lesson seat, with its own text and a limit on how often that text is
        // shown.
        const Json seat{{"type", "event_seat_ready"}, {"game", 12}, {"room", 6}};
        const int games = rig.received(QStringLiteral("games"));
        const auto seatAndCount = [&](int expectedGames) {
            const bool sent = rig.service.lobby().sendTo(rig.uid(), seat);
            return sent && rig.receives(QStringLiteral("games"), expectedGames);
        };
        QVERIFY(seatAndCount(games + 1));
        QCOMPARE(screenSnack(rig), kScreenLessonSeat);
        // The first notice is taken away, so an empty snack bar after the next message shows that
        // the second notice was held back.
        rig.navigator->snackBar()->dismissCurrent();
        clock.advance(10'000);
        QVERIFY(seatAndCount(games + 2));
        spinEvents();
        QVERIFY(screenSnack(rig).isEmpty());
        // Now 31 seconds after the first notice, and the text is shown again. At 10 seconds it was
        // still held back.
        clock.advance(21'000);
        QVERIFY(seatAndCount(games + 3));
        spinEvents();
        QCOMPARE(screenSnack(rig), kScreenLessonSeat);
    }

    void seekStatusFollowsTheLink()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // The message names no room, so the seek is booked for the room the member is in, here 0.
        // The "cancel_ok" below empties the list of rooms again.
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), Json{{"type", "queued"}}));
        QTRY_VERIFY(rig.screen->state()._seeking);
        QCOMPARE(rig.screen->state()._seekRooms, QList<qint64>{0});
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), Json{{"type", "cancel_ok"}}));
        QTRY_VERIFY(!rig.screen->state()._seeking);
        QCOMPARE(rig.screen->state()._seekRooms, QList<qint64>{});
        // The list's own seek rooms decide in the end.
        Json list{{"type", "list"}, {"players", Json::array()}, {"my_seek_rooms", {2, 0, 2}}};
        // Rooms 2, 0, 2 become 2, 0: a repeated room is kept once, and the order of first
        // appearance stays.
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), list));
        QTRY_VERIFY(rig.screen->state()._seeking);
        QCOMPARE(rig.screen->state()._seekRooms, (QList<qint64>{2, 0}));
    }

    void bigListsUpdateInPlace()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        LobbyResidents& residents = rig.service.lobby().residents();
        for (int n = 0; n < 500; ++n)
            residents.addMember(0, screenMember(QStringLiteral("r%1").arg(n)));
        // The games get the numbers 1000 to 1199 in order, so a game's row is its number less
        // 1000. The row checks below rest on this.
        for (int n = 0; n < 200; ++n)
            residents.addGame(0, screenGame(1000 + n));
        // The residents' games stand still: only the changes made below reach the list.
        rig.service.residentGames().setPlaying(false);
        rig.open();
        QVERIFY(rig.started());
        LobbyTable* roster = rig.screen->rosterPanel()->table();
        LobbyTable* games = rig.screen->gamesPanel()->table();
        // The 500 residents and the signed-in member make 501 rows.
        QTRY_COMPARE(roster->model()->rowCount(), 501);
        QTRY_COMPARE(games->model()->rowCount(), 200);
        QCOMPARE(rig.screen->rosterPanel()->title(), QStringLiteral("入室一覧（501）"));
        QCOMPARE(rig.screen->gamesPanel()->title(), QStringLiteral("対局一覧（200）"));

        // Select a member and a game far down the lists.
        QVERIFY(screenTap(roster, QStringLiteral("roster-r300")));
        QCOMPARE(rig.screen->state()._selUids, QList<QString>{"r300"});
        QVERIFY(screenTap(games, QStringLiteral("game-1150")));
        QCOMPARE(rig.screen->state()._selGames, QList<qint64>{1150});
        // Taken after the tap has scrolled the list. It must be above zero, or keeping the scroll
        // position would prove nothing.
        const int rosterScroll = roster->view()->verticalScrollBar()->value();
        QVERIFY(rosterScroll > 0);

        // One member changes, one leaves, one comes; one game moves on, one ends.
        residents.addMember(0, screenMember(QStringLiteral("r10"), QStringLiteral("away")));
        QVERIFY(residents.removeMember(QStringLiteral("r20")));
        residents.addMember(0, screenMember(QStringLiteral("r500")));
        residents.addGame(0, screenGame(1010, 11));
        residents.addGame(0, screenGame(1020, 10, true));
        // The spies are attached after the first lists have been laid, so they count just what the
        // next poll brings.
        QSignalSpy rosterReset(roster->model(), &QAbstractItemModel::modelReset);
        QSignalSpy rosterChanged(roster->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy rosterRemoved(roster->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy rosterInserted(roster->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy gamesReset(games->model(), &QAbstractItemModel::modelReset);
        QSignalSpy gamesChanged(games->model(), &QAbstractItemModel::dataChanged);
        clock.advance(10'000);
        // The roster and the games come in separate answers, so each is waited for before the
        // other counts are read.
        QTRY_COMPARE(rosterRemoved.size(), 1);
        QTRY_COMPARE(gamesChanged.size(), 2);
        QCOMPARE(rosterReset.size(), 0);
        QCOMPARE(rosterInserted.size(), 1);
        QCOMPARE(rosterChanged.size(), 1);
        // The first two values of the signal are the ends of the changed range; both must be r10's
        // row.
        const QModelIndex changedFrom = rosterChanged.first().at(0).value<QModelIndex>();
        const QModelIndex changedTo = rosterChanged.first().at(1).value<QModelIndex>();
        QCOMPARE(changedFrom.row(), roster->model()->indexOf(QStringLiteral("roster-r10")));
        QCOMPARE(changedTo.row(), changedFrom.row());
        QCOMPARE(gamesReset.size(), 0);
        // Only the two games that changed.
        for (int i = 0; i < 2; ++i) {
            // Game 1010 stands at row 10 and game 1020 at row 20. They are not neighbours, so each
            // has its own report.
            QCOMPARE(gamesChanged.at(i).at(0).value<QModelIndex>().row(), 10 + 10 * i);
            QCOMPARE(gamesChanged.at(i).at(1).value<QModelIndex>().row(), 10 + 10 * i);
        }

        // The selections and the scroll position survive.
        QCOMPARE(rig.screen->state()._selUids, QList<QString>{"r300"});
        QCOMPARE(rig.screen->state()._selGames, QList<qint64>{1150});
        const int selectedRow = roster->model()->indexOf(QStringLiteral("roster-r300"));
        // The selection has to show in the row as well as in the state: the selected colour is
        // looked up by key, as r300 has moved up one row since r20 left.
        QCOMPARE(roster->model()->row(selectedRow).background, room_lobby_screen::kLobbySelectedRow);
        QCOMPARE(games->model()->row(games->model()->indexOf(QStringLiteral("game-1150"))).background,
                 room_lobby_screen::kLobbySelectedRow);
        QCOMPARE(roster->view()->verticalScrollBar()->value(), rosterScroll);
        // Game 1020 is finished and drops out of the count, 200 - 1 = 199, though its row was
        // reported as changed and not as removed.
        QCOMPARE(rig.screen->gamesPanel()->title(), QStringLiteral("対局一覧（199）"));
    }

    // A tenth of a big roster replaced at places all over it: the rows follow the
    // server's order in runs, and the selection and the scroll position survive.
    void churnKeepsOrderSelectionAndPlace()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        LobbyResidents& residents = rig.service.lobby().residents();
        for (int n = 0; n < 1'000; ++n)
            residents.addMember(0, screenMember(QStringLiteral("r%1").arg(n)));
        rig.open();
        QVERIFY(rig.started());
        LobbyTable* roster = rig.screen->rosterPanel()->table();
        QTRY_COMPARE(roster->model()->rowCount(), 1'001);
        // 505 is not a multiple of ten, so this member is among those who stay.
        QVERIFY(screenTap(roster, QStringLiteral("roster-r505")));
        const int scroll = roster->view()->verticalScrollBar()->value();
        QVERIFY(scroll > 0);

        // Every tenth member leaves, and a newcomer takes the place after every ninth.
        QStringList order;
        // The list is built anew to fix the server's order. The clock stands still meanwhile, so
        // the screen does not see the half-built roster.
        residents.clear();
        for (int n = 0; n < 1'000; ++n) {
            if (n % 10 == 0)
                continue;
            residents.addMember(0, screenMember(QStringLiteral("r%1").arg(n)));
            order << QStringLiteral("roster-r%1").arg(n);
            // Multiples of ten have been skipped already, so 90, 180 and so on bring no newcomer.
            // Of the 112 multiples of nine from 0 to 999, 12 fall away and 100 newcomers remain,
            // as many as the members who leave.
            if (n % 9 == 0) {
                residents.addMember(0, screenMember(QStringLiteral("new%1").arg(n)));
                order << QStringLiteral("roster-new%1").arg(n);
            }
        }
        QSignalSpy reset(roster->model(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(roster->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(roster->model(), &QAbstractItemModel::rowsInserted);
        clock.advance(10'000);
        QTRY_VERIFY(roster->model()->indexOf(QStringLiteral("roster-new9")) >= 0);
        QCOMPARE(reset.size(), 0);
        // The members who leave do not stand next to each other, and neither do the newcomers, so
        // 100 rows make 100 reports on each side.
        QCOMPARE(removed.size(), 100);
        QCOMPARE(inserted.size(), 100);
        // The member's own row is left out, since the expected order lists the residents alone.
        QStringList shown;
        for (const room_lobby_screen::LobbyRow& row : roster->model()->rows())
            if (row.key != QStringLiteral("roster-") + rig.uid())
                shown << row.key;
        QCOMPARE(shown, order);
        QCOMPARE(rig.screen->state()._selUids, QList<QString>{"r505"});
        QCOMPARE(roster->model()->row(roster->model()->indexOf(QStringLiteral("roster-r505"))).background,
                 room_lobby_screen::kLobbySelectedRow);
        QCOMPARE(roster->view()->verticalScrollBar()->value(), scroll);
    }

    // Rows are kept from one roster to the next by member: whatever moved, came again or
    // changed, each shown row is the one its member's record makes now.
    void keptRowsFollowTheirMembers_data()
    {
        QTest::addColumn<QList<QStringList>>("rosters");  // "uid" or "uid:status", in order
        QTest::newRow("reversed") << QList<QStringList>{{"a", "b", "c", "d", "e"}, {"e", "d", "c", "b", "a"}};
        // In the second roster d is missing, a is away and the order is mixed. The third brings
        // back the first, so neither the away row of a nor a place from the middle roster may
        // linger.
        QTest::newRow("moved, changed and back")
            << QList<QStringList>{{"a", "b", "c", "d", "e"}, {"c", "a:away", "e", "b"}, {"a", "b", "c", "d", "e"}};
        // No resident stays from the first roster to the second. When a, b and c return, b has
        // another status, so a row remembered from the first roster would be wrong for b.
        QTest::newRow("all new, then the old again")
            << QList<QStringList>{{"a", "b", "c"}, {"x", "y", "z"}, {"a", "b:away", "c"}};
    }
    void keptRowsFollowTheirMembers()
    {
        QFETCH(QList<QStringList>, rosters);
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.open();
        QVERIFY(rig.started());
        LobbyResidents& residents = rig.service.lobby().residents();
        LobbyTableModel* model = rig.screen->rosterPanel()->table()->model();
        const QString me = rig.uid();
        // Each roster is delivered by a poll of its own, so every step starts from the rows the
        // step before has left.
        for (const QStringList& roster : rosters) {
            residents.clear();
            // Clearing the residents leaves the signed-in member, whose row is expected first.
            QStringList keys{QStringLiteral("roster-") + me};
            for (const QString& entry : roster) {
                const QStringList parts = entry.split(u':');
                residents.addMember(0, parts.size() > 1 ? screenMember(parts[0], parts[1]) : screenMember(parts[0]));
                keys << QStringLiteral("roster-") + parts[0];
            }
            clock.advance(10'000);
            // Gathered anew on each try of the waiting comparison below, which ends when keys and
            // order both fit.
            const auto shownKeys = [&] {
                QStringList shown;
                for (const room_lobby_screen::LobbyRow& row : model->rows())
                    shown << row.key;
                return shown;
            };
            QTRY_COMPARE(shownKeys(), keys);
            const QList<LobbyPlayer>& players = rig.screen->state()._players;
            QCOMPARE(players.size(), model->rowCount());
            // The row for the member's own uid is made with a flag of its own, so the expected row
            // has to be told which player that is.
            for (qsizetype i = 0; i < players.size(); ++i)
                QVERIFY(model->row(int(i))
                        == room_lobby_screen::rosterRow(players[i], rig.screen->roomId(), players[i].uid == me, false));
        }
    }

    void selectionsGoWithTheirRows()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        LobbyResidents& residents = rig.service.lobby().residents();
        residents.addMember(0, screenMember(QStringLiteral("r1")));
        residents.addGame(0, screenGame(7));
        rig.open();
        QVERIFY(rig.started());
        QVERIFY(screenTap(rig.screen->rosterPanel()->table(), QStringLiteral("roster-r1")));
        QVERIFY(screenTap(rig.screen->gamesPanel()->table(), QStringLiteral("game-7")));
        QCOMPARE(rig.screen->state()._selUids, QList<QString>{"r1"});
        // Both the member and the game go while they are selected. The selection must be emptied
        // with the next lists, or it would name rows that are no longer shown.
        residents.removeMember(QStringLiteral("r1"));
        residents.clear();
        clock.advance(10'000);
        QTRY_COMPARE(rig.screen->state()._selUids, QList<QString>{});
        QTRY_COMPARE(rig.screen->state()._selGames, QList<qint64>{});
    }

    void tapsSelect()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        LobbyResidents& residents = rig.service.lobby().residents();
        residents.addMember(0, screenMember(QStringLiteral("r1")));
        Json unpickable = screenMember(QStringLiteral("r2"));
        unpickable["can_pick"] = false;
        residents.addMember(0, unpickable);
        residents.addGame(0, screenGame(7));
        residents.addGame(0, screenGame(8));
        // Opened as a free member, which is what limits the selection of games at the end of this
        // test.
        rig.open(QStringLiteral("公式対局室"), 1100, 800, QStringLiteral("free"));
        QVERIFY(rig.started());
        LobbyTable* roster = rig.screen->rosterPanel()->table();
        // The member's own row and a row that cannot be picked take no taps.
        QVERIFY(screenTap(roster, QStringLiteral("roster-") + rig.uid()));
        // The tap itself succeeds on a row that takes no taps, so its result says nothing of a
        // selection; the state is checked for that.
        QVERIFY(screenTap(roster, QStringLiteral("roster-r2")));
        QCOMPARE(rig.screen->state()._selUids, QList<QString>{});
        QVERIFY(screenTap(roster, QStringLiteral("roster-r1")));
        QCOMPARE(rig.screen->state()._selUids, QList<QString>{"r1"});
        // A second tap on a selected member takes the selection back.
        QVERIFY(screenTap(roster, QStringLiteral("roster-r1")));
        QCOMPARE(rig.screen->state()._selUids, QList<QString>{});
        // A free member watches one game at a time.
        LobbyTable* games = rig.screen->gamesPanel()->table();
        QVERIFY(screenTap(games, QStringLiteral("game-7")));
        QVERIFY(screenTap(games, QStringLiteral("game-8")));
        // The tap on game 8 is refused: it neither adds to the selection nor replaces game 7, and
        // the snack bar gives the reason.
        QCOMPARE(rig.screen->state()._selGames, QList<qint64>{7});
        QCOMPARE(screenSnack(rig), QStringLiteral("マルチ観戦（複数選択の観戦）は正会員の機能です。"));
    }

    void designatedChatSelectsItsSender()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.service.lobby().residents().addMember(0, screenMember(QStringLiteral("r1")));
        rig.open();
        QVERIFY(rig.started());
        // The scope "designate" is what makes the screen select the sender, so that an answer goes
        // back to r1. When the peer leaves the chat, the selection made this way is undone.
        const Json line{{"type", "chat"}, {"uid", "r1"}, {"name", "名r1"}, {"text", "こんにちは"}, {"scope", "designate"}};
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), line));
        QTRY_COMPARE(rig.screen->state()._selUids, QList<QString>{"r1"});
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), Json{{"type", "chat_peer_left"}, {"uid", "r1"}, {"name", "名r1"}}));
        QTRY_COMPARE(rig.screen->state()._selUids, QList<QString>{});
    }

    void lessonNotice()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), Json{{"type", "lesson_notice"}, {"text", ""}}));
        QTest::qWait(100);
        spinEvents();
        QVERIFY(!openDialog(rig.navigator.get()));
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), Json{{"type", "lesson_notice"}, {"text", "本日の指導は終わりました。"}}));
        QTRY_VERIFY(openDialog(rig.navigator.get()));
        KvDialog* dialog = openDialog(rig.navigator.get());
        bool shown = false;
        // The text may be in any of the dialog's labels, so they are all looked through.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            shown = shown || label->text() == QStringLiteral("本日の指導は終わりました。");
        QVERIFY(shown);
        // Pressing the button has to close the dialog, which the next line checks at once.
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("了解")));
        QVERIFY(!openDialog(rig.navigator.get()));
    }

    void errorsAreShownAndTheLineIsUp()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        QVERIFY(rig.service.lobby().sendTo(rig.uid(), Json{{"type", "error"}, {"error", "対局の申し込みはできません。"}}));
        QTRY_COMPARE(screenSnack(rig), QStringLiteral("対局の申し込みはできません。"));
        // An error sent by the service is an answer over a working line, so it must not mark the
        // line as down.
        QVERIFY(rig.screen->state()._lineOk);
    }

    void aLostLineShowsTheBannerAndComesBack()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.enter());
        QVERIFY(!rig.screen->reconnectBanner()->isVisible());
        // Counted before the line is cut, so the roster asked for on the new line is the one that
        // raises it.
        const int lists = rig.received(QStringLiteral("list"));
        rig.service.lobby().dropAll();
        QTRY_VERIFY(rig.screen->state()._reconnecting);
        QVERIFY(rig.screen->reconnectBanner()->isVisible());
        // The new attempt waits on the manual clock. Two seconds bring it about but are too short
        // for a poll, so the roster request checked below comes from the reconnection.
        clock.advance(2'000);
        // Back online: the roster and the games again.
        QTRY_VERIFY(!rig.screen->state()._reconnecting);
        QVERIFY(!rig.screen->reconnectBanner()->isVisible());
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
    }

    // The server keeps conditions per line: a new line is told them again (the first
    // roster's automatic sizes are sent only when they change, so they do not do it).
    void aNewLineHoldsTheConditions()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.enter());
        QTRY_VERIFY(rig.service.lobby().condsOf(rig.uid()).has_value());
        const std::string conds = kvjson::dump(rig.screen->state()._conds);
        // An empty object would make the comparison after the reconnection say nothing.
        QVERIFY(conds != "{}");
        QCOMPARE(kvjson::dump(*rig.service.lobby().condsOf(rig.uid())), conds);

        rig.service.lobby().dropAll();
        QTRY_VERIFY(rig.screen->state()._reconnecting);
        // Waits until the service has forgotten the old line's conditions. Without this the final
        // check could pass on the old ones, with nothing sent on the new line.
        QTRY_VERIFY(!rig.service.lobby().condsOf(rig.uid()));
        clock.advance(2'000);
        QTRY_VERIFY(!rig.screen->state()._reconnecting);
        // Until the new line has told its conditions there is a null value here, which differs
        // from the expected text, so the comparison goes on trying.
        QTRY_COMPARE(kvjson::dump(rig.service.lobby().condsOf(rig.uid()).value_or(Json())), conds);
    }
};

KORVANE_TEST(TestRoomLobbyScreen)
#include "test_room_lobby_screen.moc"
