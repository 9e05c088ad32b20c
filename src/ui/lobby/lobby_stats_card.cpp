/*
 * Paints a table of two rows and nine columns directly, without child widgets. The setters store
 * their data and ask for a repaint, and paintEvent draws from it. The size hints and the painting
 * share rowHeight, so the fixed height follows the font.
 */
#include "ui/lobby/lobby_stats_card.h"

#include "ui/lobby/lobby_kit.h"

#include <QPainter>

namespace {

// The shares add up to 10, so at the hinted width of 540 the first column gets about 107 pixels
// and the others about 54.
const QList<int> kStatsFlex = {2, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr quint32 kStatsBorder = 0xFFBDBDBD;
constexpr quint32 kStatsText = 0xFF212121;
constexpr qreal kStatsPoints = 10;

}  // namespace

LobbyStatsCard::LobbyStatsCard(QWidget* parent)
    : QWidget(parent), _labels(QStringLiteral("公開名/段級位/階級/勝/敗/持碁/総勝/総敗/総持碁").split(u'/'))
{
    QFont font = this->font();
    font.setPointSizeF(kStatsPoints);
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LobbyStatsCard::setValues(const QStringList& values)
{
    if (values == _values)
        return;
    _values = values;
    update();
}

void LobbyStatsCard::setHeaderColour(quint32 argb)
{
    _headerColour = argb;
    update();
}

int LobbyStatsCard::rowHeight() const
{
    // A font height of 14 gives rows of 24 and a card of 50: two rows and one pixel of rim at top
    // and bottom.
    return fontMetrics().height() + 10;
}

QSize LobbyStatsCard::sizeHint() const
{
    return {540, 2 * rowHeight() + 2};
}

QSize LobbyStatsCard::minimumSizeHint() const
{
    return {180, 2 * rowHeight() + 2};
}

void LobbyStatsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), Qt::white);
    const int rowH = rowHeight();
    const QList<int> edges = lobby_kit::flexEdges(area.width(), kStatsFlex);
    QFont bold = font();
    bold.setBold(true);
    for (int line = 0; line < 2; ++line) {
        const int top = area.top() + line * rowH;
        if (line == 0)
            painter.fillRect(QRect(area.left(), top, area.width(), rowH), lobby_kit::colour(_headerColour));
        for (qsizetype i = 0; i + 1 < edges.size(); ++i) {
            const QRect cell(area.left() + edges.at(i), top, edges.at(i + 1) - edges.at(i), rowH);
            // value() gives an empty string past the end, so a short list leaves blank cells.
            const QString text = line == 0 ? _labels.value(i) : _values.value(i);
            // The headers and the member's name in bold.
            painter.setFont(line == 0 || i == 0 ? bold : font());
            painter.setPen(lobby_kit::colour(kStatsText));
            const QFontMetrics metrics(painter.font());
            // The 4 pixels taken off the elided width match the margins of 2 on each side.
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                             metrics.elidedText(text, Qt::ElideRight, cell.width() - 4));
            painter.setPen(lobby_kit::colour(kStatsBorder));
            // A one-pixel pen draws a rectangle one pixel wider and taller than its size, hence
            // the reduction.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
    painter.setPen(lobby_kit::colour(kStatsBorder));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
