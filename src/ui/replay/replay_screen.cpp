/*
 * Lays out the replay page and keeps its widgets in step with a ReplayScreenState, which holds the
 * cursor, options and position. The constructor makes the state first and then the widgets,
 * because the frame reads the state's arguments. Controls change the state, whose changed hook
 * leads to _render; that method copies the whole state into the widgets and asks the board to
 * repaint. A few handlers set a field directly and, where the view depends on it, call _render
 * themselves. The remaining buttons open other pages or dialogs with values taken from the state
 * at the press.
 */
#include "ui/replay/replay_screen.h"

#include "engine/review_275.h"
#include "messages/kt_msg.h"
#include "net/community/web_goban_client.h"
#include "ui/ai/ai_board_screen.h"
#include "ui/dialogs/community_post_285.h"
#include "ui/dialogs/support_mail.h"
#include "ui/frame/kv_navigator.h"
#include "ui/game/game_view_parts.h"
#include "ui/replay/replay_board_area.h"
#include "ui/replay/replay_screen_state.h"
#include "ui/study/kt_button.h"
#include "ui/study/review_screen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kReplayTitleBar = 0xFF263238;
constexpr QRgb kReplayNoteBrown = 0xFF6D4C41;
constexpr QRgb kReplayBorder = 0xFF37474F;
constexpr QRgb kReplayTabIdle = 0xFFE0E0E0;
constexpr QRgb kReplayRowGrey = 0xFF757575;
constexpr QRgb kReplayFeed = 0xFF212121;
constexpr QRgb kReplayCircleBlue = 0xFF1949B9;
constexpr QRgb kReplayMail = 0xFFC62828;

QString replayColour(QRgb colour)
{
    return QColor::fromRgba(colour).name();
}

// A style sheet is set only when it changes: each new one restyles the widget.
void replaySheet(QWidget* widget, const QString& sheet)
{
    // _render comes through here on each change, mostly with the same sheet, so the comparison
    // saves the restyling.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

}  // namespace

ReplayScreen::ReplayScreen(ReplayScreenArgs args, QWidget* parent) : KvPage(parent)
{
    // The title has to be read before args is moved into the state below, and set before
    // _buildFrame, which copies windowTitle() into the title bar.
    setWindowTitle(KtMsg::saiseiTitle(args.title));
    ReplayScreenHooks hooks;
    hooks.shown = [this] { return isShown(); };
    // _render needs the widgets that _buildFrame makes, so the state must not report a change
    // before the constructor has finished; initState waits for onStart.
    hooks.changed = [this] { _render(); };
    hooks.askComment = [this](const QString& title, const QString& text) { return _askComment(title, text); };
    _state = std::make_unique<ReplayScreenState>(std::move(args), std::move(hooks));
    _buildFrame();
}

ReplayScreen::~ReplayScreen()
{
    // onClose disposes of the state too, so a page that was closed and is then destroyed calls
    // dispose twice, and dispose has to bear that.
    _state->dispose();
}

void ReplayScreen::onStart()
{
    // Set up before the first draw, so that _render shows the state as initState leaves it.
    _state->initState();
    _render();
}

void ReplayScreen::onClose()
{
    _state->dispose();
}

void ReplayScreen::_buildFrame()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(windowTitle(), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(13);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(u"background: %1; color: white; padding: 6px 10px;"_s.arg(replayColour(kReplayTitleBar)));
    column->addWidget(title);

    _boardColumn = new QWidget(this);
    auto* boardColumn = new QVBoxLayout(_boardColumn);
    boardColumn->setContentsMargins(6, 6, 6, 6);
    _boardArea = new ReplayBoardArea(*_state, _boardColumn);
    boardColumn->addWidget(_boardArea, 1);
    boardColumn->addWidget(_trialStrip());
    _note = new QLabel(_boardColumn);
    _note->setWordWrap(true);
    _note->setStyleSheet(u"color: %1;"_s.arg(replayColour(kReplayNoteBrown)));
    // Hidden until _render finds a note to show, so that an empty label takes no room under the
    // board.
    _note->hide();
    boardColumn->addWidget(_note);
    _panel = _rightPanel();
    _frame = game_view_parts::gvPageFrame(_boardColumn, _panel, {.panelWidth = kPanelWidth, .panelScrollsSideways = true});
    column->addWidget(_frame, 1);
    // Gives the new frame its first arrangement; later ones come from resizeEvent.
    _placeBody();
}

void ReplayScreen::resizeEvent(QResizeEvent* event)
{
    KvPage::resizeEvent(event);
    _placeBody();
}

void ReplayScreen::_placeBody()
{
    _wide = width() >= kWideFrom;
    game_view_parts::gvSetPageWide(_frame, _wide);
    // In the narrow layout the board's height must follow its width, while in the wide one it may
    // fill the height it is given. A width of exactly kWideFrom counts as wide.
    _boardArea->setSquareByWidth(!_wide);
}

QWidget* ReplayScreen::_rightPanel()
{
    auto* panel = new QWidget(this);
    panel->setMinimumWidth(0);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);

    auto* box = new QWidget(panel);
    box->setObjectName(u"replayTabBox"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one box, so the labels and buttons inside it do not take on its
    // border.
    box->setStyleSheet(u"#replayTabBox { background: white; border: 1px solid %1; }"_s.arg(replayColour(kReplayBorder)));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(6, 6, 6, 6);
    _tabs = new QStackedWidget(box);
    // The pages must be added in the order of the names below: a tab button stores its position in
    // _tab, and _render uses that number as the stack's index. Absent texts become empty strings,
    // and absent conditions a default Json.
    const ReplayScreenArgs& a = _state->args();
    _tabs->addWidget(_rowsPanel(review_275::ktInfoRows(a.header, a.blackRankLabel.value_or(QString()),
                                                       a.header.moveCount, a.eventTitle.value_or(QString()),
                                                       a.whiteRankLabel.value_or(QString()))));
    _tabs->addWidget(_rowsPanel(review_275::ktCondRows(a.conds.value_or(Json()), a.header.handicap, a.header.komi,
                                                       a.blackRank, a.whiteRank)));
    _tabs->addWidget(_saiseiPanel());
    boxLayout->addWidget(_tabs);
    column->addWidget(box);

    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(4);
    const QStringList names{u"情報"_s, u"条件"_s, u"再生"_s};
    for (int i = 0; i < names.size(); ++i) {
        auto* tab = new QPushButton(names[i], panel);
        tab->setFlat(true);
        tab->setCursor(Qt::PointingHandCursor);
        connect(tab, &QPushButton::clicked, this, [this, i] {
            // Only the state is changed here; _render then switches the page and recolours the
            // tabs.
            _state->_tab = i;
            _render();
        });
        _tabButtons.append(tab);
        tabRow->addWidget(tab, 1);
    }
    column->addLayout(tabRow);
    column->addWidget(_baseTools());
    column->addWidget(_feedBox());
    return panel;
}

QWidget* ReplayScreen::_rowsPanel(const QList<std::pair<QString, QString>>& rows)
{
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    for (int r = 0; r < rows.size(); ++r) {
        auto* label = new QLabel(rows[r].first, panel);
        label->setFixedWidth(72);
        label->setStyleSheet(u"color: %1;"_s.arg(replayColour(kReplayRowGrey)));
        auto* value = new QLabel(rows[r].second, panel);
        value->setWordWrap(true);
        grid->addWidget(label, r, 0, Qt::AlignTop);
        grid->addWidget(value, r, 1);
    }
    // The row after the last one takes the spare height, which keeps the rows together at the top.
    // With five rows, 0 to 4, that is row 5.
    grid->setRowStretch(int(rows.size()), 1);
    return panel;
}

KtButton* ReplayScreen::_btn(const QString& label, unsigned colour, std::function<void()> action)
{
    return ktButton(label, QRgb(colour), std::move(action), this);
}

QCheckBox* ReplayScreen::_chk(const QString& label, std::function<void(bool)> changed)
{
    auto* box = new QCheckBox(label, this);
    QFont font = box->font();
    font.setPointSize(10);
    box->setFont(font);
    box->setStyleSheet(u"QCheckBox::indicator { width: 22px; height: 22px; }"_s);
    // toggled also fires when code changes the box, not just on a click, which is why _render
    // blocks the signals while it sets the boxes.
    connect(box, &QCheckBox::toggled, this, [changed = std::move(changed)](bool on) { changed(on); });
    return box;
}

QWidget* ReplayScreen::_baseTools()
{
    auto* tools = new QWidget(this);
    auto* column = new QVBoxLayout(tools);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    _whiteViewBox = _chk(u"碁盤方向白方"_s, [this](bool on) { _state->_setWhiteView(on); });
    _badge = new QLabel(tools);
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setMinimumWidth(44);
    // The number option is a plain field of the state, so setting it announces nothing and the
    // redraw has to be asked for here.
    _numbersBox = _chk(u"番号"_s, [this](bool on) {
        _state->_showNumbers = on;
        _render();
    });
    first->addWidget(_whiteViewBox);
    first->addWidget(_badge);
    first->addWidget(_numbersBox);
    first->addStretch();
    first->addWidget(_btn(u"〒"_s, kReplayMail, [this] { _mailSupport(); }));
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    auto* circle = new QLabel(u"○"_s, tools);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFixedSize(24, 24);
    circle->setStyleSheet(u"color: %1; border: 1px solid %2;"_s.arg(replayColour(kReplayCircleBlue),
                                                                     replayColour(kReplayRowGrey)));
    second->addWidget(circle);
    second->addWidget(_btn(u"作図"_s, KtButton::kGeneral, [this] { _openSakuzu(); }));
    _aiButton = _btn(u"AI検討"_s, KtButton::kRight, [this] { _openAi(); });
    second->addWidget(_aiButton);
    // Without canTransfer the button gets an empty function. The conversion is spelled out because
    // a lambda and nullptr have no common type for the conditional.
    second->addWidget(_btn(u"転送"_s, KtButton::kGeneral,
                           _state->args().canTransfer ? std::function<void()>([this] { _transferBoard(); }) : nullptr));
    second->addWidget(_btn(u"終了"_s, KtButton::kEnd, [this] {
        // A press does nothing while another page is the current one, so it cannot pop that page
        // instead.
        if (isCurrent())
            navigator()->maybePop();
    }));
    second->addStretch();
    column->addLayout(second);
    return tools;
}

QWidget* ReplayScreen::_feedBox()
{
    auto* box = new QScrollArea(this);
    box->setFixedHeight(140);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setStyleSheet(u"QScrollArea { background: %1; }"_s.arg(replayColour(kReplayFeed)));
    _feed = new QLabel;
    _feed->setWordWrap(true);
    // Plain text keeps characters such as < in a comment from being read as markup.
    _feed->setTextFormat(Qt::PlainText);
    _feed->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _feed->setContentsMargins(8, 6, 8, 6);
    _feed->setStyleSheet(u"background: %1; color: white;"_s.arg(replayColour(kReplayFeed)));
    box->setWidget(_feed);
    return box;
}

// Draws everything from the state, whatever the change was, so that no caller has to know which
// parts it affected. It can be called as often as needed: it changes no option of the state.
void ReplayScreen::_render()
{
    const ReplayScreenState& s = *_state;
    _tabs->setCurrentIndex(s._tab);
    for (int i = 0; i < _tabButtons.size(); ++i) {
        const bool on = i == s._tab;
        replaySheet(_tabButtons[i], u"QPushButton { background: %1; color: %2; padding: 4px; border-radius: 4px; }"_s.arg(
            replayColour(on ? kReplayTitleBar : kReplayTabIdle), on ? u"white"_s : u"black"_s));
    }
    _cursorLabel->setText(s._cursorText());
    const bool running = s._autoRunning();
    // The second colour is the stopped one, the same as the button is built with in _saiseiPanel.
    _autoButton->setColour(running ? 0xFF6D3540 : 0xFF13A08D);
    _refCounts->setText(s._refCountsText());
    _refCode->setText(s._refCodeText());
    _figureMoves->setText(s._figureMovesText());
    const bool figure = s._figureShown();
    for (KtButton* b : _figureRow)
        b->setEnabled(figure);

    // The boxes show the state, whoever changed it.
    for (const auto& [box, on] : {std::pair(_whiteViewBox, s._whiteView), std::pair(_numbersBox, s._showNumbers),
                                  std::pair(_stopAtRef, s._stopAtRef), std::pair(_stopAtComment, s._stopAtComment),
                                  std::pair(_includeRefs, s._includeRefs), std::pair(_refFromStart, s._refFromStart)}) {
        // Without the block, setChecked would run the box's handler, which writes to the state
        // again, and for the number box calls _render from within _render. The block ends with
        // each pass of the loop, so later clicks are still heard.
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    // The badge takes the colour of the last move shown: dark text on white for white, and the
    // reverse otherwise.
    const bool white = s._lastShownWhite();
    _badge->setText(s._cursorText());
    replaySheet(_badge, u"background: %1; color: %2; border: 1px solid #37474F; border-radius: 3px; padding: 1px 4px;"_s.arg(
        white ? u"white"_s : u"#263238"_s, white ? u"#263238"_s : u"white"_s));
    _aiButton->setVisible(s._aiOn);
    _feed->setText(s._feedLines().join(u'\n'));
    _renderTrial();
    _note->setText(s._note);
    _note->setVisible(!s._note.isEmpty());
    // Only schedules a paint; the board reads its position from the state when the paint event
    // comes, so several calls in a row can end in a single paint.
    _boardArea->update();
}

void ReplayScreen::_openSakuzu()
{
    // The page's drawing is not used here.
    if (navigator())
        navigator()->push(new ReviewScreen(_state->_sakuzuArgs()));
}

void ReplayScreen::_openAi()
{
    const ReplayScreenArgs& a = _state->args();
    // Both optionals are dereferenced below, so the page opens only when both are present. The
    // button's visibility follows _aiOn, which is a separate condition.
    if (!a.aiRef || !a.apiBase || !navigator())
        return;
    AiBoardArgs board;
    board.apiBase = *a.apiBase;
    board.token = a.token;
    board.game = *a.aiRef;
    board.title = a.title;
    board.whiteView = _state->_whiteView;
    // Hands over the move on show at the press, along with the board's present direction.
    board.startMove = int(_state->_cursor);
    navigator()->push(new AiBoardScreen(std::move(board)));
}

void ReplayScreen::_transferBoard()
{
    const ReplayScreenArgs& a = _state->args();
    // The position sent is the state's _board, not the view the board area paints. Unlike in
    // _openAi, apiBase is passed on unopened, so it may be absent here.
    community_post_285::showCommunityPositionPost(this, _state->_transferTitle(),
                                                  web_goban_client::tavloKifuFromBoard(a.size, _state->_board),
                                                  a.apiBase, a.token);
}

void ReplayScreen::_mailSupport()
{
    // The page's visibility is passed as a function, so it can be asked for again later instead of
    // being fixed at the press.
    support_mail::kvMailSupport(this, [this] { return isShown(); });
}
