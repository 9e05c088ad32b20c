/*
 * Draws a lobby list as a painted header strip over a QListView whose delegate paints whole rows.
 * For each row drawn, the delegate takes the row from the model, splits its width by the columns'
 * flex weights and hands each cell to tablePaintCell, which centres the cell's runs using texts
 * laid out and cached in LobbyTableFonts. The header computes its edges with the same function,
 * over its width less the scroll bar's. Column and colour setters store the value and ask for a
 * repaint, and a click comes back out as tapped with the row's key.
 */
#include "ui/lobby/lobby_table.h"

#include "ui/lobby/lobby_kit.h"
#include "ui/lobby/lobby_table_model.h"

#include <QHash>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using room_lobby_screen::LobbyCell;
using room_lobby_screen::LobbyRow;
using room_lobby_screen::LobbySpan;

// The fonts of a list's cells, and the texts already laid out in them: the rows of a
// room repeat their ranks, states and numbers, and a text is shaped only once.
class LobbyTableFonts {
public:
    explicit LobbyTableFonts(const QFont& base);

    struct Laid {
        QStaticText text;
        int width = 0;
    };
    // The reference points into the cache, where a later call may insert or clear, so it must be
    // used before the next call to laid or elided.
    const Laid& laid(const QString& text, bool bold);
    // The text cut to the width with an ellipsis, laid out.
    const Laid& elided(const QString& text, bool bold, int width);
    const QFont& font(bool bold) const { return bold ? _bold : _plain; }
    int height() const { return _height; }

private:
    static constexpr qsizetype kKept = 4096;

    QFont _plain;
    QFont _bold;
    QFontMetrics _plainMetrics;
    QFontMetrics _boldMetrics;
    int _height;
    // Index 0 holds the plain texts and index 1 the bold ones, since the same text has another
    // layout and width in each font.
    QHash<QString, Laid> _laid[2];
};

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
                    LobbyTableFonts& fonts)
{
    if (cell.spans.isEmpty() || area.width() <= 0)
        return;
    int total = 0;
    for (const LobbySpan& span : cell.spans)
        total += fonts.laid(span.text, span.bold).width;
    // With an area 100 wide starting at 10, runs of 60 in all start at 30; runs of 120 start at 10
    // and are cut at the right.
    int x = total <= area.width() ? area.left() + (area.width() - total) / 2 : area.left();
    // QRect::right() is the last pixel inside the area, so one more gives the edge that a run may
    // reach but not cross.
    const int right = area.right() + 1;
    const qreal top = area.top() + (area.height() - fonts.height()) / 2.0;
    for (const LobbySpan& span : cell.spans) {
        if (x >= right)
            break;
        const LobbyTableFonts::Laid* laid = &fonts.laid(span.text, span.bold);
        // A run of 50 starting at 80 with the edge at 110 is cut to 30. The cut text may be
        // narrower than that, so x moves by the width actually laid out.
        if (x + laid->width > right)
            laid = &fonts.elided(span.text, span.bold, right - x);
        painter.setFont(fonts.font(span.bold));
        painter.setPen(span.colour ? lobby_kit::colour(*span.colour) : rowText);
        painter.drawStaticText(QPointF(x, top), laid->text);
        x += laid->width;
    }
}

}  // namespace

// The initialisers depend on the members' declaration order: the metrics read the fonts and the
// height reads both metrics. The taller font sets the height, so plain and bold runs of one cell
// share a top.
LobbyTableFonts::LobbyTableFonts(const QFont& base)
    : _plain(tableFont(base, false)), _bold(tableFont(base, true)), _plainMetrics(_plain), _boldMetrics(_bold),
      _height(std::max(_plainMetrics.height(), _boldMetrics.height()))
{
}

const LobbyTableFonts::Laid& LobbyTableFonts::laid(const QString& text, bool bold)
{
    QHash<QString, Laid>& cache = _laid[bold ? 1 : 0];
    const auto held = cache.constFind(text);
    if (held != cache.cend())
        return *held;
    // A bound on what a room's texts can make the cache hold.
    if (cache.size() >= kKept)
        cache.clear();
    Laid made;
    made.text.setTextFormat(Qt::PlainText);
    made.text.setPerformanceHint(QStaticText::AggressiveCaching);
    made.text.setText(text);
    made.text.prepare(QTransform(), font(bold));
    made.width = (bold ? _boldMetrics : _plainMetrics).horizontalAdvance(text);
    return *cache.insert(text, made);
}

// The shortened text is cached under its own wording, so cells of different widths that cut to the
// same text share one entry.
const LobbyTableFonts::Laid& LobbyTableFonts::elided(const QString& text, bool bold, int width)
{
    return laid((bold ? _boldMetrics : _plainMetrics).elidedText(text, Qt::ElideRight, width), bold);
}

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
        // The constructor keeps the view's bar always on, so its width is taken off whatever the
        // row count; the strip above it is left unfilled.
        const int barWidth = _table->view()->verticalScrollBar()->sizeHint().width();
        const int width = qMax(0, this->width() - barWidth);
        const QList<int> edges = lobby_kit::flexEdges(width, _table->columns().flex);
        painter.fillRect(QRect(0, 0, width, height()), lobby_kit::colour(fill));
        painter.setPen(lobby_kit::colour(kTableText));
        const QStringList& labels = _table->columns().labels;
        // Two neighbouring edges bound a column, so four edges give three cells; a column without
        // a label, or a label without a column, is skipped.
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
        const LobbyRow row = _table->model()->row(index.row());
        const QRect area = option.rect;
        if (row.background)
            painter->fillRect(area, lobby_kit::colour(*row.background));
        const QColor rowText = lobby_kit::colour(row.textColour.value_or(kTableText));
        // The fonts and their cached texts are kept between rows and rebuilt only when the view
        // hands over another font; they are mutable because paint is const.
        if (!_fonts || _fontsOf != option.font) {
            _fonts.emplace(option.font);
            _fontsOf = option.font;
        }
        const QList<int> edges = lobby_kit::flexEdges(area.width(), _table->columns().flex);
        for (qsizetype i = 0; i + 1 < edges.size() && i < row.cells.size(); ++i) {
            // The last pixel of the row is kept for the hairline: of 24 pixels the cells get 23.
            const QRect cell(area.left() + edges.at(i), area.top(), edges.at(i + 1) - edges.at(i), area.height() - 1);
            tablePaintCell(*painter, cell.adjusted(1, 0, -1, 0), row.cells.at(i), rowText, *_fonts);
        }
        painter->fillRect(QRect(area.left(), area.bottom(), area.width(), 1), lobby_kit::colour(kTableHairline));
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

private:
    LobbyTable* _table;
    mutable std::optional<LobbyTableFonts> _fonts;
    mutable QFont _fontsOf;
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
            emit tapped(_model->key(index.row()));
    });
}

// No model change is needed: header and delegate read the columns and work out the edges each time
// they paint.
void LobbyTable::setColumns(const room_lobby_screen::LobbyColumns& columns)
{
    if (_columns == columns)
        return;
    _columns = columns;
    _header->update();
    // The rows are painted on the scroll area's viewport, so updating the view itself would not
    // redraw them.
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
