#include "ui/lobby/lobby_table.h"

#include "ui/lobby/lobby_kit.h"
#include "ui/lobby/lobby_table_model.h"

#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using room_lobby_screen::LobbyCell;
using room_lobby_screen::LobbyRow;
using room_lobby_screen::LobbySpan;

namespace {

constexpr quint32 kTableHairline = 0xFFE0E0E0;
constexpr quint32 kTableText = 0xFF212121;
constexpr qreal kTableCellPoints = 9;

QFont tableFont(const QFont& base, bool bold)
{
    QFont font = base;
    font.setPointSizeF(kTableCellPoints);
    font.setBold(bold);
    return font;
}

// One cell's runs on one centred line; what does not fit ends in an ellipsis.
void tablePaintCell(QPainter& painter, const QRect& area, const LobbyCell& cell, const QColor& rowText,
                    const QFont& plain, const QFont& bold)
{
    if (cell.spans.isEmpty() || area.width() <= 0)
        return;
    const QFontMetrics plainMetrics(plain);
    const QFontMetrics boldMetrics(bold);
    QList<int> widths;
    int total = 0;
    for (const LobbySpan& span : cell.spans) {
        widths << (span.bold ? boldMetrics : plainMetrics).horizontalAdvance(span.text);
        total += widths.last();
    }
    int x = total <= area.width() ? area.left() + (area.width() - total) / 2 : area.left();
    const int right = area.right() + 1;
    for (qsizetype i = 0; i < cell.spans.size() && x < right; ++i) {
        const LobbySpan& span = cell.spans.at(i);
        const QFontMetrics& metrics = span.bold ? boldMetrics : plainMetrics;
        QString text = span.text;
        int width = widths.at(i);
        if (x + width > right) {
            text = metrics.elidedText(text, Qt::ElideRight, right - x);
            width = metrics.horizontalAdvance(text);
        }
        painter.setFont(span.bold ? bold : plain);
        painter.setPen(span.colour ? lobby_kit::colour(*span.colour) : rowText);
        painter.drawText(QRect(x, area.top(), width + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += width;
    }
}

}  // namespace

// The column headers, bold and centred in the header colour, leaving the scroll bar's
// width free at the right.
class LobbyTable::Header : public QWidget {
public:
    explicit Header(LobbyTable* table) : QWidget(table), _table(table)
    {
        QFont font = this->font();
        font.setPointSizeF(kTableCellPoints);
        font.setBold(true);
        setFont(font);
        setFixedHeight(QFontMetrics(font).height() + 8);
    }
    quint32 fill = 0xFFE4E8F0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int barWidth = _table->view()->verticalScrollBar()->sizeHint().width();
        const int width = qMax(0, this->width() - barWidth);
        const QList<int> edges = lobby_kit::flexEdges(width, _table->columns().flex);
        painter.fillRect(QRect(0, 0, width, height()), lobby_kit::colour(fill));
        painter.setPen(lobby_kit::colour(kTableText));
        const QStringList& labels = _table->columns().labels;
        for (qsizetype i = 0; i + 1 < edges.size() && i < labels.size(); ++i) {
            const QRect cell(edges.at(i), 0, edges.at(i + 1) - edges.at(i), height());
            painter.drawText(cell.adjusted(1, 0, -1, 0), Qt::AlignCenter,
                             fontMetrics().elidedText(labels.at(i), Qt::ElideRight, cell.width() - 2));
        }
    }

private:
    LobbyTable* _table;
};

// Paints a whole row: its background, its cells by the columns' weights, the hairline
// under it.
class LobbyTable::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(LobbyTable* table) : QStyledItemDelegate(table), _table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const LobbyRow& row = _table->model()->row(index.row());
        const QRect area = option.rect;
        if (row.background)
            painter->fillRect(area, lobby_kit::colour(*row.background));
        const QColor rowText = lobby_kit::colour(row.textColour.value_or(kTableText));
        const QFont plain = tableFont(option.font, false);
        const QFont bold = tableFont(option.font, true);
        const QList<int> edges = lobby_kit::flexEdges(area.width(), _table->columns().flex);
        for (qsizetype i = 0; i + 1 < edges.size() && i < row.cells.size(); ++i) {
            const QRect cell(area.left() + edges.at(i), area.top(), edges.at(i + 1) - edges.at(i), area.height() - 1);
            tablePaintCell(*painter, cell.adjusted(1, 0, -1, 0), row.cells.at(i), rowText, plain, bold);
        }
        painter->fillRect(QRect(area.left(), area.bottom(), area.width(), 1), lobby_kit::colour(kTableHairline));
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

private:
    LobbyTable* _table;
};

LobbyTable::LobbyTable(QWidget* parent) : QWidget(parent), _model(new LobbyTableModel(this))
{
    _view = new QListView(this);
    _view->setModel(_model);
    _view->setItemDelegate(new Delegate(this));
    _view->setUniformItemSizes(true);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setFocusPolicy(Qt::NoFocus);
    _view->setMouseTracking(false);
    QPalette palette = _view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    _view->setPalette(palette);
    _header = new Header(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(_view, 1);

    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit tapped(_model->row(index.row()).key);
    });
}

void LobbyTable::setColumns(const room_lobby_screen::LobbyColumns& columns)
{
    if (_columns == columns)
        return;
    _columns = columns;
    _header->update();
    _view->viewport()->update();
}

void LobbyTable::setHeaderColour(quint32 argb)
{
    if (_header->fill == argb)
        return;
    _header->fill = argb;
    _header->update();
}

QRect LobbyTable::rowRect(const QString& key) const
{
    const int row = _model->indexOf(key);
    return row < 0 ? QRect() : _view->visualRect(_model->index(row));
}
