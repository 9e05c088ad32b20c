/*
 * Draws the two tabs that describe a correspondence game: the values of both sides and the list of
 * conditions. showView() compares the incoming view with the stored one and chooses between
 * _build(), which recreates every row, and _fill(), which touches single cells. `_cells` keeps
 * pointers to the value labels in the order of the view's rows, so both have to be renewed
 * together. The conditions tab is simpler and recreates its rows whenever the list differs.
 */
#include "ui/mail/mail_game_info_panel.h"

#include "ui/game/game_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using mail_game_panels::MailCondRow;
using mail_game_panels::MailInfoRow;

namespace {

constexpr quint32 kInfoToMoveBg = 0xFFFFF8E1;
constexpr quint32 kInfoUrgentRed = 0xFFF44336;
constexpr quint32 kInfoGrey = 0xFF757575;

// Deleting a layout item does not delete its widget, so both are deleted. For a stretch, widget()
// is null and the first delete does nothing.
void infoClear(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Without a colour the label returns to its parent's text colour, so it must already sit in a row.
// An unchanged colour returns early and spares a repaint.
void infoColour(QLabel* label, std::optional<quint32> colour)
{
    QPalette palette = label->palette();
    const QColor wanted = colour ? QColor::fromRgba(*colour) : label->parentWidget()->palette().color(QPalette::WindowText);
    if (palette.color(QPalette::WindowText) == wanted)
        return;
    palette.setColor(QPalette::WindowText, wanted);
    label->setPalette(palette);
}

}  // namespace

MailGameInfoPanel::MailGameInfoPanel(QWidget* parent) : QWidget(parent), _column(new QVBoxLayout(this))
{
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
}

void MailGameInfoPanel::showView(const View& view)
{
    const auto labels = [](const View& v) {
        QStringList out;
        for (const MailInfoRow& row : v.rows)
            out << row.label;
        return out;
    };
    // Computed before `_view` is overwritten, since it compares old with new. If only a clock text
    // goes from "10" to "09", the shape is equal and _fill() changes that one cell; a change of
    // the side to move needs new rows, because bold type and background are set when they are
    // built.
    const bool shape = !_built || view.centre != _view.centre || view.blackName != _view.blackName
        || view.whiteName != _view.whiteName || view.toMove != _view.toMove || labels(view) != labels(_view);
    const bool values = view.rows != _view.rows;
    _view = view;
    if (shape)
        _build();
    else if (values)
        _fill();
}

void MailGameInfoPanel::_build()
{
    using namespace game_view_parts;
    ++_builds;
    _built = true;
    // This deletes the labels that `_cells` points to, so the list is emptied in the same step.
    infoClear(_column);
    _cells.clear();
    // Side 1 tints the left cells and side 2 the right ones; with 0 neither matches and no cell is
    // tinted.
    const auto bg = [this](int colour) {
        return _view.toMove == colour ? std::optional<quint32>(kInfoToMoveBg) : std::nullopt;
    };
    _column->addWidget(gvRow(gvText(u"黒"_s, true), _view.centre, gvText(u"白"_s, true)));
    _column->addWidget(gvRow(gvText(_view.blackName, true), QString(), gvText(_view.whiteName, true), bg(1), bg(2)));
    for (const MailInfoRow& row : _view.rows) {
        QLabel* black = gvText(row.black, _view.toMove == 1);
        QLabel* white = gvText(row.white, _view.toMove == 2);
        QWidget* line = gvRow(black, row.label, white, bg(1), bg(2));
        // The middle cell holds the label, grey.
        if (auto* label = line->findChildren<QLabel*>().value(1)) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor::fromRgba(kInfoGrey));
            label->setPalette(palette);
        }
        _column->addWidget(line);
        _cells.append(std::array<QLabel*, 2>{black, white});
    }
    _column->addStretch(1);
    // New cells already have their text but not yet the urgent red, which _fill() applies.
    _fill();
}

void MailGameInfoPanel::_fill()
{
    // Bounded by both lists, so an index is used only where a cell and its row both exist.
    for (qsizetype i = 0; i < _cells.size() && i < _view.rows.size(); ++i) {
        const MailInfoRow& row = _view.rows.at(i);
        const std::array<QLabel*, 2>& cells = _cells.at(i);
        if (cells[0]->text() != row.black)
            cells[0]->setText(row.black);
        if (cells[1]->text() != row.white)
            cells[1]->setText(row.white);
        infoColour(cells[0], row.blackUrgent ? std::optional<quint32>(kInfoUrgentRed) : std::nullopt);
        infoColour(cells[1], row.whiteUrgent ? std::optional<quint32>(kInfoUrgentRed) : std::nullopt);
    }
}

QLabel* MailGameInfoPanel::cell(const QString& label, int colour) const
{
    if (colour != 1 && colour != 2)
        return nullptr;
    // The first row with this label wins; colours 1 and 2 map to the indices 0 and 1.
    for (qsizetype i = 0; i < _cells.size() && i < _view.rows.size(); ++i)
        if (_view.rows.at(i).label == label)
            return _cells.at(i)[colour - 1];
    return nullptr;
}

MailGameCondPanel::MailGameCondPanel(QWidget* parent) : QWidget(parent), _column(new QVBoxLayout(this))
{
    _column->setContentsMargins(8, 6, 8, 6);
    _column->setSpacing(4);
}

void MailGameCondPanel::showRows(const QList<MailCondRow>& rows)
{
    // An empty list equals the initial `_rows`, so `_built` is needed for the first call to lay
    // out anything.
    if (_built && rows == _rows)
        return;
    _built = true;
    _rows = rows;
    infoClear(_column);
    for (const MailCondRow& row : rows) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(row.label);
        label->setFixedWidth(96);
        label->setStyleSheet(u"QLabel { color: #757575; font-size: 12pt; }"_s);
        auto* value = new QLabel(row.value);
        // The object name lets one value be looked up by its row label.
        value->setObjectName(u"cond:"_s + row.label);
        value->setStyleSheet(u"QLabel { font-size: 12pt; }"_s);
        layout->addWidget(label);
        layout->addWidget(value, 1);
        _column->addWidget(line);
    }
    _column->addStretch(1);
}
