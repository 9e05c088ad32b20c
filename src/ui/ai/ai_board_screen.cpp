/*
 * Lays out the AI board page and redraws it from AiBoardScreenState. The constructor makes the
 * state first, then the fixed frame, then the builders for the replaceable parts, and ends with a
 * first _render(). From then on control runs in a circle: a button calls the state, the state
 * calls the changed hook, and _render() copies the state's values into the labels and rebuilds the
 * graph and the tab body. The second hook, _ask(), lets the state put a yes-or-no question to the
 * user without knowing the dialog.
 */
#include "ui/ai/ai_board_screen.h"

#include "messages/ai_msg.h"
#include "ui/ai/ai_answer_blocks.h"
#include "ui/ai/ai_board_area.h"
#include "ui/ai/ai_board_controls.h"
#include "ui/ai/ai_board_tabs.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_retire.h"
#include "ui/game/game_view_parts.h"
#include "util/ai/ai_logic_320.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kAiPage = 0xFFD5DAE0;
constexpr QRgb kAiTabIdle = 0xFFC9CDD2;
constexpr QRgb kAiNavGrey = 0xFF90A4AE;
constexpr QRgb kAiBlue = 0xFF1565C0;
constexpr QRgb kAiBrown = 0xFF6D4C41;
constexpr QRgb kAiNote = 0x8A000000;  // black at 54 %

QString aiHex(QRgb colour)
{
    return QColor::fromRgba(colour).name(QColor::HexArgb);
}

// A white box with a dark border of the given width, named for its own style sheet.
QWidget* aiBox(const QString& name, int border, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the border off the widgets placed inside the box.
    box->setStyleSheet(u"#%1 { background: white; border: %2px solid #1C1C1C; }"_s.arg(name).arg(border));
    return box;
}

}  // namespace

AiBoardScreen::AiBoardScreen(AiBoardArgs args, QWidget* parent) : KvPage(parent), _args(args)
{
    // _titleBar() copies the window title into its label, so the title is set before the frame is
    // built.
    setWindowTitle(AiMsg::title(_args.title));
    // The state is a child of the page and has to exist before _buildFrame(), which gives it to
    // the board area and the navigation buttons.
    _state = new AiBoardScreenState(std::move(args),
                                    AiBoardHooks{[this] { _render(); },
                                                 [this](const QString& text) { return _ask(text); }},
                                    this);
    _buildFrame();
    // Every slot gets the same builder, which passes no tab number: AiBoardTabs has only the state
    // to tell it what is selected.
    for (Part& body : _bodies)
        body = [](AiBoardScreen& page, QWidget* parent) { return new AiBoardTabs(page.state(), parent); };
    _graph = [](AiBoardScreen& page, QWidget* parent) { return new AiAnswerBlocks(page.state(), parent); };
    _render();
}

QString AiBoardScreen::messageText() const
{
    // isHidden() reads the label's own flag, so the text is also returned while the page itself is
    // not on screen.
    return _message->isHidden() ? QString() : _message->text();
}

QString AiBoardScreen::statusLine() const
{
    return _status->isHidden() ? QString() : _status->text();
}

QString AiBoardScreen::counterText() const
{
    return _counter->text();
}

void AiBoardScreen::onStart()
{
    _state->start();
    // start() sets the position and the view at once but calls the hook only when the home answer
    // is in, so this shows them meanwhile.
    _render();
}

void AiBoardScreen::onClose()
{
    _state->close();
}

void AiBoardScreen::_buildFrame()
{
    // A QWidget subclass paints no style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(u"aiBoardPage"_s);
    setStyleSheet(u"#aiBoardPage { background: %1; }"_s.arg(aiHex(kAiPage)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_titleBar());

    _boardColumn = new QWidget(this);
    auto* boardColumn = new QVBoxLayout(_boardColumn);
    boardColumn->setContentsMargins(6, 6, 6, 6);
    boardColumn->setSpacing(4);
    _boardArea = new AiBoardArea(*_state, _boardColumn);
    boardColumn->addWidget(_boardArea, 1);
    boardColumn->addWidget(_navBar());
    _panel = _rightPanel();
    _frame = game_view_parts::gvPageFrame(_boardColumn, _panel, {.panelWidth = kPanelWidth, .seeThrough = true});
    column->addWidget(_frame, 1);
    _placeBody();
}

QWidget* AiBoardScreen::_titleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(u"aiTitleBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(u"#aiTitleBar { background: %1; }"_s.arg(aiHex(AiBoardControls::kDark)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    auto* title = new QLabel(windowTitle(), bar);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPointSize(13);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(u"color: white;"_s);
    row->addWidget(title, 1);
    row->addWidget(AiBoardControls::_btn(u"終了"_s, AiBoardControls::kOrder, [this] { leaveNavigator(); }, 11, bar));
    return bar;
}

QWidget* AiBoardScreen::_navBar()
{
    auto* bar = new QWidget(_boardColumn);
    bar->setObjectName(u"aiNavBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(u"#aiNavBar { background: %1; border-radius: 3px; }"_s.arg(aiHex(kAiNavGrey)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    AiBoardScreenState* s = _state;
    const auto step = [&](const QString& label, std::function<int()> to) {
        // The target is worked out at the press, not when the bar is built: with position 30 on
        // the board, <<< asks for 5 and >> for 35. No limits are applied here, so from position 2
        // the << button hands -3 to _go().
        row->addWidget(AiBoardControls::_btn(label, AiBoardControls::kNav, [s, to] { s->_go(to()); }, 11, bar));
    };
    row->addStretch();
    step(u"|"_s, [] { return 0; });
    step(u"<<<"_s, [s] { return s->currentPosition() - 25; });
    step(u"<<"_s, [s] { return s->currentPosition() - 5; });
    step(u"<"_s, [s] { return s->currentPosition() - 1; });
    _counter = new QLabel(bar);
    _counter->setAlignment(Qt::AlignCenter);
    _counter->setStyleSheet(u"background: white; color: #1C1C1C; font-weight: bold; padding: 1px 6px;"_s);
    row->addWidget(_counter);
    step(u">"_s, [s] { return s->currentPosition() + 1; });
    step(u">>"_s, [s] { return s->currentPosition() + 5; });
    step(u">>>"_s, [s] { return s->currentPosition() + 25; });
    step(u"|"_s, [s] { return s->_n(); });
    _whiteChip = AiBoardControls::_sel(u"白方"_s, false, [s] { s->toggleWhiteView(); }, bar);
    row->addWidget(_whiteChip);
    row->addStretch();
    return bar;
}

QWidget* AiBoardScreen::_rightPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);

    QWidget* box = aiBox(u"aiInfoBox"_s, 2, panel);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(8, 8, 8, 8);
    // The three lines are made empty; _render() fills them and hides those with nothing to say.
    _modeLine = AiBoardControls::_small({}, {true, {}}, box);
    _status = AiBoardControls::_small({}, {true, kAiBlue}, box);
    _message = AiBoardControls::_small({}, {false, kAiBrown}, box);
    boxColumn->addWidget(_modeLine);
    boxColumn->addWidget(_status);
    boxColumn->addWidget(_message);
    // A layout of its own inside the box lets _refill() replace the graph without touching the
    // lines above it.
    _graphPlace = new QVBoxLayout;
    _graphPlace->setContentsMargins(0, 0, 0, 0);
    boxColumn->addLayout(_graphPlace);
    column->addWidget(box);

    auto* strip = new QHBoxLayout;
    strip->setSpacing(2);
    const QStringList names{u"始める"_s, u"一覧"_s, u"推奨"_s, u"質問"_s, u"控え"_s};
    for (int i = 0; i < names.size(); ++i) {
        auto* tab = new QPushButton(names[i], panel);
        // Equal shares of the column, whatever width the style would give a button.
        tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        tab->setCursor(Qt::PointingHandCursor);
        // i is captured by value, so each button keeps its own index, the same one that picks from
        // _bodies.
        connect(tab, &QPushButton::clicked, this, [this, i] { _state->setTab(i); });
        strip->addWidget(tab, 1);
        _tabButtons.append(tab);
    }
    column->addLayout(strip);

    QWidget* body = aiBox(u"aiTabBody"_s, 1, panel);
    _bodyPlace = new QVBoxLayout(body);
    _bodyPlace->setContentsMargins(8, 8, 8, 8);
    column->addWidget(body);
    column->addWidget(AiBoardControls::_small(u"AI の判定は参考でございます。"_s, {false, kAiNote}, panel));
    return panel;
}

void AiBoardScreen::resizeEvent(QResizeEvent* event)
{
    KvPage::resizeEvent(event);
    _placeBody();
}

void AiBoardScreen::_placeBody()
{
    // Chosen from the page's own width: 760 is wide, 759 narrow. In the narrow layout the board
    // sits in a scrolling column, where no height limits it, so its height is tied to its width.
    _wide = width() >= kWideFrom;
    game_view_parts::gvSetPageWide(_frame, _wide);
    _boardArea->setSquareByWidth(!_wide);
}

// Runs after every change of the state, so it has to cope with nothing being loaded: without a
// home answer or a mode the first line is hidden, without a watched job the second.
void AiBoardScreen::_render()
{
    const AiBoardScreenState& s = *_state;
    const std::optional<KvAiMode> mode = s.home() ? s.home()->myMode() : std::nullopt;
    _modeLine->setText(mode ? u"貴方の型"_s + u"："_s + ai_logic_320::kvAiModeLine(*mode) : QString());
    _modeLine->setVisible(mode.has_value());
    const std::optional<KvAiJobBrief>& job = s.watchedJob();
    _status->setText(job ? ai_logic_320::kvAiStatusText(*job) : QString());
    _status->setVisible(job.has_value());
    _message->setText(s.message());
    _message->setVisible(!s.message().isEmpty());
    _refill(_graphPlace, _graph);
    _renderTabs();
    const int at = s.currentPosition();
    // Padded to three digits: 7 reads 007, 45 reads 045.
    _counter->setText(QString::number(at).rightJustified(3, u'0'));
    AiBoardControls::styleSel(_whiteChip, s.whiteView());
    // Only asks for a repaint; the picture is read from the state when the paint event comes.
    _boardArea->update();
}

void AiBoardScreen::_renderTabs()
{
    const int selected = _state->tab();
    for (int i = 0; i < _tabButtons.size(); ++i) {
        // An index outside 0 to 4 lights the last button, in step with the body chosen below: tab
        // 7 darkens button 4.
        const bool on = i == selected || (i == kTabs - 1 && (selected < 0 || selected >= kTabs));
        const QString sheet = u"QPushButton { background: %1; color: %2; font-weight: bold; font-size: 11pt; border: none;"
                              " padding: 5px 0; }"_s.arg(on ? aiHex(AiBoardControls::kDark) : aiHex(kAiTabIdle),
                                                         on ? u"white"_s : u"#1C1C1C"_s);
        if (_tabButtons[i]->styleSheet() != sheet)
            _tabButtons[i]->setStyleSheet(sheet);
    }
    // Any tab beyond the strip shows the saved jobs, the last body.
    _refill(_bodyPlace, _bodies[selected >= 0 && selected < kTabs ? selected : kTabs - 1]);
}

void AiBoardScreen::_refill(QVBoxLayout* holder, const Part& part)
{
    // A part may be rebuilt from inside one of its own handlers: the old one goes later.
    kvRetire(holder);
    if (!part)
        return;
    if (QWidget* built = part(*this, holder->parentWidget())) {
        holder->addWidget(built);
        // A child made under a parent already on screen starts hidden.
        built->show();
    }
}

Pending<bool> AiBoardScreen::_ask(const QString& text)
{
    // A tap outside answers no, as やめる does.
    auto* dialog = new KvDialogOf<bool>(u"AI検討"_s, KvDialog::Outside::closes);
    dialog->setText(text);
    dialog->addButton(u"やめる"_s, false);
    dialog->addButton(u"始める"_s, true, KvDialog::Button::filled);
    // Closing the dialog without a button gives no value, which counts as a refusal, so nothing is
    // ordered.
    return dialog->open(this).map(this, [](const std::optional<bool>& answer) { return answer.value_or(false); });
}
