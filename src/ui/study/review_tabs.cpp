/*
 * Builds six panels in a stack above a row of six tab buttons and keeps them in step with the
 * ReviewScreenState held by reference. The widgets are made in the constructor; handlers of
 * buttons and check boxes write to the state and call the redraw callback, and render() copies the
 * state into the widgets. A panel and its tab share one index, so the two lists must keep the same
 * order. The condition rows are filled once, while the member rows are rebuilt when their content
 * changes.
 */
#include "ui/study/review_tabs.h"

#include "engine/review_275.h"
#include "ui/frame/kv_retire.h"
#include "ui/study/kt_line_list.h"
#include "ui/study/review_screen_state.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kTabDark = 0xFF37474F;
constexpr QRgb kTabLight = 0xFFE0E0E0;
// Alpha comes first in these values: 0x8A is 138 of 255, so this is black at about 54 %.
constexpr QRgb kGrey54 = 0x8A000000;
constexpr QRgb kRoleColour = 0xFF6D3540;
constexpr qreal kDimmed = 0.45;

// Writes a colour as a style sheet value with alpha as a fraction: 0xFF37474F becomes
// rgba(55,71,79,1).
QString tabsColour(QRgb colour)
{
    // fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb would ignore it.
    const QColor c = QColor::fromRgba(colour);
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// Makes a label with its own size, weight and colour. The default colour is black at 221 of 255,
// about 87 %.
QLabel* tabsLabel(const QString& text, int points, bool bold, QWidget* parent, QRgb colour = 0xDD000000)
{
    auto* label = new QLabel(text, parent);
    // Member names are shown through these labels, so markup in a text must appear as typed and
    // not be rendered.
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSize(points);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(u"color: %1;"_s.arg(tabsColour(colour)));
    return label;
}

// A panel in a vertical scroll view.
QWidget* tabsScrolled(QWidget* inner)
{
    auto* view = new QScrollArea;
    // The inner panel follows the width of the view, so wrapped labels break at the visible edge;
    // this matters because the horizontal bar is off.
    view->setWidgetResizable(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view takes ownership, which is why the panels can be created without a parent.
    view->setWidget(inner);
    return view;
}

// A toggle button: dark with white text when selected.
QPushButton* tabsToggle(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    // A click flips the check mark by itself, before the handler has decided anything. The
    // handlers therefore end in a redraw, which sets the mark from the state again.
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(u"QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 3px;"
                          " padding: 2px 4px; font-weight: bold; }"
                          " QPushButton:checked { background: %1; color: white; }"_s.arg(tabsColour(kTabDark)));
    return button;
}

// Dims a widget to 45 % or shows it whole.
void tabsDim(QWidget* widget, bool dim)
{
    // Null when the widget has no effect or one of another kind.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!dim) {
        // The widget owns its effect, and setting null deletes it, so an undimmed widget is
        // painted directly again.
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    // render() comes here on every pass, so an effect already in place is reused.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(kDimmed);
}

}  // namespace

ReviewTabs::ReviewTabs(ReviewScreenState& state, QWidget* refTree, std::function<void()> redraw, QWidget* parent)
    : QWidget(parent), _state(state), _redraw(std::move(redraw))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* box = new QFrame(this);
    box->setObjectName(u"ktPanelBox"_s);
    // The height is fixed, so switching tabs does not move what lies below; longer panels scroll
    // inside the box.
    box->setFixedHeight(kPanelHeight);
    box->setStyleSheet(u"QFrame#ktPanelBox { background: white; border: 2px solid %1; }"_s.arg(tabsColour(kTabDark)));
    _stack = new QStackedLayout(box);
    _stack->setContentsMargins(2, 2, 2, 2);
    // The order here is the order of the labels in _tabBar(). The tree goes in as given and the
    // chat list brings its own view, so neither is wrapped in a scroll view.
    _panels = {tabsScrolled(_infoPanel()), tabsScrolled(_condPanel()), tabsScrolled(_kentouPanel()), refTree,
               tabsScrolled(_membersPanel()), _kaiwaPanel()};
    // Adding a panel to the stack also gives it box as parent, refTree included, so they are
    // destroyed with this widget.
    for (QWidget* p : _panels)
        _stack->addWidget(p);
    column->addWidget(box);
    column->addWidget(_tabBar());
}

// Builds the row of tabs in equal widths. A click stores only the index; render() raises the panel
// and moves the check mark, so exactly one tab stays checked.
QWidget* ReviewTabs::_tabBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QStringList labels = {u"情報"_s, u"条件"_s, u"検討"_s, u"系図"_s, u"一覧"_s, u"会話"_s};
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new QPushButton(labels[i], bar);
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setCheckable(true);
        tab->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; padding: 5px 0; font-weight: bold; }"
                           " QPushButton:checked { background: %2; color: white; }"_s.arg(tabsColour(kTabLight), tabsColour(kTabDark)));
        connect(tab, &QPushButton::clicked, this, [this, i] {
            _state._tab = i;
            _redraw();
        });
        row->addWidget(tab, 1);
        _tabs << tab;
    }
    return bar;
}

QWidget* ReviewTabs::_infoPanel()
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 6, 8, 6);
    // The labels start empty; render() fills them by position, so their number and order must
    // match the four texts set there.
    for (int i = 0; i < 4; ++i) {
        _info << tabsLabel({}, 12, false, panel);
        column->addWidget(_info.back());
    }
    column->addStretch();
    return panel;
}

// Lays out the match conditions as label and value pairs. render() does not touch them, so they
// show the arguments as they were at construction.
QWidget* ReviewTabs::_condPanel()
{
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setColumnMinimumWidth(0, kLabelColumn);
    const ReviewScreenArgs& a = _state.args();
    // Without conditions an empty Json is passed, and the rows are still asked for with the
    // handicap, komi and ranks.
    const QList<review_275::KtRow> rows =
        review_275::ktCondRows(a.conds.value_or(Json()), a.header.handicap, a.header.komi, a.blackRank, a.whiteRank);
    for (int i = 0; i < rows.size(); ++i) {
        QLabel* label = tabsLabel(rows[i].first, 12, false, panel, kGrey54);
        label->setFixedWidth(kLabelColumn);
        grid->addWidget(label, i, 0);
        QLabel* value = tabsLabel(rows[i].second, 12, false, panel);
        value->setWordWrap(true);
        grid->addWidget(value, i, 1);
    }
    // The row after the last one takes the spare height and keeps the others at the top: with 5
    // rows, numbered 0 to 4, row 5 stretches.
    grid->setRowStretch(int(rows.size()), 1);
    return panel;
}

// Makes one palette button and registers it under its tool id. render() later checks the button
// whose id equals the state's tool and disables them all when operating is not allowed.
QAbstractButton* ReviewTabs::_selBtn(const QString& label, const QString& tool)
{
    // It has no parent yet; it gets the panel as parent once the layout holding it is joined to
    // the panel's column.
    QPushButton* button = tabsToggle(label, nullptr);
    button->setMinimumWidth(30);
    connect(button, &QPushButton::clicked, this, [this, tool] {
        // Asked again at the click, because the enabled state dates from the last render(). If
        // refused, the old tool stays and the redraw restores the check marks.
        if (_state._canOperate())
            _state._tool = tool;
        _redraw();
    });
    _palette.append({tool, button});
    return button;
}

// Searches the palette by tool id, not by label, and gives null for an unknown id.
QAbstractButton* ReviewTabs::paletteButton(const QString& tool) const
{
    for (const auto& [id, button] : _palette) {
        if (id == tool)
            return button;
    }
    return nullptr;
}

// Builds the tool panel: three columns of settings, a divider and the board tool palette. The
// handlers capture the loop index by value, since they run long after the loop has ended.
QWidget* ReviewTabs::_kentouPanel()
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    const auto heading = [&](const QString& text) { return tabsLabel(text, 10, true, panel); };

    auto* view = new QVBoxLayout;
    view->addWidget(heading(u"碁盤方向"_s));
    _white = new QCheckBox(u"白方"_s, panel);
    _white->setStyleSheet(u"QCheckBox::indicator { width: 24px; height: 24px; }"_s);
    // clicked comes from the user only. render() calls setChecked, which would emit toggled, and a
    // handler on that signal would start another redraw.
    connect(_white, &QCheckBox::clicked, this, [this](bool on) {
        _state._whiteView = on;
        _redraw();
    });
    view->addWidget(_white);
    view->addStretch();

    auto* stance = new QVBoxLayout;
    stance->addWidget(heading(u"文章スタンス"_s));
    auto* stanceRow = new QHBoxLayout;
    stanceRow->setSpacing(2);
    const QStringList stances = {u"明言"_s, u"見解"_s, u"質問"_s};
    for (int i = 0; i < stances.size(); ++i) {
        QPushButton* button = tabsToggle(stances[i], panel);
        connect(button, &QPushButton::clicked, this, [this, i] {
            // A fixed stance stays as it is.
            if (!_state.args().stance)
                _state._stance = i;
            // Also needed for a fixed stance: the click has already flipped the button, and only a
            // redraw puts its mark back.
            _redraw();
        });
        stanceRow->addWidget(button);
        _stanceButtons << button;
    }
    stance->addLayout(stanceRow);
    _plain = new QCheckBox(u"率直な語調"_s, panel);
    _plain->setStyleSheet(u"QCheckBox::indicator { width: 22px; height: 22px; }"_s);
    connect(_plain, &QCheckBox::clicked, this, [this](bool on) {
        _state._stancePlain = on;
        _redraw();
    });
    stance->addWidget(_plain);
    stance->addStretch();

    auto* mode = new QVBoxLayout;
    mode->addWidget(heading(u"連続着手指定"_s));
    const QStringList modes = {u"範囲モード"_s, u"句読点モード"_s};
    for (int i = 0; i < modes.size(); ++i) {
        QPushButton* button = tabsToggle(modes[i], panel);
        connect(button, &QPushButton::clicked, this, [this, i] {
            // The picks stay; only their reading changes.
            _state._sel.kind = i == 0 ? u"range"_s : u"punct"_s;
            _redraw();
        });
        mode->addWidget(button);
        _modeButtons << button;
    }
    mode->addStretch();

    // Spare width is shared 5:7:7, so 380 pixels would go as 100, 140 and 140 if the contents fit.
    row->addLayout(view, 5);
    row->addLayout(stance, 7);
    row->addLayout(mode, 7);
    column->addLayout(row);
    auto* divider = new QFrame(panel);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // The palette: 着点 in a column; 石団 and 空点 in rows beside it.
    auto* palette = new QHBoxLayout;
    auto* points = new QVBoxLayout;
    points->addWidget(heading(u"着点"_s));
    // The first argument is the face, the second the id kept in the state; here they differ.
    points->addWidget(_selBtn(u"1②"_s, u"p12"_s));
    points->addWidget(_selBtn(u"ab"_s, u"ab"_s));
    palette->addLayout(points);
    auto* groups = new QGridLayout;
    groups->setSpacing(3);
    groups->addWidget(heading(u"石団"_s), 0, 0);
    const QStringList stones = {u"○"_s, u"□"_s, u"▼"_s, u"×"_s};
    // The id is the sign with a g before it, so ○ becomes g○. Column 0 holds the heading, so the
    // signs start in column 1.
    for (int i = 0; i < stones.size(); ++i)
        groups->addWidget(_selBtn(stones[i], u"g"_s + stones[i]), 0, i + 1);
    groups->addWidget(heading(u"空点"_s), 1, 0);
    groups->addWidget(_selBtn(u"AB"_s, u"AB"_s), 1, 1);
    groups->addWidget(_selBtn(u"※"_s, u"※"_s), 1, 2);
    groups->addWidget(_selBtn(u"#"_s, u"#"_s), 1, 3);
    palette->addLayout(groups, 1);
    column->addLayout(palette);
    column->addStretch();
    return panel;
}

// Leaves the layout empty; the first render() fills it through _renderMembers().
QWidget* ReviewTabs::_membersPanel()
{
    auto* panel = new QWidget;
    _memberRows = new QVBoxLayout(panel);
    _memberRows->setContentsMargins(8, 6, 8, 6);
    return panel;
}

// Rebuilds the member rows only when names, roles or their order differ from what is shown. The
// comparison key has one line per member: A taking part and B watching give "A/e" and "B/w".
void ReviewTabs::_renderMembers()
{
    QStringList shown;
    for (const review_275::KtMember& m : _state._members)
        shown << m.name + (m.watch ? u"/w"_s : u"/e"_s);
    // Without a client the list counts as empty, even if the state still holds members.
    const bool any = _state._client && !_state._members.isEmpty();
    const QString key = any ? shown.join(u'\n') : QString();
    // _membersShown starts empty, which is also the key for no members. The count check lets the
    // first pass through, or the notice below would not appear.
    if (key == _membersShown && _memberRows->count() > 0)
        return;
    _membersShown = key;
    kvRetire(_memberRows);
    QWidget* host = _memberRows->parentWidget();
    if (!any) {
        QLabel* none = tabsLabel(u"（参加者はまだいらっしゃいません）"_s, 12, false, host, kGrey54);
        none->setAlignment(Qt::AlignCenter);
        _memberRows->addWidget(none, 1);
        return;
    }
    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->addWidget(tabsLabel(u"公開名"_s, 11, true, host), 0, 0);
    grid->addWidget(tabsLabel(u"参加"_s, 11, true, host), 0, 1);
    auto* divider = new QFrame(host);
    divider->setFrameShape(QFrame::HLine);
    grid->addWidget(divider, 1, 0, 1, 2);
    // Row 0 holds the headings and row 1 the divider.
    int r = 2;
    for (const review_275::KtMember& m : _state._members) {
        const QString name = m.name + (m.name == _state.args().uid ? u"★"_s : QString());
        grid->addWidget(tabsLabel(name, 12, false, host), r, 0);
        grid->addWidget(m.watch ? tabsLabel(u"検討見学"_s, 12, false, host, kGrey54)
                                : tabsLabel(u"検討"_s, 12, false, host, kRoleColour), r, 1);
        ++r;
    }
    _memberRows->addLayout(grid);
    _memberRows->addStretch();
}

QWidget* ReviewTabs::_kaiwaPanel()
{
    // A click passes on the index alone; which line looks picked is decided in render().
    _kaiwa = new KtLineList({QColor(0, 0, 0, 0xDE), false, 12}, [this](int i, const QString&) {
        _state._toggleKaiwaPick(i);
    });
    return _kaiwa->view();
}

// Copies the state into the widgets and writes nothing back. It can be called at any time after
// construction, and repeated calls with the same state give the same picture.
void ReviewTabs::render()
{
    const ReviewScreenState& s = _state;
    // An index outside the panels, such as -1 or 6, falls back to 2, the study tools; the state
    // keeps its value.
    const int tab = s._tab >= 0 && s._tab < _panels.size() ? s._tab : 2;
    _stack->setCurrentIndex(tab);
    for (int i = 0; i < _tabs.size(); ++i)
        _tabs[i]->setChecked(i == tab);

    // Every node but the root is a line.
    const qsizetype refs = s._sess.tree.nodes().size() - 1;
    _info[0]->setText(u"碁盤：%1路"_s.arg(s._sess.size));
    _info[1]->setText(u"実戦：%1手（表示 %2手）"_s.arg(s._realMoves.size()).arg(s._cursor));
    _info[2]->setText(u"参考図：%1図"_s.arg(refs));
    _info[3]->setText(u"接続："_s + (s._client ? u"検討サーバ（共用碁盤）"_s : u"ローカル"_s));

    _white->setChecked(s._whiteView);
    const std::optional<int> fixed = s.args().stance;
    for (int i = 0; i < _stanceButtons.size(); ++i) {
        _stanceButtons[i]->setChecked(i == s._stance);
        // With stance 1 fixed, buttons 0 and 2 are disabled and dimmed while 1 stays usable. With
        // none fixed, nothing is locked.
        const bool locked = fixed && *fixed != i;
        _stanceButtons[i]->setEnabled(!locked);
        tabsDim(_stanceButtons[i], locked);
    }
    _plain->setChecked(s._stancePlain);
    // A kind other than these two leaves both buttons unchecked.
    _modeButtons[0]->setChecked(s._sel.kind == u"range");
    _modeButtons[1]->setChecked(s._sel.kind == u"punct");
    const bool may = s._canOperate();
    for (const auto& [id, button] : _palette) {
        button->setChecked(id == s._tool);
        button->setEnabled(may);
        tabsDim(button, !may);
    }
    _renderMembers();

    QList<bool> picked;
    picked.reserve(s._kaiwaLines.size());
    for (int i = 0; i < s._kaiwaLines.size(); ++i)
        picked << (s._kaiwaPicked == i);
    _kaiwa->setLines(s._kaiwaLines, picked);
}
