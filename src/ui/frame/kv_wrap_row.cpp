/*
 * Switches one box layout between a row and a column, depending on the width the widget is given.
 * The blocks and stretches are kept in a list of their own, from which arrange refills the layout
 * after an addition or when a resize crosses the side-by-side width. The size hints are computed
 * from the same list and the layout's current direction.
 */
#include "ui/frame/kv_wrap_row.h"

#include <QBoxLayout>
#include <QPair>
#include <QResizeEvent>

#include <algorithm>

KvWrapRow::KvWrapRow(int spacing, int wrappedSpacing, QWidget* parent)
    : QWidget(parent), _spacing(spacing), _wrappedSpacing(wrappedSpacing),
      _box(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(spacing);
    // The side-by-side width must not hold the row wide: the least width is the stacked one.
    _box->setSizeConstraint(QLayout::SetNoConstraint);
}

void KvWrapRow::addBlock(QWidget* block, int stretch)
{
    _parts.append({block, stretch});
    block->setParent(this);
    arrange(_wrapped);
}

void KvWrapRow::addStretch()
{
    _parts.append({nullptr, 1});
    arrange(_wrapped);
}

// Blocks of 100 and 60 with a spacing of 8 need 168: a row 168 wide stays side by side, one of 167
// wraps. Hidden blocks and stretches add nothing.
int KvWrapRow::sideBySideWidth() const
{
    int width = 0;
    int blocks = 0;
    for (const auto& [part, stretch] : _parts) {
        if (!part || part->isHidden())
            continue;
        width += std::max(part->sizeHint().width(), part->minimumWidth());
        ++blocks;
    }
    return width + std::max(0, blocks - 1) * _spacing;
}

QSize KvWrapRow::minimumSizeHint() const
{
    int width = 0;
    for (const auto& [part, stretch] : _parts)
        if (part && !part->isHidden())
            width = std::max({width, part->minimumSizeHint().width(), part->minimumWidth()});
    return {width, _box->minimumSize().height()};
}

QSize KvWrapRow::sizeHint() const
{
    // The width stays the side-by-side one while wrapped, so a parent with room can offer enough
    // to unwrap.
    return {std::max(sideBySideWidth(), _box->sizeHint().width()), _box->sizeHint().height()};
}

void KvWrapRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wrap = event->size().width() < sideBySideWidth();
    if (wrap != _wrapped)
        arrange(wrap);
}

void KvWrapRow::arrange(bool wrap)
{
    _wrapped = wrap;
    while (QLayoutItem* item = _box->takeAt(0))
        delete item;  // the blocks stay: only their places go
    _box->setDirection(wrap ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _box->setSpacing(wrap ? _wrappedSpacing : _spacing);
    bool fills = false;
    for (const auto& [part, stretch] : _parts) {
        fills = fills || stretch > 0;
        if (!part) {
            if (!wrap)
                _box->addStretch(1);
            continue;
        }
        // An empty alignment lets a stretched block take the whole width when stacked; AlignLeft
        // keeps the others at their own.
        const Qt::Alignment alignment = wrap ? (stretch > 0 ? Qt::Alignment() : Qt::AlignLeft) : Qt::AlignVCenter;
        _box->addWidget(part, wrap ? 0 : stretch, alignment);
    }
    // With nothing to take up the spare width, the box would spread it among the blocks; a
    // trailing stretch keeps them at the left.
    if (!wrap && !fills)
        _box->addStretch(1);
}
