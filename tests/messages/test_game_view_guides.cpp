/*
 * Checks how game_view_parts chooses a guide sentence from the state of an end-of-game
 * negotiation. Three of the tests start from an "end_if_idle" record, written as JSON text in the
 * table and turned into a pointer by guidesRecord(), because the functions take null for a missing
 * record. The record says who wins, or why nobody does, if the players let the time run out. The
 * other two tests pass plain values: the colour and the order of turns, or the proposer and the
 * number of disagreements. Colours are numbers here, 1 for black and 2 for white.
 */
#include "messages/game_view_guides.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An "end_if_idle" record as JSON text; empty for none.
const Json* guidesRecord(const QString& text, Json& holder)
{
    // Empty text stands for no record at all, which differs from an empty JSON object.
    if (text.isEmpty())
        return nullptr;
    // The result points into the caller's holder, so the holder must outlive every use of the
    // pointer. A local Json here would leave it dangling.
    holder = kvjson::parse(text);
    return &holder;
}

}  // namespace

class TestGameViewGuides : public QObject {
    Q_OBJECT
private slots:
    void finalTail_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("tail");
        QTest::newRow("none") << uR"()"_s << u""_s;
        QTest::newRow("no_result") << uR"({"reason":"no_result"})"_s << u"制限時間超過により、両者が終局案を作成できない場合は無勝負になります。"_s;
        // The record names the winner but the sentence names the loser, so "white" gives a
        // sentence about black.
        QTest::newRow("lose_black") << uR"({"winner":"white"})"_s << u"制限時間超過により、承認した終局案の無い黒方の負けになります。"_s;
        QTest::newRow("lose_white") << uR"({"winner":"black"})"_s << u"制限時間超過により、承認した終局案の無い白方の負けになります。"_s;
        QTest::newRow("held") << uR"({"reason":"held"})"_s << u"制限時間超過により、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。"_s;
        // Gives the same empty tail as having no record.
        QTest::newRow("both_lose") << uR"({"reason":"both_lose"})"_s << u""_s;
    }
    void finalTail()
    {
        QFETCH(QString, record);
        QFETCH(QString, tail);
        Json holder;
        QCOMPARE(game_view_parts::egFinalTail(guidesRecord(record, holder)), tail);
    }

    void reopenGuide_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("player");
        QTest::addColumn<QString>("text");
        // The flag selects the first half: players are told about the resume button, watchers
        // about the three-minute limit. The record selects the ending.
        QTest::newRow("lose_black player") << uR"({"winner":"white"})"_s << true << u"両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は、承認した終局案の無い黒方の負けになります。"_s;
        QTest::newRow("lose_white watcher") << uR"({"winner":"black"})"_s << false << u"両者に対する対局再開の要請です。3分以内に両者から要請がない場合は、承認した終局案の無い白方の負けになります。"_s;
        QTest::newRow("both_lose player") << uR"({"reason":"both_lose"})"_s << true << u"両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は両負けになります。"_s;
        QTest::newRow("none watcher") << uR"()"_s << false << u"両者に対する対局再開の要請です。3分以内に両者から要請がない場合は、コルヴァン囲碁規約（日本囲碁規約完全準拠）により両負けになります。"_s;
        // "held" reads like "both_lose" here, although finalTail() gives it a sentence of its own.
        QTest::newRow("held player") << uR"({"reason":"held"})"_s << true << u"両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は両負けになります。"_s;
    }
    void reopenGuide()
    {
        QFETCH(QString, record);
        QFETCH(bool, player);
        QFETCH(QString, text);
        Json holder;
        QCOMPARE(game_view_parts::egReopenGuide(guidesRecord(record, holder), player), text);
    }

    void confirmFinal_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("text");  // null: none
        QTest::newRow("held") << uR"({"reason":"held"})"_s << u"この終局案は白12目半勝です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。"_s;
        QTest::newRow("lose_black") << uR"({"winner":"white"})"_s << u"この終局案は白12目半勝です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、承認した終局案の無い黒方の負けになります。"_s;
        // A reason next to a winner does not change the sentence; the winner decides it.
        QTest::newRow("lose_white") << uR"({"reason":"no_plan","winner":"black"})"_s << u"この終局案は白12目半勝です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、承認した終局案の無い白方の負けになります。"_s;
        // A null QString expects no value at all, leaving the choice of another sentence to the
        // caller.
        QTest::newRow("both_lose") << uR"({"reason":"both_lose"})"_s << QString();
        QTest::newRow("none") << uR"()"_s << QString();
    }
    void confirmFinal()
    {
        QFETCH(QString, record);
        QFETCH(QString, text);
        Json holder;
        const std::optional<QString> got = game_view_parts::egConfirmFinal(guidesRecord(record, holder), u"白12目半勝"_s);
        // Tests isNull(), not isEmpty(), since null is the table's mark for "none". The check
        // comes first so that the optional is read only when it holds a text.
        QCOMPARE(got.has_value(), !text.isNull());
        if (got)
            QCOMPARE(*got, text);
    }

    void soloWait_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QString>("text");
        // The ending depends on the place in the order: with {2, 1} white is followed by black,
        // and black, being last, by the request to resume play.
        QTest::newRow("white first") << 2 << QList<int>{2, 1} << u"白方の独自終局案作成です。2分間お待ち下さい。時間超過は、黒方の独自終局案作成になります。"_s;
        QTest::newRow("black second") << 1 << QList<int>{2, 1} << u"黒方の独自終局案作成です。2分間お待ち下さい。時間超過は、両者に対する対局再開の要請になります。"_s;
        QTest::newRow("black first") << 1 << QList<int>{1, 2} << u"黒方の独自終局案作成です。2分間お待ち下さい。時間超過は、白方の独自終局案作成になります。"_s;
        QTest::newRow("white second") << 2 << QList<int>{1, 2} << u"白方の独自終局案作成です。2分間お待ち下さい。時間超過は、両者に対する対局再開の要請になります。"_s;
        // White is missing from the order, yet the text still names black as next.
        QTest::newRow("one colour sent") << 2 << QList<int>{1} << u"白方の独自終局案作成です。2分間お待ち下さい。時間超過は、黒方の独自終局案作成になります。"_s;
        // With an empty order nobody follows, so the sentence ends as for the last side.
        QTest::newRow("no order") << 1 << QList<int>{} << u"黒方の独自終局案作成です。2分間お待ち下さい。時間超過は、両者に対する対局再開の要請になります。"_s;
        // A colour that is neither 1 nor 2 is worded as white.
        QTest::newRow("not a side") << 0 << QList<int>{2, 1} << u"白方の独自終局案作成です。2分間お待ち下さい。時間超過は、黒方の独自終局案作成になります。"_s;
    }
    void soloWait()
    {
        QFETCH(int, colour);
        QFETCH(QList<int>, order);
        QFETCH(QString, text);
        QCOMPARE(game_view_parts::egSoloWaitGuide(colour, order), text);
    }

    void proposal_data()
    {
        QTest::addColumn<int>("disagreements");
        QTest::addColumn<bool>("noTime");
        QTest::addColumn<int>("proposer");  // 0: none
        QTest::addColumn<QString>("text");
        // No disagreement so far means a first plan; the rows with 1 and 2 speak of a correction.
        QTest::newRow("black first") << 0 << false << 1 << u"黒方の終局案は黒3目勝です。白方の承認または修正案作成です。最大2分間お待ち下さい。"_s;
        QTest::newRow("white corrected") << 1 << false << 2 << u"白方の修正案は黒3目勝です。黒方が認否を行いますので最大2分間お待ち下さい。"_s;
        QTest::newRow("no time") << 0 << true << 2 << u"白方の終局案は黒3目勝です。黒方の認否をお待ち下さい。"_s;
        QTest::newRow("no time corrected") << 2 << true << 1 << u"黒方の修正案は黒3目勝です。白方の認否をお待ち下さい。"_s;
        // Without a proposer the sentence falls back to white as the proposer and black as the one
        // to answer.
        QTest::newRow("no proposer") << 0 << false << 0 << u"白方の終局案は黒3目勝です。黒方の承認または修正案作成です。最大2分間お待ち下さい。"_s;
    }
    void proposal()
    {
        QFETCH(int, disagreements);
        QFETCH(bool, noTime);
        QFETCH(int, proposer);
        QFETCH(QString, text);
        // The int column cannot hold "none", so 0 is turned into an empty optional here.
        const std::optional<int> by = proposer == 0 ? std::nullopt : std::optional(proposer);
        QCOMPARE(game_view_parts::egProposalGuide(disagreements, u"黒3目勝"_s, noTime, by), text);
    }
};

KORVANE_TEST(TestGameViewGuides)
#include "test_game_view_guides.moc"
