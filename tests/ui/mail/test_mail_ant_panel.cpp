/*
 * Hosts the anticipation panel or the negotiation panel beside a painted board, both fed by one
 * screen state, and checks what they show and send. Each test stages the game on the local service
 * first, then calls open(), which builds the state, puts the page on the navigator and waits for
 * the first load. From there the tests press the page's buttons or call the state directly.
 * Answers arrive through the event loop, so most checks that follow an action poll instead of
 * comparing at once.
 */
#include "localservice/local_service.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_screen_state.h"
#include "support/await_outcome.h"
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/board/board_painter.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/ant_number_painter.h"
#include "ui/mail/mail_ant_dialogs.h"
#include "ui/mail/mail_ant_panel.h"
#include "ui/mail/mail_eg_panel.h"
#include "util/json/json.h"

#include "mail_page_fixture.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The board with the editor's numbers over it, as the screen paints them.
class AntPanelBoard : public QWidget {
public:
    // Keeps a reference, so the state must outlive this widget.
    explicit AntPanelBoard(const MailGameScreenState& state) : _state(state) { setFixedSize(380, 380); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const MailGameScreenState::Data& d = _state.data();
        QPainter canvas(this);
        canvas.setRenderHint(QPainter::Antialiasing);
        BoardPainter plain(_state.boardFigure(), d.boardSize);
        plain.dead = _state._egViewDead();
        plain.seki = _state._egViewSeki();
        plain.inserted = _state._egViewInserted();
        plain.paint(canvas, size());
        // Outside the editor the position stands alone, without numbers.
        if (!d.antEditing)
            return;
        AntNumberPainter numbers;
        numbers.size = d.boardSize;
        numbers.board = _state.boardFigure();
        numbers.line = d.currentLine;
        numbers.selectedIndex = d.selectedIndex;
        numbers.paint(canvas, size());
    }

private:
    const MailGameScreenState& _state;
};

}  // namespace

// The anticipation panel, its dialogs and the negotiation panel, hosted over the board's
// state against the local service.
class TestMailAntPanel : public QObject {
    Q_OBJECT
private:
    MailPageFixture f;
    // Uses the fixture's client through a raw pointer, so it must be gone before f.stop() resets
    // that client.
    std::unique_ptr<MailGameScreenState> _state;
    // Not owned here: the page goes with the navigator, and each open() sets a new one.
    KvPage* _page = nullptr;

    // The shown button named or reading `name`, or null.
    QPushButton* button(const QString& name) const
    {
        // Visibility is asked relative to the page, so a button in a hidden part of the panel
        // counts as absent. The first match wins.
        for (QPushButton* b : _page->findChildren<QPushButton*>())
            if ((b->objectName() == name || b->text() == name) && b->isVisibleTo(_page))
                return b;
        return nullptr;
    }
    const MailGameScreenState::Data& d() const { return _state->data(); }
    // The button must exist, so the tests wait for it before they click.
    void click(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    bool open(bool editor)
    {
        MailGameArgs args;
        args.client = f.client.get();
        args.gameId = f.game;
        args.colour = 1;
        args.myName = u"太郎"_s;
        args.opponentName = u"次郎"_s;
        args.roomKind = u"free"_s;
        _state = std::make_unique<MailGameScreenState>(args, nullptr);
        _page = new KvPage;
        auto* row = new QHBoxLayout(_page);
        row->addWidget(new AntPanelBoard(*_state));
        auto* side = new QVBoxLayout;
        // The two panels are unrelated pointer types to the conditional operator, so one arm is
        // cast to their common base.
        side->addWidget(editor ? static_cast<QWidget*>(new MailAntPanel(*_state)) : new MailEgPanel(*_state));
        side->addStretch(1);
        row->addLayout(side, 1);
        // The dialogs need the page as their parent, and the state must know how to ask before it
        // starts.
        _state->setAsk(mailAntAsk(_page));
        f.navigator->push(_page);
        _state->start();
        // Filled rank labels are taken as the sign that the load has finished; false on timeout.
        return QTest::qWaitFor([&] { return !d().rankLabels.isEmpty(); });
    }

private slots:
    void init() { QVERIFY(f.start(9, u"free"_s, {800, 460})); }
    void cleanup()
    {
        // The page shows the state, which holds the client.
        f.navigator.reset();
        _state.reset();
        f.stop();
    }

    // The panel follows the editor: 想定図作成 only with a pending move, the buttons'
    // enabling, the chips, the pass row and the counter; a warning dialog answers its
    // first button on a tap outside.
    void editorPanel()
    {
        QVERIFY(f.service->mailGames().stage(f.game, kvjson::parse(QByteArrayView(R"({"moves":[[2,2],[6,6]]})"))));
        QVERIFY(awaitOutcome(f.client->start(f.game, 1)));
        QVERIFY(open(true));
        QVERIFY(!button(u"想定図作成"_s)->isEnabled());
        // Leaves a move pending, which the editor button depends on.
        _state->_decideMove({4, 4}, 2, std::nullopt);
        QTRY_VERIFY(button(u"想定図作成"_s)->isEnabled());
        click(u"想定図作成"_s);
        QTRY_VERIFY(button(u"保存"_s));
        QVERIFY(!button(u"消去"_s)->isEnabled());
        QVERIFY(!button(u"一手戻す"_s)->isEnabled());
        QVERIFY(!button(u"変化"_s)->isEnabled());
        // Four taps on empty points make a line of four moves.
        for (const Pt& p : QList<Pt>{{3, 3}, {5, 5}, {3, 5}, {5, 3}})
            _state->_antTap(p);
        QTRY_VERIFY(button(u"一手戻す"_s)->isEnabled());
        click(u"保存"_s);
        QTRY_VERIFY(button(u"消去"_s)->isEnabled());
        QVERIFY(button(u"slot1"_s)->styleSheet().contains(u"#B00000"_s));
        QVERIFY(button(u"slot1"_s)->styleSheet().contains(u"2px solid"_s));
        // This point is already in the line as its third move, so the tap selects it instead of
        // adding a move.
        _state->_antTap({3, 5});
        QTRY_VERIFY(button(u"変化"_s)->isEnabled());
        // Two steps back leave two moves, so the pass becomes the third item: index 2 in the
        // button's name, ③ on its face.
        _state->_antUndo();
        _state->_antUndo();
        _state->_antPass();
        QTRY_VERIFY(button(u"pass2"_s));
        QCOMPARE(button(u"pass2"_s)->text(), u"③"_s);
        click(u"pass2"_s);
        QTRY_COMPARE(d().selectedIndex, 2);
        // The fourth item of the new line; the line saved earlier still counts as the one stored.
        _state->_antTap({1, 7});
        QTRY_COMPARE(_page->findChild<QLabel*>(u"antCounter"_s)->text(), u"作成中4手／保存1本"_s);
        _state->_antTap({5, 5});  // item 2 selected: its number turns red
        QTRY_VERIFY(button(u"変化"_s)->isEnabled());
        f.shot("mail_ant_editor.png");

        // The unsaved variation: a tap outside the dialog counts as いいえ.
        _state->_antVariationBtn();
        QTRY_VERIFY(openDialog(f.navigator.get()));
        // The click goes to the dialog widget's own corner, which lies outside its visible box.
        QTest::mouseClick(openDialog(f.navigator.get()), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(d().message, u"消去をやめました（手順はそのままです）"_s);
        QCOMPARE(d().currentLine.size(), 4);
    }

    // The negotiation panel shows the step's buttons in their colours and sends what is
    // pressed; a computed figure with its seki.
    void endgamePanel()
    {
        // The board is a flat list of 81 values, nine for each of the nine lines.
        QVERIFY(f.service->mailGames().stage(
            f.game, kvjson::parse(QByteArrayView(R"({"board":[1,0,2,0,0,0,0,0,0, 0,2,0,0,0,0,0,0,0, 2,0,0,0,0,0,0,0,0,)"
                                                  R"(0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,)"
                                                  R"(0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],)"
                                                  R"("status":"negotiation"})"))));
        QVERIFY(open(false));
        QTRY_VERIFY(button(u"完了"_s));
        QVERIFY(button(u"独自案作成"_s)->isEnabled());
        QVERIFY(button(u"完了"_s)->styleSheet().contains(u"#ff1c1c1c"_s));
        click(u"完了"_s);
        QTRY_VERIFY(button(u"訂正"_s));
        QTRY_VERIFY(!button(u"独自案作成"_s)->isEnabled());
        // A second login plays the opponent, whose proposal reaches the service without passing
        // through this state.
        MailAnticipationClient other(f.service->mailBase());
        QVERIFY(awaitOutcome(other.login(u"次郎"_s, u"pw"_s)));
        QVERIFY(awaitOutcome(other.endgame(f.game, u"propose"_s, 2)));
        // Fetches that proposal; the panel offers 提示 only once the state has it.
        QVERIFY(awaitOutcome(_state->_refresh()));
        QTRY_VERIFY(button(u"提示"_s));
        QVERIFY(_state->_calcView());
        f.shot("mail_eg_figure.png");
        click(u"提示"_s);
        // The press is proved by the snapshot that comes back, not by the button's look.
        QTRY_COMPARE(d().snapshot->egMailPending, 1);
    }
};

// The class is declared in a source file, so the generated meta-object code has to be included
// after it.
KORVANE_TEST(TestMailAntPanel)
#include "test_mail_ant_panel.moc"
