/*
 * Keeps a painted list of rows in step with a tree of lines. sync() adds or retakes rows, moves
 * the shown mark and ends in _fit(), whose minimum size is what makes the surrounding view scroll.
 * All rows have one height, so painting and taps find a row by division instead of a search. A tap
 * only reports the line's id; the mark moves at the next sync().
 */
#include "ui/study/kt_ref_list.h"

#include "net/study/ref_tree.h"
#include "net/study/review_refs.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRefMargin = 4;
constexpr int kRefGap = 2;
constexpr int kRefPoints = 12;
constexpr QRgb kRefNoteGrey = 0xFF9E9E9E;

}  // namespace

KtRefList::KtRefList(std::function<void(const QString&)> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)), _view(new QScrollArea(parent))
{
    _regular = font();
    _regular.setPointSize(kRefPoints);
    _bold = _regular;
    _bold.setBold(true);
    // The taller of the two fonts sets the height, so a row turning bold does not shift the rows
    // below it.
    _rowHeight = std::max(QFontMetrics(_regular).height(), QFontMetrics(_bold).height()) + kRefGap;

    // `_framePanel`: the grey note of a panel with nothing to list.
    _empty = new QLabel(u"（参考図はまだありません）"_s, this);
    _empty->setAlignment(Qt::AlignCenter);
    QFont note = _empty->font();
    note.setPointSize(11);
    _empty->setFont(note);
    _empty->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(kRefNoteGrey).name()));

    _view->setWidgetResizable(true);
    _view->setFrameShape(QFrame::NoFrame);
    // The view becomes the list's parent and owner here.
    _view->setWidget(this);
    setCursor(Qt::PointingHandCursor);
    // Shows the note at once, before the first sync().
    _fit();
}

void KtRefList::sync(const RefTree& tree, const QString& shown)
{
    const QList<RefNode*>& nodes = tree.nodes();
    if (tree.edits() != _edits) {
        // Another tree, or a line cut short: the rows are taken anew, once.
        _edits = tree.edits();
        _rows.clear();
        _rowOf.clear();
        _shownRow = -1;
        _widest = 0;
        update();
    }
    // Lines are only ever added, after the root and the lines already listed.
    const qsizetype before = _rows.size();
    // Node 0 is the root and has no row, so row i stands for node i + 1: with three rows listed,
    // the next node to add is 4.
    for (qsizetype i = before + 1; i < nodes.size(); ++i)
        _append(nodes[i]);
    if (_rows.size() > before)
        update(QRect(0, kRefMargin + int(before) * _rowHeight, width(), int(_rows.size() - before) * _rowHeight));
    // An id without a row gives -1, and then no row is marked.
    const qsizetype shownRow = _rowOf.value(shown, -1);
    if (shownRow != _shownRow) {
        // The old row is repainted as well, to lose its mark and bold type. For -1 the rectangle
        // is empty and nothing is repainted.
        update(rowRect(_shownRow));
        _shownRow = shownRow;
        update(rowRect(_shownRow));
        // The row is now bold and may be wider than when it was added. _shownRow must be set
        // first, since _textWidth() picks the font by it. _widest only grows until the rows are
        // taken anew.
        if (_shownRow >= 0)
            _widest = std::max(_widest, _textWidth(_shownRow));
    }
    _fit();
}

void KtRefList::_append(const RefNode* node)
{
    const qsizetype i = _rows.size();
    // The row copies what it shows and keeps no pointer to the node, so painting does not depend
    // on the tree still being there.
    _rows.append({node->id(), node->id() + u"  "_s + review_screen::ktRefCode(node->levels()) + u"　"_s,
                  node->moves.size()});
    _rowOf.insert(node->id(), i);
    _widest = std::max(_widest, _textWidth(i));
}

QString KtRefList::_text(const Row& row, bool shown) const
{
    return (shown ? u"▶"_s : u"　"_s) + row.head + QString::number(row.moves) + u"手"_s;
}

QString KtRefList::rowText(qsizetype i) const
{
    return i >= 0 && i < _rows.size() ? _text(_rows[i], i == _shownRow) : QString();
}

int KtRefList::_textWidth(qsizetype i) const
{
    // Rows differ mostly in their digits, which UI fonts draw at one width: a row is
    // measured by the shape of its text with every digit as "0", and a shape is laid out
    // once, so four thousand rows cost a handful of layouts.
    const bool bold = i == _shownRow;
    QString shape = rowText(i);
    for (QChar& c : shape)
        if (c >= u'0' && c <= u'9')
            c = u'0';
    // The first letter keeps bold and regular widths apart under one map and is cut off again
    // before measuring. Rows ending in "12手" and "47手" share a shape if the rest matches, "120手"
    // has its own.
    shape.prepend(bold ? u'b' : u'r');
    const auto known = _widths.constFind(shape);
    if (known != _widths.cend())
        return *known;
    const int width = QFontMetrics(bold ? _bold : _regular).horizontalAdvance(shape.sliced(1));
    _widths.insert(shape, width);
    return width;
}

QRect KtRefList::rowRect(qsizetype i) const
{
    if (i < 0 || i >= _rows.size())
        return {};
    return QRect(kRefMargin, kRefMargin + int(i) * _rowHeight, std::max(0, width() - 2 * kRefMargin),
                 _rowHeight - kRefGap);
}

void KtRefList::_fit()
{
    _empty->setVisible(_rows.isEmpty());
    if (_rows.isEmpty()) {
        _empty->setGeometry(kRefMargin, kRefMargin, std::max(0, width() - 2 * kRefMargin), _empty->sizeHint().height());
        setMinimumSize(0, 0);
        return;
    }
    // Ten rows of height 17 with a widest text of 180 need 188 × 178.
    const QSize least(_widest + 2 * kRefMargin, int(_rows.size()) * _rowHeight + 2 * kRefMargin);
    if (minimumSize() != least)
        setMinimumSize(least);
}

void KtRefList::paintEvent(QPaintEvent* event)
{
    if (_rows.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect clip = event->rect();
    // With rows 17 high, a clip from 40 to 80 paints rows 2 to 4. A clip starting in the top
    // margin is held at row 0.
    const qsizetype first = std::max(0, (clip.top() - kRefMargin) / _rowHeight);
    const qsizetype last = std::min<qsizetype>(_rows.size() - 1, (clip.bottom() - kRefMargin) / _rowHeight);
    for (qsizetype i = first; i <= last; ++i) {
        const bool shown = i == _shownRow;
        painter.setFont(shown ? _bold : _regular);
        painter.drawText(rowRect(i), Qt::AlignLeft | Qt::AlignVCenter, _text(_rows[i], shown));
    }
}

void KtRefList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || _rows.isEmpty())
        return;
    const int y = event->position().toPoint().y() - kRefMargin;
    if (y < 0)
        return;
    const qsizetype row = y / _rowHeight;
    // The division also counts the gap below a row as part of it, and ignores the side margins;
    // the rectangle rules both out. With rows 17 high, y = 33 gives row 1, whose box ends at 31,
    // so the tap does nothing.
    if (row < _rows.size() && rowRect(row).contains(event->position().toPoint()))
        _onTap(_rows[row].id);
}
