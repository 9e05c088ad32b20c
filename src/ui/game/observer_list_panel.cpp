/*
 * Shows the observers as a sortable list of name and rank, and lets a member who may designate
 * pick some of them by tapping rows. A new list or a header tap sorts the observers into _sorted
 * and refills the model in that same order, so a row number is valid for both. Picks are kept by
 * name in the designation object, not in the rows; showDesignation() copies them onto the rows and
 * the bar after each refill, tap or release.
 */
#include "ui/game/observer_list_panel.h"

#include "messages/game_view_msg.h"
#include "net/game/game_panel_rows.h"
#include "ui/frame/kv_elided_label.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kObsHeaderBg = 0xFFECEFF1;
constexpr quint32 kObsAmber = 0xFFB36B00;
constexpr quint32 kObsPicked = 0xFFE3F2FD;
constexpr quint32 kObsLine = 0xFFE0E0E0;
constexpr int kObsRowHeight = 24;
// The item's display text is the name; these roles carry the rank label and the picked flag that
// the delegate paints from.
constexpr int kObsRankRole = Qt::UserRole + 1;
constexpr int kObsPickedRole = Qt::UserRole + 2;

// Name and rank in columns of 3 : 2, a hairline under each row, light blue when picked.
class ObserverRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // No width of its own: a row is as wide as the list, so the rank column stays in view.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {0, kObsRowHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view's painter is handed from row to row, so the pen set here must not leak into the
        // next one.
        painter->save();
        const QRect rect = option.rect;
        if (index.data(kObsPickedRole).toBool())
            painter->fillRect(rect, QColor::fromRgba(kObsPicked));
        // Drawn after the fill, or a picked row would cover its own hairline.
        painter->setPen(QColor::fromRgba(kObsLine));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(option.palette.color(QPalette::Text));
        // The 3 : 2 split matches the stretch factors of the headers above, so change them
        // together. For a row 200 wide starting at 0, split is 120: the name takes 112 from x = 4
        // and the rank 71 from x = 124, which leaves small gaps at the edges and between the
        // columns.
        const int split = rect.left() + rect.width() * 3 / 5;
        const QRect name(rect.left() + 4, rect.top(), split - rect.left() - 8, rect.height());
        const QRect rank(split + 4, rect.top(), rect.right() - split - 8, rect.height());
        const QFontMetrics metrics(option.font);
        painter->drawText(name, Qt::AlignCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, name.width()));
        painter->drawText(rank, Qt::AlignCenter,
                          metrics.elidedText(index.data(kObsRankRole).toString(), Qt::ElideRight, rank.width()));
        painter->restore();
    }
};

QPushButton* obsHeader()
{
    auto* header = new QPushButton;
    header->setFlat(true);
    header->setFocusPolicy(Qt::NoFocus);
    header->setFixedHeight(24);
    // With the width hint ignored, only the layout's stretch factors set the header widths; a
    // longer header text cannot push the columns out of line with the rows.
    header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setStyleSheet(u"QPushButton { background: %1; border: none; border-bottom: 1px solid #BDBDBD;"
                          " border-radius: 0; }"_s.arg(QColor::fromRgba(kObsHeaderBg).name()));
    return header;
}

}  // namespace

ObserverListPanel::ObserverListPanel(GameChatDesignation& designation, QWidget* parent)
    : QWidget(parent), _designation(designation)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headers = new QHBoxLayout;
    headers->setSpacing(0);
    _nameHeader = obsHeader();
    _rankHeader = obsHeader();
    headers->addWidget(_nameHeader, 3);
    headers->addWidget(_rankHeader, 2);
    column->addLayout(headers);

    _bar = new QWidget;
    auto* bar = new QHBoxLayout(_bar);
    bar->setContentsMargins(6, 2, 4, 2);
    bar->setSpacing(4);
    _barText = new KvElidedLabel;
    // A long list of names must not widen the panel, so the text's own width is ignored here as
    // well.
    _barText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette amber = _barText->palette();
    amber.setColor(QPalette::WindowText, QColor::fromRgba(kObsAmber));
    _barText->setPalette(amber);
    _release = new QPushButton(u"解除"_s);
    _release->setFixedHeight(22);
    _release->setStyleSheet(u"QPushButton { background: #37474F; color: white; border: none; border-radius: 3px;"
                            " padding: 0 8px; }"_s);
    bar->addWidget(_barText, 1);
    bar->addWidget(_release);
    _bar->hide();
    column->addWidget(_bar);

    _view = new QListView;
    _model = new QStandardItemModel(this);
    _view->setModel(_model);
    _view->setItemDelegate(new ObserverRowDelegate(_view));
    // The view's own selection is off because a pick is shown through kObsPickedRole, and several
    // rows can be picked at once.
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setFocusPolicy(Qt::NoFocus);
    // Holds because the delegate gives the same size for every row; rows of differing height would
    // need this removed.
    _view->setUniformItemSizes(true);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(_view, 1);

    connect(_nameHeader, &QPushButton::clicked, this, [this] { tapHeader(0); });
    connect(_rankHeader, &QPushButton::clicked, this, [this] { tapHeader(1); });
    // The names are cleared and the rows and bar redrawn before the signal goes out, so a listener
    // finds the panel already up to date.
    connect(_release, &QPushButton::clicked, this, [this] {
        _designation.clearNames();
        showDesignation();
        emit designationChanged();
    });
    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
    _showHeaders();
}

void ObserverListPanel::showObservers(const QList<PlayerInfo>& observers, bool canDesignate)
{
    // The sizes are compared first because std::equal is given no end for the second list and
    // would read past a shorter one. The comparison follows order, so the same observers in
    // another order count as a change.
    const bool same = observers.size() == _observers.size()
        && std::equal(observers.cbegin(), observers.cend(), _observers.cbegin(), [](const PlayerInfo& a, const PlayerInfo& b) {
               return a.name == b.name && a.rank == b.rank && a.rankLabel == b.rankLabel;
           });
    // Set before the early return, so a change of permission takes effect even when the list is
    // the same.
    _canDesignate = canDesignate;
    // An unchanged list keeps its rows and spares the view a model reset. The marks are still
    // refreshed, since the designation may have changed in the meantime.
    if (same && _model->rowCount() == observers.size()) {
        showDesignation();
        return;
    }
    _observers = observers;
    _showRows();
}

// A tap on the column already sorted flips the direction, and a tap on the other starts it
// ascending. From column 0 ascending, tapping 1 twice gives column 1 ascending, then descending.
void ObserverListPanel::tapHeader(int column)
{
    if (column == _sortColumn) {
        _sortAscending = !_sortAscending;
    } else {
        _sortColumn = column;
        _sortAscending = true;
    }
    _showHeaders();
    _showRows();
}

void ObserverListPanel::tapRow(int row)
{
    // The range check also covers the row of -1 that an invalid index gives. Without the
    // permission a tap changes nothing and no signal is sent.
    if (!_canDesignate || row < 0 || row >= _sorted.size())
        return;
    _designation.toggle(_sorted.at(row).name);
    showDesignation();
    emit designationChanged();
}

void ObserverListPanel::_showHeaders()
{
    _nameHeader->setText(realtime_game_screen::observerHeader(0, _sortColumn, _sortAscending));
    _rankHeader->setText(realtime_game_screen::observerHeader(1, _sortColumn, _sortAscending));
}

void ObserverListPanel::_showRows()
{
    _sorted = realtime_game_screen::sortObservers(_observers, _sortColumn, _sortAscending);
    // Clearing drops the picked flags along with the items, which is why showDesignation() has to
    // run after the refill.
    _model->clear();
    for (const PlayerInfo& observer : std::as_const(_sorted)) {
        auto* item = new QStandardItem(observer.name);
        item->setData(observer.rankLabel.isEmpty() ? u"—"_s : observer.rankLabel, kObsRankRole);
        _model->appendRow(item);
    }
    showDesignation();
}

void ObserverListPanel::showDesignation()
{
    const QStringList& names = _designation.names();
    _bar->setVisible(!names.isEmpty());
    if (!names.isEmpty())
        _barText->setText(GameViewMsg::designated(names));
    for (int row = 0; row < _model->rowCount(); ++row) {
        QStandardItem* item = _model->item(row);
        // Matching is by name alone, so observers who share a name are all marked together.
        const bool picked = names.contains(item->text());
        // A new item has no picked value and reads as false, so only rows whose mark really
        // changes are written and repainted.
        if (item->data(kObsPickedRole).toBool() != picked)
            item->setData(picked, kObsPickedRole);
    }
}

// Gives the names in the sorted order on screen, not in the order they were handed in.
QStringList ObserverListPanel::shownNames() const
{
    QStringList names;
    for (const PlayerInfo& observer : _sorted)
        names << observer.name;
    return names;
}

QString ObserverListPanel::headerText(int column) const
{
    // Any column other than 0 answers with the rank header.
    return column == 0 ? _nameHeader->text() : _rankHeader->text();
}
