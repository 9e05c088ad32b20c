/*
 * Checks how lobby records are read from JSON and how outgoing lobby queries are written back to
 * it. A test parses a literal, hands the tree to a record's factory or a helper, and compares the
 * resulting fields, derived text or dumped JSON with fixed expectations. Where a slot has a
 * partner ending in _data, Qt Test runs the partner first and then the slot once per row, so
 * column names and types must agree between the two. The class holds no fields, so the tests do
 * not depend on each other's order. The expectations also fix which wrong types are tolerated with
 * a default and which make a record fail, through an empty optional or a broken flag.
 */
#include "net/lobby/chat_event.h"
#include "net/lobby/kifu_entry.h"
#include "net/lobby/kv_fee_credit.h"
#include "net/lobby/kv_member_info.h"
#include "net/lobby/kv_withdraw.h"
#include "net/lobby/lobby_client_helpers.h"
#include "net/lobby/lobby_player.h"
#include "net/lobby/lobby_self_info.h"
#include "net/lobby/match_info.h"
#include "net/lobby/match_offer.h"
#include "net/lobby/ongoing_game.h"
#include "net/lobby/rank_rung.h"
#include "net/lobby/room_info.h"
#include "net/lobby/room_message.h"
#include "net/lobby/t_user_identity.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <algorithm>
#include <limits>

namespace {

// The assertion stops at a malformed literal, so a typo in the test data is not mistaken for a
// reader's answer to bad input.
Json lobbyJson(const QByteArray& text)
{
    const Json v = kvjson::parse(QByteArrayView(text));
    Q_ASSERT(!v.is_discarded());
    return v;
}

// Folds a missing day into the word "none", so a single text column can hold both a day and its
// absence.
QString shownDay(std::optional<qint64> day)
{
    return day ? QString::number(*day) : QStringLiteral("none");
}

}  // namespace

// Qt finds the tests through the private slots, so a new case needs no further listing; a slot
// whose name ends in _data supplies rows and is not run as a test itself.
class TestLobbyRecords : public QObject {
    Q_OBJECT
private slots:
    // Without a usable kaikyu the text is klass plus one, and a missing klass counts as 10, which
    // is why an empty object also shows 11. Text is accepted for klass even with blanks around it:
    // " 12 " is read as 12 and shown as 13.
    void playerRankText_data()
    {
        QTest::addColumn<QByteArray>("element");
        // Qt Test stores a plain string literal streamed into a row as a QString decoded from
        // UTF-8, so this column has to be QString, whereas the JSON column needs its explicit
        // QByteArray wrapper.
        QTest::addColumn<QString>("shown");
        QTest::newRow("klass 10 without kaikyu") << QByteArray(R"({"klass":10})") << "11";
        QTest::newRow("no klass at all") << QByteArray(R"({})") << "11";
        QTest::newRow("klass as text") << QByteArray(R"({"klass":" 12 "})") << "13";
        // The P prefix needs kaikyu_p to be a real JSON true and kaikyu to be other than zero: 5
        // with true gives P5, 5 with the text "true" gives 5, and 0 with true stays 0.
        QTest::newRow("kaikyu 5 professional") << QByteArray(R"({"kaikyu":5,"kaikyu_p":true})") << "P5";
        QTest::newRow("kaikyu 5 p as text") << QByteArray(R"({"kaikyu":5,"kaikyu_p":"true"})") << "5";
        QTest::newRow("kaikyu 0 professional") << QByteArray(R"({"kaikyu":0,"kaikyu_p":true})") << "0";
        // 1e300 does not fit a 64-bit integer, so kaikyu is treated as absent and the text falls
        // back to klass 2 plus one.
        QTest::newRow("kaikyu beyond 64 bits") << QByteArray(R"({"kaikyu":1e300,"klass":2})") << "3";
        // This klass is the largest qint64. Adding one would overflow, so the shown number has to
        // stay at the maximum.
        QTest::newRow("klass at the top saturates")
            << QByteArray(R"({"klass":9223372036854775807})") << "9223372036854775807";
    }
    void playerRankText()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, shown);
        QCOMPARE(LobbyPlayer::fromJson(lobbyJson(element)).shownKaikyuText(), shown);
    }

    // canChat turns false on a JSON false; missing, null and 0 all leave it true. canPick takes
    // can_pick when that is a boolean and otherwise copies canChat, so the text "true" beside
    // can_chat false yields false.
    void playerPick_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("canChat");
        QTest::addColumn<bool>("canPick");
        QTest::newRow("no can_pick, can_chat false") << QByteArray(R"({"can_chat":false})") << false << false;
        QTest::newRow("can_pick true, can_chat false")
            << QByteArray(R"({"can_pick":true,"can_chat":false})") << false << true;
        QTest::newRow("can_pick false") << QByteArray(R"({"can_pick":false})") << true << false;
        QTest::newRow("can_pick as text follows can_chat")
            << QByteArray(R"({"can_pick":"true","can_chat":false})") << false << false;
        QTest::newRow("can_chat null counts as true") << QByteArray(R"({"can_chat":null})") << true << true;
        QTest::newRow("can_chat 0 counts as true") << QByteArray(R"({"can_chat":0})") << true << true;
    }
    void playerPick()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, canChat);
        QFETCH(bool, canPick);
        const LobbyPlayer p = LobbyPlayer::fromJson(lobbyJson(element));
        QCOMPARE(p.canChat, canChat);
        QCOMPARE(p.canPick, canPick);
    }

    // The defaults differ by field: a missing uid, name or status reads as the text "null", a
    // missing rank label as empty text, and missing capacity and free as -1, which keeps them
    // apart from a real 0.
    void playerFields()
    {
        const LobbyPlayer bare = LobbyPlayer::fromJson(Json::object());
        QCOMPARE(bare.uid, QStringLiteral("null"));
        QCOMPARE(bare.name, QStringLiteral("null"));
        QCOMPARE(bare.status, QStringLiteral("null"));
        QCOMPARE(bare.rankLabel, QString());
        QCOMPARE(bare.capacity, -1);
        QCOMPARE(bare.free, -1);
        QVERIFY(!bare.kaikyu && !bare.seeking && !bare.pro);

        // Scalars are converted leniently here: the number 17 becomes the text "17", the text "3"
        // becomes 3, and 2.9 is cut to 2 rather than rounded to 3.
        const LobbyPlayer p = LobbyPlayer::fromJson(
            lobbyJson(R"({"uid":17,"name":"花子","status":"seeking","rank_label":"初段","state":"kentou","cond":"fit",)"
                      R"("member":"正会員","region":"大阪","seeking":true,"capacity":"3","free":2.9,"pro":true})"));
        QCOMPARE(p.uid, QStringLiteral("17"));
        QCOMPARE(p.name, QStringLiteral("花子"));
        QCOMPARE(p.status, QStringLiteral("seeking"));
        QCOMPARE(p.rankLabel, QStringLiteral("初段"));
        QCOMPARE(p.state, QStringLiteral("kentou"));
        QCOMPARE(p.cond, QStringLiteral("fit"));
        QCOMPARE(p.member, QStringLiteral("正会員"));
        QCOMPARE(p.region, QStringLiteral("大阪"));
        QVERIFY(p.seeking && p.pro);
        QCOMPARE(p.capacity, 3);
        QCOMPARE(p.free, 2);
    }

    // An empty object is still a valid game. Both connection flags default to true while the left
    // and finished flags default to false, so a server that omits them describes a running game
    // with both sides present.
    void ongoingGame()
    {
        const std::optional<OngoingGame> bare = OngoingGame::fromJson(Json::object());
        // QVERIFY leaves the slot when it fails, so it must stand before the dereferences below;
        // otherwise an empty optional would be read.
        QVERIFY(bare);
        QCOMPARE(bare->game, 0);
        QCOMPARE(bare->black, QStringLiteral("null"));
        QCOMPARE(bare->size, 9);
        QVERIFY(bare->blackConn && bare->whiteConn && !bare->blackLeft && !bare->finished);
        QVERIFY(!bare->handicap && !bare->komi && !bare->moves && !bare->kentou);

        // The text "15" is accepted for game and the handicap 2.7 is cut to 2, while komi keeps
        // its fraction. A null kentou passes the same check as a missing one and does not break
        // the record.
        const std::optional<OngoingGame> g = OngoingGame::fromJson(lobbyJson(
            R"({"game":"15","black":"a","white":"b","size":19,"white_conn":false,"handicap":2.7,"komi":0.5,)"
            R"("moves":120,"kentou":null,"event_title":"【中継中】名人戦","relay_before":true,"you_record":true})"));
        QVERIFY(g);
        QCOMPARE(g->game, 15);
        QCOMPARE(g->size, 19);
        QVERIFY(!g->whiteConn && g->blackConn);
        QCOMPARE(g->handicap, 2);
        QCOMPARE(g->komi, 0.5);
        QCOMPARE(g->moves, 120);
        QVERIFY(!g->kentou);
        QCOMPARE(g->eventTitle, QStringLiteral("【中継中】名人戦"));
        QVERIFY(g->relayBefore && g->youRecord);
    }

    // These four fields are strict: a value of the wrong type rejects the whole game instead of
    // falling back to a default. That contrasts with game itself, where a number given as text is
    // converted.
    void strictNumbersBreakTheRecord_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::newRow("komi as text") << QByteArray(R"({"komi":"6.5"})");
        QTest::newRow("handicap as flag") << QByteArray(R"({"handicap":true})");
        QTest::newRow("moves as list") << QByteArray(R"({"moves":[]})");
        QTest::newRow("kentou as object") << QByteArray(R"({"kentou":{}})");
    }
    void strictNumbersBreakTheRecord()
    {
        QFETCH(QByteArray, game);
        QVERIFY(!OngoingGame::fromJson(lobbyJson(game)));
    }

    // Three cases must stay apart. With no opponent_kaikyu key the text is klass plus one, so 3
    // shows 4, and the P mark is ignored. With the key present but unreadable, null or negative, a
    // dash is shown. A readable value is shown as digits, with P when marked and not zero.
    void offerRankText_data()
    {
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no kaikyu, klass 3") << QByteArray(R"({"opponent_klass":3})") << "4";
        QTest::newRow("no kaikyu, marked klass stays bare")
            << QByteArray(R"({"opponent_klass":3,"opponent_kaikyu_p":true})") << "4";
        // The player record falls back to klass when its kaikyu cannot be read; an offer shows a
        // dash instead. The dash is the full-width character, so an ASCII hyphen would not compare
        // equal.
        QTest::newRow("unreadable kaikyu") << QByteArray(R"({"opponent_kaikyu":"x"})") << "－";
        QTest::newRow("null kaikyu") << QByteArray(R"({"opponent_kaikyu":null})") << "－";
        QTest::newRow("negative kaikyu") << QByteArray(R"({"opponent_kaikyu":-2})") << "－";
        QTest::newRow("marked kaikyu") << QByteArray(R"({"opponent_kaikyu":"7","opponent_kaikyu_p":true})") << "P7";
        QTest::newRow("marked zero") << QByteArray(R"({"opponent_kaikyu":0,"opponent_kaikyu_p":true})") << "0";
    }
    void offerRankText()
    {
        QFETCH(QByteArray, offer);
        QFETCH(QString, shown);
        const std::optional<MatchOffer> o = MatchOffer::fromJson(lobbyJson(offer));
        QVERIFY(o);
        QCOMPARE(o->opponentKaikyuText(), shown);
    }

    // The first half pins the defaults an offer takes from an empty object. They matter to the
    // user, since a missing field then means, for example, komi 6.0, a 9 board and 60 seconds to
    // confirm.
    void offerFields()
    {
        const std::optional<MatchOffer> bare = MatchOffer::fromJson(Json::object());
        QVERIFY(bare);
        QCOMPARE(bare->komi, 6.0);
        QCOMPARE(bare->size, 9);
        QCOMPARE(bare->timeMethod, QStringLiteral("mochi"));
        QCOMPARE(bare->extendLeft, 1);
        QCOMPARE(bare->confirmSec, 60);
        QCOMPARE(bare->handiDownMin, 1);
        QCOMPARE(bare->handiDownMax, 3);
        QVERIFY(bare->canAdjust && bare->canExtend && !bare->infoHidden);
        // conds and limits hold an empty object even when the keys are missing, so code that
        // dereferences them needs no separate case for absence.
        QCOMPARE(kvjson::dump(*bare->conds), std::string("{}"));
        QCOMPARE(kvjson::dump(*bare->limits), std::string("{}"));
        QCOMPARE(bare->opponent, QStringLiteral("null"));

        // limits given as text is replaced by an empty object without failing the offer. An
        // extend_left of 0 is kept as 0 and not mistaken for missing, which would give 1, and 30.9
        // seconds are cut to 30.
        const std::optional<MatchOffer> o = MatchOffer::fromJson(
            lobbyJson(R"({"oid":"8","game":3,"your_color":2,"opponent":"u4","komi":6.5,"conds":{"size":13,"b":[1]},)"
                      R"("limits":"none","can_extend":false,"confirm_sec":30.9,"extend_left":0,"hide_extras":true})"));
        QVERIFY(o);
        QCOMPARE(o->oid, 8);
        QCOMPARE(o->yourColor, 2);
        QCOMPARE(o->komi, 6.5);
        // The comparison also fixes key order: "size" must still come before "b", as it was sent.
        // A JSON type that sorts its keys would fail here.
        QCOMPARE(kvjson::dump(*o->conds), std::string(R"({"size":13,"b":[1]})"));
        QCOMPARE(kvjson::dump(*o->limits), std::string("{}"));
        QVERIFY(!o->canExtend && o->hideExtras);
        QCOMPARE(o->confirmSec, 30);
        QCOMPARE(o->extendLeft, 0);

        // komi and confirm_sec must be JSON numbers, and one of them given as text rejects the
        // whole offer, although the text "8" for oid was converted above.
        QVERIFY(!MatchOffer::fromJson(lobbyJson(R"({"komi":"6"})")));
        QVERIFY(!MatchOffer::fromJson(lobbyJson(R"({"confirm_sec":"60"})")));
    }

    // An update without oid gets -1. Its extendLeft defaults to 0, unlike a fresh offer, where a
    // missing value means 1, so the two defaults must not be merged.
    void offerUpdates()
    {
        const std::optional<OfferUpdate> u = OfferUpdate::fromJson(Json::object());
        QVERIFY(u);
        QCOMPARE(u->oid, -1);
        QCOMPARE(u->extendLeft, 0);
        QVERIFY(!u->confirmReset);
        QCOMPARE(kvjson::dump(*u->conds), std::string("{}"));
        QVERIFY(!OfferUpdate::fromJson(lobbyJson(R"({"extend_left":"1"})")));

        // An extension follows the same rules as the update: seconds are cut from 30.5 to 30, a
        // missing oid is -1, and seconds given as text reject the record.
        const std::optional<OfferExtended> e =
            OfferExtended::fromJson(lobbyJson(R"({"oid":4,"seconds":30.5,"left":0})"));
        QVERIFY(e);
        QCOMPARE(e->oid, 4);
        QCOMPARE(e->seconds, 30);
        QCOMPARE(OfferExtended::fromJson(Json::object())->oid, -1);
        QVERIFY(!OfferExtended::fromJson(lobbyJson(R"({"seconds":"30"})")));
    }

    // These two readers return plain values, so bad input ends in defaults: the colour "x" becomes
    // 0 and a missing opponent becomes empty text. The game is kept as text here, so the number 12
    // turns into "12", while OngoingGame holds it as a number.
    void matchAndRejoin()
    {
        const MatchInfo m =
            MatchInfo::fromJson(lobbyJson(R"({"game":12,"your_color":"1","opponent":"u3","room":"3"})"));
        QCOMPARE(m.game, QStringLiteral("12"));
        QCOMPARE(m.yourColor, 1);
        QCOMPARE(m.opponent, QStringLiteral("u3"));
        QCOMPARE(m.opponentName, QString());
        QCOMPARE(m.room, 3);
        QVERIFY(!m.eventSeat);
        // room stays unset when the key is missing, so an unknown room is not confused with a room
        // numbered 0.
        QVERIFY(!MatchInfo::fromJson(Json::object()).room);

        const RejoinInfo r = RejoinInfo::fromJson(lobbyJson(R"({"game":"g","my_color":"x"})"));
        QCOMPARE(r.game, QStringLiteral("g"));
        QCOMPARE(r.myColor, 0);
        QCOMPARE(r.opponent, QString());
    }

    // A line is the user's own when its uid, taken as text, equals the own uid; the number 42
    // therefore matches "42". The last two rows pass an empty own uid on purpose: a line with no
    // uid or a null one must not match it.
    void chatLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("mine");
        QTest::newRow("no scope counts as all") << QByteArray(R"({"uid":"u1","text":"やあ"})") << "u2"
                                                << "all" << false;
        QTest::newRow("numeric uid matches its text") << QByteArray(R"({"uid":42})") << "42"
                                                      << "all" << true;
        QTest::newRow("designated") << QByteArray(R"({"uid":"u2","scope":"designate","to":["u3"]})") << "u2"
                                    << "designate" << true;
        QTest::newRow("no uid is never mine") << QByteArray(R"({})") << ""
                                              << "all" << false;
        QTest::newRow("null uid is never mine") << QByteArray(R"({"uid":null})") << ""
                                                << "all" << false;
    }
    void chatLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, own);
        QFETCH(QString, scope);
        QFETCH(bool, mine);
        const ChatEvent e = ChatEvent::fromChat(lobbyJson(line), own);
        QCOMPARE(e.kind, QStringLiteral("chat"));
        QCOMPARE(e.scope, scope);
        QCOMPARE(e.designated(), scope == QLatin1String("designate"));
        QCOMPARE(e.mine, mine);
        QVERIFY(e.leftNames.isEmpty());
        // With no own uid known, none of the rows may count as the user's own, including those
        // where the uid matched above.
        QVERIFY(!ChatEvent::fromChat(lobbyJson(line), std::nullopt).mine);
    }

    // A departure gets the scope "all" and drops the room sent with it: the input says room 3, yet
    // the event's room is unset. The room filter relies on this to show departures everywhere.
    void otherChatEvents()
    {
        const ChatEvent left = ChatEvent::peerLeft(lobbyJson(R"({"name":"太郎","uid":5,"room":3})"));
        QCOMPARE(left.kind, QStringLiteral("peer_left"));
        QCOMPARE(left.name, QStringLiteral("太郎"));
        QCOMPARE(left.uid, QStringLiteral("5"));
        QCOMPARE(left.scope, QStringLiteral("all"));
        QVERIFY(!left.room && left.text.isEmpty());

        const std::optional<ChatEvent> blocked = ChatEvent::blocked(lobbyJson(R"({"left_names":["a",1,null]})"));
        QVERIFY(blocked);
        QCOMPARE(blocked->kind, QStringLiteral("blocked"));
        // Names are turned into text item by item, so 1 becomes "1" and null becomes the word
        // "null" rather than being skipped.
        QCOMPARE(blocked->leftNames, (QStringList{"a", "1", "null"}));
        QVERIFY(ChatEvent::blocked(Json::object())->leftNames.isEmpty());
        // A missing list gives no names, but a list replaced by plain text rejects the event.
        QVERIFY(!ChatEvent::blocked(lobbyJson(R"({"left_names":"a"})")));
    }

    // A line is hidden when both rooms are known, they differ and the scope is not designate. So a
    // line from room 3 disappears in room 4, but appears there once it is designated, and appears
    // too when the lobby's own room is unknown.
    void chatInRoom_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("room");  // -1: the lobby's room is unknown
        QTest::addColumn<bool>("shown");
        QTest::newRow("line without room, any room") << QByteArray(R"({"type":"chat"})") << 3 << true;
        QTest::newRow("same room") << QByteArray(R"({"room":3})") << 3 << true;
        QTest::newRow("other room") << QByteArray(R"({"room":3})") << 4 << false;
        QTest::newRow("room unknown here") << QByteArray(R"({"room":3})") << -1 << true;
        QTest::newRow("designated from another room") << QByteArray(R"({"room":3,"scope":"designate"})") << 4 << true;
    }
    void chatInRoom()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, room);
        QFETCH(bool, shown);
        const ChatEvent e = ChatEvent::fromChat(lobbyJson(line), std::nullopt);
        // The explicit optional type in the second branch is required: nullopt and a bare number
        // have no common type, so the conditional would not compile.
        QCOMPARE(lobby_client::kvChatInRoom(e, room < 0 ? std::nullopt : std::optional<qint64>(room)), shown);
        // The departure names room 3 and is looked at from room 4, yet must be shown, because
        // peerLeft leaves the event's room unset.
        QVERIFY(lobby_client::kvChatInRoom(ChatEvent::peerLeft(lobbyJson(R"({"room":3})")), 4));
    }

    // The read column holds one of three outcomes: "none" for no information, "broken" for a
    // strict field of the wrong type, or a summary line. The summary lists win, lose, jigo, the
    // three totals in the same order, the fee days with "-" for unset, and the counts as
    // room:count pairs.
    void selfInfo_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("read");
        QTest::newRow("nothing of it") << QByteArray(R"({"players":[]})") << "none";
        QTest::newRow("self_stats not an object") << QByteArray(R"({"self_stats":[1]})") << "none";
        QTest::newRow("fee_days only") << QByteArray(R"({"fee_days":12.8})") << "0 0 0 0 0 0 fee 12 {}";
        // The presence of the key is enough to produce a record, even though null leaves the days
        // themselves unset.
        QTest::newRow("fee_days null is still there") << QByteArray(R"({"fee_days":null})") << "0 0 0 0 0 0 fee - {}";
        // Keys must be whole numbers within 64 bits, so "x" and the 20-digit key are dropped, and
        // so is the null count of room 4. The negative key -1 is kept, with its 2.5 cut to 2,
        // which leaves {-1:2,3:12}.
        QTest::newRow("room counts") << QByteArray(
            R"({"room_counts":{"3":12,"x":1,"4":null,"-1":2.5,"99999999999999999999":1}})")
                                     << "0 0 0 0 0 0 fee - {-1:2,3:12}";
        QTest::newRow("stats") << QByteArray(R"({"self_stats":{"win":3.9,"lose":1,"total_jigo":2}})")
                               << "3 1 0 0 0 2 fee - {}";
        QTest::newRow("stat as text breaks") << QByteArray(R"({"self_stats":{"win":"3"}})") << "broken";
        QTest::newRow("count as text breaks") << QByteArray(R"({"room_counts":{"3":"12"}})") << "broken";
        // The key is judged before the count: "x" is dropped at once, so its text value is not
        // examined and cannot break the record as the same value under "3" does.
        QTest::newRow("count under a word key passes")
            << QByteArray(R"({"room_counts":{"x":"12"}})") << "0 0 0 0 0 0 fee - {}";
        QTest::newRow("fee_days as text breaks") << QByteArray(R"({"fee_days":"12"})") << "broken";
    }
    // The broken flag is looked at before the optional, because a failed read and an absent one
    // have to be reported differently, and an empty optional alone would show as "none".
    void selfInfo()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, read);
        bool broken = false;
        const std::optional<LobbySelfInfo> s = LobbySelfInfo::fromList(lobbyJson(list), &broken);
        if (broken) {
            QCOMPARE(QStringLiteral("broken"), read);
            return;
        }
        if (!s) {
            QCOMPARE(QStringLiteral("none"), read);
            return;
        }
        // Sorting makes the summary independent of the order in which the container yields its
        // keys; -1 comes before 3 because the keys are compared as numbers, not as text.
        QList<qint64> rooms = s->roomCounts.keys();
        std::sort(rooms.begin(), rooms.end());
        QStringList counts;
        for (const qint64 r : rooms)
            counts << QStringLiteral("%1:%2").arg(r).arg(s->roomCounts.value(r));
        // Each arg call fills the lowest marker still open, so the calls must stay in the order of
        // the numbers in the pattern.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6 fee %7 {%8}")
                     .arg(s->win)
                     .arg(s->lose)
                     .arg(s->jigo)
                     .arg(s->totalWin)
                     .arg(s->totalLose)
                     .arg(s->totalJigo)
                     .arg(s->feeDays ? QString::number(*s->feeDays) : QStringLiteral("-"))
                     .arg(counts.join(',')),
                 read);
    }

    // This reader returns a message in either case and reports failure through the flag, so a
    // caller has to check the flag before using the result.
    void roomMessage()
    {
        bool broken = false;
        const RoomMessage m = RoomMessage::fromList(
            lobbyJson(R"({"room_message_title":"お知らせ","room_message":["一行目",2],"room_message_red":["赤"],)"
                      R"("room_message_red_lines":[null,["a",true]]})"),
            &broken);
        QVERIFY(!broken);
        QCOMPARE(m.title, QStringLiteral("お知らせ"));
        QCOMPARE(m.lines, (QStringList{"一行目", "2"}));
        QCOMPARE(m.redPhrases, QStringList{"赤"});
        // A null entry becomes an empty list instead of being skipped, so the entries after it
        // keep their index.
        QCOMPARE(m.redPhrasesByLine, (QList<QStringList>{{}, {"a", "true"}}));

        const RoomMessage empty = RoomMessage::fromList(Json::object(), &broken);
        QVERIFY(!broken && empty.title.isEmpty() && empty.lines.isEmpty() && empty.redPhrasesByLine.isEmpty());
        // A plain text where a list of lines is expected counts as broken and is not taken as a
        // single line.
        RoomMessage::fromList(lobbyJson(R"({"room_message":"一行"})"), &broken);
        QVERIFY(broken);
        // The flag is still true from the call above; without this reset the next check would pass
        // even if the reader reported nothing.
        broken = false;
        RoomMessage::fromList(lobbyJson(R"({"room_message_red_lines":[5]})"), &broken);
        QVERIFY(broken);
    }

    // A null name leaves the optional unset, which differs from an empty name, and a permission
    // that is not sent reads as false.
    void roomInfo()
    {
        const RoomInfo r = RoomInfo::fromJson(lobbyJson(R"({"id":"2","key":"friendly","name":null,"can_play":true})"));
        QCOMPARE(r.id, 2);
        QCOMPARE(r.key, QStringLiteral("friendly"));
        QVERIFY(!r.name);
        QVERIFY(r.canPlay && !r.canObserve);
    }

    // A reply without credentials yields empty text for token and nickname but an unset
    // memberType, so the two kinds of absence need different tests in calling code.
    void identity()
    {
        const TUserIdentity none = TUserIdentity::fromJson(lobbyJson(R"({"type":"login_ok"})"));
        QCOMPARE(none.token, QString());
        QCOMPARE(none.nickname, QString());
        QVERIFY(!none.memberType && !none.mustChangePassword);
        const TUserIdentity t = TUserIdentity::fromJson(
            lobbyJson(R"({"token":"abc","nickname":"太郎","member_type":"regular","must_change_password":true})"));
        QCOMPARE(t.token, QStringLiteral("abc"));
        QCOMPARE(t.memberType, QStringLiteral("regular"));
        QVERIFY(t.mustChangePassword);
    }

    // The mark gives P when the rank is not zero, as with the other rank texts: 7 marked is P7, 0
    // marked is 0. The last row sends no rank and shows 0; the other rows send no slot and get 1.
    void memberInfo_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("rankText");
        QTest::addColumn<int>("slot");
        QTest::newRow("rank 7 marked") << QByteArray(R"({"rank":7,"kaikyu_p":true})") << "P7" << 1;
        QTest::newRow("rank 7 unmarked") << QByteArray(R"({"rank":7,"kaikyu_p":false})") << "7" << 1;
        QTest::newRow("rank 0 marked") << QByteArray(R"({"rank":0,"kaikyu_p":true})") << "0" << 1;
        QTest::newRow("slot as text") << QByteArray(R"({"slot":"2"})") << "0" << 2;
    }
    void memberInfo()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, rankText);
        QFETCH(int, slot);
        const std::optional<KvMemberInfo> m = KvMemberInfo::fromJson(lobbyJson(answer));
        QVERIFY(m);
        QCOMPARE(m->rankText(), rankText);
        QCOMPARE(m->slot, slot);
    }

    // Numbers given as text are accepted in this record, including fee_days "64", although the
    // same field as text breaks LobbySelfInfo. In the slot list, the first item has no number and
    // gets 1, a null id stays unset, and the number 5 becomes "5".
    void memberInfoFields()
    {
        const std::optional<KvMemberInfo> m = KvMemberInfo::fromJson(lobbyJson(
            R"({"userid":"31","login_id":"taro","nickname":"太郎","category":2,"member_type":"regular","rank":30,)"
            R"("rank_label":"初段","fee_expired":20261231,"fee_days":"64","region":"東京都","free_treated":true,)"
            R"("slots":[{"id":"taro","nickname":"太郎"},{"slot":2,"id":null},{"slot":"3","id":5}]})"));
        QVERIFY(m);
        QCOMPARE(m->userid, 31);
        QCOMPARE(m->loginId, QStringLiteral("taro"));
        QCOMPARE(m->category, 2);
        QCOMPARE(m->feeExpired, 20261231);
        QCOMPARE(m->feeDays, 64);
        QVERIFY(m->freeTreated && !m->feeLapsed);
        QCOMPARE(m->nameSlots.size(), 3);
        QCOMPARE(m->nameSlots[0].slot, 1);
        QCOMPARE(m->nameSlots[0].id, QStringLiteral("taro"));
        QVERIFY(!m->nameSlots[1].id && !m->nameSlots[1].nickname);
        QCOMPARE(m->nameSlots[2].slot, 3);
        QCOMPARE(m->nameSlots[2].id, QStringLiteral("5"));

        const std::optional<KvMemberInfo> bare = KvMemberInfo::fromJson(Json::object());
        QVERIFY(bare && bare->nameSlots.isEmpty() && !bare->category && !bare->memberType);
        // A missing slot list is simply empty, but a list holding something other than an object,
        // or an object in place of the list, rejects the whole member record.
        QVERIFY(!KvMemberInfo::fromJson(lobbyJson(R"({"slots":[1]})")));
        QVERIFY(!KvMemberInfo::fromJson(lobbyJson(R"({"slots":{}})")));
    }

    // planned accepts an integer or text made up of nothing but an optional sign and digits.
    // Blanks, dashes and values beyond 64 bits give no day, and so does 20261130.0, although its
    // fraction is zero. This is stricter than the player's klass, where surrounding blanks are
    // allowed.
    void withdrawDays_data()
    {
        QTest::addColumn<QByteArray>("planned");
        QTest::addColumn<QString>("day");
        QTest::newRow("number") << QByteArray("20261130") << "20261130";
        QTest::newRow("digits as text") << QByteArray(R"("20261130")") << "20261130";
        QTest::newRow("signed text") << QByteArray(R"("-5")") << "-5";
        QTest::newRow("date with dashes") << QByteArray(R"("2026-11-30")") << "none";
        QTest::newRow("text with blanks") << QByteArray(R"(" 20261130")") << "none";
        QTest::newRow("real") << QByteArray("20261130.0") << "none";
        QTest::newRow("flag") << QByteArray("true") << "none";
        QTest::newRow("null") << QByteArray("null") << "none";
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999") << "none";
    }
    void withdrawDays()
    {
        QFETCH(QByteArray, planned);
        QFETCH(QString, day);
        // The column holds raw JSON that is spliced in as the value, so rows that test text must
        // bring their own quotes. Since no other key is sent, the flags checked below show their
        // defaults.
        const KvWithdraw w = KvWithdraw::of(lobbyJson("{\"planned\":" + planned + "}"));
        QCOMPARE(shownDay(w.planned), day);
        QVERIFY(!w.requested && !w.applied && !w.withdrawn && !w.immediate);
    }

    // A flag needs a real JSON true: ready given as 1 stays false. The label and note are
    // converted to text, so 7 becomes "7", and they are empty when missing.
    void feeCredit()
    {
        const KvFeeCredit c = KvFeeCredit::of(lobbyJson(R"({"registered":true,"label":"VISA","ready":1,"note":7})"));
        QVERIFY(c.registered && !c.ready);
        QCOMPARE(c.label, QStringLiteral("VISA"));
        QCOMPARE(c.note, QStringLiteral("7"));
        const KvFeeCredit none = KvFeeCredit::of(Json::object());
        QVERIFY(!none.registered && none.label.isEmpty() && none.note.isEmpty());
    }

    // Either a has_sgf of true or a non-empty sgf makes the entry held, and a has_sgf of false
    // does not override an sgf that is there. Even a number in sgf counts as content.
    void kifuEntryHeld_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("held");
        // The j delimiter is needed because the record contains a closing parenthesis followed by
        // a quote, which would end an ordinary raw string early.
        QTest::newRow("has_sgf false with sgf") << QByteArray(R"j({"has_sgf":false,"sgf":"(;GM[1])"})j") << true;
        QTest::newRow("neither") << QByteArray(R"({"has_sgf":false})") << false;
        QTest::newRow("has_sgf true alone") << QByteArray(R"({"has_sgf":true})") << true;
        QTest::newRow("empty sgf") << QByteArray(R"({"sgf":""})") << false;
        QTest::newRow("sgf as a number") << QByteArray(R"({"sgf":5})") << true;
    }
    void kifuEntryHeld()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, held);
        QCOMPARE(KifuEntry::fromJson(lobbyJson(entry)).hasSgf, held);
    }

    // Type 2 gives "nhk" and carries over whichever of the read seconds, think time and think
    // number were sent. Type 1 gives "mochi" and drops a think time even when present. Other
    // types, or none, give no conditions at all. The expected texts also fix the order of the
    // keys.
    void kifuEntryConds_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("conds");
        QTest::newRow("nhk with read seconds only")
            << QByteArray(R"({"time_type":2,"read_seconds":30})") << R"({"time_method":"nhk","byoyomi":30})";
        QTest::newRow("nhk with all") << QByteArray(
            R"({"time_type":"2","read_seconds":30,"think_time":60,"think_number":5})")
                                      << R"({"time_method":"nhk","byoyomi":30,"think_time":60,"think_number":5})";
        QTest::newRow("mochi") << QByteArray(R"({"time_type":1,"read_seconds":20,"think_time":60})")
                               << R"({"time_method":"mochi","byoyomi":20})";
        QTest::newRow("mochi without seconds") << QByteArray(R"({"time_type":1})") << R"({"time_method":"mochi"})";
        QTest::newRow("type 3") << QByteArray(R"({"time_type":3,"read_seconds":30})") << "none";
        QTest::newRow("no type") << QByteArray(R"({"read_seconds":30})") << "none";
    }
    void kifuEntryConds()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, conds);
        const std::optional<Json> c = KifuEntry::fromJson(lobbyJson(entry)).conds();
        QCOMPARE(c ? kvjson::toQString(kvjson::dump(*c)) : QStringLiteral("none"), conds);
    }

    // A missing board size means 19 here, whereas a running game and an offer default to 9.
    void kifuEntryFields()
    {
        const KifuEntry bare = KifuEntry::fromJson(Json::object());
        QCOMPARE(bare.gobansize, 19);
        QCOMPARE(bare.room, 0);
        QVERIFY(!bare.gid && !bare.kentou && !bare.timeType && !bare.byNoPlan);
        const KifuEntry e = KifuEntry::fromJson(lobbyJson(
            R"({"kind":"終局案","side":"AI","room":"2","when":"2026-10-01","black":"a","white":"b","b_rank":30,)"
            R"("w_rank":"29","gobansize":9,"gid":77,"kentou":{"tree":[]},"event_title":"t","b_rank_label":"初段",)"
            R"("result_reason":"resign","by_no_plan":true})"));
        QCOMPARE(e.kind, QStringLiteral("終局案"));
        QCOMPARE(e.side, QStringLiteral("AI"));
        QCOMPARE(e.room, 2);
        QCOMPARE(e.wRank, 29);
        QCOMPARE(e.gobansize, 9);
        QCOMPARE(e.gid, QStringLiteral("77"));
        QVERIFY(e.kentou);
        QCOMPARE(kvjson::dump(*e.kentou), std::string(R"({"tree":[]})"));
        QCOMPARE(e.bRankLabel, QStringLiteral("初段"));
        QVERIFY(e.byNoPlan);
        // kentou is kept when it is an object; text in its place leaves it unset without spoiling
        // the rest of the entry.
        QVERIFY(!KifuEntry::fromJson(lobbyJson(R"({"kentou":"x"})")).kentou);
    }

    void kifuResults()
    {
        const std::optional<KifuSearchResult> r =
            KifuSearchResult::fromJson(lobbyJson(R"({"ok":true,"count":"2","results":[{"gid":"1"},{"gid":"2"}]})"));
        QVERIFY(r && r->ok && !r->error);
        QCOMPARE(r->count, 2);
        QCOMPARE(r->results.size(), 2);
        QCOMPARE(r->results[1].gid, QStringLiteral("2"));
        // A failed search is still a readable record: ok is false, the error text is set and the
        // results are empty, so the caller must look at ok and not just at the optional.
        const std::optional<KifuSearchResult> failed =
            KifuSearchResult::fromJson(lobbyJson(R"({"ok":false,"error":"検索できません"})"));
        QVERIFY(failed && !failed->ok && failed->results.isEmpty());
        QCOMPARE(failed->error, QStringLiteral("検索できません"));
        // Items that are not objects are skipped one by one, so of the three items here just the
        // entry with gid 3 remains. An object in place of the list, checked below, rejects the
        // whole answer.
        const std::optional<KifuSearchResult> partly =
            KifuSearchResult::fromJson(lobbyJson(R"({"ok":true,"results":[1,{"gid":"3"},"x"]})"));
        QVERIFY(partly && partly->results.size() == 1);
        QCOMPARE(partly->results[0].gid, QStringLiteral("3"));
        QVERIFY(!KifuSearchResult::fromJson(lobbyJson(R"({"results":{}})")));

        // An entry that is not an object is left unset while ok stays true, so ok alone does not
        // mean that there is an entry to show.
        const KifuViewResult notObject = KifuViewResult::fromJson(lobbyJson(R"({"ok":true,"entry":"x"})"));
        QVERIFY(notObject.ok && !notObject.entry);
        const KifuViewResult v = KifuViewResult::fromJson(lobbyJson(R"j({"ok":true,"entry":{"sgf":"(;)"}})j"));
        QVERIFY(v.entry && v.entry->hasSgf);
    }

    // A null value counts as an empty ladder, but a list with a non-object item, or a value that
    // is no list, fails as a whole. This differs from search results, where such items are
    // skipped. An empty object is still a rung, with rank 0.
    void ladderAndRooms()
    {
        const auto ladder =
            lobby_client::parseRankLadder(lobbyJson(R"([{"rank":"30","label":"初段","ordinal":4},{}])"));
        QVERIFY(ladder);
        QCOMPARE(ladder->size(), 2);
        QCOMPARE(ladder->at(0).rank, 30);
        QCOMPARE(ladder->at(0).label, QStringLiteral("初段"));
        QCOMPARE(ladder->at(1).rank, 0);
        QVERIFY(lobby_client::parseRankLadder(Json())->isEmpty());
        QVERIFY(!lobby_client::parseRankLadder(lobbyJson("[1]")));
        QVERIFY(!lobby_client::parseRankLadder(lobbyJson(R"("x")")));
        QCOMPARE(lobby_client::parseRooms(lobbyJson(R"([{"id":1}])"))->at(0).id, 1);
        QVERIFY(!lobby_client::parseRooms(lobbyJson(R"([[]])")));
    }

    // The expected texts fix the key order as well as the values, and that order belongs to the
    // query builder: the token is set last here yet comes right after the type.
    void kifuSearchQuery_data()
    {
        QTest::addColumn<lobby_client::KifuSearchParams>("params");
        QTest::addColumn<QString>("query");
        lobby_client::KifuSearchParams all;
        all.start = QStringLiteral("2026-10-01");
        all.end = QStringLiteral("2026-10-31");
        all.name1 = QStringLiteral("山田");
        all.name2 = QStringLiteral("佐藤");
        all.kinds = QStringList{"対局", "終局案"};
        all.rankBand = QList<qint64>{20, 30};
        all.mailScope = true;
        all.memberType = QStringLiteral("regular");
        all.token = QStringLiteral("tok");
        QTest::newRow("every key")
            << all
            << R"({"type":"kifu_search","token":"tok","member_type":"regular","kinds":["対局","終局案"],)"
               R"("start":"2026-10-01","end":"2026-10-31","rank_band":[20,30],"name1":"山田","name2":"佐藤",)"
               R"("mail_scope":true})";
        // Empty texts and an empty list of kinds leave their keys out instead of sending empty
        // values, and a band with one number is dropped because it does not give two ends.
        lobby_client::KifuSearchParams bare;
        bare.kinds = QStringList();
        bare.rankBand = QList<qint64>{20};
        bare.token = QString();
        bare.memberType = QString();
        QTest::newRow("empty texts, one-item band, no kinds") << bare << R"({"type":"kifu_search"})";
        // A mail scope of false is sent because it was set; leaving the key out is reserved for an
        // unset one. The band of three numbers is dropped just like the band of one.
        lobby_client::KifuSearchParams scope;
        scope.mailScope = false;
        scope.rankBand = QList<qint64>{1, 2, 3};
        QTest::newRow("mail scope false is given") << scope << R"({"type":"kifu_search","mail_scope":false})";
    }
    void kifuSearchQuery()
    {
        QFETCH(lobby_client::KifuSearchParams, params);
        QFETCH(QString, query);
        QCOMPARE(kvjson::toQString(kvjson::dump(lobby_client::buildKifuSearchQuery(params))), query);
    }

    // An entry is addressed by its gid when it has one. Without it, when, black and white take its
    // place and are written even when empty, so the query keeps its shape. Here the second query
    // omits black although it is "a", because gid 77 is enough.
    void kifuViewQuery()
    {
        KifuEntry withoutGid;
        withoutGid.kind = QStringLiteral("対局");
        withoutGid.gid = QString();
        QCOMPARE(kvjson::toQString(kvjson::dump(
                     lobby_client::buildKifuViewQuery(withoutGid, std::nullopt, std::nullopt, std::nullopt))),
                 QStringLiteral(R"({"type":"kifu_view","kind":"対局","when":"","black":"","white":""})"));
        KifuEntry withGid = withoutGid;
        withGid.side = QStringLiteral("AI");
        withGid.gid = QStringLiteral("77");
        withGid.black = QStringLiteral("a");
        QCOMPARE(
            kvjson::toQString(kvjson::dump(
                lobby_client::buildKifuViewQuery(withGid, true, QStringLiteral("regular"), QStringLiteral("tok")))),
            QStringLiteral(R"({"type":"kifu_view","token":"tok","member_type":"regular","kind":"対局","side":"AI",)"
                           R"("gid":"77","mail_scope":true})"));
    }
};

// The include after this line brings in the meta-object code that moc generates for a class
// declared in a .cpp file. It must follow the class definition, and without it the class would not
// link.
KORVANE_TEST(TestLobbyRecords)
#include "test_lobby_records.moc"
