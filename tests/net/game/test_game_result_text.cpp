/*
 * Checks the sentence and the short label shown for a finished game against tables of result
 * records. Each table row describes a game as a ResultCase; stateOf turns that into a GameState,
 * and messageOf adds what the link and the member contribute before asking for the sentence. The
 * rows pin down precedence as well as wording, since many of them satisfy several rules and expect
 * the text of just one. The later tests feed winLabel, mokuText and endedWithoutEndgame directly,
 * with odd margins, null input and bare states. No data is shared between tests.
 */
#include "net/game/game_result_text.h"
#include "net/game/game_session.h"
#include "net/game/game_state.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Named, as the type of a data column.
namespace result_text_test {

// The game a result belongs to, as a row of the table describes it.
struct ResultCase {
    // Rows fill result, color and kids by position, as in {blackWon, 1, true}, so these three must
    // stay first and in this order. The other fields are set by name.
    QString result;  // the result record as JSON
    // The member's side: 1 is black, 2 is white, and anything else watches.
    int color = 0;
    bool kids = false;
    // When false, messageOf passes a null state, so the names, the room and the moves of this case
    // are not seen at all.
    bool withState = true;
    bool relay = false;
    std::optional<int> room = std::nullopt;
    bool endgame = false;
    int archived = 0;
    // Above zero by default, so a double loss counts as a played game unless a row sets this to 0.
    int moveNo = 40;
    QString blackName = u"黒石太郎"_s;
    QString whiteName = u"白石花子"_s;
    // These last three bypass the state and go straight into the facts. They stand for what was
    // heard outside the record, which may also carry a requester or an agreement of its own.
    bool noShowBoth = false;
    std::optional<QString> noResultEvent = std::nullopt;
    std::optional<int> arbitrationBy = std::nullopt;
};

// Takes over only what belongs to the game; color, kids and the three outside facts are left for
// messageOf.
GameState stateOf(const ResultCase& c)
{
    GameState s;
    s.status = u"finished"_s;
    s.isRelay = c.relay;
    s.room = c.room;
    if (c.endgame)
        s.endgame = EndgameSnapshot();
    // Gives each move its own x: archived = 3 appends B at x 0, 1 and 2, and 0 leaves the list
    // empty.
    for (int i = 0; i < c.archived; ++i)
        s.archiveMoves.append(Json::array({"B", i, 0}));
    s.moveNo = c.moveNo;
    s.blackPlayer = PlayerInfo{c.blackName, 0, {}};
    s.whitePlayer = PlayerInfo{c.whiteName, 0, {}};
    return s;
}

QString messageOf(const ResultCase& c)
{
    // Must be a named local: facts.state merely points at it, so it has to live until
    // resultMessage has returned.
    const GameState state = stateOf(c);
    ResultFacts facts;
    facts.color = c.color;
    facts.kids = c.kids;
    facts.state = c.withState ? &state : nullptr;
    facts.noShowBoth = c.noShowBoth;
    facts.noResultEvent = c.noResultEvent;
    facts.arbitrationBy = c.arbitrationBy;
    return game_result_text::resultMessage(kvjson::parse(c.result), facts);
}

// The four ruling texts differ by who asked: nobody known, the member, the opponent, or, for a
// watcher, one of the players.
const QString kRuling =
    u"当対局は両者の勝敗不合意により、コルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
const QString kRulingAsked =
    u"対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
const QString kRulingByOpponent =
    u"当対局は相手方の要請により対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
const QString kRulingByPlayer =
    u"当対局は対局者の要請により対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
const QString kNoShow = u"この対局は、両対局者とも開始の刻限までにお見えにならなかったため、両負けです。"_s;
const QString kByRule = u"この対局は、コルヴァン囲碁規約第17条（日本囲碁規約第13条）により両負けです。"_s;
const QString kHeld = u"この対局は勝敗預かりです。"_s;

}  // namespace result_text_test

using result_text_test::ResultCase;
// Stands outside the namespace because the macro specialises a Qt template; it lets a ResultCase
// travel through a data column.
Q_DECLARE_METATYPE(ResultCase)

class TestGameResultText : public QObject {
    Q_OBJECT
private slots:
    // Every rule of the result sentence, in order, for winners, losers and watchers.
    void resultMessage_data()
    {
        using namespace result_text_test;
        QTest::addColumn<ResultCase>("game");
        QTest::addColumn<QString>("expected");
        // Streams the values in the order of the columns above; QFETCH later finds them by the
        // names given there.
        const auto row = [](const char* name, ResultCase c, const QString& expected) {
            QTest::newRow(name) << c << expected;
        };
        const auto relay = [](const char* result, int color) {
            ResultCase c{QString::fromUtf8(result), color};
            c.relay = true;
            return c;
        };

        // 1 to 3: relay games.
        row("1 relay double loss", relay(R"({"reason":"both_lose"})", 1), u"この対局は両負けです。"_s);
        // Records may carry the reason as an English key or as the Japanese word, and both must
        // lead to the same sentence.
        row("1 relay 両負け, watcher", relay(R"({"reason":"両負け"})", 0), u"この対局は両負けです。"_s);
        row("2 relay no result", relay(R"({"reason":"no_result"})", 2), u"この対局は無勝負です。"_s);
        row("2 relay 無勝負", relay(R"({"reason":"無勝負"})", 0), u"この対局は無勝負です。"_s);
        row("3 relay held", relay(R"({"reason":"held"})", 1), kHeld);
        // A verdict whose winner is "draw" names no side, so it reads as held.
        row("3 relay verdict without a winner", relay(R"({"reason":"judge","winner":"draw"})", 0), kHeld);

        // 4 to 6: a double loss.
        ResultCase c{R"({"reason":"both_lose"})", 1};
        // The flag outranks the evidence of play: three archived moves and move number 40 are
        // present, yet the no-show text is expected.
        c.noShowBoth = true;
        c.archived = 3;
        row("4 neither came", c, kNoShow);
        // Assigning a braced list builds a fresh ResultCase, so noShowBoth and archived from the
        // row before fall back to their defaults.
        c = {R"({"reason":"両負け"})", 0};
        c.endgame = true;
        row("5 with an endgame", c, kByRule);
        c = {R"({"reason":"both_lose"})", 2};
        c.archived = 1;
        // Move number 0 alone would give the no-show text, as in the first row of rule 6; the one
        // archived move has to win over it.
        c.moveNo = 0;
        row("5 with archived moves", c, kByRule);
        c = {R"({"reason":"both_lose"})", 1};
        c.withState = false;
        row("5 without a state", c, kByRule);
        c = {R"({"reason":"both_lose"})", 1};
        c.moveNo = 0;
        row("6 no move played", c, kNoShow);
        c = {R"({"reason":"both_lose"})", 0};
        c.moveNo = 12;
        row("6 moves played", c, kByRule);

        // 7, 8: no result.
        c = {R"({"reason":"no_result"})", 1};
        // This record says nothing about agreement, so the event heard on the link must supply it.
        // The next row has it the other way round.
        c.noResultEvent = u"no_result"_s;
        row("7 agreed on the link", c, u"この対局は、両者の合意により無勝負です。"_s);
        row("7 agreed in the record", {R"({"reason":"無勝負","by_agreement":true})", 0},
            u"この対局は、両者の合意により無勝負です。"_s);
        row("8 no plan", {R"({"reason":"no_result","by_agreement":false})", 2},
            u"この対局は、終局案不成立により無勝負です。"_s);

        // 9 to 14: held results.
        c = {R"({"reason":"held","arbitration_by":"black"})", 2};
        c.room = 10;
        row("9 title room, ruling asked", c, u"この対局は勝敗預かりです。勝敗は後日の審査役会裁定により決定します。"_s);
        c = {R"({"reason":"勝敗預かり"})", 0};
        c.room = 10;
        c.arbitrationBy = 2;
        row("9 title room, asked on the link", c, u"この対局は勝敗預かりです。勝敗は後日の審査役会裁定により決定します。"_s);
        c = {R"({"reason":"held"})", 1};
        c.room = 10;
        // The same record without a room gives the long ruling text, so the room is what shortens
        // it here.
        row("10 title room", c, kHeld);
        row("11 nobody asked, player", {R"({"reason":"held"})", 1}, kRuling);
        row("11 verdict without a winner", {R"({"reason":"審査役会裁定"})", 2}, kRuling);
        c = {R"({"reason":"held"})", 0};
        // A requester known just from the link does not name a player to a watcher, who gets the
        // text for nobody asking. With the requester in the record, rule 14 applies instead.
        c.arbitrationBy = 1;
        row("11 asked on the link, watcher", c, kRuling);
        row("12 asked by the member", {R"({"reason":"held","arbitration_by":"white"})", 2}, kRulingAsked);
        c = {R"({"reason":"held"})", 1};
        c.arbitrationBy = 1;
        row("12 asked by the member on the link", c, kRulingAsked);
        row("13 asked by the opponent", {R"({"reason":"held","arbitration_by":"black"})", 2}, kRulingByOpponent);
        c = {R"({"reason":"held","arbitration_by":"white"})", 1};
        // The two sources disagree: the record says white, the link says 1, the member's own
        // colour. The record wins, so black reads that the opponent asked.
        c.arbitrationBy = 1;
        row("13 the record's requester first", c, kRulingByOpponent);
        row("14 asked by a player, watcher", {R"({"reason":"held","arbitration_by":"black"})", 0}, kRulingByPlayer);
        row("verdict with a winner is no held result", {R"({"reason":"judge","winner":"white"})", 2},
            u"この対局は白判定勝です。おめでとうございます。"_s);
        row("verdict with a winner, loser", {R"({"reason":"judge","winner":"white"})", 1},
            u"この対局は白判定勝です。残念ですが、また頑張って下さい。"_s);

        // 15, 16: suspended, expired and drawn games.
        row("15 suspended", {R"({"reason":"uchikake"})", 1}, u"この対局は打ち掛けです。"_s);
        // The winner in the record is ignored for an expired game.
        row("15 期間切れ", {R"({"reason":"期間切れ","winner":"black"})", 0}, u"この対局は期間切れです。"_s);
        row("16 draw", {R"({"reason":"score","winner":"draw"})", 2}, u"この対局は持碁です。"_s);

        // 17: no approved proposal.
        const char* noPlan = R"({"reason":"score","winner":"black","by_no_plan":true})";
        row("17 no plan, winner", {noPlan, 1},
            u"この対局は、承認した終局案の無い白方の負け（黒の勝ち）です。おめでとうございます。"_s);
        row("17 no plan, loser", {noPlan, 2},
            u"この対局は、承認した終局案の無い白方の負け（黒の勝ち）です。残念ですが、また頑張って下さい。"_s);
        // by_no_plan works without any reason in the record, and the side named first is the
        // loser, here black.
        row("17 no plan, watcher", {R"({"winner":"white","by_no_plan":true})", 0},
            u"この対局は、承認した終局案の無い黒方の負け（白の勝ち）です。"_s);

        // 18 to 20: time-outs.
        row("18 timeout, winner", {R"({"reason":"timeout","winner":"black"})", 1},
            u"相手方の対局時間が超過しましたので、貴方様の勝ちです。不本意かと思いますがご容認下さい。おめでとうございます。"_s);
        row("19 timeout, loser", {R"({"reason":"時間切れ","winner":"black"})", 2},
            u"対局時間が超過しましたので、貴方様の時間切れ負けになりました。残念ですが、また頑張って下さい。"_s);
        row("20 timeout, watcher", {R"({"reason":"timeout","winner":"black"})", 0},
            u"対局時間が超過しましたので、この対局は黒方の時間切れ勝ちです。"_s);
        // Color 7 is neither player, so it must read like 0.
        row("20 timeout, watcher, white won", {R"({"reason":"timeout","winner":"white"})", 7},
            u"対局時間が超過しましたので、この対局は白方の時間切れ勝ちです。"_s);

        // 21: resignations.
        const char* blackWon = R"({"reason":"resign","winner":"black"})";
        // The name shown is that of the side that resigned: black won, so it is the white
        // player's. The loser's text leaves the name out.
        row("21 resign, winner", {blackWon, 1},
            u"白石花子さんが投了されました。この対局は黒の中押勝です。\nおめでとうございます。"_s);
        row("21 resign, winner, kids", {blackWon, 1, true},
            u"白石花子さんが投了しました。この対局は黒の勝ちです。\nおめでとうございます。"_s);
        row("21 resign, loser", {blackWon, 2}, u"この対局は黒の中押勝です。残念ですが、また頑張って下さい。"_s);
        row("21 resign, loser, kids", {blackWon, 2, true}, u"この対局は黒の勝ちです。残念ですが、また頑張って下さい。"_s);
        row("21 resign, watcher", {blackWon, 0}, u"白石花子さんが投了されました。この対局は黒の中押勝です。"_s);
        row("21 resign, watcher, kids", {u"{\"reason\":\"投了\",\"winner\":\"white\"}"_s, 0, true},
            u"黒石太郎さんが投了しました。この対局は白の勝ちです。"_s);
        c = {blackWon, 1};
        c.whiteName.clear();
        row("21 resign, winner, no name", c,
            u"相手方さんが投了されました。この対局は黒の中押勝です。\nおめでとうございます。"_s);
        // Keeps the cleared name from the row above. A player then reads 相手方 for the missing name,
        // while a watcher reads the colour.
        c.color = 0;
        row("21 resign, watcher, no name", c, u"白さんが投了されました。この対局は黒の中押勝です。"_s);
        c = {blackWon, 1};
        // A relay game with a reason outside rules 1 to 3 falls through to the ordinary sentences.
        c.relay = true;
        row("21 resign in a relay game", c,
            u"白石花子さんが投了されました。この対局は黒の中押勝です。\nおめでとうございます。"_s);

        // 22: any other result.
        const char* counted = R"({"reason":"score","winner":"white","margin":6.5})";
        row("22 counted, winner", {counted, 2}, u"この対局は白6目半勝です。おめでとうございます。"_s);
        // The kids wording changes resignations; a counted win reads the same with or without it.
        row("22 counted, winner, kids", {counted, 2, true}, u"この対局は白6目半勝です。おめでとうございます。"_s);
        row("22 counted, loser", {counted, 1}, u"この対局は白6目半勝です。残念ですが、また頑張って下さい。"_s);
        row("22 counted, watcher", {counted, 0}, u"この対局は白6目半勝です。"_s);
        row("22 lost line", {R"({"reason":"disconnect","winner":"black"})", 2},
            u"この対局は黒回線切れ勝です。残念ですが、また頑張って下さい。"_s);
    }
    void resultMessage()
    {
        QFETCH(ResultCase, game);
        QFETCH(QString, expected);
        QCOMPARE(result_text_test::messageOf(game), expected);
    }

    void winLabel_data()
    {
        QTest::addColumn<QString>("result");  // empty: none
        QTest::addColumn<QString>("expected");
        // A plain literal streamed into a row is stored as a QString, which matches the column
        // type.
        QTest::newRow("none") << "" << "";
        QTest::newRow("null") << "null" << "";
        QTest::newRow("held") << R"({"reason":"held"})" << "";
        QTest::newRow("no result") << R"({"reason":"no_result"})" << "無勝負";
        QTest::newRow("draw") << R"({"winner":"draw","margin":0})" << "持碁";
        QTest::newRow("no margin") << R"({"reason":"resign","winner":"black","margin":null})" << "黒中押勝";
        // A margin outranks the reason: the same resignation with null above gives 中押勝, with 5 it
        // gives 5目勝.
        QTest::newRow("margin") << R"({"reason":"resign","winner":"black","margin":5})" << "黒5目勝";
        QTest::newRow("margin as text") << R"({"winner":"white","margin":"6.5"})" << "白6目半勝";
    }
    void winLabel()
    {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        // Separates a missing record from a JSON null, which is parsed and passed on as a value;
        // both must give an empty label.
        const std::optional<Json> record = result.isEmpty() ? std::nullopt : std::optional<Json>(kvjson::parse(result));
        QCOMPARE(GameSession::winLabel(record), expected);
    }

    void mokuText_data()
    {
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("expected");
        // The sign is dropped, as the label already names the winner.
        QTest::newRow("negative half") << "-2.5" << "2目半";
        // Margins go to the nearest half: 0.2 falls to 0 and 0.3 rises to a half, which is written
        // 半目 without a leading zero.
        QTest::newRow("below a quarter") << "0.2" << "0目";
        QTest::newRow("above a quarter") << "0.3" << "半目";
        QTest::newRow("whole") << "7" << "7目";
        // The inner quotes belong to the JSON, so this parses to a string rather than a number.
        QTest::newRow("text") << R"("6.5")" << "6目半";
        QTest::newRow("no number") << R"("six")" << "0目";
        QTest::newRow("null") << "null" << "0目";
    }
    void mokuText()
    {
        QFETCH(QString, margin);
        QFETCH(QString, expected);
        QCOMPARE(GameSession::mokuText(kvjson::parse(margin)), expected);
    }

    void mokuTextOfANumberThatIsNotFinite()
    {
        // JSON text has no notation for infinity or NaN, so these values are built directly
        // instead of going through the table.
        QCOMPARE(GameSession::mokuText(Json(std::numeric_limits<double>::infinity())), u"0目"_s);
        QCOMPARE(GameSession::mokuText(Json(std::numeric_limits<double>::quiet_NaN())), u"0目"_s);
    }

    void endedWithoutEndgame()
    {
        QVERIFY(!game_result_text::endedWithoutEndgame(nullptr));
        ResultCase c;
        const GameState plain = result_text_test::stateOf(c);
        // True although the move number is 40: with neither an endgame nor archived moves, the
        // number does not matter.
        QVERIFY(game_result_text::endedWithoutEndgame(&plain));
        c.archived = 1;
        const GameState archived = result_text_test::stateOf(c);
        QVERIFY(!game_result_text::endedWithoutEndgame(&archived));
        // Back to 0, so that the endgame alone must turn the answer to false.
        c.archived = 0;
        c.endgame = true;
        const GameState counted = result_text_test::stateOf(c);
        QVERIFY(!game_result_text::endedWithoutEndgame(&counted));
    }
};

KORVANE_TEST(TestGameResultText)
#include "test_game_result_text.moc"
