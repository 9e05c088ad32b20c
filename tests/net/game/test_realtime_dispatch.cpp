/*
 * Sends raw frames down a joined line and compares what the client posts for them, in order, as
 * lines of the probe's log. join() opens a fresh game and empties the log; dispatched() sends
 * frames followed by an end mark and returns what was logged before the mark, so a frame that
 * posts nothing can be checked without a fixed wait. A table covers single messages, further tests
 * cover stored fields and deep nesting, and seeded random frames check that the line survives
 * them. The service is shared by all cases.
 */
#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kDispatchEnd = uR"({"type":"chat","text":"end"})"_s;
// The log line the end mark produces, with the client's defaults for the missing name, scope and
// by. It must match them exactly, or dispatched() would wait until its time runs out.
const QString kDispatchEndSeen = uR"(chat:{"name":"","text":"end","scope":"all","by":0})"_s;

// A random JSON value of any kind, nested at most `depth` deep.
Json randomValue(QRandomGenerator& random, int depth)
{
    // With depth left the draw is 0 to 11: 9 makes a list, 10 and 11 an object. At depth 0 it
    // stops at 8, so only plain values remain and the recursion ends.
    switch (random.bounded(depth > 0 ? 12 : 9)) {
    case 0: return Json();
    case 1: return Json(random.bounded(2) == 1);
    case 2: return Json(qint64(random.bounded(-5, 400)));
    case 3: return Json(random.generateDouble() * 100);
    // The largest unsigned 64-bit number, which does not fit a signed one; the next two cases go
    // beyond integers as a real and as a text.
    case 4: return Json(std::numeric_limits<quint64>::max());
    case 5: return Json(1e300);
    case 6: return Json("18446744073709551617");
    case 7: return Json("終了していない");
    case 8: return Json(std::string(size_t(random.bounded(0, 40)), 'x'));
    case 9: {
        Json list = Json::array();
        for (int i = random.bounded(0, 5); i > 0; --i)
            list.push_back(randomValue(random, depth - 1));
        return list;
    }
    default: {
        // Leaves out "type", so an object made here is no message until a caller gives it one. The
        // draw below must stay within these ten entries.
        static const char* keys[] = {"board", "size", "x", "y", "color", "no", "pass", "state", "by", "event"};
        Json object = Json::object();
        for (int i = random.bounded(0, 5); i > 0; --i)
            object[keys[random.bounded(10)]] = randomValue(random, depth - 1);
        return object;
    }
    }
}

// A state of 19 lines that reads, with `moveNo`.
Json readableState(int moveNo)
{
    // 361 is 19 x 19, and i % 3 fills the points with 0, 1 and 2, whole numbers that the client
    // accepts.
    Json board = Json::array();
    for (int i = 0; i < 361; ++i)
        board.push_back(i % 3);
    return Json{{"board", board}, {"size", 19}, {"move_no", moveNo}, {"status", "playing"},
                {"clock", {{"black", {{"main", 600}}}}}};
}

QString frameOf(const Json& value)
{
    return kvjson::toQString(kvjson::dump(value));
}

}  // namespace

class TestRealtimeDispatch : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;
    std::unique_ptr<BlackLink> _link;
    QString _game;

    // A joined client, its log emptied.
    bool join(bool movesSync)
    {
        GameSetup setup;
        // Decides whether the client follows the service's move lists (moves_since, honpu) or
        // builds each move from the event itself.
        setup.movesSync = movesSync;
        _game = _rig->newGame(setup);
        _link = std::make_unique<BlackLink>(*_rig, _game);
        // The state is the last thing a join posts. Clearing the log any earlier would let the
        // join's own lines slip into the first result.
        if (!waitUntil([this] { return _link->probe.states.size() == 1; }))
            return false;
        _link->probe.log.clear();
        return true;
    }

    // Sends the frames and then an end mark; answers what arrived before the mark.
    QStringList dispatched(const QStringList& frames)
    {
        for (const QString& frame : frames)
            _rig->games().sendRaw(_game, frame);
        // Frames on one line arrive in order, so once the mark is in the log, the client has dealt
        // with everything sent before it.
        _rig->games().sendRaw(_game, kDispatchEnd);
        if (!waitUntil([this] { return _link->probe.log.contains(kDispatchEndSeen); }, 10'000))
            return {u"<no end mark>"_s};
        QStringList log = _link->probe.log;
        log.removeAll(kDispatchEndSeen);
        // Emptied so that a test can call this again. Statuses, states and errors are kept in
        // lists of their own and go on growing.
        _link->probe.log.clear();
        return log;
    }

private slots:
    // One service for every case; each case plays its own game.
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }
    // Runs after each data row, so no row inherits the client or the stored fields of the one
    // before.
    void cleanup() { _link.reset(); }

    void messages_data()
    {
        QTest::addColumn<bool>("sync");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char* name, bool sync, const char* frame, const QStringList& expected) {
            QTest::newRow(name) << sync << QString::fromUtf8(frame) << expected;
        };

        row("move", false, R"({"type":"update","event":"move","by":1,"detail":{"x":3,"y":15}})",
            {R"(move:{"color":1,"x":3,"y":15})"});
        // The move's number comes from the state's move_no, and the move is posted before the
        // state it leads to.
        row("move synced", true,
            R"({"type":"update","event":"move","by":1,"detail":{"x":3,"y":15},"state":{"board":[],"move_no":42}})",
            {R"(move:{"color":1,"x":3,"y":15,"no":42})", "state:42"});
        // The same message with its keys in another order must give the same result.
        row("state before the type", true,
            R"({"state":{"board":[],"move_no":42},"type":"update","event":"move","by":1,"detail":{"x":3,"y":15}})",
            {R"(move:{"color":1,"x":3,"y":15,"no":42})", "state:42"});
        // Three moves in one message: all but the last are marked quiet, and the event's own by
        // and detail are ignored when synced. Unsynced, it is the other way round and the list is
        // ignored.
        const char* since = R"({"type":"update","event":"move","by":2,"detail":{"x":9,"y":9},"moves_since":[
            {"color":1,"x":3,"y":3,"no":5},{"color":2,"pass":true,"no":6},{"color":1,"x":4,"y":4,"no":7}]})";
        row("moves since synced", true, since,
            {R"(move:{"color":1,"x":3,"y":3,"no":5,"quiet":true})",
             R"(move:{"color":2,"pass":true,"no":6,"quiet":true})", R"(move:{"color":1,"x":4,"y":4,"no":7})"});
        row("moves since unsynced", false, since, {R"(move:{"color":2,"x":9,"y":9})"});
        row("moves since empty", true, R"({"type":"update","event":"move","by":1,"detail":{},"moves_since":[]})",
            {});
        // Entries that are not objects are skipped and missing fields become null. The object
        // counts as the last move, so it is not quiet although "x" follows it.
        row("moves since entries", true, R"({"type":"update","moves_since":[1,{"color":1,"x":0},"x"]})",
            {R"(move:{"color":1,"x":0,"y":null,"no":null})"});
        // When synced, the whole list stands in for the event, so no separate pass is posted.
        row("whole list synced", true, R"({"type":"update","event":"pass","by":1,"honpu":{"moves":[["B"]]}})",
            {R"(move:{"honpu":{"moves":[["B"]]}})"});
        row("whole list unsynced", false, R"({"type":"update","event":"pass","by":1,"honpu":{"moves":[]}})",
            {R"(move:{"color":1,"pass":true})"});
        // A colour must be a number: "2" as a text is not converted, and the pass is dropped.
        row("pass by text", false, R"({"type":"update","event":"pass","by":"2"})", {});
        row("pass", false, R"({"type":"update","event":"pass","by":2})", {R"(move:{"color":2,"pass":true})"});
        row("pass synced without state", true, R"({"type":"update","event":"pass","by":2})",
            {R"(move:{"color":2,"pass":true,"no":null})"});
        row("move without detail", false, R"({"type":"update","event":"move","by":1})", {});
        // One real number on the board makes the state unreadable, but the event beside it still
        // counts.
        row("unreadable state", false, R"({"type":"update","event":"pass","by":1,"state":{"board":[1.0]}})",
            {R"(move:{"color":1,"pass":true})"});
        row("state not an object", false, R"({"type":"update","state":[1]})", {});
        row("by beyond 64 bits", false, R"({"type":"update","event":"pass","by":99999999999999999999})", {});
        // 1e400 does not fit a double, so the whole frame is dropped, even though a pass has no
        // use for x.
        row("number beyond reals", false, R"({"type":"update","event":"pass","by":1,"x":1e400})", {});
        row("moves all", false, R"({"type":"moves_all","honpu":{"moves":[["B",3,3]]}})",
            {R"(move:{"honpu":{"moves":[["B",3,3]]}})"});
        row("moves all not an object", false, R"({"type":"moves_all","honpu":[1]})", {});
        // by is passed on as it came, here a text, while on must be a real true: the number 1
        // gives false.
        row("hold", false, R"({"type":"hold","by":"2","on":1,"think_ms":1200,"cap_ms":3500,"confirm":true})",
            {R"(hold:{"by":"2","on":false,"think_ms":1200,"cap_ms":3500,"confirm":true})"});
        row("hold bare", false, R"({"type":"hold","on":true})",
            {R"(hold:{"by":null,"on":true,"think_ms":null,"cap_ms":null,"confirm":false})"});
        row("chat by text", false, R"({"type":"chat","name":"太郎","text":"よろしく","by":"1"})",
            {R"(chat:{"name":"太郎","text":"よろしく","scope":"all","by":0})"});
        row("chat scope", false, R"({"type":"chat","text":5,"scope":"obs","by":2})",
            {R"(chat:{"name":"","text":"5","scope":"obs","by":2})"});
        row("review invite", false, R"({"type":"review_invite","game":1001,"by":"花子"})",
            {R"(invite:{"game":"1001","phase":"post","by":"花子"})"});
        row("review invite phase", false, R"({"type":"review_invite","phase":"live"})",
            {R"(invite:{"game":"","phase":"live","by":""})"});
        row("ai live", false, R"({"type":"ai_live","winrate":0.6})", {R"(ai:{"type":"ai_live","winrate":0.6})"});
        // Technical wording does not reach the user: it becomes a general text, unknown_op becomes
        // kUpdate even with spaces around it, and Japanese text is shown as it is.
        row("error technical", false, R"({"type":"error","code":"x","error":"bad op"})",
            {u"error:"_s + kUnreachable});
        row("error unknown op", false, R"({"type":"error","error":" unknown_op "})", {u"error:"_s + kUpdate});
        row("error japanese", false, R"({"type":"error","error":"そこには打てません。"})",
            {"error:そこには打てません。"});
        row("no game", false, R"({"type":"no_game"})", {"error:この対局は終了しました", "status:no_game"});
        // The game was set up unsynced, but this message turns syncing on before its own list is
        // read. The order is list, "online", state; without a move_no the state counts as 0.
        row("joined synced", false, R"({"type":"joined","moves_sync":true,"honpu":{"moves":[]},"state":{"board":[]}})",
            {R"(move:{"honpu":{"moves":[]}})", "status:online", "state:0"});
        // Without moves_sync the list is ignored. The unreadable state is dropped too, yet the
        // line still goes online.
        row("joined unsynced", false, R"({"type":"joined","honpu":{"moves":[]},"state":{"board":"x"}})",
            {"status:online"});
        row("list", false, "[1,2]", {});
        row("not json", false, R"({"type":)", {});
        row("type not a text", false, R"({"type":5})", {});
        row("unknown type", false, R"({"type":"weather"})", {});
        row("empty", false, "", {});
    }
    void messages()
    {
        QFETCH(bool, sync);
        QFETCH(QString, frame);
        QFETCH(QStringList, expected);
        QVERIFY(join(sync));
        QCOMPARE(dispatched({frame}), expected);
    }

    void fieldsOfUpdates()
    {
        QVERIFY(join(false));
        QCOMPARE(_link->client.arbitrationBy(), std::nullopt);
        // The steps share one client and its fields persist, so each check for an unset value has
        // to come before the message that sets it.
        dispatched({uR"({"type":"update","event":"arbitration","by":"1"})"_s});
        QCOMPARE(_link->client.arbitrationBy(), std::nullopt);
        dispatched({uR"({"type":"update","event":"arbitration","by":2})"_s});
        QCOMPARE(_link->client.arbitrationBy(), 2);
        QCOMPARE(_link->client.noResultEvent(), std::nullopt);
        dispatched({uR"({"type":"update","event":"no_result"})"_s});
        QCOMPARE(_link->client.noResultEvent(), u"no_result"_s);
        QVERIFY(!_link->client.noShowBoth());
        dispatched({uR"({"type":"update","detail":[3,{"event":"noshow","both":true}]})"_s});
        QVERIFY(_link->client.noShowBoth());
        dispatched({uR"({"type":"ai_live","turn":3})"_s});
        QCOMPARE(kvjson::dump(*_link->client.lastAiLive()), R"({"type":"ai_live","turn":3})");
        // A numeric code is stored as text: 12 becomes "12".
        dispatched({uR"({"type":"error","code":12,"error":"x"})"_s});
        QCOMPARE(_link->client.lastErrorCode(), u"12"_s);
    }

    void noShowBoth_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("both");
        QTest::newRow("event") << QByteArray(R"({"event":"noshow","both":true})") << true;
        QTest::newRow("one side") << QByteArray(R"({"event":"noshow","both":false})") << false;
        // both must be a JSON true; the text "true" does not count.
        QTest::newRow("both as text") << QByteArray(R"({"event":"noshow","both":"true"})") << false;
        QTest::newRow("detail object") << QByteArray(R"({"detail":{"event":"noshow","both":true}})") << true;
        // The list is searched past a plain number and an entry with another event until one fits.
        QTest::newRow("detail list") << QByteArray(R"({"detail":[1,{"event":"x"},{"event":"noshow","both":true}]})")
                                     << true;
        QTest::newRow("detail list without") << QByteArray(R"({"detail":[{"event":"noshow"}]})") << false;
        QTest::newRow("other event") << QByteArray(R"({"event":"move","both":true})") << false;
    }
    void noShowBoth()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, both);
        QCOMPARE(RealtimeClient::kvNoShowBothOf332(kvjson::parse(QByteArrayView(message))), both);
    }

    // Nesting too deep to copy safely is dropped before it is read.
    void deepNestingIsDropped()
    {
        QVERIFY(join(false));
        // Far deeper than recursive copying could handle on a normal stack. The 20 levels further
        // down show that ordinary nesting still gets through.
        const int depth = 200'000;
        const QString deep = u"{\"type\":\"ai_live\",\"x\":"_s + QString(depth, u'[') + QString(depth, u']') + u'}';
        QCOMPARE(dispatched({deep}), QStringList());
        QCOMPARE(_link->client.lastAiLive(), std::nullopt);
        const QString nested = uR"({"type":"ai_live","x":)"_s + QString(20, u'[') + QString(20, u']') + u'}';
        QCOMPARE(dispatched({nested}).size(), 1);
    }

    // Seeded storms of broken and random messages: nothing crashes, the line stays up,
    // and frames that cannot be read post nothing.
    void randomMessages()
    {
        QVERIFY(join(true));
        // A fixed seed gives the same frames on each run, so a failure can be repeated. Adding or
        // moving a draw changes the frames after it.
        QRandomGenerator random(20261028);
        static const char* types[] = {"update", "joined", "moves_all", "hold", "ai_live",
                                      "review_invite", "chat", "error", "weather"};

        // Frames that must post nothing: garbage, other values, states that do not read.
        QStringList silent;
        // i % 4 gives 100 frames of each of the four kinds.
        for (int i = 0; i < 400; ++i) {
            switch (i % 4) {
            case 0: {
                QString garbage;
                // 1 to 59 printable ASCII characters, since the upper bounds are exclusive.
                for (int n = random.bounded(1, 60); n > 0; --n)
                    garbage += QChar(char16_t(random.bounded(0x20, 0x7f)));
                silent << garbage;
                break;
            }
            case 1:
                silent << frameOf(randomValue(random, 3).is_object() ? Json::array() : randomValue(random, 3));
                break;
            case 2: {
                Json state = readableState(i);
                // Spoils one of the 361 points with a real number or a text, which must be enough
                // to reject the whole state.
                state["board"][size_t(random.bounded(361))] = random.bounded(2) ? Json(1.5) : Json("1");
                silent << frameOf(Json{{"type", "update"}, {"state", state}});
                break;
            }
            default: {
                const QString valid = frameOf(Json{{"type", "update"}, {"state", readableState(i)}});
                // The cut removes at least the last two characters, so the outer object is never
                // closed.
                silent << valid.left(random.bounded(1, int(valid.size()) - 1));
                break;
            }
            }
        }
        QCOMPARE(dispatched(silent), QStringList());

        // Anything at all, except what ends the game.
        QStringList storm;
        for (int i = 0; i < 1500; ++i) {
            Json message = randomValue(random, 3);
            if (!message.is_object())
                message = Json::object();
            // The list holds no "no_game", which would end the link and silence the rest of the
            // storm.
            message["type"] = types[random.bounded(9)];
            if (random.bounded(3) == 0) {
                Json state = readableState(i);
                // Puts a random value into a state that otherwise reads, so the damage reaches the
                // reading of single fields and not just the JSON.
                state[random.bounded(2) ? "size" : "komi"] = randomValue(random, 2);
                message["state"] = state;
            }
            storm << frameOf(message);
        }
        const QStringList log = dispatched(storm);
        QVERIFY(!log.isEmpty());
        // dispatched() does not clear the statuses, so this covers the whole time since the join.
        QVERIFY(!_link->probe.statuses.contains(u"reconnecting"_s));

        // The link still reads what comes next.
        QCOMPARE(dispatched({frameOf(Json{{"type", "update"}, {"state", readableState(777)}})}),
                 QStringList({"state:777"}));
        QCOMPARE(_link->probe.states.last().board.size(), 361);
        // Seen from the service, the line is still there and has not been doubled.
        QCOMPARE(_rig->games().lines(_game), 1);
    }
};

KORVANE_TEST(TestRealtimeDispatch)
#include "test_realtime_dispatch.moc"
