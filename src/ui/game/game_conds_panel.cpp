/*
 * Shows match conditions as a two-column grid, one row per line that condLines derives from the
 * game state. Each call to showState derives the lines afresh but touches the widgets only when
 * they differ from those kept from the last build.
 */
#include "ui/game/game_conds_panel.h"

#include "net/game/game_state.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>

namespace {

constexpr int kCondsLabelWidth = 96;
constexpr quint32 kCondsGrey = 0xFF757575;

// `grey` marks a label cell: besides the colour it fixes the width, which lines up the first
// column while the value column takes the rest.
QLabel* condsText(const QString& text, bool grey)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(12);
    label->setFont(font);
    if (grey) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgba(kCondsGrey));
        label->setPalette(p);
        label->setFixedWidth(kCondsLabelWidth);
    }
    return label;
}

}  // namespace

GameCondsPanel::GameCondsPanel(QWidget* parent) : QWidget(parent), _grid(new QGridLayout(this))
{
    _grid->setContentsMargins(10, 6, 10, 6);
    _grid->setHorizontalSpacing(0);
    _grid->setVerticalSpacing(2);
    _grid->setColumnStretch(1, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GameCondsPanel::showState(const GameState& state)
{
    QList<realtime_game_screen::CondLine> lines = realtime_game_screen::condLines(state);
    // A first list that is empty equals the initial `_lines`; `_built` still lets that first call
    // through.
    if (_built && lines == _lines)
        return;
    _built = true;
    _lines = std::move(lines);
    while (QLayoutItem* item = _grid->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both go, or old texts would stay
        // on the panel.
        delete item->widget();
        delete item;
    }
    for (int row = 0; row < _lines.size(); ++row) {
        _grid->addWidget(condsText(_lines[row].label, true), row, 0);
        _grid->addWidget(condsText(_lines[row].value, false), row, 1);
    }
}
