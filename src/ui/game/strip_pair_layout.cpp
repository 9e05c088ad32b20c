/*
 * Measures and places two widget blocks through one routine: arrange works from size hints and
 * margins, and both heightForWidth and setGeometry go through it, so the height promised for a
 * width is the height used at that width. The constructor adds the lead block before the trailing
 * one, and arrange relies on that order. stripPairRow wraps two widget lists into such blocks and
 * hands the layout to gvStrip.
 */
#include "ui/game/strip_pair_layout.h"

#include "ui/game/game_view_parts.h"

#include <QHBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

QWidget* stripPairBlock(const QList<QWidget*>& widgets)
{
    auto* block = new QWidget;
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QWidget* widget : widgets)
        row->addWidget(widget, 0, Qt::AlignVCenter);
    block->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return block;
}

}  // namespace

StripPairLayout::StripPairLayout(QWidget* lead, QWidget* trailing, QWidget* parent, int gap)
    : QLayout(parent), _gap(gap)
{
    addWidget(lead);
    addWidget(trailing);
}

StripPairLayout::~StripPairLayout()
{
    // takeAt(0) answers null once the list is empty, which ends the loop. Deleting an item leaves
    // its widget alone, since widgets belong to their parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void StripPairLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
}

QLayoutItem* StripPairLayout::itemAt(int index) const
{
    return _items.value(index);
}

QLayoutItem* StripPairLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int StripPairLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize StripPairLayout::minimumSize() const
{
    // The narrowest useful width is that of the wider block, with the blocks stacked. Margins are
    // added before asking for the height because arrange takes them off again.
    int width = 0;
    for (const QLayoutItem* item : _items)
        width = std::max(width, item->sizeHint().width());
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

QSize StripPairLayout::sizeHint() const
{
    int width = 0;
    for (const QLayoutItem* item : _items)
        width += item->sizeHint().width();
    // Hints of 100 and 80 with a gap of 4 give 184, exactly what arrange needs to keep one line.
    // The max keeps an empty list from subtracting a gap.
    width += _gap * std::max<int>(0, int(_items.size()) - 1);
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

void StripPairLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int StripPairLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins m = contentsMargins();
    if (_items.size() < 2)
        return m.top() + m.bottom();
    const QSize lead = _items.at(0)->sizeHint();
    const QSize trailing = _items.at(1)->sizeHint();
    const bool oneLine = lead.width() + _gap + trailing.width() <= area.width();
    int height = 0;
    if (oneLine) {
        height = std::max(lead.height(), trailing.height());
        if (place) {
            _items.at(0)->setGeometry(QRect(QPoint(area.left(), area.top() + (height - lead.height()) / 2), lead));
            // QRect::right() is the last pixel inside, hence the + 1: in an area from 0, 200 wide,
            // a block of 80 starts at 199 + 1 - 80 = 120.
            _items.at(1)->setGeometry(QRect(
                QPoint(area.right() + 1 - trailing.width(), area.top() + (height - trailing.height()) / 2), trailing));
        }
    } else {
        height = lead.height() + _gap + trailing.height();
        if (place) {
            _items.at(0)->setGeometry(QRect(area.topLeft(), lead));
            // A trailing block wider than the area starts at the left edge instead of left of it.
            _items.at(1)->setGeometry(
                QRect(QPoint(std::max(area.left(), area.right() + 1 - trailing.width()), area.top() + lead.height() + _gap),
                      trailing));
        }
    }
    return height + m.top() + m.bottom();
}

QWidget* stripPairRow(const QList<QWidget*>& lead, const QList<QWidget*>& trailing)
{
    return game_view_parts::gvStrip(new StripPairLayout(stripPairBlock(lead), stripPairBlock(trailing)));
}
