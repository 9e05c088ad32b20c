/*
 * Builds the two player rows once and then writes only the differences into them. The constructor
 * makes both rows and hands each 考慮−1 button its own control value. showRows passes the new values
 * to _show, which compares them with the copy kept in the row's shown field and touches the
 * labels, colours or button that changed. A press goes back through the _onPress callback, and
 * nothing in a row changes until showRows is called again.
 */
#include "ui/recorder/recorder_side_rows.h"

#include "ui/game/game_view_parts.h"
#include "ui/recorder/recorder_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using recorder_screen::RecSideRow;

namespace {

constexpr quint32 kSideRowsMinus = 0xFF6D4C41;

void sideRowsColour(QWidget* widget, QPalette::ColorRole role, quint32 argb)
{
    // Starts from the widget's present palette so that its other roles keep their colours.
    QPalette palette = widget->palette();
    palette.setColor(role, QColor::fromRgba(argb));
    widget->setPalette(palette);
}

}  // namespace

RecorderSideRows::RecorderSideRows(std::function<void(recorder_screen::RecControl)> onPress, QWidget* parent)
    : QFrame(parent), _onPress(std::move(onPress))
{
    setObjectName(u"recorderSides"_s);
    setFrameShape(QFrame::Box);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(1);
    for (int side : {1, 2}) {
        _rows[side - 1] = _make(side);
        column->addWidget(_rows[side - 1].box);
    }
}

RecorderSideRows::Row RecorderSideRows::_make(int side)
{
    Row row;
    row.box = new QWidget;
    // Without automatic filling, the Window colour that _show sets for the side to move would not
    // be painted.
    row.box->setAutoFillBackground(true);
    auto* lines = new QVBoxLayout(row.box);
    lines->setContentsMargins(8, 4, 8, 4);
    lines->setSpacing(2);

    auto* top = new QHBoxLayout;
    row.colour = recorder_controls::label({}, 13, true, std::nullopt, false);
    row.name = recorder_controls::label({}, 13, false, std::nullopt, false);
    // Ignored takes the name's own length out of the layout: a long name gets the space left
    // between colour and clock instead of widening the panel.
    row.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row.clock = recorder_controls::label({}, 15, true, std::nullopt, false);
    top->addWidget(row.colour);
    top->addWidget(row.name, 1);
    top->addWidget(row.clock);
    lines->addLayout(top);

    auto* bottom = new QHBoxLayout;
    row.periods = recorder_controls::label({}, 11.5, false, std::nullopt, false);
    const recorder_screen::RecControl minus =
        side == 1 ? recorder_screen::RecControl::considerMinusBlack : recorder_screen::RecControl::considerMinusWhite;
    row.minus = game_view_parts::gvBtn(u"考慮−1"_s, kSideRowsMinus, [this, minus] { _onPress(minus); });
    // Stays disabled until the first showRows supplies the real state.
    row.minus->setEnabled(false);
    bottom->addWidget(row.periods, 1);
    bottom->addWidget(row.minus);
    lines->addLayout(bottom);
    return row;
}

void RecorderSideRows::showRows(const RecSideRow& black, const RecSideRow& white)
{
    _show(_rows[0], black);
    _show(_rows[1], white);
}

const RecSideRow& RecorderSideRows::shown(int side) const
{
    // Before the first showRows there is nothing to refer to, so a static empty row keeps the
    // returned reference valid.
    static const RecSideRow none{};
    const Row& row = _rows[side == 1 ? 0 : 1];
    return row.shown ? *row.shown : none;
}

void RecorderSideRows::_show(Row& row, const RecSideRow& v)
{
    // An empty shown never equals v, so the first call gets past this test and, with old empty,
    // fills every part.
    if (row.shown == v)
        return;
    const std::optional<RecSideRow> old = std::exchange(row.shown, v);
    // Background and bold name both follow toMove, so they change together. When only the clock
    // goes from 0:31 to 0:30, this block is skipped and just the clock's text is set.
    if (!old || old->toMove != v.toMove) {
        sideRowsColour(row.box, QPalette::Window, v.toMove ? recorder_screen::kRecCream : recorder_screen::kRecWhite);
        QFont font = row.name->font();
        font.setBold(v.toMove);
        row.name->setFont(font);
    }
    if (!old || old->colour != v.colour)
        row.colour->setText(v.colour);
    if (!old || old->name != v.name)
        row.name->setText(v.name);
    if (!old || old->clock != v.clock)
        row.clock->setText(v.clock);
    if (!old || old->clockRed != v.clockRed)
        sideRowsColour(row.clock, QPalette::WindowText, v.clockRed ? recorder_screen::kRecRed : recorder_screen::kRecDark);
    if (!old || old->periods != v.periods)
        row.periods->setText(u"考慮 残り"_s + QString::number(v.periods) + u"回"_s);
    if (!old || old->minus.enabled != v.minus.enabled)
        row.minus->setEnabled(v.minus.enabled);
}
