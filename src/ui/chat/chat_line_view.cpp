/*
 * Keeps chat lines in a list model, measures them through a delegate and paints each as wrapped
 * text in an optional box. The view asks the delegate for a row's height; the delegate looks in
 * the model's two caches and lays text out only on a miss, then stores what it found. One cache
 * holds heights for a width and type size, the other the unwrapped extent for a type size alone,
 * which survives a change of width. Measuring and painting must use the same font, text width and
 * wrapping, or text would not fit its row.
 */
#include "ui/chat/chat_line_view.h"

#include "util/chat/chat_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <cmath>
#include <utility>

namespace {

// Outer margins of a line's box, and the text's padding inside it.
constexpr int kChatLineMarginX = 3;
constexpr int kChatLineMarginY = 2;
constexpr int kChatLinePadX = 6;
constexpr int kChatLinePadY = 3;

// Lays the text out at `width`; answers its height.
qreal chatLayoutText(QTextLayout& layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // A line's height is known only once its width is set, so each is sized, placed under the ones
    // before it and then added to the running height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// Goes through the view for the model, font size and viewport width, so it holds no state that
// could fall out of step with them.
class ChatLineDelegate : public QStyledItemDelegate {
public:
    explicit ChatLineDelegate(ChatLineView* view) : QStyledItemDelegate(view), _view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = _view->viewport()->width();
        return QSize(width, heightOf(index.row(), width));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ChatLineModel& lines = *_view->lines();
        const ChatLineItem& item = lines.item(index.row());
        const ChatLineLook& look = item.look;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // In a row 200 wide the box starts at x = 3 and is 194 wide; the text starts 6 further in,
        // at x = 9.
        const QRectF box = QRectF(option.rect).adjusted(kChatLineMarginX, kChatLineMarginY, -kChatLineMarginX,
                                                        -kChatLineMarginY);
        if (look.fill || look.border) {
            // A stroke is centred on its path, so the path moves in by half the border's width: a
            // border of 2 moves it by 1 and stays inside the box.
            const qreal inset = look.border ? look.borderWidth / 2 : 0;
            const QRectF edge = box.adjusted(inset, inset, -inset, -inset);
            painter->setPen(look.border ? QPen(*look.border, look.borderWidth) : QPen(Qt::NoPen));
            painter->setBrush(look.fill ? QBrush(*look.fill) : QBrush(Qt::NoBrush));
            painter->drawRoundedRect(edge, look.radius, look.radius);
        }
        QTextLayout layout(lines.shown(index.row()), font());
        chatLayoutText(layout, textWidth(option.rect.width()));
        painter->setPen(look.text);
        layout.draw(painter, box.topLeft() + QPointF(kChatLinePadX, kChatLinePadY));
        painter->restore();
    }

    QFont font() const
    {
        QFont font = _view->font();
        font.setPointSizeF(_view->fontPoints());
        return font;
    }

    // The margins and padding take 2 × (3 + 6) = 18, so a row 200 wide leaves 182 for text. The
    // minimum of 20 keeps a very narrow list from laying out at a zero or negative width.
    static int textWidth(int rowWidth) { return std::max(20, rowWidth - 2 * (kChatLineMarginX + kChatLinePadX)); }

    int heightOf(int row, int width) const
    {
        const ChatLineModel& lines = *_view->lines();
        const qint64 sizeKey = std::lround(_view->fontPoints() * 64);
        // The width sits above the low 20 bits and the size in 1/64 point within them: width 300
        // at 12 points combines 300 << 20 with 768, so neither disturbs the other.
        const qint64 key = (qint64(width) << 20) ^ sizeKey;
        if (const std::optional<int> known = lines.heightOf(row, key))
            return *known;
        // A line's natural one-line extent is measured once per type size; a new width
        // lays out again only the lines that do not fit on one line at it.
        std::optional<QSizeF> natural = lines.naturalOf(row, sizeKey);
        if (!natural) {
            QTextLayout layout(lines.shown(row), font());
            // The width is so large that ordinary text stays on one line, which makes the first
            // line's natural width that of the whole text.
            const qreal height = chatLayoutText(layout, 1e7);
            natural = QSizeF(layout.lineCount() > 0 ? layout.lineAt(0).naturalTextWidth() : 0, height);
            lines.rememberNatural(row, sizeKey, *natural);
        }
        const int room = textWidth(width);
        qreal textHeight = natural->height();
        // At a room of 182, a text 150 wide keeps its one-line height without a new layout, while
        // one 400 wide is wrapped and measured again.
        if (natural->width() > room) {
            QTextLayout layout(lines.shown(row), font());
            textHeight = chatLayoutText(layout, room);
        }
        // Rounded up so that the last line is not cut: a text 16.2 high gives 17 + 2 × (2 + 3) =
        // 27.
        const int height = int(std::ceil(textHeight)) + 2 * (kChatLineMarginY + kChatLinePadY);
        lines.rememberHeight(row, key, height);
        return height;
    }

private:
    ChatLineView* _view;
};

}  // namespace

int ChatLineModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a line, and lines have no children.
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant ChatLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _items.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return _items.at(index.row()).text;
    return {};
}

void ChatLineModel::append(ChatLineItem item)
{
    // The four lists run in parallel by row, so each grows by one entry between the begin and end
    // calls. The shown text is taken first, because the item is moved from afterwards.
    const int row = int(_items.size());
    beginInsertRows({}, row, row);
    _shown.append(chat_text::shownPlain(item.text));
    _items.append(std::move(item));
    _heights.append(-1);
    _naturals.append(QSizeF(-1, -1));
    endInsertRows();
}

void ChatLineModel::setItems(QList<ChatLineItem> items)
{
    beginResetModel();
    _items = std::move(items);
    _shown.clear();
    _shown.reserve(_items.size());
    for (const ChatLineItem& item : std::as_const(_items))
        _shown.append(chat_text::shownPlain(item.text));
    // The cache keys may stay as they are, since −1 marks each new row as unmeasured under
    // whatever key is current.
    _heights = QList<int>(_items.size(), -1);
    _naturals = QList<QSizeF>(_items.size(), QSizeF(-1, -1));
    endResetModel();
}

void ChatLineModel::setLook(int row, const ChatLineLook& look)
{
    // An unchanged look emits nothing. A changed one leaves the measurements alone, because no
    // part of a look enters into a row's height.
    if (row < 0 || row >= _items.size() || _items[row].look == look)
        return;
    _items[row].look = look;
    emit dataChanged(index(row), index(row));
}

void ChatLineModel::removeFirst(int count)
{
    // Asking for 5 of 3 lines removes 3. Zero, a negative count or an empty list ends here, before
    // an invalid row range could be announced.
    count = std::min(count, int(_items.size()));
    if (count <= 0)
        return;
    beginRemoveRows({}, 0, count - 1);
    _items.remove(0, count);
    _shown.remove(0, count);
    _heights.remove(0, count);
    _naturals.remove(0, count);
    endRemoveRows();
}

std::optional<int> ChatLineModel::heightOf(int row, qint64 key) const
{
    if (key != _heightKey || row < 0 || row >= _heights.size() || _heights.at(row) < 0)
        return std::nullopt;
    return _heights.at(row);
}

std::optional<QSizeF> ChatLineModel::naturalOf(int row, qint64 key) const
{
    // An empty text may have a natural width of 0, so only a negative width counts as not
    // measured.
    if (key != _naturalKey || row < 0 || row >= _naturals.size() || _naturals.at(row).width() < 0)
        return std::nullopt;
    return _naturals.at(row);
}

void ChatLineModel::rememberNatural(int row, qint64 key, QSizeF natural) const
{
    if (key != _naturalKey) {
        _naturals.fill(QSizeF(-1, -1));
        _naturalKey = key;
    }
    if (row >= 0 && row < _naturals.size())
        _naturals[row] = natural;
}

void ChatLineModel::rememberHeight(int row, qint64 key, int height) const
{
    // The cache serves one key at a time: a height for a new width or type size first forgets the
    // heights of all rows, so values of two keys never mix.
    if (key != _heightKey) {
        _heights.fill(-1);
        _heightKey = key;
    }
    if (row >= 0 && row < _heights.size())
        _heights[row] = height;
}

ChatLineView::ChatLineView(QWidget* parent) : QListView(parent), _model(new ChatLineModel(this))
{
    setModel(_model);
    setItemDelegate(new ChatLineDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setWordWrap(true);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The callback is empty until setOnTap is called, and calling an empty std::function would
        // throw.
        if (_onTap && index.isValid())
            _onTap(index.row());
    });
}

void ChatLineView::setFontPoints(qreal points)
{
    if (points == _points)
        return;
    _points = points;
    // The new size changes the cache keys, so the coming layout measures the rows again; the
    // update repaints those whose geometry happens to stay the same.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

QRect ChatLineView::lineRect(int row)
{
    // Appending or resizing may leave a layout pending, and until it has run the rectangle would
    // be that of the old arrangement.
    executeDelayedItemsLayout();
    return visualRect(_model->index(row));
}

int ChatLineView::lineHeight(int row)
{
    return itemDelegate()->sizeHint(QStyleOptionViewItem(), _model->index(row)).height();
}

void ChatLineView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Wrapping depends on the width alone, so a change of height needs no new layout from here.
    if (event->oldSize().width() != event->size().width())
        scheduleDelayedItemsLayout();
}
