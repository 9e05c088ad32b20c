/*
 * Lays lines out as wrapped rows of differing heights and finds rows again by position. _measure()
 * turns the lines into running tops, and painting, taps and the reported height all read those
 * tops, so they must belong to the current lines and width. setLines() and a resize bring them up
 * to date.
 */
#include "ui/study/kt_line_list.h"

#include "ui/dialogs/report_dialog_314.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kLinePadX = 6;
constexpr int kLinePadY = 3;
constexpr int kLineGap = 2;
// Measuring and painting share these flags; if they differed, the text would wrap differently from
// the height its row was given.
constexpr int kLineFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

}  // namespace

KtLineList::KtLineList(Look look, std::function<void(int, const QString&)> onTap, QWidget* parent)
    : QWidget(parent), _look(look), _onTap(std::move(onTap)), _view(new QScrollArea(parent))
{
    QFont f = font();
    f.setPointSize(_look.points);
    setFont(f);
    _view->setWidgetResizable(true);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes the list over as its child here, so the view owns the list from now
    // on.
    _view->setWidget(this);
    _view->viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
}

void KtLineList::setLines(const QStringList& lines, const QList<bool>& picked)
{
    const bool changed = lines != _lines;
    if (!changed && picked == _picked)
        return;
    _picked = picked;
    if (changed) {
        _lines = lines;
        // The width has not changed, so _measure() would return early without this. _heightsWidth
        // stays, which lets lines that were already listed keep their heights.
        _measuredWidth = -1;
        _measure(width());
        updateGeometry();
    }
    update();
}

void KtLineList::_measure(int width)
{
    if (width == _measuredWidth)
        return;
    _measuredWidth = width;
    if (width != _heightsWidth) {
        _heights.clear();
        _heightsWidth = width;
    }
    const QFontMetrics metrics(font());
    const int textWidth = std::max(1, width - 2 * kLinePadX);
    // Wrapping a line costs a text layout, 500 of them most of a frame: only lines not
    // shown before are measured, and only the shown lines' heights are kept.
    QHash<QString, int> heights;
    heights.reserve(_lines.size());
    _tops.clear();
    _tops.reserve(_lines.size() + 1);
    int y = 0;
    for (const QString& line : _lines) {
        _tops << y;
        int height = _heights.value(line, -1);
        if (height < 0)
            height = metrics.boundingRect(0, 0, textWidth, 1 << 20, kLineFlags, line).height();
        heights.insert(line, height);
        // Text heights of 15 and 30 give steps of 23 and 38, so the tops are 0, 23 and 61. The
        // last one is the end of the list rather than a row.
        y += height + 2 * kLinePadY + kLineGap;
    }
    _tops << y;
    _heights = std::move(heights);
}

int KtLineList::heightForWidth(int width) const
{
    // Layout may ask about a width the list does not have, and the tops then stay at that width;
    // paintEvent() measures again at the real one.
    const_cast<KtLineList*>(this)->_measure(width);
    return _tops.isEmpty() ? 0 : _tops.back();
}

QSize KtLineList::sizeHint() const
{
    return {200, heightForWidth(width() > 0 ? width() : 200)};
}

QRect KtLineList::rowRect(int i) const
{
    if (i < 0 || i + 1 >= _tops.size())
        return {};
    return QRect(0, _tops[i], width(), _tops[i + 1] - _tops[i] - kLineGap);
}

int KtLineList::_rowAt(int y) const
{
    // The row is the one before the first top below y. With tops 0, 23 and 61, y = 30 gives row 1;
    // y = 22 gives row 0, whose box ends at 20, so the gap counts as no row.
    const auto it = std::upper_bound(_tops.cbegin(), _tops.cend(), y);
    const int row = int(it - _tops.cbegin()) - 1;
    return row >= 0 && row < _lines.size() && rowRect(row).contains(rowRect(row).x(), y) ? row : -1;
}

void KtLineList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _measure(width());
}

void KtLineList::paintEvent(QPaintEvent* event)
{
    _measure(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect clip = event->rect();
    const auto first = std::upper_bound(_tops.cbegin(), _tops.cend(), clip.top());
    for (int i = std::max(0, int(first - _tops.cbegin()) - 1); i < _lines.size() && _tops[i] <= clip.bottom(); ++i) {
        const QRect row = rowRect(i);
        // A row past the end of _picked counts as not picked.
        if (const auto deco = report_dialog_314::kvReportPickDeco(_picked.value(i), _look.dark)) {
            painter.setPen(QPen(deco->border, deco->width));
            painter.setBrush(deco->fill ? QBrush(*deco->fill) : Qt::NoBrush);
            // A pen is drawn centred on its path, so half its width inwards keeps the border
            // inside the row.
            const qreal inset = deco->width / 2;
            painter.drawRoundedRect(QRectF(row).adjusted(inset, inset, -inset, -inset), deco->radius, deco->radius);
        }
        painter.setPen(_look.text);
        painter.drawText(row.adjusted(kLinePadX, kLinePadY, -kLinePadX, -kLinePadY), kLineFlags, _lines[i]);
    }
}

void KtLineList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int row = _rowAt(event->position().toPoint().y());
    if (row >= 0)
        _onTap(row, _lines[row]);
}
