/*
 * Builds the shared widgets of the game views: tool strips, buttons, badges, table rows, message
 * boxes, the tabbed panel and the page frame. Most makers return a widget without a parent, which
 * the caller must put into a layout or parent that then owns it. Badges, cells, message boxes and
 * the page frame can be changed in place by a partner function. The partners for the last three
 * take a plain QWidget and recognise their own kind by a cast, leaving other widgets untouched.
 * Where a restyle is costly, the new value is compared with the old before it is set.
 */
#include "ui/game/game_view_parts.h"

#include "ui/frame/kv_elided_label.h"
#include "ui/frame/kv_flow_layout.h"
#include "ui/frame/kv_theme.h"
#include "ui/frame/kv_touch_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace game_view_parts {

namespace {

// Colours are written 0xAARRGGBB; the leading FF makes them opaque.
constexpr quint32 kGvDisabledGrey = 0xFFB6BEC6;
constexpr quint32 kGvStripGrey = 0xFFC9CDD2;
constexpr quint32 kGvCellBorder = 0xFFBDBDBD;
constexpr quint32 kGvTabSelected = 0xFF1C1C1C;
constexpr quint32 kGvTabOther = 0xFFE0E0E0;
constexpr quint32 kGvTabStrip = 0xFF3A3A3A;
constexpr quint32 kGvFrameBorder = 0xFF555555;

QFont gvFont(const QWidget* widget, qreal points, bool bold)
{
    // Starts from the widget's own font, so the family stays and only size and weight change.
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A scrolling view of a column for the parts it is given.
QScrollArea* gvPageScroll(QWidget* parent, bool sideways, bool seeThrough, QVBoxLayout*& holder)
{
    auto* scroll = new QScrollArea(parent);
    // The column follows the width of the view; without this it would keep its own size and not
    // fill the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    if (!sideways)
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's child is its viewport and the viewport's child is the column, so the second
    // selector is what makes the column transparent.
    if (seeThrough)
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* column = new QWidget;
    // Handed back through the reference: callers add their parts to this layout, not to the scroll
    // area.
    holder = new QVBoxLayout(column);
    holder->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(column);
    return scroll;
}

// gvPageFrame's widget: both layouts, one of them shown.
class GvPageFrame : public QWidget {
public:
    GvPageFrame(QWidget* boardColumn, QWidget* panel, const GvPageFrameArgs& args)
        : _boardColumn(boardColumn), _panel(panel)
    {
        // Both layouts are built empty here. The board column and the panel go into one of them at
        // the first setWide(), so the frame shows neither before that call.
        auto* frame = new QVBoxLayout(this);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->setSpacing(0);
        _wideRow = new QWidget(this);
        _row = new QHBoxLayout(_wideRow);
        _row->setContentsMargins(0, 0, 0, 0);
        _row->setSpacing(0);
        QScrollArea* rightScroll = gvPageScroll(_wideRow, args.panelScrollsSideways, args.seeThrough, _rightHolder);
        rightScroll->setFixedWidth(args.panelWidth);
        _row->addWidget(rightScroll);
        frame->addWidget(_wideRow, 1);
        _scroll = gvPageScroll(this, false, args.seeThrough, _columnHolder);
        frame->addWidget(_scroll, 1);
    }

    void setWide(bool wide)
    {
        // _wide starts out false, so without _placed a first setWide(false) would look like no
        // change and the parts would stay unplaced.
        if (_placed && wide == _wide)
            return;
        _placed = true;
        _wide = wide;
        // Only the layout items go: the parts live on in the other layout.
        QVBoxLayout* from = wide ? _columnHolder : _rightHolder;
        // The stretch is removed as well; otherwise each switch back would add one more to this
        // column.
        while (QLayoutItem* item = from->takeAt(0))
            delete item;
        if (wide) {
            // Index 0 puts the board left of the panel, and its stretch takes the width that the
            // fixed panel leaves.
            _row->insertWidget(0, _boardColumn, 1);
            _rightHolder->addWidget(_panel);
            _rightHolder->addStretch();
        } else {
            // Coming from the wide form, the board column still sits in the wide row. Adding it
            // here takes it out of that layout and gives it its new parent.
            _columnHolder->addWidget(_boardColumn);
            _columnHolder->addWidget(_panel);
            _columnHolder->addStretch();
        }
        // Exactly one of the two is visible, after the parts have moved into it.
        _wideRow->setVisible(wide);
        _scroll->setVisible(!wide);
    }

private:
    QWidget* _boardColumn;
    QWidget* _panel;
    QWidget* _wideRow = nullptr;
    QHBoxLayout* _row = nullptr;
    QVBoxLayout* _rightHolder = nullptr;
    QScrollArea* _scroll = nullptr;
    QVBoxLayout* _columnHolder = nullptr;
    bool _wide = false;
    bool _placed = false;
};

}  // namespace

// The strip takes over the layout and sets its margins to 4, whatever the caller had set before.
QWidget* gvStrip(QLayout* layout)
{
    auto* strip = new QWidget;
    // A child widget does not paint its palette's window colour by itself; without this the
    // strip's grey would not show.
    strip->setAutoFillBackground(true);
    // As high as its rows at the width it gets: a wrapped row must not be cut off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    strip->setSizePolicy(policy);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kGvStripGrey));
    strip->setPalette(palette);
    layout->setContentsMargins(4, 4, 4, 4);
    strip->setLayout(layout);
    return strip;
}

QPushButton* gvBtn(const QString& label, quint32 colour, std::function<void()> onPress)
{
    auto* button = new QPushButton(label);
    const bool touch = kvTouchLayout;
    button->setFont(gvFont(button, touch ? 13 : 12, true));
    button->setFixedHeight(touch ? 40 : 28);
    button->setMinimumWidth(34);
    // An empty function means the action is not available: the button is disabled and takes the
    // grey of the style's second rule.
    button->setEnabled(bool(onPress));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                         " padding: 0 8px; }"
                                         "QPushButton:disabled { background: %2; color: white; }")
                              .arg(kv_theme::css(colour), kv_theme::css(kGvDisabledGrey)));
    // The function is moved into the connection, so the enabled test above must come first. The
    // button is also the receiver, so the function goes when the button does.
    if (onPress)
        QObject::connect(button, &QPushButton::clicked, button, [onPress = std::move(onPress)] { onPress(); });
    return button;
}

QWidget* gvToolStripRow(const QList<QWidget*>& buttons, const QList<QWidget*>& trailing)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* group = new QWidget;
    // The buttons wrap onto further rows when the width is short, while the trailing controls stay
    // outside the flow and keep their place at the right.
    auto* flow = new KvFlowLayout(group, 4);
    for (QWidget* button : buttons)
        flow->addWidget(button);
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Top alignment keeps the trailing controls level with the first row of buttons when these
    // wrap.
    row->addWidget(group, 1, Qt::AlignTop);
    for (QWidget* control : trailing)
        row->addWidget(control, 0, Qt::AlignTop);
    return gvStrip(row);
}

QWidget* gvStripRow(const QList<QWidget*>& controls)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (QWidget* control : controls)
        row->addWidget(control, 0, Qt::AlignTop);
    // Pushes the controls to the left; unlike gvToolStripRow, this row does not wrap.
    row->addStretch(1);
    return gvStrip(row);
}

QString gvMoveNoText(int moveNo)
{
    // Three is a minimum width: 7 gives 007, 45 gives 045, and 1234 stays as it is.
    return QStringLiteral("%1").arg(moveNo, 3, 10, QLatin1Char('0'));
}

QLabel* gvMoveNoBadge(int moveNo, bool black)
{
    auto* badge = new QLabel;
    badge->setFont(gvFont(badge, 13, true));
    badge->setAlignment(Qt::AlignCenter);
    // Text and colours come from the same function that later updates the badge, so a new badge
    // and a changed one look alike.
    gvSetMoveNoBadge(badge, moveNo, black);
    return badge;
}

void gvSetMoveNoBadge(QLabel* badge, int moveNo, bool black)
{
    const QString text = gvMoveNoText(moveNo);
    // An unchanged text is not set again, and the style sheet below is treated the same way, since
    // setting one makes Qt polish the label anew.
    if (badge->text() != text)
        badge->setText(text);
    const QString sheet = QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid #000000;"
                                         " border-radius: 8px; padding: 1px 8px; }")
                              .arg(black ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF"),
                                   black ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"));
    if (badge->styleSheet() != sheet)
        badge->setStyleSheet(sheet);
}

QLabel* gvTimerBox(const QString& text)
{
    auto* box = new QLabel(text);
    box->setFont(gvFont(box, 13, true));
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; color: #000000; border: 1px solid #333333;"
                                      " padding: 2px 8px; }"));
    return box;
}

QWidget* gvTopPanelFrame(int selected, QWidget* body, std::optional<int> height, std::function<void(int)> onTab,
                         const QStringList& labels, bool scrollBody)
{
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("gvTopPanelBox"));
    // Makes a plain QWidget paint the background and border of its style sheet. The rule names the
    // box by its object name, so the body inside does not inherit the border.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#gvTopPanelBox { background: #FFFFFF; border: 1px solid %1; }")
                           .arg(kv_theme::css(kGvFrameBorder)));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    // The body scrolls only within a given height. Without one the box grows with the page and
    // holds the body directly, even when scrollBody is true.
    if (height && scrollBody) {
        auto* scroll = new QScrollArea;
        scroll->setWidget(body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The box's white shows through the view.
        scroll->viewport()->setAutoFillBackground(false);
        // setWidget() switches the body's background fill on, so it must be switched off after
        // that call, not before.
        body->setAutoFillBackground(false);
        boxLayout->addWidget(scroll);
    } else {
        boxLayout->addWidget(body);
    }
    if (height) {
        box->setFixedHeight(*height);
        frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // With a given height the box keeps it; without one its stretch takes all the height above the
    // tab strip.
    column->addWidget(box, height ? 0 : 1);

    auto* strip = new QWidget;
    strip->setAutoFillBackground(true);
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kGvTabStrip));
    strip->setPalette(palette);
    auto* tabs = new QHBoxLayout(strip);
    tabs->setContentsMargins(4, 3, 4, 3);
    tabs->setSpacing(4);
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new QPushButton(labels.at(i));
        tab->setFont(gvFont(tab, 11, true));
        // The selection is read once, while building: a press reports its index but does not move
        // the highlight, so the caller has to build the frame again. An index outside the labels
        // highlights no tab.
        const bool on = i == selected;
        tab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 3px;"
                                          " padding: 2px 10px; }")
                               .arg(kv_theme::css(on ? kGvTabSelected : kGvTabOther),
                                    on ? QStringLiteral("#FFFFFF") : QStringLiteral("#1C1C1C")));
        // Each tab holds its own copy of the function with its own index. Without a function the
        // tabs are still drawn but do nothing.
        if (onTab)
            QObject::connect(tab, &QPushButton::clicked, tab, [onTab, i] { onTab(i); });
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    column->addWidget(strip);
    return frame;
}

namespace {

// A table cell's box: its background with a thin grey border, painted. A style sheet
// would polish the cell and what it holds again at every change of the background.
class GvCellBox : public QWidget {
public:
    void setBackground(std::optional<quint32> bg)
    {
        // No colour means opaque white, the same as a new cell has.
        const QColor colour = QColor::fromRgba(bg.value_or(0xFFFFFFFF));
        if (colour != _background) {
            _background = colour;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), _background);
        painter.setPen(QColor::fromRgba(kGvCellBorder));
        // Qt draws the right and bottom edges of a rectangle one pixel beyond its size. In a cell
        // 100 wide the line would fall on x = 100, outside; one less puts it on 99.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor _background = Qt::white;
};

}  // namespace

QWidget* gvCell(QWidget* control, std::optional<quint32> bg)
{
    auto* cell = new GvCellBox;
    cell->setObjectName(QStringLiteral("gvCell"));
    cell->setBackground(bg);
    auto* layout = new QHBoxLayout(cell);
    // Leaves the painted border free, since the control would otherwise cover it.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(control, 1, Qt::AlignCenter);
    return cell;
}

void gvSetCellBackground(QWidget* cell, std::optional<quint32> bg)
{
    // The box has no Q_OBJECT, so qobject_cast cannot name it. A null pointer or a widget not made
    // by gvCell is left as it is.
    if (auto* box = dynamic_cast<GvCellBox*>(cell))
        box->setBackground(bg);
}

QWidget* gvRow(QWidget* left, const QString& centre, QWidget* right, std::optional<quint32> lBg,
               std::optional<quint32> rBg)
{
    auto* row = new QWidget;
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The cells share the width 3 : 2 : 3 as far as their contents allow, so 400 pixels give 150,
    // 100 and 150. Equal stretches in all rows keep the columns of a table in line.
    layout->addWidget(gvCell(left, lBg), 3);
    layout->addWidget(gvCell(gvText(centre), std::nullopt), 2);
    layout->addWidget(gvCell(right, rBg), 3);
    return row;
}

QLabel* gvText(const QString& text, bool bold, std::optional<quint32> c, qreal size)
{
    auto* label = new KvElidedLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(gvFont(label, size, bold));
    // Without a colour the label keeps the palette it inherits from its surroundings.
    if (c) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(*c));
        label->setPalette(palette);
    }
    // The text's length has no say in the width, so a long name does not widen its cell; the label
    // elides what does not fit.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget* gvPlaceholderBox(int height, quint32 border)
{
    auto* box = new QLabel(QStringLiteral("—"));
    box->setAlignment(Qt::AlignCenter);
    // The caller's height is fixed, so the dash and its font do not decide how much room the box
    // takes.
    box->setFixedHeight(height);
    box->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; border: 1.5px solid %1; color: #000000; }")
                           .arg(kv_theme::css(border)));
    return box;
}

namespace {

// A line of a message box as the line says: its text, weight and colour.
void gvShowMessageLine(QLabel* label, const GvMsgLine& line)
{
    if (label->text() != line.text)
        label->setText(line.text);
    // Message lines share one size, so the weight is the only part of the font that can differ.
    if (label->font().bold() != line.bold)
        label->setFont(gvFont(label, 12, line.bold));
    // A label is reused for other lines, so a colour left from an earlier line must be taken off
    // again. An empty palette returns the label to inheriting, and the attribute tells whether
    // there is one to remove.
    if (!line.color) {
        // The colour of the box around it, as a new line has.
        if (label->testAttribute(Qt::WA_SetPalette))
            label->setPalette(QPalette());
    } else if (label->palette().color(QPalette::WindowText) != QColor::fromRgba(*line.color)) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(*line.color));
        label->setPalette(palette);
    }
}

QList<GvMsgLine> gvShownMessageLines(const QList<GvMsgLine>& lines)
{
    // An empty list becomes one default line, so the box holds at least one label.
    return lines.isEmpty() ? QList<GvMsgLine>{GvMsgLine{}} : lines;
}

QLabel* gvMessageLabel(const GvMsgLine& line)
{
    auto* label = new QLabel;
    // Messages are shown letter by letter; Qt would otherwise guess whether a text is markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(gvFont(label, 12, line.bold));
    gvShowMessageLine(label, line);
    return label;
}

}  // namespace

QWidget* gvMessageBox(const QList<GvMsgLine>& lines, int height)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    for (const GvMsgLine& line : gvShownMessageLines(lines))
        layout->addWidget(gvMessageLabel(line));
    // Holds a few lines at the top of the box. It must stay the last item, because
    // gvRefillMessageBox inserts new labels by index in front of it.
    layout->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("gvMessageBox"));
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    scroll->setStyleSheet(QStringLiteral("#gvMessageBox { background: #FFFFFF; border: 1px solid #9E9E9E; }"));
    column->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    // The last lines carry the newest results and failures: whenever the lines outgrow
    // the box it shows their end, where a box made for a new line would show the first.
    QScrollBar* bar = scroll->verticalScrollBar();
    // The range changes once the layout has measured the new lines, and only then is the real end
    // known. Scrolling right after adding a line would stop at the old end.
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int end) { bar->setValue(end); });
    return scroll;
}

bool gvRefillMessageBox(QWidget* box, const QList<GvMsgLine>& lines)
{
    auto* scroll = qobject_cast<QScrollArea*>(box);
    // False means that the widget is not built like a message box and nothing was changed; the
    // caller then needs a new box.
    if (!scroll || !scroll->widget())
        return false;
    auto* layout = qobject_cast<QVBoxLayout*>(scroll->widget()->layout());
    if (!layout)
        return false;
    // Direct children come in the order they were added. New labels are appended at the end both
    // here and in the layout, so index i is the same line in both.
    QList<QLabel*> labels = scroll->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    const QList<GvMsgLine> shown = gvShownMessageLines(lines);
    // The lines stay where they are: only those beyond the new count go, and new ones
    // come before the stretch at the end.
    while (labels.size() > shown.size())
        delete labels.takeLast();
    // With three labels and five lines, the first three are rewritten and two new ones go in at 3
    // and 4, each pushing the stretch down. With three labels and one line, two were deleted above
    // and one is rewritten.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i < labels.size())
            gvShowMessageLine(labels[i], shown[i]);
        else
            layout->insertWidget(int(i), gvMessageLabel(shown[i]));
    }
    return true;
}

QWidget* gvSlot(const QString& name)
{
    // An empty named holder that keeps its place in the page while gvPutInSlot changes what it
    // holds.
    auto* slot = new QWidget;
    slot->setObjectName(name);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

void gvPutInSlot(QWidget* slot, QWidget* part)
{
    QLayout* layout = slot->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The old part is destroyed at once, so pointers to it or its children end here, and
        // `part` must not be the widget already in the slot. The widget is deleted first because
        // it is reached through the item.
        delete item->widget();
        delete item;
    }
    // A null part leaves the slot empty.
    if (!part)
        return;
    // Styled buttons take their final size at polish: lay the part out with it.
    part->ensurePolished();
    // Polishing the part does not reach its children, so they are taken one by one, at any depth.
    for (QWidget* child : part->findChildren<QWidget*>())
        child->ensurePolished();
    layout->addWidget(part);
}

GvSideColumn gvSideColumn(QWidget* parent, int spacing)
{
    GvSideColumn side;
    side.scroll = new QScrollArea(parent);
    side.scroll->setFrameShape(QFrame::NoFrame);
    side.scroll->setWidgetResizable(true);
    side.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side.column = new QWidget;
    side.layout = new QVBoxLayout(side.column);
    side.layout->setContentsMargins(0, 0, 0, 0);
    side.layout->setSpacing(spacing);
    // The layout is set on the column before this call, as QScrollArea needs it to show and size
    // the widget. From here on the scroll area owns the column, and the returned pointers are just
    // for access.
    side.scroll->setWidget(side.column);
    return side;
}

QWidget* gvPageFrame(QWidget* boardColumn, QWidget* panel, const GvPageFrameArgs& args)
{
    // Call gvSetPageWide once after this, with either value, to put the two parts in place.
    return new GvPageFrame(boardColumn, panel, args);
}

void gvSetPageWide(QWidget* frame, bool wide)
{
    // Frames not made by gvPageFrame are ignored. Calling this at every resize is cheap, since an
    // unchanged form returns at once.
    if (auto* page = dynamic_cast<GvPageFrame*>(frame))
        page->setWide(wide);
}

}  // namespace game_view_parts
