/*
 * Pins the exact text that a lobby client puts on its socket. A table pairs a call on the client
 * with the JSON expected from it, and a data-driven test runs each row with a fresh client against
 * a local peer that records what arrives. Raw strings are compared, so the order of keys, the
 * choice between number and text, and keys left out or sent as null all count. A second test makes
 * calls before the line is opened and checks that they leave nothing behind to be sent later.
 */
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <functional>
#include <vector>

namespace {

// One row of the table: name labels the test row, send makes the call on an open client, and json
// is the whole message expected. The two pointers are not owned; the table gives them string
// literals, which last as long as the program.
struct SentCase {
    const char* name;
    std::function<void(LobbyClient&)> send;
    const char* json;
};

// The length is counted in bytes up to the closing zero, so Japanese text in UTF-8 is passed
// whole. Parsing has to keep the keys as written: sorted by name, komi would come before size and
// the set_conds row would fail.
Json sentJson(const char* text)
{
    return kvjson::parse(QByteArrayView(text, qsizetype(qstrlen(text))));
}

// Every message the link sends, with its keys in order.
const std::vector<SentCase>& sentCases()
{
    // Built once on first use and handed out by reference, so an index means the same row in the
    // data function and in the test. Some neighbouring rows pin a choice of form: leave_game sends
    // "123" as the number 123 and "-7" as -7, but keeps "g-5" and " 12" with its blank as text.
    // Both rows that go online by member id expect klass 10, although the call does not pass it.
    static const std::vector<SentCase> cases = {
        {"online by member id", [](LobbyClient& c) { c.connect("u12", "太郎", QStringLiteral("regular"), 2, 4); },
         R"({"type":"online","uid":"u12","name":"太郎","klass":10,"member_type":"regular","room":2,"review_span":4})"},
        {"online by member id, bare", [](LobbyClient& c) { c.connect("u12", "太郎", std::nullopt, std::nullopt, 0); },
         R"({"type":"online","uid":"u12","name":"太郎","klass":10,"review_span":0})"},
        {"online by token", [](LobbyClient& c) { c.connectWithToken("tok", 6, 3); },
         R"({"type":"online","token":"tok","room":6,"review_span":3})"},
        {"online by token, no room", [](LobbyClient& c) { c.connectWithToken("tok", std::nullopt, 0); },
         R"({"type":"online","token":"tok","review_span":0})"},
        {"list", [](LobbyClient& c) { c.requestList(); }, R"({"type":"list"})"},
        {"games", [](LobbyClient& c) { c.requestGames(); }, R"({"type":"games"})"},
        {"games of a room", [](LobbyClient& c) { c.requestGames(3); }, R"({"type":"games","room":3})"},
        {"set_conds", [](LobbyClient& c) { c.setConds(sentJson(R"({"size":19,"komi":6.5})")); },
         R"({"type":"set_conds","conds":{"size":19,"komi":6.5}})"},
        {"seek", [](LobbyClient& c) { c.seek(sentJson(R"({"size":9})")); }, R"({"type":"seek","conds":{"size":9}})"},
        {"cancel", [](LobbyClient& c) { c.cancel(); }, R"({"type":"cancel"})"},
        {"challenge", [](LobbyClient& c) { c.challenge("u3", sentJson(R"({"size":13})")); },
         R"({"type":"challenge","to":"u3","conds":{"size":13}})"},
        {"challenge for a lesson",
         [](LobbyClient& c) {
             // Empty terms still go out as "conds":{}, and the lesson follows under a key of its
             // own. In the plain challenge of the row before, the lesson key is left out
             // altogether.
             c.challenge("u3", Json::object(), sentJson(R"({"kind":"walkin","minutes":20,"with_comment":true})"));
         },
         R"({"type":"challenge","to":"u3","conds":{},"lesson":{"kind":"walkin","minutes":20,"with_comment":true}})"},
        {"decline", [](LobbyClient& c) { c.decline(5); }, R"({"type":"decline","oid":5})"},
        {"confirm", [](LobbyClient& c) { c.confirm(5); }, R"({"type":"confirm","oid":5})"},
        {"extend", [](LobbyClient& c) { c.extendOffer(5); }, R"({"type":"extend","oid":5})"},
        {"adjust", [](LobbyClient& c) { c.adjustOffer(5, sentJson(R"({"handicap":2})")); },
         R"({"type":"adjust","oid":5,"changes":{"handicap":2}})"},
        {"away", [](LobbyClient& c) { c.setAway(true); }, R"({"type":"away","away":true})"},
        {"back from away", [](LobbyClient& c) { c.setAway(false); }, R"({"type":"away","away":false})"},
        {"activity", [](LobbyClient& c) { c.setActivity(QStringLiteral("kentou")); },
         R"({"type":"activity","state":"kentou"})"},
        {"activity over", [](LobbyClient& c) { c.setActivity(std::nullopt); }, R"({"type":"activity","state":null})"},
        {"chat to the room", [](LobbyClient& c) { c.sendChat("こんにちは", {}); },
         R"({"type":"chat","text":"こんにちは"})"},
        {"chat to chosen members",
         [](LobbyClient& c) {
             // Naming members adds the "to" list. With the empty list of the row before, the key
             // is missing, and it is not sent as [].
             c.sendChat("どうも", {"u2", "u3"});
         },
         R"({"type":"chat","text":"どうも","to":["u2","u3"]})"},
        {"leave_game with a number", [](LobbyClient& c) { c.leaveGame("123"); }, R"({"type":"leave_game","game":123})"},
        {"leave_game with a text", [](LobbyClient& c) { c.leaveGame("g-5"); }, R"({"type":"leave_game","game":"g-5"})"},
        {"leave_game with blanks", [](LobbyClient& c) { c.leaveGame(" 12"); }, R"({"type":"leave_game","game":" 12"})"},
        {"leave_game not by the member", [](LobbyClient& c) { c.leaveGame("-7", false); },
         R"({"type":"leave_game","game":-7,"by_user":false})"},
        {"observe", [](LobbyClient& c) { c.observeGame(44); }, R"({"type":"observe","game":44})"},
        {"unobserve", [](LobbyClient& c) { c.unobserveGame(44); }, R"({"type":"unobserve","game":44})"},
        {"review_span", [](LobbyClient& c) { c.setReviewSpan(9); }, R"({"type":"review_span","value":9})"},
        {"kifu_search",
         [](LobbyClient& c) {
             // Fields left unset do not appear in the message. The set ones come in the client's
             // order and not in that of the assignments: name1 is set first here and sent last.
             lobby_client::KifuSearchParams p;
             p.name1 = QStringLiteral("山田");
             p.rankBand = QList<qint64>{20, 30};
             p.token = QStringLiteral("tok");
             c.kifuSearch(p);
         },
         R"({"type":"kifu_search","token":"tok","rank_band":[20,30],"name1":"山田"})"},
        {"kifu_view",
         [](LobbyClient& c) {
             // The two arguments given as nullopt leave no key behind. That is not a rule for the
             // whole link, as member_info without a token sends "token":null.
             KifuEntry e;
             e.kind = QStringLiteral("対局");
             e.gid = QStringLiteral("9001");
             c.kifuView(e, std::nullopt, QStringLiteral("regular"), std::nullopt);
         },
         R"({"type":"kifu_view","member_type":"regular","kind":"対局","gid":"9001"})"},
        {"rank_ladder", [](LobbyClient& c) { c.requestRankLadder(); }, R"({"type":"rank_ladder"})"},
        {"login", [](LobbyClient& c) { c.login("taro", "p\"w"); },
         "{\"type\":\"login\",\"login_id\":\"taro\",\"password\":\"p\\\"w\"}"},
        {"member_info", [](LobbyClient& c) { c.memberInfo(QStringLiteral("tok")); },
         R"({"type":"member_info","token":"tok"})"},
        {"member_info without token", [](LobbyClient& c) { c.memberInfo(std::nullopt); },
         R"({"type":"member_info","token":null})"},
        {"change_names", [](LobbyClient& c) { c.changeNames(QStringLiteral("tok"), 2, "hanako", "花子"); },
         R"({"type":"change_names","token":"tok","slot":2,"new_id":"hanako","new_nickname":"花子"})"},
        {"change_password", [](LobbyClient& c) { c.changePassword(QStringLiteral("tok"), "old", "new"); },
         R"({"type":"change_password","token":"tok","current":"old","new":"new"})"},
        {"declare_rank", [](LobbyClient& c) { c.declareRank(QStringLiteral("tok"), 30); },
         R"({"type":"declare_rank","token":"tok","normal":30})"},
        {"forgot_password", [](LobbyClient& c) { c.forgotPassword("taro", "taro@example.jp"); },
         R"({"type":"forgot_password","login_id":"taro","email":"taro@example.jp"})"},
        {"forgot_state", [](LobbyClient& c) { c.forgotState(); }, R"({"type":"forgot_state"})"},
        {"fee_credit_state", [](LobbyClient& c) { c.feeCreditState(QStringLiteral("tok")); },
         R"({"type":"fee_credit_state","token":"tok"})"},
        {"fee_card_page", [](LobbyClient& c) { c.feeCardPage(QStringLiteral("tok")); },
         R"({"type":"fee_card_page","token":"tok"})"},
        {"fee_card_remove", [](LobbyClient& c) { c.feeCardRemove(QStringLiteral("tok")); },
         R"({"type":"fee_card_remove","token":"tok"})"},
        {"withdraw_state", [](LobbyClient& c) { c.withdrawState(QStringLiteral("tok")); },
         R"({"type":"withdraw_state","token":"tok"})"},
        {"withdraw_apply", [](LobbyClient& c) { c.withdrawApply(QStringLiteral("tok"), "pw", "引っ越し"); },
         R"({"type":"withdraw_apply","token":"tok","password":"pw","reason":"引っ越し"})"},
        {"withdraw_cancel", [](LobbyClient& c) { c.withdrawCancel(QStringLiteral("tok")); },
         R"({"type":"withdraw_cancel","token":"tok"})"},
        {"lesson_extend", [](LobbyClient& c) { c.lessonExtend("77"); }, R"({"type":"lesson_extend","game":"77"})"},
    };
    return cases;
}

}  // namespace

class TestLobbySent : public QObject {
    Q_OBJECT
private slots:
    void everySentMessage_data()
    {
        // Qt Test runs this function first and then calls everySentMessage() once per row. The row
        // carries an int, which QFETCH can read back without SentCase having to be made known to
        // Qt's meta-type system.
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < sentCases().size(); ++i)
            QTest::newRow(sentCases()[i].name) << int(i);
    }
    void everySentMessage()
    {
        QFETCH(int, index);
        const SentCase& sent = sentCases()[size_t(index)];
        // Declared before the peer and the client, so it is destroyed after both. The test does
        // not advance it, so nothing that waits on this clock comes due while a message is being
        // checked.
        ManualClock clock;
        LobbyTestPeer peer;
        QVERIFY(peer.listen());
        LobbyClient client(peer.url());
        // Opens the line without going online, so the first text the peer receives is the one
        // under test. The call that follows does not wait for the connection, and its message must
        // still arrive.
        client.openForMember();
        sent.send(client);
        QVERIFY(peer.waitReceived(1));
        QCOMPARE(peer.received.first(), QString::fromUtf8(sent.json));
        // Waiting for one message says nothing about a second one. Running the events once more
        // gives an extra message the chance to arrive before the count is taken.
        spinEvents();
        QCOMPARE(peer.received.size(), 1);
    }

    void noticesWithoutSocketAreDropped()
    {
        ManualClock clock;
        LobbyTestPeer peer;
        QVERIFY(peer.listen());
        LobbyClient client(peer.url());
        // The line has not been opened at this point, so these calls have nowhere to go. They must
        // not be queued either, or "list" would come out ahead of "games" once the line opens.
        client.requestList();
        client.sendChat(QStringLiteral("x"), {});
        client.setReviewSpan(3);  // no online message: only the notice, and it is dropped
        client.openForMember();
        client.requestGames();
        QVERIFY(peer.waitReceived(1));
        spinEvents();
        // The whole list is compared, so this shows both that the later request arrived and that
        // none of the three earlier calls did.
        QCOMPARE(peer.received, QStringList{R"({"type":"games"})"});
    }
};

KORVANE_TEST(TestLobbySent)
#include "test_lobby_sent.moc"
