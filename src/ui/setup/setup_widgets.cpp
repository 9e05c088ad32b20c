/*
 * Supplies the building blocks of the setup tabs: labelled items with a reset mark, dropdowns,
 * radio groups, check boxes and a grid that lines up values with their ranges. Values go in when a
 * widget is made and come out only through the handler given with it; an empty handler yields a
 * control that is disabled or does nothing. The factories return widgets without a parent, and the
 * layout that receives them settles who owns them. dd() builds on dropdown(), and its box and unit
 * label are placed separately by the caller.
 */
#include "ui/setup/setup_widgets.h"

#include "engine/conds/setup_choices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr quint32 separatorColour = 0xFF37474F;
constexpr quint32 resetMarkFace = 0xFF546E7A;
constexpr quint32 resetMarkInk = 0xFFFFFFFF;
constexpr quint32 resetMarkInkDimmed = 0x99F48FB1;  // a pink that fades into the face
constexpr quint32 dropdownGrey = 0xFFD5D8DA;
constexpr quint32 dropdownGreyInk = 0xFF7D8488;
constexpr quint32 komiBoxGrey = 0xFFE3E6E8;
constexpr int resetMarkSize = 28;
constexpr int numberDropdownWidth = 64;
constexpr int radioColumnWidth = 170;  // the groups of all items line up

// The alpha byte counts here: the dimmed ink has 0x99, 153 of 255, so it covers 60 percent and
// lets the face show through.
QColor widgetsColour(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// White while it can be used, grey while it cannot.
void paintDropdown(QComboBox* box)
{
    QPalette p = box->palette();
    // Styles differ in which of the two roles they paint a combo box with, so both are set. The
    // inactive group is set as well, so that the box stays white when the window loses focus.
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base}) {
        p.setColor(QPalette::Active, role, Qt::white);
        p.setColor(QPalette::Inactive, role, Qt::white);
        p.setColor(QPalette::Disabled, role, widgetsColour(dropdownGrey));
    }
    p.setColor(QPalette::Disabled, QPalette::ButtonText, widgetsColour(dropdownGreyInk));
    p.setColor(QPalette::Disabled, QPalette::Text, widgetsColour(dropdownGreyInk));
    box->setPalette(p);
}

QLabel* fixedLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    // Without this a text that looks like HTML would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(width);
    return label;
}

QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

SetupFaceButton::SetupFaceButton(const QString& text, QColor face, QColor ink, QWidget* parent)
    : QAbstractButton(parent), _face(face), _ink(ink)
{
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

// update() only schedules a repaint, so several changes in a row are drawn together.
void SetupFaceButton::setColours(QColor face, QColor ink)
{
    _face = face;
    _ink = ink;
    update();
}

void SetupFaceButton::setRound(bool round)
{
    _round = round;
    update();
}

// Adds 24 to the text's width and 14 to its height: a text of 40 by 16 asks for 64 by 30. Buttons
// with a fixed size are not affected.
QSize SetupFaceButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 14};
}

void SetupFaceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The focus pen is 2 wide and centred on the outline, so it reaches 1 outwards; the inset of 1
    // keeps it from being cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : Qt::NoPen);
    painter.setBrush(isDown() ? _face.darker(120) : _face);
    if (_round)
        painter.drawEllipse(box);
    else
        painter.drawRoundedRect(box, 4, 4);
    painter.setPen(_ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// `dimReset` changes only the ink of the mark, while an empty `reset` is what makes it inert. A
// caller that closes an item has to pass both, as the handicap item does.
QWidget* setup_widgets::item(const QString& label, QWidget* content, std::function<void()> reset, bool dimReset)
{
    auto* row = new QWidget;
    row->setObjectName(label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(10);

    QLabel* title = fixedLabel(label, itemLabelWidth);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    line->addWidget(title, 0, Qt::AlignVCenter);
    line->addWidget(content, 1);

    auto* mark = new SetupFaceButton(QStringLiteral("※"), widgetsColour(resetMarkFace),
                                     widgetsColour(dimReset ? resetMarkInkDimmed : resetMarkInk));
    mark->setObjectName(QStringLiteral("reset"));
    mark->setRound(true);
    mark->setFixedSize(resetMarkSize, resetMarkSize);
    // The mark is also the context of the connection, so the handler and what it captured go when
    // the button is deleted. Without a handler the mark leaves the Tab order, since it would have
    // nothing to do there.
    if (reset)
        QObject::connect(mark, &QAbstractButton::clicked, mark, [reset = std::move(reset)] { reset(); });
    else
        mark->setFocusPolicy(Qt::NoFocus);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    return row;
}

QWidget* setup_widgets::separator()
{
    auto* line = new QWidget;
    line->setFixedHeight(2);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, widgetsColour(separatorColour));
    line->setPalette(p);
    line->setAutoFillBackground(true);
    return line;
}

QWidget* setup_widgets::tab(const QList<QWidget*>& items)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The last item gets a line below it too, and the stretch after the loop keeps short tabs at
    // the top.
    for (QWidget* item : items) {
        column->addWidget(item);
        column->addWidget(separator());
    }
    column->addStretch(1);
    return content;
}

// The current entry is found by value, not by text. With values 10, 20, 30 and a current 20, index
// 1 is selected; if no entry matches, the combo box stays on its first one, and among equal values
// the last wins.
QComboBox* setup_widgets::dropdown(const QString& name, const QList<std::pair<QString, qint64>>& choices,
                                   qint64 current, std::function<void(qint64)> onChosen)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& [text, value] : choices) {
        box->addItem(text, QVariant::fromValue(value));
        if (value == current)
            box->setCurrentIndex(box->count() - 1);
    }
    paintDropdown(box);
    // `activated` fires only when the user picks an entry, so filling the box and selecting the
    // current value cannot start a change. It also fires when the same entry is picked again.
    if (onChosen)
        QObject::connect(box, &QComboBox::activated, box, [box, onChosen = std::move(onChosen)](int index) {
            onChosen(box->itemData(index).toLongLong());
        });
    else
        box->setEnabled(false);
    return box;
}

SetupDd setup_widgets::dd(const QString& name, const QList<qint64>& choices, qint64 value, const QString& unit,
                          std::function<void(qint64)> onChosen)
{
    QList<std::pair<QString, qint64>> items;
    // dropdown() can preselect only a value that is in its list, so the current value goes into
    // _withValue along with the choices.
    for (qint64 choice : setup_screen::_withValue(choices, value))
        items.append({QString::number(choice), choice});
    // This must be read before the handler is moved into dropdown(), because a moved-from
    // std::function may be empty or not.
    const bool enabled = bool(onChosen);
    QComboBox* box = dropdown(name, items, value, std::move(onChosen));
    box->setMinimumWidth(numberDropdownWidth);
    QLabel* unitLabel = plainLabel(unit);
    unitLabel->setEnabled(enabled);
    return {box, unitLabel};
}

// Takes exactly four places; a missing label gives an empty text, and a value outside 0 to 3
// leaves every button unchecked.
QWidget* setup_widgets::radio4(const QString& name, const QStringList& labels, int value,
                               std::function<void(int)> onChosen)
{
    auto* group = new QWidget;
    group->setObjectName(name);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(labels.value(i), group);
        radio->setObjectName(labels.value(i));
        radio->setChecked(i == value);
        // `clicked` reports only the button that was pressed, whereas `toggled` would also fire
        // for the one that loses its mark. The handler is copied, not moved, because four
        // connections need it.
        if (onChosen)
            QObject::connect(radio, &QAbstractButton::clicked, radio, [onChosen, i] { onChosen(i); });
        else
            radio->setEnabled(false);
        // Fills downwards first: 0 and 1 form the left column, 2 and 3 the right one.
        grid->addWidget(radio, i % 2, i / 2);
    }
    grid->setColumnMinimumWidth(0, radioColumnWidth);
    grid->setColumnMinimumWidth(1, radioColumnWidth);
    grid->setColumnStretch(2, 1);
    return group;
}

QCheckBox* setup_widgets::checkBox(const QString& name, const QString& label, bool value,
                                   std::function<void(bool)> onToggled)
{
    auto* box = new QCheckBox(label);
    box->setObjectName(name);
    box->setChecked(value);
    // setChecked() does not emit `clicked`, so the handler hears only the user.
    if (onToggled)
        QObject::connect(box, &QAbstractButton::clicked, box, [onToggled = std::move(onToggled)](bool on) {
            onToggled(on);
        });
    else
        box->setEnabled(false);
    return box;
}

QLabel* setup_widgets::note(const QString& text, QColor colour)
{
    QLabel* label = plainLabel(text);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// Columns 0 to 2 hold the label, value and unit, 3 is the gap, 4 to 9 hold the range, and the
// empty column 10 takes the spare width so that the others stay packed to the left.
SetupFieldGrid::SetupFieldGrid(QWidget* parent) : QWidget(parent), _grid(new QGridLayout(this))
{
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(6);
    _grid->setVerticalSpacing(6);
    _grid->setColumnMinimumWidth(0, setup_widgets::fieldLabelWidth);
    _grid->setColumnMinimumWidth(3, 18);  // the gap before a range
    _grid->setColumnStretch(10, 1);
}

// A row without a range leaves columns 4 to 9 empty, and the other rows stay aligned.
void SetupFieldGrid::addRow(const QString& label, SetupDd value, std::optional<Range> range)
{
    _grid->addWidget(fixedLabel(label, setup_widgets::fieldLabelWidth), _rows, 0);
    _grid->addWidget(value.box, _rows, 1);
    _grid->addWidget(value.unit, _rows, 2);
    if (range) {
        _grid->addWidget(plainLabel(range->label), _rows, 4);
        _grid->addWidget(range->lowest.box, _rows, 5);
        _grid->addWidget(range->lowest.unit, _rows, 6);
        _grid->addWidget(plainLabel(QStringLiteral("～")), _rows, 7);
        _grid->addWidget(range->highest.box, _rows, 8);
        _grid->addWidget(range->highest.unit, _rows, 9);
    }
    ++_rows;
}

void SetupFieldGrid::addBoxRow(const QString& label, const QStringList& texts, const QString& name)
{
    _grid->addWidget(fixedLabel(label, setup_widgets::fieldLabelWidth), _rows, 0);
    // These are the columns in which addRow puts the value, lowest and highest dropdowns; the two
    // methods must be changed together. With the name "komi" the boxes are called komi0, komi1 and
    // komi2.
    const int columns[] = {1, 5, 8};
    for (int i = 0; i < 3; ++i) {
        QLabel* box = plainLabel(texts.value(i));
        box->setObjectName(name + QString::number(i));
        box->setAlignment(Qt::AlignCenter);
        box->setMargin(4);
        box->setFrameShape(QFrame::Box);
        QPalette p = box->palette();
        p.setColor(QPalette::Window, widgetsColour(komiBoxGrey));
        box->setPalette(p);
        box->setAutoFillBackground(true);
        _grid->addWidget(box, _rows, columns[i]);
    }
    ++_rows;
}
