/*
 * Tests what a connected lobby client reports for messages from its server. A test peer sends raw
 * texts, the client reads them, and a recorder in the shared rig keeps the resulting events as
 * short lines and as records. Each case sends its messages and then a sentinel whose event marks
 * the end, so even a case that expects no event has a definite point to stop waiting. Most cases
 * are rows of a table that pairs messages with their events.
 */
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QTest>

#include <memory>

namespace {

// Sent after each case's messages: once its event is in, everything before it is too.
const QString kReceivedSentinel = QStringLiteral(R"({"type":"queued"})");

}  // namespace

// Qt Test calls init before and cleanup after each test function and each row, so no case sees the
// events or connection of another.
class TestLobbyReceived : public QObject {
    Q_OBJECT
private:
    // Owned here and replaced for each case; it holds the peer, the client and the recorder, which
    // the cases reach directly.
    std::unique_ptr<LobbyRig> _rig;

    // The events that the messages cause, in order.
    QStringList eventsOf(const QStringList& messages)
    {
        for (const QString& m : messages)
            _rig->peer.send(m);
        _rig->peer.send(kReceivedSentinel);
        // If the sentinel's event does not come, the returned list holds one line that no case
        // expects, so the comparison fails and shows why.
        if (!_rig->events.waitFor(QStringLiteral("status queued")))
            return {QStringLiteral("<no sentinel>")};
        QStringList events = _rig->events.take();
        // Drops the sentinel's own "status queued", which has to be the last event because its
        // message was sent last.
        events.removeLast();
        return events;
    }

private slots:
    void init()
    {
        _rig = std::make_unique<LobbyRig>();
        QVERIFY(_rig->listening);
        // The client has to be connected before a case sends anything, so the wait below holds
        // until the peer has received its first message.
        _rig->client.connectWithToken(QStringLiteral("t"), 1, 0);
        QVERIFY(_rig->peer.waitReceived(1));
    }
    void cleanup() { _rig.reset(); }

    // An empty list of events means that the messages must be passed over silently.
    void messages_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("events");
        const auto row = [](const char* name, QStringList messages, QStringList events) {
            QTest::newRow(name) << messages << events;
        };
        row("empty roster", {R"({"type":"list","players":[]})"}, {"players 0", "roomMessages 0", "seekRooms []"});
        // Without players nothing is reported, not even the telop and fee_days that came along.
        row("list without players", {R"({"type":"list","telop":"x","fee_days":3})"}, {});
        row("players not a list", {R"({"type":"list","players":{"u1":{}}})"}, {});
        row("a player that is not an object", {R"({"type":"list","players":[{},1]})"}, {});
        // The two raw strings have no comma between them, so they form one message. Of the seek
        // rooms, "3" reads as 3 and 4.5 as 4, while "x" and null are left out.
        row("full list",
            {R"({"type":"list","players":[{"uid":"u1"},{"uid":"u2"}],"fee_days":3,"room_message":["a","b"],)"
             R"("telop":"お知らせです","my_seek_rooms":["3","x",4.5,null]})"},
            {"players 2", "selfInfo", "roomMessages 2", "telops お知らせです", "seekRooms [3,4]"});
        // A telop of the wrong kind is skipped alone, whereas a bad room count or bad seek rooms
        // in the rows below drop the whole list.
        row("telop that is not a text", {R"({"type":"list","players":[],"telop":5})"},
            {"players 0", "roomMessages 0", "seekRooms []"});
        row("room count as text drops the list but not its room move",
            {R"({"type":"list","moved_room":{"to":2},"players":[{}],"room_counts":{"2":"5"}})"}, {"movedRoom 2"});
        row("seek rooms not a list", {R"({"type":"list","players":[],"my_seek_rooms":3})"}, {});
        row("games", {R"({"type":"games","games":[{"game":1},{"game":"2","komi":6.5}]})"}, {"games 2"});
        // One bad game drops the whole list, including the good one before it.
        row("games with a text komi", {R"({"type":"games","games":[{"game":1},{"komi":"6.5"}]})"}, {});
        row("games without a list", {R"({"type":"games"})"}, {});
        row("offer", {R"({"type":"match_offer","oid":7})"}, {"offer 7"});
        row("offer with a text komi", {R"({"type":"match_offer","oid":7,"komi":"6"})"}, {});
        row("offer update", {R"({"type":"offer_update","oid":7,"conds":{"size":9}})"}, {"offerUpdates 7"});
        row("offer extended", {R"({"type":"offer_extended","oid":7,"seconds":30,"left":0})"}, {"offerExtended 7 30 0"});
        // A missing oid is reported as -1.
        row("offer confirmed without oid", {R"({"type":"offer_confirmed"})"}, {"offerConfirmed -1"});
        // One message type leads to two events: the row with room "6" gives a lesson seat, the row
        // with room 9 an event seat.
        row("lesson seat", {R"({"type":"event_seat_ready","game":12,"room":"6"})"}, {"lessonSeatReady 12"});
        row("event seat", {R"({"type":"event_seat_ready","game":"g9","room":9})"}, {"seatReady g9"});
        row("seat without game",
            {R"({"type":"event_seat_ready","room":6})", R"({"type":"event_seat_ready","game":null})"}, {});
        row("matched", {R"({"type":"matched","game":"55","your_color":1})"}, {"matched 55"});
        // Without a reason the event carries a default text.
        row("cancelled without reason", {R"({"type":"match_cancelled"})"}, {"cancelled 取消"});
        row("cancelled", {R"({"type":"match_cancelled","reason":"時間切れ"})"}, {"cancelled 時間切れ"});
        row("lesson notice", {R"({"type":"lesson_notice"})", R"({"type":"lesson_notice","text":"延長"})"},
            {"lessonNotice ", "lessonNotice 延長"});
        // Four messages but three events: the last one has its left_names as a text instead of a
        // list and is passed over.
        row("chat kinds",
            {R"({"type":"chat","text":"やあ"})", R"({"type":"chat_peer_left","name":"a"})",
             R"({"type":"chat_blocked","left_names":["b"]})", R"({"type":"chat_blocked","left_names":"b"})"},
            {"chat chat やあ", "chat peer_left ", "chat blocked "});
        // An away_ok without a status counts as back online.
        row("away", {R"({"type":"away_ok","status":"away"})", R"({"type":"away_ok"})", R"({"type":"cancel_ok"})"},
            {"status away", "status online", "status cancelled"});
        // A result that is no object is left out, which leaves a count of 0, and an entry that is
        // not an object is reported as none.
        row("record search",
            {R"({"type":"kifu_search_result","ok":true,"results":[{"gid":"1"}]})",
             R"({"type":"kifu_search_result","results":[1]})", R"({"type":"kifu_view_result","entry":{}})",
             R"({"type":"kifu_view_result","entry":[]})"},
            {"kifuResults 1", "kifuResults 0", "kifuViewResults entry", "kifuViewResults none"});
        // Of the five messages three cause an event; rooms given as a text cause none.
        row("ladder and rooms",
            {R"({"type":"rank_ladder","ladder":[{"rank":30}]})", R"({"type":"rank_ladder"})",
             R"({"type":"rank_ladder","ladder":[1]})", R"({"type":"rooms","rooms":[{"id":1},{"id":2}]})",
             R"({"type":"rooms","rooms":"x"})"},
            {"rankLadder 1", "rankLadder 0", "rooms 2"});
        row("answers nobody waits for",
            {R"({"type":"change_names_ok"})", R"({"type":"login_ok","token":"x"})", R"({"type":"leave_game_ok"})"}, {});
        // The sentinel must still come through afterwards, so these rows also show that unreadable
        // texts do not end the connection.
        row("not for this program",
            {"not json", "[1,2]", "\"text\"", R"({"no":"type"})", R"({"type":5})", R"({"type":"someday"})", ""}, {});
        row("unknown operation", {R"({"type":"unknown_op"})"}, {"errors " + kUpdate});
        row("forced logout", {R"({"type":"forced_logout"})"}, {"forcedLogout "});
        row("already online without text", {R"({"type":"error","code":"already_online"})"}, {"loginRejected "});
        // The room move is handled ahead of the type: movedRoom 6 comes before matched 1, and a
        // message with no type at all still moves the room.
        row("room move ahead of any type",
            {R"({"type":"matched","game":1,"moved_room":{"to":"6"}})", R"({"moved_room":{"to":3}})"},
            {"movedRoom 6", "matched 1", "movedRoom 3"});
    }
    void messages()
    {
        QFETCH(QStringList, messages);
        QFETCH(QStringList, events);
        QCOMPARE(eventsOf(messages), events);
    }

    // The uid in online_ok tells the client who it is. Later chat lines are marked as its own by
    // comparing with that, so 42 matches and "u42" does not.
    void ownLinesAreMarked()
    {
        QCOMPARE(eventsOf({R"({"type":"online_ok","uid":42})"}), (QStringList{"connection online", "status online"}));
        eventsOf({R"({"type":"chat","uid":42,"text":"a"})", R"({"type":"chat","uid":"u42","text":"b"})"});
        QCOMPARE(_rig->events.chats.size(), 2);
        QVERIFY(_rig->events.chats[0].mine);
        QVERIFY(!_rig->events.chats[1].mine);
    }

    void rosterRecordsArriveWhole()
    {
        // One message in two pieces, with numbers and texts swapped in places: klass comes as "3"
        // and the second uid as the number 2.
        eventsOf({R"({"type":"list","players":[{"uid":"u1","name":"a","klass":"3","kaikyu_p":true},{"uid":2}],)"
                  R"("self_stats":{"win":4},"room_counts":{"0":12,"x":1},"room_message_title":"題"})"});
        QCOMPARE(_rig->events.roster.size(), 2);
        QCOMPARE(_rig->events.roster[0].shownKaikyuText(), QStringLiteral("P4"));
        QCOMPARE(_rig->events.roster[1].uid, QStringLiteral("2"));
        QVERIFY(_rig->events.self);
        QCOMPARE(_rig->events.self->win, 4);
        // The key "x" is no room number, so that count is left out while the one for room 0 stays.
        QCOMPARE(_rig->events.self->roomCounts, (QHash<qint64, qint64>{{0, 12}}));
        QCOMPARE(_rig->events.roomMessage->title, QStringLiteral("題"));
        // A broken games list leaves what the listeners hold as it was.
        eventsOf({R"({"type":"games","games":[{"game":1}]})"});
        // Moves given as a text break this list, although its first game is readable.
        eventsOf({R"({"type":"games","games":[{"game":2},{"moves":"3"}]})"});
        QCOMPARE(_rig->events.gameList.size(), 1);
        QCOMPARE(_rig->events.gameList[0].game, 1);
    }
};

KORVANE_TEST(TestLobbyReceived)
#include "test_lobby_received.moc"
