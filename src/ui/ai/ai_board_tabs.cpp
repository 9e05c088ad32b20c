/*
 * Builds the panel body for the tab number held in the shared state, out of labels, chips, rows
 * and buttons stacked in one column. rebuild() picks a builder by that number, and the builder
 * reads the state and returns a finished widget. Data runs from state to widgets while building;
 * taps run back through lambdas that call the state's operations, so what is on screen stays as it
 * was until rebuild() runs again. The handlers hold a reference to the state and copies of indices
 * and ids, since they run after the builder's locals are gone.
 */
#include "ui/ai/ai_board_tabs.h"

#include "messages/ai_msg.h"
#include "ui/ai/ai_board_screen_state.h"
#include "ui/ai/ai_board_tab_rules.h"
#include "ui/ai/ai_board_controls.h"
#include "ui/ai/ai_row_button.h"
#include "ui/frame/kv_flow_layout.h"
#include "util/ai/ai_logic_320.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using ai_logic_320::kvAiMoku;
using ai_logic_320::kvAiPct;
using ai_logic_320::kvAiPctDiff;

namespace {

constexpr QRgb kTabGrey = 0x8A000000;  // black at 54 %
constexpr QRgb kTabRed = 0xFFC62828;
constexpr QRgb kTabBlue = 0xFF1E88E5;
constexpr QRgb kTabAnswerBlue = 0xFF1565C0;

// Handing body to the layout installs it there, so widgets added to the column become children of
// body and are deleted with it. A widget takes one such layout, so call this once per body.
QVBoxLayout* aiTabColumn(QWidget* body)
{
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    return column;
}

QHBoxLayout* aiTabRow(QVBoxLayout* column)
{
    // Made without a parent because body already has the column as its layout; addLayout() below
    // gives the row to the column, and widgets put in it then belong to body.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    column->addLayout(row);
    return row;
}

// Chips side by side, going on in a second line where the column is too narrow for
// them in one.
KvFlowLayout* aiChipRow(QVBoxLayout* column)
{
    auto* holder = new QWidget;
    auto* row = new KvFlowLayout(holder, 4);
    column->addWidget(holder);
    return row;
}

// A text line that reacts to a tap over its whole width (none: it does not react);
// light blue while selected.
QPushButton* aiRow(const QString& text, bool selected, std::function<void()> onTap)
{
    auto* row = new AiRowButton(text, selected);
    // An empty function is left unconnected, since calling it would throw. The row is also the
    // connection's context, so the stored handler goes when the row does.
    if (onTap)
        QObject::connect(row, &QPushButton::clicked, row, [onTap = std::move(onTap)] { onTap(); });
    return row;
}

// The start and saved tabs before the home: the message alone.
QWidget* aiMessageBody(const QString& message)
{
    auto* body = new QWidget;
    aiTabColumn(body)->addWidget(AiBoardControls::_small(message));
    return body;
}

// A tab that shows an answer, while none is open: the grey note alone.
QWidget* aiNoAnswerBody()
{
    auto* body = new QWidget;
    aiTabColumn(body)->addWidget(AiBoardControls::_small(AiBoardTabs::noAnswerText(), {false, kTabGrey}));
    return body;
}

// Turns a stored loss into a signed change for display: a loss of 0.12 comes back as -0.12. A
// missing value and an index outside the list, such as the -1 that move number 0 would give, both
// yield nullopt, so callers need no bounds check.
std::optional<double> tabNegated(const KvAiReals& values, qsizetype index)
{
    if (index < 0 || index >= values.size() || !values[index])
        return std::nullopt;
    return -*values[index];
}

}  // namespace

// The state is kept by reference and must outlive this widget. The layout has to be installed
// before rebuild(), which adds the new body through layout().
AiBoardTabs::AiBoardTabs(AiBoardScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

const QString& AiBoardTabs::noAnswerText()
{
    static const QString text = u"左の［控え］から答えを選ぶか、［始める］でAIに頼んでください。"_s;
    return text;
}

void AiBoardTabs::rebuild()
{
    // A tap may be what asked for this: the old body goes once its handler returned.
    if (_body) {
        // deleteLater() leaves the old body alive until the event loop gets to it. Hidden, it
        // takes no room in the layout, so the two bodies are not seen together.
        _body->hide();
        _body->deleteLater();
    }
    // The handlers below rely on these numbers: setTab(2) in the list and question tabs means the
    // candidates. Whatever is not 0 to 3 falls to the saved jobs.
    switch (_state.tab()) {
    case 0: _body = _startTab(); break;
    case 1: _body = _listTab(); break;
    case 2: _body = _candsTab(); break;
    case 3: _body = _questionTab(); break;
    default: _body = _savedTab(); break;
    }
    layout()->addWidget(_body);
    // A child added to a parent that is already on screen does not appear at once by itself.
    _body->show();
}

// Builds the order form: type chips, the part belonging to the chosen type (stages for C, picked
// positions for B), the side to look at and the order button. Limits and stages come from the home
// data, so without it the body is just the state's message.
QWidget* AiBoardTabs::_startTab()
{
    namespace rules = ai_board_tab_rules;
    AiBoardScreenState& s = _state;
    const std::optional<KvAiHome>& home = s.home();
    if (!home)
        return aiMessageBody(s.message());
    auto* body = new QWidget;
    QVBoxLayout* column = aiTabColumn(body);
    column->addWidget(AiBoardControls::_small(u"型は、ご登録の段級位で決まります。"_s, {false, kTabGrey}));
    KvFlowLayout* types = aiChipRow(column);
    const std::pair<QString, QString> typeChips[] = {
        {u"A"_s, u"振り返り（おまかせ）"_s}, {u"B"_s, u"お尋ね（自分で選ぶ）"_s}, {u"C"_s, u"段階しぼり"_s}};
    for (const auto& chip : typeChips) {
        // Copied for the handler, because chip refers to an array that is gone by the time a tap
        // arrives.
        const QString letter = chip.first;
        types->addWidget(AiBoardControls::_sel(chip.second, s.jobType() == letter, [&s, letter] { s.setJobType(letter); }));
    }
    column->addWidget(AiBoardControls::_small(rules::aiTypeText(s.jobType()), {false, kTabGrey}));

    if (s.jobType() == u"C") {
        KvFlowLayout* stages = aiChipRow(column);
        for (int i = 1; i <= 3; ++i) {
            // Stages count from 1. The rules settle the label and whether the chip can be tapped;
            // one that cannot gets an empty handler, yet it is still drawn as selected if the
            // state names it.
            const rules::AiStageChip chip = rules::aiStageChip(i, home->stages);
            stages->addWidget(AiBoardControls::_sel(chip.label, s.stage() == i,
                                    chip.tappable ? std::function<void()>([&s, i] { s.setStage(i); }) : nullptr));
        }
    }

    if (s.jobType() == u"B") {
        QHBoxLayout* pick = aiTabRow(column);
        // Taken out as a plain number so that the handler need not reach into home data that may
        // have changed by the time of the tap.
        const int maxTurns = home->maxTurns;
        // With _n() at 120, position 119 is the last that gives this button a handler. The handler
        // reads the turns and the position afresh, so it adds the position current at the tap, not
        // the one current when the button was built.
        pick->addWidget(AiBoardControls::_btn(u"この局面を選ぶ"_s, AiBoardControls::kChoose,
                              s.currentPosition() < s._n() ? std::function<void()>([&s, maxTurns] {
                                  s.setTurns(ai_logic_320::kvAiAddTurn(s.turns(), s.currentPosition(), maxTurns, s._n()));
                              })
                                                           : nullptr));
        pick->addWidget(AiBoardControls::_small(u"選んだ局面（%1／%2）"_s.arg(s.turns().size()).arg(maxTurns)), 1);
        if (s.turns().isEmpty())
            column->addWidget(AiBoardControls::_small(u"（まだ選んでおりません）"_s, {false, kTabGrey}));
        for (const int g : s.turns()) {
            QHBoxLayout* row = aiTabRow(column);
            // Anything other than W reads as black. Positions count from 0 and moves from 1, so g
            // = 41 is shown as move 42, while the handlers keep using 41.
            const QString colour = s._colorAt(g) == u"W" ? u"白"_s : u"黒"_s;
            row->addWidget(aiRow(u"%1手目の局面（%2の番）"_s.arg(g + 1).arg(colour), false, [&s, g] { s._go(g); }), 1);
            row->addWidget(AiBoardControls::_btn(u"外す"_s, AiBoardControls::kNav, [&s, g] { s.setTurns(ai_logic_320::kvAiRemoveTurn(s.turns(), g)); }));
        }
    }

    QHBoxLayout* side = aiTabRow(column);
    side->addWidget(AiBoardControls::_small(u"見る手："_s));
    side->addWidget(AiBoardControls::_sel(u"黒"_s, s.side() == u"B", [&s] { s.setSide(u"B"_s); }));
    side->addWidget(AiBoardControls::_sel(u"白"_s, s.side() == u"W", [&s] { s.setSide(u"W"_s); }));
    side->addStretch();
    if (const std::optional<KvAiMode> mode = home->myMode())
        column->addWidget(AiBoardControls::_small(mode->waitText, {false, kTabGrey}));
    // Worked out while building, so a change in the order facts reaches the button only with the
    // next rebuild.
    const bool may = rules::aiStartEnabled(rules::aiOrderFactsOf(s));
    column->addWidget(AiBoardControls::_btn(u"AIで検討する"_s, AiBoardControls::kOrder, may ? std::function<void()>([&s] { s._start(); }) : nullptr, 12));
    return body;
}

// Lists the bad moves and then the good ones, in the order the result holds them. Both headings
// appear even when their list is empty.
QWidget* AiBoardTabs::_listTab()
{
    AiBoardScreenState& s = _state;
    const KvAiResult* result = s._result();
    if (!result)
        return aiNoAnswerBody();
    auto* body = new QWidget;
    QVBoxLayout* column = aiTabColumn(body);
    column->addWidget(AiBoardControls::_small(u"悪手（損の大きい手）"_s, {true, kTabRed}));
    // Move numbers count from 1, loss lists and board positions from 0. For m = 57 the two losses
    // come from index 56, and a tap goes to position 56, the board just before that move.
    for (const int m : result->bad) {
        const QString text = u"▼ %1手目　"_s.arg(m) + kvAiPctDiff(tabNegated(result->lossWr, qsizetype(m) - 1)) + u"・"_s
            + kvAiMoku(tabNegated(result->lossLead, qsizetype(m) - 1));
        // The position is set before the tab, so that the candidates tab finds this move's
        // position already current.
        column->addWidget(aiRow(text, false, [&s, m] {
            s._go(m - 1);
            s.setTab(2);
        }));
    }
    column->addSpacing(8);
    column->addWidget(AiBoardControls::_small(u"良着（AIの1番手と同じ手）"_s, {true, kTabBlue}));
    for (const KvAiGood& good : result->goodPos) {
        const int m = good.m;
        // Goes to the board before the move as above, but stays on the list.
        column->addWidget(aiRow(u"● %1手目　2番目の手より "_s.arg(m) + kvAiMoku(good.gap), false, [&s, m] { s._go(m - 1); }));
    }
    return body;
}

// Two views share this tab: the answer to an opened question comes first, and only without one are
// the candidates of the current position listed.
QWidget* AiBoardTabs::_candsTab()
{
    if (_state._qAnswer())
        return _qAnswerBody();
    AiBoardScreenState& s = _state;
    const KvAiResult* result = s._result();
    if (!result)
        return aiNoAnswerBody();
    auto* body = new QWidget;
    QVBoxLayout* column = aiTabColumn(body);
    // A result need not hold every position. Null leads to a hint on how to get one read, in place
    // of the list.
    const KvAiPos* pos = result->posAt(s.currentPosition());
    if (!pos) {
        column->addWidget(AiBoardControls::_small(
            u"この局面は、AIが深く読んでおりません（一覧の手を押すか、［始める］の型Ｂで選んでください）。"_s, {false, kTabGrey}));
        return body;
    }
    column->addWidget(AiBoardControls::_small(AiMsg::moveNo(pos->t + 1) + u"・"_s + AiMsg::actual(ai_logic_320::kvAiColorName(pos->c))
                                  + u"：勝率 "_s + kvAiPct(pos->actualWr) + u"　"_s + kvAiMoku(pos->actualLead),
                              {true, kTabRed}));
    for (qsizetype i = 0; i < pos->cands.size(); ++i) {
        const KvAiCand& cand = pos->cands[i];
        const QString text = u"%1．勝率 "_s.arg(i + 1) + kvAiPct(cand.wr) + u"　"_s + kvAiMoku(cand.lead) + u"　"_s
            + ai_logic_320::kvAiVsActual(cand.dWr, cand.dLead);
        const int index = int(i);
        column->addWidget(aiRow(text, s.selectedCandidate() == index, [&s, index] { s._selectCand(index); }));
    }
    // The selection lives in the state, apart from this list, so it is checked before indexing.
    // With five candidates 0 to 4 pass; -1 or 5 just leaves the bar out.
    const int selected = s.selectedCandidate();
    if (selected >= 0 && selected < pos->cands.size())
        column->addWidget(AiBoardControls::_pvBar(s, int(pos->cands[selected].pv.size())));
    return body;
}

// Needs _qAnswer() to be non-null, as it is dereferenced without a test; _candsTab() checks it
// before calling.
QWidget* AiBoardTabs::_qAnswerBody()
{
    auto* body = new QWidget;
    QVBoxLayout* column = aiTabColumn(body);
    AiBoardScreenState& s = _state;
    const KvAiQAnswer& answer = *s._qAnswer();
    column->addWidget(AiBoardControls::_small(AiMsg::qLine(answer.t + 1, answer.line, answer.k) + u" "_s
                                  + ai_logic_320::kvAiColorName(answer.c) + u"の「？」"_s,
                              {true, {}}));
    column->addWidget(AiBoardControls::_small(AiMsg::fromSide(answer.side) + u"：勝率 "_s + kvAiPct(answer.wr) + u"　"_s
                                  + kvAiMoku(answer.lead) + u"　"_s + ai_logic_320::kvAiVsActual(answer.dWr, answer.dLead),
                              {true, kTabAnswerBlue}));
    column->addWidget(AiBoardControls::_small(AiMsg::replyTitle(answer.replyColor), {false, kTabGrey}));
    for (qsizetype i = 0; i < answer.reply.size(); ++i) {
        const KvAiCand& reply = answer.reply[i];
        const int index = int(i);
        // A tap goes through the same _selectCand() as in the candidate list, while the highlight
        // is read from selectedReply(), so the state has to route the index to the reply.
        column->addWidget(aiRow(u"%1．勝率 "_s.arg(i + 1) + kvAiPct(reply.wr) + u"　"_s + kvAiMoku(reply.lead),
                                s.selectedReply() == index, [&s, index] { s._selectCand(index); }));
    }
    const int selected = s.selectedReply();
    if (selected >= 0 && selected < answer.reply.size())
        column->addWidget(AiBoardControls::_pvBar(s, int(answer.reply[selected].pv.size())));
    return body;
}

// Has two forms. For a result of type Q it lists the answered questions; for other types it is the
// editor where drafts are made, dropped and sent. It needs both the home data, for the limit and
// the fee, and an open result.
QWidget* AiBoardTabs::_questionTab()
{
    namespace rules = ai_board_tab_rules;
    AiBoardScreenState& s = _state;
    const KvAiResult* result = s._result();
    const std::optional<KvAiHome>& home = s.home();
    if (!home || !result)
        return aiNoAnswerBody();
    auto* body = new QWidget;
    QVBoxLayout* column = aiTabColumn(body);
    if (result->type == u"Q") {
        column->addWidget(AiBoardControls::_small(u"AI質問の答え"_s, {true, {}}));
        for (qsizetype i = 0; i < result->questions.size(); ++i) {
            const KvAiQAnswer& q = result->questions[i];
            const int index = int(i);
            column->addWidget(aiRow(u"？ "_s + AiMsg::qLine(q.t + 1, q.line, q.k) + u"　実戦より "_s + kvAiPctDiff(q.dWr)
                                        + u"・"_s + kvAiMoku(q.dLead),
                                    false, [&s, index] {
                                        // Chosen before the tab changes, because _candsTab() shows
                                        // an answer only if the state already has one when the
                                        // body is built.
                                        s.selectQuestion(index);
                                        s.setTab(2);
                                    }));
        }
        return body;
    }
    column->addWidget(AiBoardControls::_small(
        u"推奨図の手を［◀］［▶］で選び、［変化］を押して、盤の空いた所を押してください。［？で質問にする］で下書きに入ります（推奨図ごとに1問・5問まで）。"_s,
        {false, kTabGrey}));
    QHBoxLayout* buttons = aiTabRow(column);
    // While question mode is on the button keeps its handler wherever the board stands, so the
    // mode can be left; entering it takes a position the result holds.
    const bool henka = s.questionMode() || result->posAt(s.currentPosition());
    buttons->addWidget(AiBoardControls::_btn(s.questionMode() ? u"変化をやめる"_s : u"変化"_s, AiBoardControls::kChoose,
                             henka ? std::function<void()>([&s] { s._toggleHenka(); }) : nullptr));
    buttons->addWidget(AiBoardControls::_btn(u"？で質問にする"_s, AiBoardControls::kChoose,
                             s.markedPoint() ? std::function<void()>([&s] { s._makeQuestion(); }) : nullptr));
    buttons->addStretch();
    const QList<KvAiQDraft>& drafts = s.questionDrafts();
    column->addWidget(AiBoardControls::_small(u"質問の下書き（%1／%2）"_s.arg(drafts.size()).arg(home->questionMax), {true, {}}));
    if (drafts.isEmpty())
        column->addWidget(AiBoardControls::_small(u"（まだございません）"_s, {false, kTabGrey}));
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        QHBoxLayout* row = aiTabRow(column);
        row->addWidget(AiBoardControls::_small(u"？ "_s + AiMsg::qLine(drafts[i].t + 1, drafts[i].line, drafts[i].k)), 1);
        // This is the draft's place at build time. Of three drafts, removing index 1 moves the
        // last from 2 to 1, so the rows have to be rebuilt before the next tap.
        const int index = int(i);
        row->addWidget(AiBoardControls::_btn(u"外す"_s, AiBoardControls::kNav, [&s, index] { s.removeDraft(index); }));
    }
    const std::optional<KvAiMode> mode = home->myMode();
    // Without a mode there is no fee to name, so the label goes without its brackets.
    const QString label = mode ? u"AI質問（"_s + ai_logic_320::kvAiFeeText(mode->fee) + u"）"_s : u"AI質問"_s;
    const bool may = rules::aiAskEnabled(rules::aiOrderFactsOf(s));
    column->addWidget(AiBoardControls::_btn(label, AiBoardControls::kOrder, may ? std::function<void()>([&s] { s._askAi(); }) : nullptr, 12));
    return body;
}

// Lists the jobs saved for this game record, with the message alone until the home data is there.
// Only a job whose status is done can be opened; the others show their status and ignore taps.
QWidget* AiBoardTabs::_savedTab()
{
    AiBoardScreenState& s = _state;
    const std::optional<KvAiHome>& home = s.home();
    if (!home)
        return aiMessageBody(s.message());
    auto* body = new QWidget;
    QVBoxLayout* column = aiTabColumn(body);
    if (home->saved.isEmpty())
        column->addWidget(AiBoardControls::_small(u"（この棋譜の答えは、まだございません）"_s, {false, kTabGrey}));
    for (const KvAiJobBrief& job : home->saved) {
        QString text = job.createdAt + u"　"_s + job.typeName + u"・"_s + job.modeName + u"　"_s
            + ai_logic_320::kvAiStatusText(job);
        const QString charge = ai_board_tab_rules::aiChargeLabel(job.charge);
        if (!charge.isEmpty())
            text += u"（"_s + charge + u"）"_s;
        // The id is copied because the saved list may be replaced before the tap, which would
        // leave a reference to job dangling.
        const qint64 id = job.id;
        column->addWidget(aiRow(text, s.openResultId() == id,
                                job.status == u"done" ? std::function<void()>([&s, id] { s._openResult(id); }) : nullptr));
    }
    return body;
}
