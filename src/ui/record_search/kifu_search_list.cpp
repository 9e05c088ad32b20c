/*
 * Shows found records as a painted list and reports which row was clicked. setRows turns the
 * entries into ready texts in the model, and the delegate paints them straight from there, asking
 * the list at each paint whether it is busy and what the button reads. The busy flag therefore
 * needs only a repaint, not a change of the model. Mouse releases become rowOpened, which carries
 * a row number, so the receiver must keep its records in the same order as the rows it set.
 */
#include "ui/record_search/kifu_search_list.h"

#include "messages/search_msg.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kSearchRowHeight = 48;
constexpr int kSearchButtonWidth = 84;
constexpr int kSearchPad = 8;

QString searchRowTitle(const KifuEntry& e)
{
    return SearchMsg::entryTitle(e.kind, e.side) + QStringLiteral("  ") + e.black + QStringLiteral(" 対 ") + e.white;
}

QString searchRowSubtitle(const KifuEntry& e)
{
    return e.when + QStringLiteral("　") + QString::number(e.gobansize) + QStringLiteral("路");
}

}  // namespace

// The rows' texts, made once per answer.
class KifuSearchListModel : public QAbstractListModel {
public:
    struct Row {
        QString title;
        QString subtitle;
    };

    void setRows(const QList<KifuEntry>& rows)
    {
        // The swap is bracketed by a model reset, so the view drops the indexes and layout of the
        // old rows before it asks for new ones.
        beginResetModel();
        _rows.clear();
        _rows.reserve(rows.size());
        for (const KifuEntry& e : rows)
            _rows.append({searchRowTitle(e), searchRowSubtitle(e)});
        endResetModel();
    }
    const Row& row(qsizetype i) const { return _rows.at(i); }
    // A flat list: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.row() >= 0 && index.row() < _rows.size())
            return _rows.at(index.row()).title;
        return {};
    }

private:
    QList<Row> _rows;
};

namespace {

class KifuSearchDelegate : public QStyledItemDelegate {
public:
    // Model and list are held by reference. Both the model and this delegate are children of the
    // list, so neither reference is used beyond the list's life.
    KifuSearchDelegate(const KifuSearchListModel& model, const KifuSearchList& list, QObject* parent)
        : QStyledItemDelegate(parent), _model(model), _list(list)
    {
    }

    // No width of its own: a row spans the list as it is now. A width taken from the
    // option kept a list narrowed while hidden at its old width, 鑑賞 out of sight.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {0, kSearchRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const KifuSearchListModel::Row& row = _model.row(index.row());
        const QRect r = option.rect;
        painter->save();
        const bool busy = _list.busy();
        const QColor text = busy ? QColor(0xFF9E9E9E) : QColor(0xFF212121);
        // Keeps the text clear of the button. In a row 400 wide and 48 high the body is 300 wide
        // (400 - 8 - 92) and 40 high, its upper 20 for the title and its lower 20 for the
        // subtitle.
        QRect body = r.adjusted(kSearchPad, 4, -kSearchButtonWidth - kSearchPad, -4);
        QFont font = option.font;
        painter->setFont(font);
        painter->setPen(text);
        painter->drawText(body.adjusted(0, 0, 0, -body.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(row.title, Qt::ElideRight, body.width()));
        QFont small = font;
        small.setPointSizeF(font.pointSizeF() * 0.85);
        painter->setFont(small);
        painter->setPen(QColor(0xFF616161));
        painter->drawText(body.adjusted(0, body.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, row.subtitle);
        painter->setFont(font);
        painter->setPen(busy ? QColor(0xFF9E9E9E) : QColor(0xFF2E75B6));
        const QRect button(r.right() - kSearchButtonWidth, r.top(), kSearchButtonWidth, r.height());
        painter->drawText(button, Qt::AlignCenter, _list.buttonText());
        // A thin divider under each row.
        painter->setPen(QColor(0xFFE0E0E0));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

private:
    const KifuSearchListModel& _model;
    const KifuSearchList& _list;
};

}  // namespace

KifuSearchList::KifuSearchList(QWidget* parent) : QListView(parent), _model(new KifuSearchListModel)
{
    _model->setParent(this);
    setModel(_model);
    setItemDelegate(new KifuSearchDelegate(*_model, *this, this));
    // Each row has the same height, so the view can measure one instead of asking for hundreds.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Titles are elided to the width: the list never scrolls sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void KifuSearchList::setRows(const QList<KifuEntry>& rows)
{
    _model->setRows(rows);
}

void KifuSearchList::setBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    // The rows are painted on the viewport, so the update goes there and not to the list itself.
    viewport()->update();
}

qsizetype KifuSearchList::rowCount() const
{
    return _model->rowCount();
}

QString KifuSearchList::titleOf(qsizetype row) const
{
    return _model->row(row).title;
}

QString KifuSearchList::subtitleOf(qsizetype row) const
{
    return _model->row(row).subtitle;
}

QString KifuSearchList::buttonText() const
{
    return _busy ? QStringLiteral("取得中…") : QStringLiteral("鑑賞");
}

void KifuSearchList::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || _busy)
        return;
    // The whole row counts, not just the button's area. A click below the last row gives an
    // invalid index and opens nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit rowOpened(index.row());
}
