#include "ui/frame/kv_flow_layout.h"

#include <QWidget>

#include <algorithm>

KvFlowLayout::KvFlowLayout(int spacing, QWidget* parent) : QLayout(parent), _gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

KvFlowLayout::~KvFlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void KvFlowLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
}

int KvFlowLayout::count() const
{
    return int(_items.size());
}

QLayoutItem* KvFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < _items.size() ? _items.at(index) : nullptr;
}

QLayoutItem* KvFlowLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

Qt::Orientations KvFlowLayout::expandingDirections() const
{
    return {};
}

bool KvFlowLayout::hasHeightForWidth() const
{
    return true;
}

int KvFlowLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

QSize KvFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize KvFlowLayout::sizeHint() const
{
    // One row of everything: what the layout asks for when nothing wraps.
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
    place(rect, true);
}

int KvFlowLayout::place(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + _gap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + _gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    return y + rowHeight - rect.y() + m.bottom();
}
