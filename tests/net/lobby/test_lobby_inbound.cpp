/*
 * Checks the reader that turns a lobby message's text into player or game records in a single
 * pass, against a plain reading of the fully parsed JSON tree. Both readings are rendered as text,
 * one line per record, with the words "none", "broken" and "discarded" for the other outcomes, so
 * that a mismatch shows in the test output. Many cases pass one LobbySeenLists through several
 * reads in a row, since the reader takes over elements that come again from the last list of the
 * same kind. The remaining cases pin down fixed texts: order of members, repeated members, broken
 * elements, and limits on size and depth.
 */
#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_inbound.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// An absent number prints as "-", so it can't be mistaken for 0; a negative one still carries its
// digits, as in "-3".
QString shownOptional(const std::optional<qint64>& v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}

// Two players count as equal in these tests when these texts match, so a field missing from this
// row could differ between the readings unnoticed. A new field of the record has to be added here
// to be compared.
QString describedPlayer(const LobbyPlayer& p)
{
    return QStringList{p.uid,
                       p.name,
                       p.status,
                       QString::number(p.klass),
                       p.rankLabel,
                       p.state,
                       p.cond,
                       p.member,
                       p.region,
                       QString::number(p.seeking),
                       QString::number(p.canChat),
                       QString::number(p.canPick),
                       QString::number(p.capacity),
                       QString::number(p.free),
                       QString::number(p.pro),
                       shownOptional(p.kaikyu),
                       QString::number(p.kaikyuP)}
        .join(u'|');
}

// Plays the same part for games as describedPlayer does for players. The optional fields print "-"
// when absent, which keeps a game without a komi apart from one whose komi is 0.
QString describedGame(const OngoingGame& g)
{
    return QStringList{QString::number(g.game),
                       g.black,
                       g.white,
                       QString::number(g.size),
                       QString::number(g.observers),
                       QString::number(g.blackLeft),
                       QString::number(g.whiteConn),
                       g.blackRank,
                       shownOptional(g.handicap),
                       g.komi ? QString::number(*g.komi) : "-",
                       g.timeMethod,
                       shownOptional(g.moves),
                       shownOptional(g.kentou),
                       g.eventTitle,
                       QString::number(g.finished),
                       g.whiteMark,
                       QString::number(g.youRecord)}
        .join(u'|');
}

// What the whole-tree reading makes of a list: its records, "broken", or "none".
template <class Read, class Describe>
QString readFromTree(const Json& message, const char* key, Read read, Describe describe)
{
    const Json* list = kvjson::member(message, key);
    // A missing member and an explicit null come out alike, while any other value that is not an
    // array makes the list broken.
    if (!list || list->is_null())
        return QStringLiteral("none");
    if (!list->is_array())
        return QStringLiteral("broken");
    QStringList records;
    for (const Json& element : *list) {
        if (!element.is_object())
            return QStringLiteral("broken");
        // The reader returns an optional, and an empty one spoils the whole list: records already
        // gathered are dropped, never returned in part.
        const auto record = read(element);
        if (!record)
            return QStringLiteral("broken");
        records << describe(*record);
    }
    // An empty array gives an empty text here, which differs from "none", so a list with no
    // records is not confused with no list.
    return records.join(u'\n');
}

// Must use the same words and the same separator as readFromTree, since the tests compare the two
// results as plain texts. Here "none" means that the pass streamed no list of this kind; the list
// may still sit in the message's tree.
template <class Streamed, class Describe>
QString readInOnePass(const std::optional<Streamed>& streamed, Describe describe)
{
    if (!streamed)
        return QStringLiteral("none");
    if (streamed->broken)
        return QStringLiteral("broken");
    QStringList records;
    for (const auto& r : streamed->records)
        records << describe(r);
    return records.join(u'\n');
}

// Player and game members share one table, so a random element of either list also meets names
// that belong to the other kind. The "x" at the end matches no field described above.
const char* const kInboundKeys[] = {"uid",         "name",     "status",     "klass",       "rank_label", "state",
                                    "cond",        "member",   "region",     "seeking",     "can_chat",   "can_pick",
                                    "capacity",    "free",     "pro",        "kaikyu",      "kaikyu_p",   "game",
                                    "black",       "white",    "size",       "observers",   "black_left", "white_conn",
                                    "black_rank",  "handicap", "komi",       "time_method", "moves",      "kentou",
                                    "event_title", "finished", "white_mark", "you_record",  "x"};

// Draws one value, mixing the expected kinds with awkward ones. At depth 0 and 1 the draw runs
// from 0 to 12, where 10 gives an array and both 11 and 12 give an object; from depth 2 on it
// stops at 9, so the recursion ends after two nested containers.
Json inboundValue(QRandomGenerator& rng, int depth)
{
    switch (rng.bounded(depth < 2 ? 13 : 10)) {
        case 0:
            return nullptr;
        case 1:
            return rng.bounded(2) == 1;
        case 2:
            // The upper end is excluded, so this gives -3 to 49.
            return rng.bounded(-3, 50);
        // Larger than a qint64 can hold, so converting it to a signed field meets the overflow
        // case.
        case 3:
            return std::numeric_limits<quint64>::max();
        case 4:
            // Runs from -5 up to, but not including, 15, mostly with a fraction.
            return rng.generateDouble() * 20 - 5;
        case 5:
            // A finite double, yet far outside the range of the integer types.
            return 1e300;
        case 6:
            // A number written as text, which some fields accept: klass "7" reads as 7 in
            // nestedMembersKeepTheirTextForm, while a komi sent as text breaks a games list.
            return "12";
        case 7:
            return "花子";
        case 8:
            return "";
        case 9:
            // A whole number held as a floating-point value, unlike the integers of case 2.
            return 6.0;
        case 10:
            return Json::array({inboundValue(rng, depth + 1), "a"});
        default: {
            Json o = Json::object();
            o["to"] = inboundValue(rng, depth + 1);
            return o;
        }
    }
}

Json inboundElement(QRandomGenerator& rng)
{
    // About one element in forty is no object, which has to break the list it stands in. The share
    // is kept low so that many lists get past this check and have their records compared.
    if (rng.bounded(40) == 0)
        return rng.bounded(2) ? Json(5) : Json::array();
    Json e = Json::object();
    const int n = rng.bounded(10);
    // Up to nine draws with repeats allowed. A key drawn again overwrites its earlier value, so
    // the object may end up with fewer members than n, and with n at 0 it stays empty.
    for (int i = 0; i < n; ++i)
        e[kInboundKeys[rng.bounded(int(std::size(kInboundKeys)))]] = inboundValue(rng, 0);
    return e;
}

// What a list read in turn tells of its origin, against the last list of its kind
// (`before`, as it was before the reading): empty when it holds, else what does not.
template <class Record, class Describe>
QString originFault(const std::optional<LobbyInbound::Streamed<Record>>& streamed, const SeenList<Record>& before,
                    const SeenList<Record>& after, Describe describe)
{
    // A list that was absent, left in the tree or broken must not replace the remembered one, so
    // the serial has to be what it was before the reading.
    if (!streamed || streamed->broken)
        return after.serial == before.serial ? QString() : QStringLiteral("a list not read named");
    const LobbyListOrigin& origin = streamed->origin;
    // A list that was read needs a new, nonzero serial, the same one that the seen state now
    // holds, and must name the former serial as its basis. If the last list had serial 4 and this
    // one got 5, the origin must say 5 on 4.
    if (origin.serial == 0 || origin.serial == before.serial || origin.serial != after.serial
        || origin.basis != before.serial)
        return QStringLiteral("serial %1 on %2, held %3 then %4")
            .arg(origin.serial)
            .arg(origin.basis)
            .arg(before.serial)
            .arg(after.serial);
    // The places run parallel to the records, one for each, so the loop below can use one index
    // for both.
    if (origin.from.size() != streamed->records.size())
        return QStringLiteral("%1 places for %2 records").arg(origin.from.size()).arg(streamed->records.size());
    // A negative place marks a record that was not taken over. Any other is an index into the
    // former list: a 2 at position 0 claims that the first record now equals the third one then.
    for (qsizetype i = 0; i < origin.from.size(); ++i) {
        const qint32 was = origin.from[i];
        // The range is tested before the former list is indexed, so a place past its end is
        // reported rather than read.
        if (was >= 0 && (was >= before.records.size() || describe(before.records[was]) != describe(streamed->records[i])))
            return QStringLiteral("record %1 is not the one at %2").arg(i).arg(was);
    }
    return {};
}

// The records of a message's roster and games list, read in one pass (with what the last
// lists read, when given) and from the whole tree.
struct InboundViews {
    // The roster's part, a line break, then the part for games, or the single word "discarded" for
    // a text that could not be read.
    QString onePass;
    QString tree;
    QString originFault;  // what the lists read in turn tell of their origin wrongly
    qsizetype vouched = 0;  // the records they tell were taken over
};

// Reads one text both ways and returns the results side by side. With a null `seen` the text is
// read on its own and the origin is not checked.
InboundViews inboundViews(const QByteArray& text, LobbySeenLists* seen)
{
    // Copied ahead of the read, because reading updates the state behind the pointer and
    // originFault needs it as it was.
    const LobbySeenLists before = seen ? *seen : LobbySeenLists();
    const LobbyInbound inbound = LobbyInbound::read(QString::fromUtf8(text), lobby_bounds::kMessage, seen);
    const Json message = kvjson::parse(QByteArrayView(text));
    InboundViews views;
    // When only the single pass refuses the text, the tree's part stays empty, so the two views
    // differ and the comparing test fails. Both say "discarded" only if the full parse refuses it
    // as well.
    if (inbound.message.is_discarded())
        return {QStringLiteral("discarded"), message.is_discarded() ? QStringLiteral("discarded") : QString(), {}, 0};
    // Player reading has no failing result of its own; the optional only gives it the shape that
    // readFromTree expects.
    const auto player = [](const Json& e) { return std::optional<LobbyPlayer>(LobbyPlayer::fromJson(e)); };
    // Taken from the full parse rather than from the single pass, so a list streamed under the
    // wrong type shows up as a difference between the views.
    const bool roster = kvjson::textOrNone(message, "type") == u"list";
    // A list the single pass left in the tree is read from there, as the link does.
    views.onePass = (inbound.players ? readInOnePass(inbound.players, describedPlayer)
                     : roster        ? readFromTree(inbound.message, "players", player, describedPlayer)
                                     : QStringLiteral("none"))
        + u'\n'
        + (inbound.games ? readInOnePass(inbound.games, describedGame)
           : !roster     ? readFromTree(inbound.message, "games", &OngoingGame::fromJson, describedGame)
                         : QStringLiteral("none"));
    views.tree = (roster ? readFromTree(message, "players", player, describedPlayer) : QStringLiteral("none")) + u'\n'
        + (!roster ? readFromTree(message, "games", &OngoingGame::fromJson, describedGame) : QStringLiteral("none"));
    // Both kinds are checked after each message. Reading a roster must leave the serial of the
    // games list alone, and the other way round, which the first test in originFault covers.
    if (seen)
        views.originFault = originFault(inbound.players, before.players, seen->players, describedPlayer)
            + originFault(inbound.games, before.games, seen->games, describedGame);
    // A list that was not streamed gives a null pointer here and adds nothing to the count.
    for (const QList<qint32>* from : {inbound.players ? &inbound.players->origin.from : nullptr,
                                      inbound.games ? &inbound.games->origin.from : nullptr})
        views.vouched += from ? std::count_if(from->cbegin(), from->cend(), [](qint32 at) { return at >= 0; }) : 0;
    return views;
}

}  // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table of
// rows for the slot of the same name without that ending, which then runs once per row.
class TestLobbyInbound : public QObject {
    Q_OBJECT
private slots:
    // The one-pass reading gives what reading the whole tree gives, for seeded random lists.
    void sameAsTheWholeTree()
    {
        // The fixed seed makes a failing round come back on the next run.
        QRandomGenerator rng(28102026);
        int streamedLists = 0;
        // Even rounds make a roster and odd ones a games list, 200 of each.
        for (int round = 0; round < 400; ++round) {
            const bool roster = round % 2 == 0;
            Json list = Json::array();
            const int n = rng.bounded(6);
            for (int i = 0; i < n; ++i)
                list.push_back(inboundElement(rng));
            Json message = Json::object();
            // Set ahead of the list on purpose: a list met before its type stays in the tree, as
            // listsBeforeTheirTypeStayInTheTree shows, and the checks below need it streamed.
            message["type"] = roster ? "list" : "games";
            message[roster ? "players" : "games"] = list;
            // A member that follows the list, to show that the pass goes on correctly after
            // streaming and still keeps the rest of the message.
            message["room_counts"] = Json{{"1", 2}};
            const QByteArray text = kvjson::dumpBytes(message);

            const LobbyInbound inbound = LobbyInbound::read(QString::fromUtf8(text), lobby_bounds::kMessage);
            QVERIFY2(inbound.message.is_object(), text.constData());
            QCOMPARE(kvjson::dump(inbound.message["room_counts"]), std::string(R"({"1":2})"));
            if (roster) {
                // A streamed list has to be gone from the tree, so that its elements are not held
                // twice.
                QVERIFY(!inbound.message.contains("players"));
                QCOMPARE(readInOnePass(inbound.players, describedPlayer),
                         readFromTree(
                             message, "players",
                             [](const Json& e) { return std::optional<LobbyPlayer>(LobbyPlayer::fromJson(e)); },
                             describedPlayer));
            } else {
                QVERIFY(!inbound.message.contains("games"));
                QCOMPARE(readInOnePass(inbound.games, describedGame),
                         readFromTree(message, "games", &OngoingGame::fromJson, describedGame));
            }
            ++streamedLists;
        }
        QCOMPARE(streamedLists, 400);
    }

    // Seeded random rosters and games lists that each keep most elements of the last of
    // their kind, in every spelling, some broken: read one after another, taking over the
    // elements that come again, they give what the whole tree gives.
    void listsReadInTurnAsEachAlone()
    {
        QRandomGenerator rng(20261028);
        LobbySeenLists seen;
        qsizetype vouched = 0;
        // One running list per kind, altered a little each round. As the kinds alternate, a roster
        // is measured against the roster of two rounds before.
        std::vector<Json> lists[2];
        for (std::vector<Json>& list : lists)
            for (int i = 0; i < 30; ++i)
                list.push_back(inboundElement(rng));
        for (int round = 0; round < 600; ++round) {
            const bool roster = round % 2 == 0;
            std::vector<Json>& list = lists[roster ? 0 : 1];
            for (std::size_t i = 0; i < list.size(); ++i) {
                // After the last element is erased, i equals the list's size. That is still a
                // valid place to insert at, but not one to read, hence the size test before the
                // member is altered.
                if (rng.bounded(10) == 0)
                    list.erase(list.begin() + std::ptrdiff_t(i));
                if (rng.bounded(10) == 0)
                    list.insert(list.begin() + std::ptrdiff_t(i), inboundElement(rng));
                if (rng.bounded(20) == 0 && i < list.size() && list[i].is_object())
                    list[i][kInboundKeys[rng.bounded(int(std::size(kInboundKeys)))]] = inboundValue(rng, 0);
            }
            // Puts the same elements in the opposite order, so matches have to be found at other
            // places than their own index.
            if (rng.bounded(30) == 0)
                std::reverse(list.begin(), list.end());
            Json elements = Json::array();
            for (const Json& element : list)
                elements.push_back(element);
            Json message = Json::object();
            message["type"] = roster ? "list" : "games";
            message[roster ? "players" : "games"] = elements;
            // About one message in eight is indented and the others are compact, so equal elements
            // can come again in a different spelling. The replace handler keeps the dump from
            // throwing on invalid UTF-8.
            const QByteArray text =
                QByteArray::fromStdString(message.dump(rng.bounded(8) == 0 ? 1 : -1, ' ', false, Json::error_handler_t::replace));
            const InboundViews views = inboundViews(text, &seen);
            if (views.onePass != views.tree)
                qWarning().noquote() << text.left(2000);
            QCOMPARE(views.onePass, views.tree);
            QCOMPARE(views.originFault, QString());
            vouched += views.vouched;
        }
        // A reader that never took over an element would pass every check in the loop, so the
        // total has to show that it happened.
        QVERIFY(vouched > 1'000);  // the places were put to the test
    }

    // Members' short texts that many share are held once across lists, and the texts held
    // stay few and short however many different ones a server sends.
    void sharedTextsHeldOnceAndBounded()
    {
        LobbySeenLists seen;
        for (int round = 0; round < 3; ++round) {
            Json players = Json::array();
            // Each uid and region is new, up to u2399 in the last round, while the status is
            // common to all. The member text has 30 letters, more than the 24 allowed for a held
            // text.
            for (int i = 0; i < 400; ++i)
                players.push_back(Json{{"uid", "u" + std::to_string(round * 1000 + i)},
                                       {"status", "online"},
                                       {"region", "地域" + std::to_string(round * 1000 + i)},
                                       {"member", std::string(30, 'm')}});
            const QString text = kvjson::toQString(kvjson::dump(Json{{"type", "list"}, {"players", players}}));
            const LobbyInbound inbound = LobbyInbound::read(text, lobby_bounds::kMessage, &seen);
            QVERIFY(inbound.players && !inbound.players->broken);
            const QList<LobbyPlayer>& read = inbound.players->records;
            QCOMPARE(read.size(), 400);
            QCOMPARE(read.constLast().region, QStringLiteral("地域%1").arg(round * 1000 + 399));
            // Compares addresses, not contents: the first and last player must share one buffer
            // for "online".
            QCOMPARE(read.constFirst().status.constData(), read.constLast().status.constData());
        }
        // The three rounds bring 1,200 different regions, well over 512, so the limit would be
        // passed if each of them were kept.
        QVERIFY(seen.sharedTexts.size() <= 512);
        for (const KvTextKey& held : std::as_const(seen.sharedTexts))
            QVERIFY(held.text.size() <= 24);
    }

    // Elements that begin alike, or as one of the last list began and then go on
    // otherwise, are told apart.
    void elementsThatBeginAlike_data()
    {
        QTest::addColumn<QByteArrayList>("texts");
        // A roster of the elements given, each an object's members.
        const auto roster = [](const QByteArrayList& elements) {
            // Adds the braces around each element, so callers write only the members: "uid":"a"
            // and "uid":"b" become [{"uid":"a"},{"uid":"b"}].
            return "{\"type\":\"list\",\"players\":[{" + elements.join("},{") + "}]}";
        };
        // The uid comes last, so these elements have the same text until shortly before their end.
        // The second list turns their order round and adds a fourth.
        const QByteArray same = "\"name\":\"とても長い名前の会員さんです\",\"region\":\"東京都\",\"uid\":";
        QTest::newRow("a long common start")
            << QByteArrayList{roster({same + "\"a\"", same + "\"b\"", same + "\"c\""}),
                              roster({same + "\"c\"", same + "\"b\"", same + "\"a\"", same + "\"d\""})};
        // An element first grows by a member and then shrinks back. In the third list a blank
        // after "b" changes the spelling but not the value.
        QTest::newRow("the same start, a member more")
            << QByteArrayList{roster({"\"uid\":\"a\"", "\"uid\":\"b\""}),
                              roster({"\"uid\":\"a\",\"status\":\"away\"", "\"uid\":\"b\""}),
                              roster({"\"uid\":\"a\"", "\"uid\":\"b\" "})};
        // The text up to klass 1 is also the start of klass 12, so matching the beginning alone
        // would give 1 for the second list.
        QTest::newRow("a member taken for the whole")
            << QByteArrayList{roster({"\"uid\":\"a\",\"klass\":1"}), roster({"\"uid\":\"a\",\"klass\":12"})};
        // The second text puts the type last and the fourth holds a 5, so neither may become the
        // remembered list. The third has to build on the first, and the fifth on the third.
        QTest::newRow("a list read whole between")
            << QByteArrayList{roster({"\"uid\":\"a\""}), "{\"players\":[{\"uid\":\"a\"}],\"type\":\"list\"}",
                              roster({"\"uid\":\"a\"", "\"uid\":\"b\""}),
                              "{\"type\":\"list\",\"players\":[{\"uid\":\"a\"},5]}", roster({"\"uid\":\"a\""})};
    }
    void elementsThatBeginAlike()
    {
        QFETCH(QByteArrayList, texts);
        LobbySeenLists seen;
        for (const QByteArray& text : texts) {
            const InboundViews inTurn = inboundViews(text, &seen);
            // The same text is read again without any memory, so a difference here comes from what
            // was taken over from earlier lists.
            QCOMPARE(inTurn.onePass, inboundViews(text, nullptr).onePass);
            QCOMPARE(inTurn.onePass, inTurn.tree);
            QCOMPARE(inTurn.originFault, QString());
        }
    }

    // The bounds hold for a list read in turn as for one read alone: elements taken over
    // count toward the list's bound, and their values toward the message's; the next list
    // is read as before.
    void boundsHoldReadInTurn_data()
    {
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<QString>("past");  // what the text past a bound reads as
        // Repeats one element `count` times; `more` is pasted in after the list as further members
        // of the message.
        const auto roster = [](qsizetype count, const QByteArray& element, const QByteArray& more = {}) {
            QByteArray text = R"({"type":"list","players":[)";
            for (qsizetype i = 0; i < count; ++i)
                text += (i ? "," : "") + element;
            return text + "]" + more + "}";
        };
        const qsizetype members = lobby_bounds::kRoomMembers;
        // The list of exactly the allowed length is read, one more element breaks it, and the
        // third text shows that the broken one did no lasting harm to the state.
        QTest::newRow("one member past the roster's bound")
            << QByteArrayList{roster(members, R"({"uid":"a"})"), roster(members + 1, R"({"uid":"a"})"),
                              roster(members, R"({"uid":"a"})")}
            << QStringLiteral("broken");
        // A member of three fifths of the message's values, and a pad of half of them, in
        // lists of a length any list may have.
        const auto zeros = [](int count) {
            // The opening text already holds one zero, so the loop starts at 1 and the list has
            // `count` values.
            QByteArray list = "[0";
            for (int i = 1; i < count; ++i)
                list += ",0";
            return list + "]";
        };
        // Each step adds 60,000 values to the member and 50,000 to the pad. With a bound of
        // 1,000,000 that would be ten steps, so 600,000 and 500,000: each fits alone, but together
        // they make 1,100,000.
        const qsizetype lists = lobby_bounds::kMessage.maxValues / 100'000;
        QByteArray heavy = R"({"uid":"a")";
        QByteArray pad;
        for (qsizetype k = 0; k < lists; ++k) {
            heavy += ",\"x" + QByteArray::number(k) + "\":" + zeros(60'000);
            pad += ",\"pad" + QByteArray::number(k) + "\":" + zeros(50'000);
        }
        heavy += "}";
        // In the second message the heavy member comes again unchanged. It goes past the bound
        // only if the values of an element taken over are counted once more.
        QTest::newRow("values of a member taken over")
            << QByteArrayList{roster(1, heavy), roster(1, heavy, pad), roster(1, heavy)} << QStringLiteral("discarded");
    }
    void boundsHoldReadInTurn()
    {
        QFETCH(QByteArrayList, texts);
        QFETCH(QString, past);
        LobbySeenLists seen;
        QStringList views;
        for (const QByteArray& text : texts) {
            const LobbyInbound alone = LobbyInbound::read(QString::fromUtf8(text), lobby_bounds::kMessage);
            const LobbyInbound inTurn = LobbyInbound::read(QString::fromUtf8(text), lobby_bounds::kMessage, &seen);
            const auto view = [](const LobbyInbound& inbound) {
                return inbound.message.is_discarded() ? QStringLiteral("discarded")
                                                      : readInOnePass(inbound.players, describedPlayer);
            };
            QCOMPARE(view(inTurn), view(alone));
            const QString shown = view(inTurn);
            // The records themselves were compared just above, so a result that is neither broken
            // nor discarded is reduced to "read", to match the short expected list.
            views << (shown == u"broken" || shown == u"discarded" ? shown : QStringLiteral("read"));
        }
        QCOMPARE(views, (QStringList{QStringLiteral("read"), past, QStringLiteral("read")}));
    }

    void listsBeforeTheirTypeStayInTheTree()
    {
        const QByteArray text = R"({"players":[{"uid":"u1"}],"type":"list"})";
        const LobbyInbound inbound = LobbyInbound::read(QString::fromUtf8(text), lobby_bounds::kMessage);
        QVERIFY(!inbound.players);
        // The text is compact and the tree keeps the order of members, so an untouched message
        // dumps to the very same bytes.
        QCOMPARE(kvjson::dumpBytes(inbound.message), text);

        // The rejoin list of "online_ok" is no games list.
        const QByteArray online = R"({"type":"online_ok","games":[{"game":"12","my_color":1}]})";
        const LobbyInbound rejoin = LobbyInbound::read(QString::fromUtf8(online), lobby_bounds::kMessage);
        QVERIFY(!rejoin.games);
        QCOMPARE(kvjson::dumpBytes(rejoin.message), online);
    }

    void memberMetTwiceCountsTheLastTime()
    {
        // The second "players" replaces the list that was already streamed, so the records must be
        // dropped and the 5 must stand in the tree.
        const LobbyInbound replaced =
            LobbyInbound::read(QString::fromUtf8(R"({"type":"list","players":[{"uid":"a"}],"players":5})"), lobby_bounds::kMessage);
        QVERIFY(!replaced.players);
        QCOMPARE(kvjson::dump(replaced.message), std::string(R"({"type":"list","players":5})"));

        // The reverse order: the streamed list has to remove the earlier 5 from the tree. Inside
        // the element the same rule makes uid "c" win over "b".
        const LobbyInbound again =
            LobbyInbound::read(QString::fromUtf8(R"({"type":"list","players":5,"players":[{"uid":"b","uid":"c"}]})"), lobby_bounds::kMessage);
        QVERIFY(again.players);
        QCOMPARE(again.players->records.size(), 1);
        QCOMPARE(again.players->records[0].uid, QStringLiteral("c"));
        QVERIFY(!again.message.contains("players"));
    }

    // Arrays and objects sent where a text is expected become their compact JSON spelling, and a
    // number sent as text still fills a numeric field.
    void nestedMembersKeepTheirTextForm()
    {
        const LobbyInbound inbound = LobbyInbound::read(
            QString::fromUtf8(R"({"type":"list","players":[{"uid":[1,{"a":[2.5,null]}],"name":{"x":"名"},"klass":"7"}]})"),
            lobby_bounds::kMessage);
        QVERIFY(inbound.players && !inbound.players->broken);
        QCOMPARE(inbound.players->records[0].uid, QStringLiteral(R"([1,{"a":[2.5,null]}])"));
        QCOMPARE(inbound.players->records[0].name, QStringLiteral(R"({"x":"名"})"));
        QCOMPARE(inbound.players->records[0].klass, 7);
    }

    void brokenLists_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("element not an object") << QByteArray(R"({"type":"list","players":[{},3,{}]})");
        // The inner object must not be taken for a player: it lies one level deeper than the
        // list's elements.
        QTest::newRow("element a list") << QByteArray(R"({"type":"list","players":[[{"uid":1}],{}]})");
        QTest::newRow("game with a text komi") << QByteArray(R"({"type":"games","games":[{"komi":"6.5"}]})");
        QTest::newRow("game with a list of moves") << QByteArray(R"({"type":"games","games":[{"moves":[1]}]})");
    }
    void brokenLists()
    {
        QFETCH(QByteArray, text);
        const LobbyInbound inbound = LobbyInbound::read(QString::fromUtf8(text), lobby_bounds::kMessage);
        // A broken list spoils itself but not its message, unlike the texts in unreadableTexts,
        // which are discarded altogether.
        QVERIFY(inbound.message.is_object());
        QVERIFY((inbound.players && inbound.players->broken) || (inbound.games && inbound.games->broken));
    }

    void unreadableTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray(R"({"type":"list","players":[{"uid":"a"})");
        // Beyond the largest double, about 1.8e308, so the number can't be represented.
        QTest::newRow("beyond the reals") << QByteArray(R"({"type":"list","players":[{"klass":1e400}]})");
        QTest::newRow("trailing text") << QByteArray(R"({"type":"queued"} x)");
        // The message, the list and the element are three levels already; 62 more make 65, one too
        // many by the limit that depthLimit shows.
        QTest::newRow("too deep in a member")
            << QByteArray(R"({"type":"list","players":[{"uid":)") + QByteArray(62, '[') + QByteArray(62, ']') + "}]}";
    }
    void unreadableTexts()
    {
        QFETCH(QByteArray, text);
        QVERIFY(LobbyInbound::read(QString::fromUtf8(text), lobby_bounds::kMessage).message.is_discarded());
    }

    void depthLimit()
    {
        // The message object is the first level, so 63 arrays inside it reach 64 and are accepted,
        // while the 64 below reach 65 and are refused.
        const QByteArray within = R"({"type":"x","a":)" + QByteArray(63, '[') + QByteArray(63, ']') + "}";
        QVERIFY(LobbyInbound::read(QString::fromUtf8(within), lobby_bounds::kMessage).message.is_object());
        const QByteArray beyond = R"({"type":"x","a":)" + QByteArray(64, '[') + QByteArray(64, ']') + "}";
        QVERIFY(LobbyInbound::read(QString::fromUtf8(beyond), lobby_bounds::kMessage).message.is_discarded());
    }
};

KORVANE_TEST(TestLobbyInbound)
#include "test_lobby_inbound.moc"
