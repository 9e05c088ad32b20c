/*
 * Measuring and placing share one walk over the items, arrange, so the height answered for a width
 * matches the rows laid out at that width. The layout owns its items until takeAt hands one out,
 * and items that report themselves empty take neither room nor gap in the rows.
 */
#include "ui/frame/kv_flow_layout.h"

#include <QWidget>

#include <algorithm>

KvFlowLayout::KvFlowLayout(QWidget* parent, int spacing) : QLayout(parent), _gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

KvFlowLayout::~KvFlowLayout()
{
    // takeAt answers null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void KvFlowLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
}

QLayoutItem* KvFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < _items.size() ? _items[index] : nullptr;
}

QLayoutItem* KvFlowLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int KvFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize KvFlowLayout::minimumSize() const
{
    QSize size;
    // The largest single item counts, not the sum, because each item can stand in a row of its
    // own.
    for (const QLayoutItem* item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize KvFlowLayout::sizeHint() const
{
    // One row of everything is what it would like; the height follows the real width.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? _gap : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void KvFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int KvFlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        const int width = std::min(item->sizeHint().width(), std::max(area.width(), 1));
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        // The first item of a row never wraps, so one as wide as the area leaves no blank row
        // above it. With width 100, gap 8 and three items 40 wide, x runs 0, 48, 96; 96 + 40
        // passes 100, so the third starts a new row.
        if (x > area.x() && x + width > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + _gap;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(x, y, width, height));
        x += width + _gap;
        rowHeight = std::max(rowHeight, height);
    }
    const QMargins m = contentsMargins();
    return y + rowHeight - rect.y() + m.bottom();
}
