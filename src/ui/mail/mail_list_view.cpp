/*
 * Paints a header and rows of equal height straight onto the viewport, without a widget for each
 * row. The owner gives the columns, a row count and a function that makes a row; painting works
 * out from the scroll bars which rows are in sight and fetches them through row(), which keeps
 * those already made. Presses go the other way: rowAt turns a point into a row index, which is
 * sent out as a signal. Each change of columns, rows or size has to pass through updateBars, or
 * the scroll ranges no longer fit the content.
 */
#include "ui/mail/mail_list_view.h"

#include "net/mail/mail_room_rules.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

MailListView::MailListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Base);
}

void MailListView::setColumns(const QList<std::pair<QString, int>>& columns, quint32 headerColour)
{
    _columns = columns;
    _headerColour = headerColour;
    updateBars();
    viewport()->update();
}

// The rows kept from the former maker are dropped, so calling this again is also the way to show
// changed data. The maker is called later, while painting, so whatever it refers to must live
// until the next call. A negative count is taken as 0.
void MailListView::setRows(int count, RowMaker rowAt)
{
    _count = std::max(0, count);
    _rowAt = std::move(rowAt);
    _made.clear();
    updateBars();
    viewport()->update();
}

// An index out of range, or no maker, gives an empty white row. The row is returned by value,
// because a later call may clear the store it came from.
MailListRow MailListView::row(int index) const
{
    if (index < 0 || index >= _count || !_rowAt)
        return {};
    // Beyond a few screens the rows scrolled past make room again.
    if (_made.size() > 1000)
        _made.clear();
    const auto it = _made.constFind(index);
    if (it != _made.constEnd())
        return *it;
    return *_made.insert(index, _rowAt(index));
}

void MailListView::setEmptyText(const QString& text)
{
    _emptyText = text;
    viewport()->update();
}

int MailListView::contentWidth() const
{
    const int width = viewport()->width();
    return mail_room_screen::mailListNeedsHScroll348(width) ? mail_room_screen::kMailListMinWidth : width;
}

// 100 rows are 2600 high; in a viewport of 544 the header leaves 520, so the bar runs from 0 to
// 2080 and a page is 20 rows. Setting a range also pulls the current position back into it, which
// matters when the list gets shorter.
void MailListView::updateBars()
{
    const int rowsHeight = _count * kRowHeight;
    const int visible = std::max(0, viewport()->height() - kHeaderHeight);
    verticalScrollBar()->setRange(0, std::max(0, rowsHeight - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(kRowHeight);
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

int MailListView::rowAt(const QPoint& point) const
{
    if (point.y() < kHeaderHeight)
        return -1;
    // At y = 60 with the list scrolled by 30 this is (60 - 24 + 30) / 26 = 2. Only the height
    // counts, so a press anywhere across the row finds it.
    const int row = (point.y() - kHeaderHeight + verticalScrollBar()->value()) / kRowHeight;
    return row < _count ? row : -1;
}

void MailListView::paintCell(QPainter& p, const QRect& rect, const MailListCell& cell) const
{
    // Marks take the place of the text. The start is worked out for three marks of 16 even when
    // there are fewer, so that the first marks stand under each other down the column.
    if (!cell.marks.isEmpty()) {
        QFont f = font();
        f.setPointSizeF(12 * 0.75);
        f.setBold(true);
        p.setFont(f);
        int x = rect.left() + (rect.width() - 48) / 2;
        for (const auto& [mark, colour] : cell.marks) {
            p.setPen(QColor::fromRgba(colour));
            p.drawText(QRect(x, rect.top(), 16, rect.height()), Qt::AlignCenter, mark);
            x += 16;
        }
        return;
    }
    QFont f = font();
    // Sizes are turned into points by 0.75, so 12 becomes 9 points.
    f.setPointSizeF(cell.size * 0.75);
    f.setBold(cell.bold);
    p.setFont(f);
    p.setPen(QColor::fromRgba(cell.colour));
    const QRect inner = rect.adjusted(2, 0, -2, 0);
    const QString shown = p.fontMetrics().elidedText(cell.text, Qt::ElideRight, inner.width());
    p.drawText(inner, (cell.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, shown);
}

void MailListView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int width = contentWidth();
    const int dx = -horizontalScrollBar()->value();
    const int dy = -verticalScrollBar()->value();
    // Header and rows take their cells from here, which keeps them aligned when scrolled sideways.
    // The last cell runs to the content's right edge: with a width of 700, a first column of 60
    // and a scroll of 40 it starts at 20 and is 700 - 40 - 20 = 640 wide.
    const auto cellRects = [&](int top, int height) {
        QList<QRect> rects;
        int x = dx;
        for (qsizetype i = 0; i < _columns.size(); ++i) {
            const int w = i + 1 == _columns.size() ? std::max(0, width + dx - x) : _columns.at(i).second;
            rects << QRect(x, top, w, height);
            x += w;
        }
        return rects;
    };
    // Rows under the header.
    p.save();
    // A row scrolled halfway out at the top begins above this line and would otherwise be painted
    // into the header's place.
    p.setClipRect(QRect(0, kHeaderHeight, viewport()->width(), viewport()->height() - kHeaderHeight));
    if (_count == 0 && !_emptyText.isEmpty()) {
        p.setPen(QColor(Qt::gray));
        p.drawText(QRect(0, kHeaderHeight, viewport()->width(), viewport()->height() - kHeaderHeight), Qt::AlignCenter,
                   _emptyText);
    }
    const int first = std::max(0, -dy / kRowHeight);
    // The two extra rows cover the one cut off at the top and the remainder of the division.
    // Scrolled by 30 in a height of 544, rows 1 to 22 are painted, if there are as many.
    const int last = std::min(_count, first + viewport()->height() / kRowHeight + 2);
    for (int r = first; r < last; ++r) {
        const int top = kHeaderHeight + dy + r * kRowHeight;
        const MailListRow row = this->row(r);
        p.fillRect(QRect(dx, top, width, kRowHeight), QColor::fromRgba(row.background));
        const QList<QRect> rects = cellRects(top, kRowHeight);
        // A row with fewer cells than columns leaves the rest blank, and surplus cells are not
        // drawn.
        for (qsizetype c = 0; c < rects.size() && c < row.cells.size(); ++c)
            paintCell(p, rects.at(c), row.cells.at(c));
        p.setPen(QColor(0xE0, 0xE0, 0xE0));
        p.drawLine(dx, top + kRowHeight - 1, dx + width, top + kRowHeight - 1);
    }
    p.restore();
    // The header, which scrolls sideways only.
    p.fillRect(QRect(dx, 0, width, kHeaderHeight), QColor::fromRgba(_headerColour));
    const QList<QRect> rects = cellRects(0, kHeaderHeight);
    QFont f = font();
    f.setPointSizeF(12 * 0.75);
    f.setBold(true);
    p.setFont(f);
    for (qsizetype c = 0; c < rects.size(); ++c) {
        const QRect& rect = rects.at(c);
        const bool lastCell = c + 1 == rects.size();
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.drawLine(rect.topLeft(), rect.bottomLeft());
        p.setPen(Qt::black);
        const QRect inner = rect.adjusted(4, 0, -4, 0);
        p.drawText(inner, (lastCell ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(_columns.at(c).first, Qt::ElideRight, inner.width()));
    }
}

// A scroll bar that appears or goes also changes the viewport's size and leads here again.
void MailListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateBars();
}

// Acts on the press, not the release. A double click therefore sends tapped for its first press
// and then doubleTapped, so the owner must expect both.
void MailListView::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && event->button() == Qt::LeftButton)
        emit tapped(row);
}

void MailListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && event->button() == Qt::LeftButton)
        emit doubleTapped(row);
}

// The whole viewport is painted anew and not shifted, because the header must stay in place while
// the rows move up and down.
void MailListView::scrollContentsBy(int, int)
{
    viewport()->update();
}
