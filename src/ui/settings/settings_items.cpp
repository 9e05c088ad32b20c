/*
 * Builds the small controls from which the settings tabs are put together, and the colour tile of
 * the board. The controls keep no settings of their own: each is built from a value and a
 * callback, shows the value, and reports the member's choice through the callback. An empty
 * callback greys a choice control instead of leaving it live without effect. Rows, columns and
 * items place ready-made widgets in layouts, which also makes the new container their parent.
 */
#include "ui/settings/settings_items.h"

#include "ui/setup/setup_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr quint32 itemResetFace = 0xFF546E7A;
constexpr quint32 itemNoteInk = 0xFF455A64;
constexpr quint32 tileFrameDark = 0xFF263238;
constexpr quint32 tileFrameLight = 0xFFB0BEC5;
constexpr int itemResetSize = 28;
constexpr int tileWidth = 52;
constexpr int tileHeight = 100;

// Reads the top byte as alpha, so 0xFF546E7A is opaque with red 0x54, green 0x6E and blue 0x7A. A
// constant without the leading FF would come out transparent.
QColor itemsColour(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// The four pictures, read once.
const QImage& tilePicture(int colour)
{
    // The optional tells "not tried yet" from "tried and failed": a null image is stored as well,
    // so a missing picture is looked up once and not at each paint. The colour indexes the array
    // directly and must be 0 to 3; the file numbers start at 1, so colour 0 reads
    // show_color_1.jpg.
    static std::array<std::optional<QImage>, 4> pictures;
    std::optional<QImage>& picture = pictures[size_t(colour)];
    if (!picture)
        picture = QImage(QStringLiteral(":/assets/img/goban/show_color_%1.jpg").arg(colour + 1));
    return *picture;
}

// The picture of a tile, stretched to fill it.
class TilePicture : public QWidget {
public:
    TilePicture(int colour, bool chosen, QWidget* parent) : QWidget(parent), _colour(colour), _chosen(chosen)
    {
        setFixedSize(tileWidth, tileHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QImage& picture = tilePicture(_colour);
        if (picture.isNull())
            painter.fillRect(rect(), BoardColourTile::fallbackColour(_colour));
        else
            painter.drawImage(rect(), picture);
        // The pen is centred on the rectangle's edge, so the rectangle moves in by half the pen's
        // width to keep the whole frame inside the widget. Chosen, the frame is 3 wide and the
        // inset 1.5, which makes a 52 by 100 tile's rectangle 49 by 97; otherwise the inset is 0.5
        // and the rectangle 51 by 99.
        const int frame = _chosen ? 3 : 1;
        painter.setPen(QPen(itemsColour(_chosen ? tileFrameDark : tileFrameLight), frame, Qt::SolidLine,
                            Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = frame / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }

private:
    int _colour;
    bool _chosen;
};

QLabel* boldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("itemLabel"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

}  // namespace

namespace settings_items {

QWidget* item(const QString& label, QWidget* controls, std::function<void()> reset, bool folded)
{
    auto* box = new QWidget;
    box->setObjectName(label);
    QLabel* title = boldLabel(label);
    auto* mark = new SetupFaceButton(QStringLiteral("※"), itemsColour(itemResetFace), Qt::white);
    mark->setObjectName(QStringLiteral("reset"));
    mark->setRound(true);
    mark->setFixedSize(itemResetSize, itemResetSize);
    // Called without a check, so unlike the choice callbacks below, reset must hold a function.
    QObject::connect(mark, &QAbstractButton::clicked, mark, [reset = std::move(reset)] { reset(); });

    if (folded) {
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(10, 8, 10, 8);
        lines->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(title, 1);
        top->addWidget(mark, 0, Qt::AlignTop);
        lines->addLayout(top);
        lines->addWidget(controls);
        return box;
    }
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(10);
    // One fixed width for all labels lines up the controls of items stacked above each other;
    // longer labels wrap.
    title->setFixedWidth(labelColumnWidth);
    title->setWordWrap(true);
    line->addWidget(title, 0, Qt::AlignVCenter);
    line->addWidget(controls, 1);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    return box;
}

QRadioButton* radioCell(const QString& text, bool on, std::function<void()> choose)
{
    auto* radio = new QRadioButton(text);
    radio->setObjectName(text);
    // The screen's state decides what is on, not a group of buttons.
    radio->setAutoExclusive(false);
    radio->setChecked(on);
    // clicked comes from the member's tap and not from setChecked(), so building a cell that is
    // already on doesn't run its action.
    if (choose)
        QObject::connect(radio, &QAbstractButton::clicked, radio, [radio, choose = std::move(choose)] {
            // Without auto-exclusion a tap on a radio that is on would turn it off, so it is set
            // on again before the action runs. The action therefore also runs when the choice
            // hasn't changed.
            radio->setChecked(true);
            choose();
        });
    else
        radio->setEnabled(false);
    return radio;
}

QCheckBox* tickCell(const QString& text, bool on, std::function<void(bool)> set)
{
    auto* tick = new QCheckBox(text);
    tick->setObjectName(text);
    tick->setChecked(on);
    if (set)
        QObject::connect(tick, &QAbstractButton::clicked, tick, [set = std::move(set)](bool checked) { set(checked); });
    else
        tick->setEnabled(false);
    return tick;
}

QWidget* choiceList(const QString& name, const QStringList& labels, int current, const QString& unit,
                    std::function<void(int index)> choose)
{
    QList<std::pair<QString, qint64>> entries;
    for (int i = 0; i < labels.size(); ++i)
        entries.append({labels[i], i});
    // Each label's position serves as its entry value, so current and the index given to choose
    // both count from 0. Without an action the list gets an empty function and the unit text is
    // greyed too.
    const bool usable = bool(choose);
    QComboBox* box = setup_widgets::dropdown(
        name, entries, current, usable ? std::function<void(qint64)>([choose](qint64 i) { choose(int(i)); }) : nullptr);
    auto* unitLabel = new QLabel(unit);
    unitLabel->setTextFormat(Qt::PlainText);
    unitLabel->setEnabled(usable);
    return row({box, unitLabel}, 6);
}

QLabel* note(const QString& text)
{
    return setup_widgets::note(text, itemsColour(itemNoteInk));
}

QWidget* row(const QList<QWidget*>& widgets, int spacing)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // The stretch takes up the spare width, which keeps the widgets together at the left.
    layout->addStretch(1);
    return line;
}

QWidget* column(const QList<QWidget*>& widgets, int spacing)
{
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // A cell is as wide as its box and text, so a tap beside it does nothing.
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, qobject_cast<QAbstractButton*>(widget) ? Qt::AlignLeft : Qt::Alignment());
    return stack;
}

}  // namespace settings_items

BoardColourTile::BoardColourTile(int colour, bool chosen, std::function<void()> choose, QWidget* parent)
    : QWidget(parent), _chosen(chosen), _choose(std::move(choose))
{
    setObjectName(QStringLiteral("colour%1").arg(colour));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // The radio gets a copy of the action and the tile keeps its own for taps on the picture. With
    // an empty action the radio is greyed and mousePressEvent() does nothing.
    QRadioButton* radio = settings_items::radioCell(QString(), chosen, _choose);
    radio->setObjectName(QStringLiteral("radio"));
    stack->addWidget(radio, 0, Qt::AlignHCenter);
    stack->addWidget(new TilePicture(colour, chosen, this), 0, Qt::AlignHCenter);
}

// Values outside the range take the nearest end: -1 gives the colour of tile 0, and 7 that of tile
// 3.
QColor BoardColourTile::fallbackColour(int colour)
{
    static constexpr std::array<quint32, 4> colours = {0xFFE0A96D, 0xFFE8B877, 0xFFEFCB95, 0xFFF3DEB3};
    return itemsColour(colours[size_t(std::clamp(colour, 0, 3))]);
}

// TilePicture doesn't handle presses, so Qt hands them on to this parent; a press in the space
// around the picture arrives here as well. The action runs on the press, while the radio's runs on
// release. The tile doesn't change its own frame: _chosen is fixed when it is built, and a new
// choice shows once the tiles are built again.
void BoardColourTile::mousePressEvent(QMouseEvent* event)
{
    // Taps on the picture land here; the radio takes its own.
    if (event->button() == Qt::LeftButton && _choose)
        _choose();
}
