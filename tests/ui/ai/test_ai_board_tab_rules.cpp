/*
 * Checks the pure rules behind the AI board's tabs: when a job or a question may be ordered, how a
 * stage chip reads, and which texts describe job types and charges. The two order tables start
 * from one orderable set of facts and change as little as a row needs, so a failing row points at
 * the rule that broke. The other tables pass plain values straight to the function under test. No
 * widget, state object or service takes part, so the rows do not depend on each other or on their
 * order.
 */
#include "support/test_registry.h"
#include "ui/ai/ai_board_tab_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace ai_board_tab_rules;

// QTest carries column values in a QVariant, so the struct must be a known metatype before
// addColumn and QFETCH can use it. The macro has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(ai_board_tab_rules::AiOrderFacts)

namespace {

// A member who may order: the service allows it, nothing is on its way, two stages of
// which the first has no moves.
AiOrderFacts tabFacts()
{
    AiOrderFacts f;
    f.homeEnabled = true;
    // A stage is a pair of first and last move, so {1, 0} holds nothing because its end lies
    // before its start, while {1, 120} holds 120 moves.
    f.stages = {{1, 0}, {1, 120}};
    return f;
}

// Each call edits a fresh copy of the base facts, so a change made for one row cannot leak into
// the next. The edit may be any callable taking the facts by reference, which lets the rows use
// generic lambdas.
template <class Edit>
AiOrderFacts tabFacts(Edit edit)
{
    AiOrderFacts f = tabFacts();
    edit(f);
    return f;
}

}  // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row, so renaming one of a pair means renaming both.
class TestAiBoardTabRules : public QObject {
    Q_OBJECT
private slots:
    void startEnabled_data()
    {
        QTest::addColumn<AiOrderFacts>("facts");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("type A") << tabFacts() << true;
        QTest::newRow("not enabled") << tabFacts([](auto& f) { f.homeEnabled = false; }) << false;
        QTest::newRow("busy") << tabFacts([](auto& f) { f.busy = true; }) << false;
        QTest::newRow("watching a job") << tabFacts([](auto& f) { f.watched = true; }) << false;
        // Being a player matters only in a joint game: the same isPlayer = false that blocks the
        // joint row below leaves the row after it enabled.
        QTest::newRow("joint, a player") << tabFacts([](auto& f) {
            f.joint = true;
            f.isPlayer = true;
        }) << true;
        QTest::newRow("joint, not a player") << tabFacts([](auto& f) { f.joint = true; }) << false;
        QTest::newRow("not joint, not a player") << tabFacts([](auto& f) { f.isPlayer = false; }) << true;
        QTest::newRow("B without positions") << tabFacts([](auto& f) { f.type = u"B"_s; }) << false;
        QTest::newRow("B with a position") << tabFacts([](auto& f) {
            f.type = u"B"_s;
            f.turns = 1;
        }) << true;
        // The stage keeps its default here, and the refusal shows that this default lands on the
        // empty first stage {1, 0}.
        QTest::newRow("C, an empty stage") << tabFacts([](auto& f) { f.type = u"C"_s; }) << false;
        QTest::newRow("C, a stage with moves") << tabFacts([](auto& f) {
            f.type = u"C"_s;
            f.stage = 2;
        }) << true;
        // Stage numbers count from 1 and the base facts hold two stages, so 3 has no entry. A
        // stage that is not listed is not taken as empty, and the order stays allowed.
        QTest::newRow("C, a stage beyond the list") << tabFacts([](auto& f) {
            f.type = u"C"_s;
            f.stage = 3;
        }) << true;
        QTest::newRow("C, busy") << tabFacts([](auto& f) {
            f.type = u"C"_s;
            f.stage = 2;
            f.busy = true;
        }) << false;
        // Stage 1 is the empty one that blocks type C, but the stage rule is not applied to type
        // A.
        QTest::newRow("A ignores the empty stage") << tabFacts([](auto& f) { f.stage = 1; }) << true;
    }
    void startEnabled()
    {
        QFETCH(AiOrderFacts, facts);
        QFETCH(bool, enabled);
        QCOMPARE(aiStartEnabled(facts), enabled);
    }

    void askEnabled_data()
    {
        QTest::addColumn<AiOrderFacts>("facts");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no draft") << tabFacts() << false;
        // One draft is enough to open the order. The rows after it add a single obstacle each, to
        // show that a draft does not override the general conditions.
        QTest::newRow("a draft") << tabFacts([](auto& f) { f.drafts = 1; }) << true;
        QTest::newRow("a draft, not enabled") << tabFacts([](auto& f) {
            f.drafts = 1;
            f.homeEnabled = false;
        }) << false;
        QTest::newRow("a draft, busy") << tabFacts([](auto& f) {
            f.drafts = 1;
            f.busy = true;
        }) << false;
        QTest::newRow("a draft, watching") << tabFacts([](auto& f) {
            f.drafts = 2;
            f.watched = true;
        }) << false;
        QTest::newRow("a draft, joint non-player") << tabFacts([](auto& f) {
            f.drafts = 1;
            f.joint = true;
        }) << false;
        QTest::newRow("a draft, joint player") << tabFacts([](auto& f) {
            f.drafts = 1;
            f.joint = true;
            f.isPlayer = true;
        }) << true;
        // The job type of the start tab has no say in questions.
        QTest::newRow("a draft, type B without positions") << tabFacts([](auto& f) {
            f.drafts = 1;
            f.type = u"B"_s;
        }) << true;
    }
    void askEnabled()
    {
        QFETCH(AiOrderFacts, facts);
        QFETCH(bool, enabled);
        QCOMPARE(aiAskEnabled(facts), enabled);
    }

    void stageChips_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("stages");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("tappable");
        QTest::newRow("empty first") << 1 << 3 << u"序盤（手がございません）"_s << false;
        QTest::newRow("second with moves") << 2 << 3 << u"中盤（1〜120手）"_s << true;
        QTest::newRow("third of three") << 3 << 3 << u"終盤（121〜240手）"_s << true;
        // With two stages listed the third has no range to print, so the chip shows the bare name
        // and still accepts a tap. Only a stage known to be empty refuses one.
        QTest::newRow("third of two") << 3 << 2 << u"終盤"_s << true;
        QTest::newRow("first of none") << 1 << 0 << u"序盤"_s << true;
    }
    void stageChips()
    {
        QFETCH(int, stage);
        QFETCH(int, stages);
        QFETCH(QString, label);
        QFETCH(bool, tappable);
        // The row's count cuts this list from the end: 2 keeps {1, 0} and {1, 120}, and 0 leaves
        // nothing, so even the first stage is then unlisted instead of empty.
        const QList<std::pair<int, int>> all{{1, 0}, {1, 120}, {121, 240}};
        const AiStageChip chip = aiStageChip(stage, all.mid(0, stages));
        QCOMPARE(chip.label, label);
        QCOMPARE(chip.tappable, tappable);
    }

    void typeTexts()
    {
        QCOMPARE(aiTypeText(u"A"_s), u"損の大きい手の上位5手を、推奨着手と変化図で振り返ります。良着の上位5手にも印を付けます。"_s);
        QCOMPARE(aiTypeText(u"B"_s), u"見たい局面を、AIを動かす前に5か所まで選びます（盤を動かして［この局面を選ぶ］）。"_s);
        QCOMPARE(aiTypeText(u"C"_s), u"序盤・中盤・終盤から1つを選び、その中の損の大きい手を深く読みます。"_s);
        // An unknown type falls back to the text of type C, not to an empty string.
        QCOMPARE(aiTypeText(u"Z"_s), aiTypeText(u"C"_s));
    }

    void chargeLabels_data()
    {
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("label");
        QTest::newRow("charged") << u"charged"_s << u"お代 頂戴済み"_s;
        QTest::newRow("pending") << u"pending"_s << u"お代 確かめ中"_s;
        QTest::newRow("failed") << u"failed"_s << u"お代 頂戴できず"_s;
        // A free job and a job with no charge value both give an empty label. QString's comparison
        // treats null and empty as equal, so either kind of result passes.
        QTest::newRow("free") << u"free"_s << QString();
        QTest::newRow("none") << QString() << QString();
    }
    void chargeLabels()
    {
        QFETCH(QString, charge);
        QFETCH(QString, label);
        QCOMPARE(aiChargeLabel(charge), label);
    }
};

KORVANE_TEST(TestAiBoardTabRules)
#include "test_ai_board_tab_rules.moc"
