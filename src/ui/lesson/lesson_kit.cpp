/*
 * Builds the lesson screen's buttons, notes, form rows and a table painted as a single widget. The
 * table gets its cells and ids once, at construction, so changed data needs a new table. Its size
 * hint, hit test and painting share _lineHeight and a one-pixel border, and must change together.
 * tableBox then sizes a scroll area from that hint, and a released mouse button goes through rowAt
 * to the tap callback with the row's id.
 */
#include "ui/lesson/lesson_kit.h"

#include "ui/frame/kv_theme.h"
#include "util/lesson/lesson_logic_227.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace lesson_kit {

namespace {

constexpr quint32 kKitDisabled = 0xFFAFC3D6;
constexpr quint32 kTableBorder = 0xFFB9C2CC;
constexpr quint32 kTableHead = 0xFFEDF1F6;
constexpr quint32 kTablePicked = 0xFF1F3B73;
constexpr int kCellPadX = 6;
constexpr int kCellPadY = 5;

QFont sized(QFont font, qreal points, bool bold)
{
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The text as it fits `width`: whole when the advances of its characters (cached by the
// font, no shaping) leave room, else cut with an ellipsis. Hundreds of short cells then
// cost one text layout each, the drawing's.
QString fittedCell(const QFontMetrics& metrics, const QString& text, int width)
{
    // The sum stops as soon as the text is known not to fit, so a long text isn't measured here to
    // its end. For a column of 100 the caller passes 100 - 12 = 88, and up to 86 pixels of advance
    // count as fitting; beyond that elidedText decides against the full 88.
    int advance = 0;
    for (const QChar c : text) {
        advance += metrics.horizontalAdvance(c);
        if (advance > width - 2)
            return metrics.elidedText(text, Qt::ElideRight, width);
    }
    return text;
}

}  // namespace

QPushButton* btn(const QString& label, quint32 colour, std::function<void()> action)
{
    auto* button = new QPushButton(label);
    button->setFont(sized(button->font(), 12, true));
    button->setFixedHeight(30);
    button->setMinimumWidth(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 3px;"
                                         " padding: 0 12px; }"
                                         "QPushButton:disabled { background: %2; color: white; }")
                              .arg(kv_theme::css(colour), kv_theme::css(kKitDisabled)));
    // Read before the move below, after which `action` no longer tells whether it was set.
    button->setEnabled(bool(action));
    if (action)
        QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

QWidget* note(const QString& text, qreal points, bool bold, quint32 argb)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(sized(label->font(), points, bold));
    if (argb != 0)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(kv_theme::css(argb)));
    return label;
}

// The field's run-time type decides its width: what note() returns is a QLabel and so fills the
// column, while a combo box or a composed widget stays at the left at its own width. The title is
// aligned to the top, so it stays beside the field's first line when a hint or wrapped text makes
// the row taller.
QWidget* labelledRow(const QString& label, QWidget* field, const QString& hint, int labelWidth, bool bold, int labelTop)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    // The field begins where the label's column ends.
    line->setSpacing(0);
    auto* title = new QLabel(label);
    title->setFont(sized(title->font(), 13, bold));
    title->setFixedWidth(labelWidth);
    title->setContentsMargins(0, labelTop, 0, 0);
    title->setWordWrap(true);
    line->addWidget(title, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    // A text fills the column and wraps there; a control keeps its own width.
    if (qobject_cast<QLabel*>(field))
        right->addWidget(field);
    else
        right->addWidget(field, 0, Qt::AlignLeft);
    if (!hint.isEmpty())
        right->addWidget(note(hint, 11, false, kGrey));
    line->addLayout(right, 1);
    return row;
}

QWidget* formRow(const QString& label, QWidget* field, const QString& hint)
{
    return labelledRow(label, field, hint, 150, true, 8);
}

// Rows whose ids can't be read share the id 0, and a tap on one of them reports 0.
qint64 tableId(const QString& idText)
{
    return lesson_logic_227::lessonDecimal(idText).value_or(0);
}

// `ids` runs parallel to `cells`: the id at an index belongs to the row at that index. The fixed
// size policy keeps the table at its hint, which the pixel arithmetic below starts from.
LessonTable::LessonTable(QList<TableColumn> columns, QList<QStringList> cells, QList<qint64> ids, QString empty,
                         std::optional<qint64> picked, std::function<void(qint64)> onTap, QWidget* parent)
    : QWidget(parent),
      _columns(std::move(columns)),
      _cells(std::move(cells)),
      _ids(std::move(ids)),
      _empty(std::move(empty)),
      _picked(picked),
      _onTap(std::move(onTap))
{
    setFont(sized(font(), 12, false));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int LessonTable::_lineHeight() const
{
    return QFontMetrics(font()).height() + 2 * kCellPadY;
}

QSize LessonTable::sizeHint() const
{
    // With a font height of 16 a line is 26, so three rows give 26 + 78 + 2 = 106; the 2 is the
    // border above and below. Without rows the empty text needs its 16 plus 14 above and 14 below,
    // giving 26 + 44 + 2 = 72.
    int width = 12;
    for (const TableColumn& column : _columns)
        width += column.width;
    const int lines = _cells.isEmpty() ? 0 : int(_cells.size());
    int height = _lineHeight() + lines * _lineHeight();
    if (_cells.isEmpty())
        height += QFontMetrics(font()).height() + 28;
    return {width, height + 2};
}

QString LessonTable::cell(int row, int column) const
{
    // `row` must be a valid index, as at() doesn't accept others; a short row merely yields empty
    // text.
    const QStringList& texts = _cells.at(row);
    return column < texts.size() ? texts.at(column) : QString();
}

int LessonTable::rowAt(int y) const
{
    const int first = 1 + _lineHeight();
    // Header positions have to be refused before the division, which truncates toward zero: with
    // lines of 26, y = 20 would give -7 / 26 = 0 and pass for the first row. The first row covers
    // y 27 to 52.
    if (y < first || _cells.isEmpty())
        return -1;
    const int row = (y - first) / _lineHeight();
    return row < _cells.size() ? row : -1;
}

void LessonTable::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int line = _lineHeight();
    const QRect clip = event->rect();
    // Draws one line of cells with the painter's current font, so the font must be set before each
    // call. x moves on by the full column width even where a cell is empty, which keeps later
    // columns in place.
    const auto drawLine = [&](int top, const std::function<QString(int)>& textOf, QColor ink) {
        const QFontMetrics metrics = p.fontMetrics();
        // The text box is one font line high, so its baseline stands an ascent below its top.
        const int baseline = top + kCellPadY + metrics.ascent();
        int x = 1;
        p.setPen(ink);
        for (int c = 0; c < _columns.size(); ++c) {
            const QString text = fittedCell(metrics, textOf(c), _columns[c].width - 2 * kCellPadX);
            if (!text.isEmpty())
                p.drawText(QPoint(x + kCellPadX, baseline), text);
            x += _columns[c].width;
        }
    };
    p.fillRect(QRect(1, 1, width() - 2, line), QColor::fromRgba(kTableHead));
    p.setFont(sized(font(), 12, true));
    drawLine(1, [this](int c) { return _columns[c].title; }, Qt::black);
    p.setFont(font());
    if (_cells.isEmpty()) {
        p.setPen(QColor::fromRgba(kGrey));
        p.drawText(QRect(9, 1 + line + 14, width() - 18, QFontMetrics(font()).height()), Qt::AlignLeft, _empty);
    }
    // Painting starts at the row under the top of the clip: with lines of 26 and a clip top of
    // 200, (200 - 27) / 26 = 6, and row 6 spans 183 to 208. The max covers a clip that begins in
    // the header. The loop ends at the first row below the clip, so a small repaint doesn't walk
    // the whole table.
    const int first = std::max(0, (clip.top() - 1 - line) / line);
    for (int r = first; r < _cells.size(); ++r) {
        const int top = 1 + line + r * line;
        if (top > clip.bottom())
            break;
        const bool picked = _picked && _ids.value(r) == *_picked;
        if (picked)
            p.fillRect(QRect(1, top, width() - 2, line), QColor::fromRgba(kTablePicked));
        drawLine(top, [this, r](int c) { return cell(r, c); }, picked ? QColor(Qt::white) : QColor(Qt::black));
    }
    // The border comes last so that the row fills can't cover it. A one-pixel pen draws a
    // rectangle one pixel wider and higher than its size, hence the adjustment by -1.
    p.setPen(QColor::fromRgba(kTableBorder));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void LessonTable::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(int(event->position().y()));
    if (row >= 0 && _onTap)
        _onTap(_ids.value(row));
}

QWidget* tableBox(LessonTable* table)
{
    auto* scroll = new QScrollArea;
    scroll->setWidget(table);
    // The table keeps its own width; were it resized to the viewport, there would be nothing to
    // scroll sideways. With the vertical bar off, the box must be as high as the whole table.
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setMinimumHeight(table->sizeHint().height() + 2);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setFixedHeight(table->sizeHint().height() + 2);
    // In a narrow window the sideways bar comes under the table, not over its last line.
    QScrollBar* sideways = scroll->horizontalScrollBar();
    // `max` is 0 while the full width fits, so the extra height goes away again when the window
    // widens. A table of 106 gives a box of 108, or 123 with a bar 15 high.
    QObject::connect(sideways, &QScrollBar::rangeChanged, scroll, [scroll, table, sideways](int, int max) {
        scroll->setFixedHeight(table->sizeHint().height() + 2 + (max > 0 ? sideways->sizeHint().height() : 0));
    });
    return scroll;
}

}  // namespace lesson_kit

