/*
 * Checks the rules of the mail board as plain functions: values go in, an answer or label comes
 * out, with no service, clock or state kept between tests. Most tests vary one condition at a time
 * around a known case, so a failing row points at the condition that broke. The last test covers
 * the drafts for passes and endgames, whose JSON must keep its exact bytes and survive being read
 * back.
 */
#include "net/mail/mail_board_rules.h"
#include "net/mail/mail_game_core.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One number serves as both x and y, as these tests only care whether a move has coordinates.
// Without them the move is a pass.
MailMove boardMove(int colour, std::optional<int> x, bool automatic = false)
{
    MailMove m;
    m.color = colour;
    m.x = x;
    m.y = x;
    m.autoPlayed = automatic;
    return m;
}

}  // namespace

class TestMailBoardRules : public QObject {
    Q_OBJECT
private slots:
    void exitEnabled_data()
    {
        QTest::addColumn<QList<int>>("calcPressed");
        QTest::addColumn<int>("pending");  // 0 for none
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("me");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("enabled");
        const QString neg = u"negotiation"_s;
        const QString joint = u"共同終局案作成"_s;
        QTest::newRow("nothing pending") << QList<int>{} << 0 << neg << 1 << joint << true;
        QTest::newRow("the other's pending") << QList<int>{} << 2 << neg << 1 << joint << true;
        QTest::newRow("mine, another state") << QList<int>{} << 1 << u"proposed"_s << 1 << joint << true;
        // The 2 in the list is the other side's press and does not free black; in the next row
        // black's own 1 does.
        QTest::newRow("joint, not pressed") << QList<int>{2} << 1 << neg << 1 << joint << false;
        QTest::newRow("joint, pressed") << QList<int>{1} << 1 << neg << 1 << joint << true;
        QTest::newRow("white in white's solo") << QList<int>{} << 2 << neg << 2 << u"白方独自終局案作成"_s << false;
        QTest::newRow("black in black's solo") << QList<int>{} << 1 << neg << 1 << u"黒方独自終局案作成"_s << false;
        // Black has not pressed, but a solo scene for white asks nothing of black, so leaving
        // stays allowed.
        QTest::newRow("black in white's solo") << QList<int>{} << 1 << neg << 1 << u"白方独自終局案作成"_s << true;
    }
    void exitEnabled()
    {
        QFETCH(QList<int>, calcPressed);
        QFETCH(int, pending);
        QFETCH(QString, state);
        QFETCH(int, me);
        QFETCH(QString, scene);
        QFETCH(bool, enabled);
        // QtTest rows hold a plain int, so 0 is turned into no pending colour here.
        QCOMPARE(mail_game_core::mailExitEnabled(calcPressed, pending ? std::optional(pending) : std::nullopt, state, me,
                                                 scene),
                 enabled);
    }

    void timelessAndJudge()
    {
        using namespace mail_game_core;
        QVERIFY(mailUnlimitedGame(600, 600, u"unlimited"_s));
        // A game is timeless by its system name or when either of the first two numbers is -1.
        // Zero is an ordinary value and does not count, as the 0 case below shows.
        QVERIFY(mailUnlimitedGame(-1, 600, u"mochi"_s));
        QVERIFY(mailUnlimitedGame(600, -1, u"nhk"_s));
        QVERIFY(!mailUnlimitedGame(0, 600, u"mochi"_s));
        QVERIFY(mailJudgeSelectable(u"ranking"_s));
        QVERIFY(mailJudgeSelectable(u"friendly"_s));
        QVERIFY(!mailJudgeSelectable(u"free"_s));
    }

    // The opponent's pass is always announced; the member's own only when it was played
    // automatically, since a pass by hand is already known.
    void passNotices_data()
    {
        QTest::addColumn<QList<MailMove>>("events");
        QTest::addColumn<int>("colour");  // 0 for none; the member is black
        QTest::newRow("the opponent passed") << QList<MailMove>{boardMove(1, 3), boardMove(2, std::nullopt)} << 2;
        QTest::newRow("my line passed for me") << QList<MailMove>{boardMove(1, std::nullopt, true)} << 1;
        // Black's automatic pass is earlier in the list, yet the answer is 2: the opponent's pass
        // wins whatever the order.
        QTest::newRow("the opponent's pass comes first")
            << QList<MailMove>{boardMove(1, std::nullopt, true), boardMove(2, std::nullopt)} << 2;
        QTest::newRow("my own pass by hand") << QList<MailMove>{boardMove(1, std::nullopt)} << 0;
        // This move was automatic but has coordinates, so it is no pass.
        QTest::newRow("moves only") << QList<MailMove>{boardMove(2, 4, true)} << 0;
        QTest::newRow("nothing") << QList<MailMove>{} << 0;
    }
    void passNotices()
    {
        QFETCH(QList<MailMove>, events);
        QFETCH(int, colour);
        QCOMPARE(mail_game_core::passNoticeColorOf(events, 1, 2).value_or(0), colour);
    }

    void stopPassNotice()
    {
        MailEndgame eg;
        eg.egState = u"negotiation"_s;
        eg.scene = u"共同終局案作成"_s;
        QVERIFY(mail_game_core::mailStopPassNoticeVisible(eg));
        // Every condition is needed: starting from a visible notice, each function breaks just one
        // of them, and that alone must hide it.
        for (const auto& spoil : std::initializer_list<std::function<void(MailEndgame&)>>{
                 [](MailEndgame& e) { e.calcPressed = {2}; }, [](MailEndgame& e) { e.everConfirmed = true; },
                 [](MailEndgame& e) { e.disagreements = 1; }, [](MailEndgame& e) { e.scene = u"白方独自終局案作成"_s; },
                 [](MailEndgame& e) { e.egState = u"proposed"_s; }}) {
            // A fresh copy each time keeps the changes from piling up; otherwise one broken
            // condition would hide the effect of the rest.
            MailEndgame other = eg;
            spoil(other);
            QVERIFY(!mail_game_core::mailStopPassNoticeVisible(other));
        }
    }

    void labels()
    {
        using namespace mail_game_core;
        // With no limit given, 120 seconds is assumed. The time label prefers the seconds left
        // (95), then the limit (300), then 120, and a true last argument gives a dash whatever the
        // numbers are.
        QCOMPARE(mailDiscCondLabel(std::nullopt, false), u"通算120秒"_s);
        QCOMPARE(mailDiscCondLabel(300, false), u"通算300秒"_s);
        QCOMPARE(mailDiscCondLabel(300, true), u"—"_s);
        QCOMPARE(mailDiscTimeLabel(300, 95, false), u"95 秒"_s);
        QCOMPARE(mailDiscTimeLabel(300, std::nullopt, false), u"300 秒"_s);
        QCOMPARE(mailDiscTimeLabel(std::nullopt, std::nullopt, false), u"120 秒"_s);
        QCOMPARE(mailDiscTimeLabel(300, 95, true), u"—"_s);
        QCOMPARE(mailBandTitle(1, u"太郎"_s), u"メール対局：太郎（黒番）"_s);
        // Without a name the colon goes too, so the title does not end up with an empty gap before
        // the colour.
        QCOMPARE(mailBandTitle(2, QString()), u"メール対局（白番）"_s);
    }

    // The pass and endgame rows as the room stores them and reads them back.
    void passAndEndgameRows()
    {
        using namespace mail_game_core;
        const MailLines lines{{{3, 3}, {4, 4}}};
        const MailMoveDraft pass = mailPassDraft(lines, 2, 7, u"次郎"_s, 12);
        // The bytes are compared whole, so key order counts. A pass is stored with -1 for both x
        // and y.
        QCOMPARE(kvjson::dumpBytes(moveDraftToJson(pass)),
                 QByteArray(R"({"kind":"pass","game_id":7,"color":2,"x":-1,"y":-1,"seconds":12,"opponent":"次郎",)"
                            R"("anticipation":[[[3,3],[4,4]]]})"));
        QVERIFY(moveDraftFromJson(moveDraftToJson(pass)).value() == pass);
        // Having no lines is stored as no anticipation rather than as an empty list, so readers
        // have one empty form to handle.
        QVERIFY(!mailPassDraft(MailLines{}, 2, 7, u"次郎"_s, 12).anticipation);
        // An endgame draft takes neither time nor lines: seconds is 0 and anticipation is written
        // as null, not left out.
        const MailMoveDraft endgame = mailEndgameSendDraft(1, 8, u"jiro"_s);
        QCOMPARE(kvjson::dumpBytes(moveDraftToJson(endgame)),
                 QByteArray(R"({"kind":"endgame","game_id":8,"color":1,"x":-1,"y":-1,"seconds":0,"opponent":"jiro",)"
                            R"("anticipation":null})"));
        QVERIFY(moveDraftFromJson(moveDraftToJson(endgame)).value() == endgame);
    }
};

KORVANE_TEST(TestMailBoardRules)
#include "test_mail_board_rules.moc"
