/*
 * Checks the endgame negotiation tools alone, without a game or a session. Each test fills an
 * EgControls by hand, has negotiationTools build a block from it, finds buttons by their label and
 * compares what the two callbacks recorded after mouse clicks. The second argument picks the
 * checked side chip: true for 自分方, false for 相手方.
 */
#include "support/test_registry.h"
#include "ui/game/negotiation_tools.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using realtime_game_screen::EgAction;
using realtime_game_screen::EgButton;
using realtime_game_screen::EgControls;

namespace {

QPushButton* negButton(QWidget* block, const QString& label)
{
    // The label must match exactly and the first match wins. A null result also serves as proof
    // that a button was not built.
    for (QPushButton* b : block->findChildren<QPushButton*>())
        if (b->text() == label)
            return b;
    return nullptr;
}

}  // namespace

class TestNegotiationTools : public QObject {
    Q_OBJECT
private slots:
    void nothingToShow()
    {
        // With neither a side row nor buttons there is no block at all, so a caller must expect
        // null.
        QVERIFY(!negotiationTools(EgControls{}, true, {}, {}));
    }

    // Joint marking after 完了: the chips with 相手方 unavailable and the note, 訂正
    // pressable, the grey buttons doing nothing.
    void chipsAndButtons()
    {
        EgControls controls;
        controls.sideRow = true;
        controls.showJointWarn = true;
        controls.buttons = {EgButton{u"訂正"_s, true, EgAction::revise},
                            EgButton{u"独自案作成"_s, false, EgAction::soloStart},
                            EgButton{u"再開"_s, false, EgAction::reopen}};
        // Declared before the block, since its callbacks hold references to both lists and locals
        // are destroyed in reverse order.
        QList<EgAction> pressed;
        QList<bool> sides;
        std::unique_ptr<QWidget> block(negotiationTools(
            controls, true, [&](EgAction a) { pressed << a; }, [&](bool own) { sides << own; }));
        QVERIFY(block);
        block->resize(400, 120);
        block->show();
        QPushButton* own = negButton(block.get(), u"自分方"_s);
        QPushButton* opp = negButton(block.get(), u"相手方"_s);
        QVERIFY(own && opp);
        QVERIFY(own->isChecked());
        QVERIFY(!opp->isEnabled());
        const QList<QLabel*> notes = block->findChildren<QLabel*>();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0]->text(),
                 u"共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。"_s);
        QVERIFY(!negButton(block.get(), u"独自案作成"_s)->isEnabled());
        QVERIFY(!negButton(block.get(), u"再開"_s)->isEnabled());
        QTest::mouseClick(negButton(block.get(), u"訂正"_s), Qt::LeftButton);
        // 自分方 is already checked, yet pressing it still reports true.
        QTest::mouseClick(own, Qt::LeftButton);
        QCOMPARE(pressed, QList<EgAction>{EgAction::revise});
        QCOMPARE(sides, QList<bool>{true});
    }

    // The own solo scene: 相手方 may be chosen, no note.
    void opponentSideChosen()
    {
        EgControls controls;
        controls.sideRow = true;
        // The warning is requested here too, but oppAllowed keeps the note away and enables 相手方.
        controls.showJointWarn = true;
        controls.oppAllowed = true;
        controls.buttons = {EgButton{u"完了"_s, true, EgAction::propose}};
        QList<bool> sides;
        std::unique_ptr<QWidget> block(negotiationTools(controls, false, {}, [&](bool own) { sides << own; }));
        block->show();
        QPushButton* opp = negButton(block.get(), u"相手方"_s);
        QVERIFY(opp->isEnabled());
        QVERIFY(opp->isChecked());
        QVERIFY(block->findChildren<QLabel*>().isEmpty());
        QTest::mouseClick(opp, Qt::LeftButton);
        QCOMPARE(sides, QList<bool>{false});
    }

    void buttonsOnly()
    {
        EgControls controls;
        controls.buttons = {EgButton{u"合意"_s, true, EgAction::assent},
                            EgButton{u"不合意"_s, true, EgAction::startCorrect}};
        QList<EgAction> pressed;
        std::unique_ptr<QWidget> block(negotiationTools(controls, true, [&](EgAction a) { pressed << a; }, {}));
        block->show();
        QVERIFY(!negButton(block.get(), u"自分方"_s));
        // Pressed in the reverse of their listed order, so the recorded actions show that each
        // button carries its own action.
        QTest::mouseClick(negButton(block.get(), u"不合意"_s), Qt::LeftButton);
        QTest::mouseClick(negButton(block.get(), u"合意"_s), Qt::LeftButton);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(pressed, (QList<EgAction>{EgAction::startCorrect, EgAction::assent}));
    }
};

KORVANE_TEST(TestNegotiationTools)
#include "test_negotiation_tools.moc"
