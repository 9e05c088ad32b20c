/*
 * Shows both players' names, seats, ranks, clocks and counts in rows, with black at the left and
 * white at the right. showGame stores the view, rebuilds the widgets only when the title, names,
 * seats or row layout changed, and then rewrites the values in place, so a running clock does not
 * recreate labels. Both steps read the stored view and rely on the same row order. The reading
 * methods at the end report what the cells hold, with 1 for black and 2 for white.
 */
#include "ui/game/game_info_panel.h"

#include "ui/game/game_view_parts.h"
#include "util/game/relay_stage_321.h"

#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kInfoRunningBg = 0xFFFFF8E1;
constexpr quint32 kInfoRed = 0xFFF44336;
constexpr quint32 kInfoLabelGrey = 0xFF616161;
constexpr qreal kInfoSize = 11.5;

// The title cell: one centred line in bold, a relay title with its stage's tag first,
// cut with an ellipsis when it does not fit.
class InfoTitleLabel : public QLabel {
public:
    InfoTitleLabel(const QString& title, const QString& status)
    {
        setTextFormat(Qt::PlainText);
        // Together with the zero minimum width below, this keeps a long title from widening the
        // panel; paintEvent cuts the text instead.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QFont bold = font();
        bold.setPointSizeF(kInfoSize);
        bold.setBold(true);
        setFont(bold);
        if (relay_stage_321::isRelayTitle(title)) {
            _tag = relay_stage_321::relayTag(relay_stage_321::relayStageOfStatus(status));
            _rest = relay_stage_321::relayTitleRest(title);
        } else {
            _rest = title;
        }
        // paintEvent draws the two parts itself; the joined text is kept for the label's size hint
        // and for shownTitle.
        setText((_tag ? _tag->text : QString()) + _rest);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // The tag and the rest are centred as one piece. In an area 200 wide with a tag of 40, the
    // rest may take 160; if it needs only 100, the total is 140 and drawing starts 30 from the
    // left. The tag itself is not elided.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QFontMetrics metrics(font());
        QFont tagFont = font();
        if (_tag)
            tagFont.setBold(_tag->bold || font().bold());
        const QFontMetrics tagMetrics(tagFont);
        const int tagWidth = _tag ? tagMetrics.horizontalAdvance(_tag->text) : 0;
        const QString rest = metrics.elidedText(_rest, Qt::ElideRight, std::max(0, area.width() - tagWidth));
        const int total = std::min(area.width(), tagWidth + metrics.horizontalAdvance(rest));
        int x = area.left() + (area.width() - total) / 2;
        if (_tag) {
            painter.setFont(tagFont);
            painter.setPen(QColor::fromRgba(_tag->colour));
            painter.drawText(QRect(x, area.top(), tagWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             _tag->text);
            x += tagWidth;
        }
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        // QRect::right() is left + width - 1, so the 1 is added back to reach the true edge.
        painter.drawText(QRect(x, area.top(), area.right() - x + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         rest);
    }

private:
    std::optional<relay_stage_321::RelayTag> _tag;
    QString _rest;
};

// Called for each value cell at every update, so the font and palette are set only when they
// differ, which spares needless layout and repainting.
void infoPaint(QLabel* label, const QColor& colour, bool bold)
{
    if (label->font().bold() != bold) {
        QFont font = label->font();
        font.setBold(bold);
        label->setFont(font);
    }
    if (label->palette().color(QPalette::WindowText) != colour) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
}

std::optional<quint32> infoNameBackground(bool running)
{
    return running ? std::optional<quint32>(kInfoRunningBg) : std::nullopt;
}

// The structure a build depends on: what changes labels and name cells. The side to
// move, which changes at every move, only colours cells.
bool infoSameFrame(const GameInfoPanel::View& a, const GameInfoPanel::View& b)
{
    // Ranks, times and counts are left out on purpose: _fillValues rewrites them at every call,
    // without a build. Anything _build alone puts into a widget has to be compared here, or a
    // change to it would stay unseen.
    const auto side = [](const GameInfoPanel::Side& x, const GameInfoPanel::Side& y) {
        return x.name == y.name && x.info.nameColor == y.info.nameColor && x.info.seatText == y.info.seatText
            && x.info.seatColor == y.info.seatColor;
    };
    // The status matters only through its stage, which selects the tag; two statuses of the same
    // stage need no new title.
    return a.title == b.title && a.nhk == b.nhk
        && relay_stage_321::relayStageOfStatus(a.status) == relay_stage_321::relayStageOfStatus(b.status)
        && side(a.black, b.black) && side(a.white, b.white);
}

}  // namespace

GameInfoPanel::GameInfoPanel(QWidget* parent) : QWidget(parent)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The order here must match `values` in _fillValues, which pairs them by row index. The texts also
// serve as keys, for the red marking and for _rowOf, so a changed label must be changed there too.
QStringList GameInfoPanel::rowLabels(bool nhk)
{
    if (nhk)
        return {u"段級位"_s, u"秒読み"_s, u"考慮時間"_s, u"考慮回数"_s, u"断線時間"_s, u"ハマ"_s};
    return {u"段級位"_s, u"持時間"_s, u"秒読み"_s, u"考慮回数"_s, u"断線時間"_s, u"ハマ"_s};
}

void GameInfoPanel::showGame(const View& view)
{
    // The comparison needs the previous view, so it comes before the assignment. With no build yet
    // there are no cells to fill, and the first call builds whatever the view holds.
    const bool rebuild = _builds == 0 || !infoSameFrame(view, _view);
    _view = view;
    if (rebuild)
        _build();
    _fillValues();
}

void GameInfoPanel::_fillValues()
{
    const QColor plain = palette().color(QPalette::WindowText);
    for (int c = 0; c < 2; ++c) {
        const Side& side = c == 0 ? _view.black : _view.white;
        const GameRoomState::SideInfo& info = side.info;
        game_view_parts::gvSetCellBackground(_nameBoxes[c], infoNameBackground(info.running));
        // Rows 1 and 2 depend on the layout: byoText and thinkText with `nhk`, mainText and
        // byoText without. The other four are the same in both.
        const QStringList values{side.rank,       _view.nhk ? info.byoText : info.mainText,
                                 _view.nhk ? info.thinkText : info.byoText, info.periodsText, info.discText,
                                 info.capsText};
        for (int row = 0; row < kRows; ++row) {
            QLabel* cell = _cells[row][c];
            if (cell->text() != values[row])
                cell->setText(values[row]);
            const QString& label = _labels[row];
            // `offline` reddens the disconnection row alone. `warn` reddens both the main time and
            // the byo-yomi row in the ordinary layout, but only the byo-yomi row with `nhk`, which
            // has no main time row.
            const bool red = (label == u"断線時間"_s && info.offline)
                || ((label == u"秒読み"_s || label == u"持時間"_s) && info.warn);
            infoPaint(cell, red ? QColor::fromRgba(kInfoRed) : plain, info.running);
        }
    }
}

// Makes all rows anew from `_view`, which must be set before. Value cells are left empty here, so
// _fillValues has to follow.
void GameInfoPanel::_build()
{
    ++_builds;
    _labels = rowLabels(_view.nhk);
    // The old cells die here, while the name, seat and value pointers still refer to them; nothing
    // may read those until they are assigned again below.
    while (QLayoutItem* item = _column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    using namespace game_view_parts;

    QWidget* header = gvRow(gvText(u"黒"_s, true), QString(), gvText(u"白"_s, true));
    // The second label found in the row is its middle one; value(1) gives null if there is none,
    // and the title is then skipped.
    if (QLabel* centre = header->findChildren<QLabel*>().value(1)) {
        QLayout* cell = centre->parentWidget()->layout();
        _titleCell = new InfoTitleLabel(_view.title, _view.status);
        // replaceWidget hands back the old layout item, now owned by the caller, and leaves the
        // replaced widget alive, so each is deleted separately.
        delete cell->replaceWidget(centre, _titleCell);
        delete centre;
    }
    _column->addWidget(header);

    std::array<QWidget*, 2> names{};
    for (int c = 0; c < 2; ++c) {
        const Side& side = c == 0 ? _view.black : _view.white;
        auto* cell = new QWidget;
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        _nameCells[c] = gvText(side.name, true, side.info.nameColor);
        stack->addWidget(_nameCells[c]);
        _seatCells[c] = gvText(side.info.seatText, false, side.info.seatColor, 9);
        // A child hidden explicitly stays hidden when its row is shown at the end, so an empty
        // seat text takes no line.
        _seatCells[c]->setVisible(!side.info.seatText.isEmpty());
        stack->addWidget(_seatCells[c]);
        names[c] = cell;
    }
    // Their backgrounds follow the side to move (_fillValues).
    _column->addWidget(gvRow(names[0], QString(), names[1]));
    // The two lines fill their cells; each centres its own text.
    for (int c = 0; c < 2; ++c) {
        // The box around each name exists only once gvRow has placed it, so it is fetched
        // afterwards; _fillValues colours this box rather than the inner cell.
        _nameBoxes[c] = names[c]->parentWidget();
        _nameBoxes[c]->layout()->setAlignment(names[c], Qt::Alignment());
    }
    for (int row = 0; row < kRows; ++row) {
        _cells[row] = {gvText(QString()), gvText(QString())};
        QWidget* line = gvRow(_cells[row][0], _labels[row], _cells[row][1]);
        // As in the header, index 1 is the label between the two value cells.
        if (auto* label = line->findChildren<QLabel*>().value(1)) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor::fromRgba(kInfoLabelGrey));
            label->setPalette(p);
        }
        _column->addWidget(line);
    }
    // Rows put into a shown panel would otherwise be shown only from the event loop, and
    // until then the panel would measure as if it had none.
    for (int i = 0; i < _column->count(); ++i)
        _column->itemAt(i)->widget()->show();
}

// Gives -1 for a label the current layout lacks, such as 持時間 with `nhk`, and for every label
// before the first build; the callers test for it before indexing.
int GameInfoPanel::_rowOf(const QString& label) const
{
    return int(_labels.indexOf(label));
}

// `colour` is 1 or 2 and the column is colour - 1, so 2 reads white's cell. Any other number, or
// an unknown label, gives an empty string.
QString GameInfoPanel::valueText(const QString& label, int colour) const
{
    const int row = _rowOf(label);
    if (row < 0 || (colour != 1 && colour != 2) || !_cells[row][colour - 1])
        return {};
    return _cells[row][colour - 1]->text();
}

// Reads back the colour infoPaint left in the cell's palette; the QColor is invalid when there is
// no such cell.
QColor GameInfoPanel::valueColour(const QString& label, int colour) const
{
    const int row = _rowOf(label);
    if (row < 0 || (colour != 1 && colour != 2) || !_cells[row][colour - 1])
        return {};
    return _cells[row][colour - 1]->palette().color(QPalette::WindowText);
}

// Bold follows `running`, so it is the same for all values of one side.
bool GameInfoPanel::valueBold(const QString& label, int colour) const
{
    const int row = _rowOf(label);
    if (row < 0 || (colour != 1 && colour != 2) || !_cells[row][colour - 1])
        return false;
    return _cells[row][colour - 1]->font().bold();
}

// The full text with the tag, even where the painted title is cut with an ellipsis.
QString GameInfoPanel::shownTitle() const
{
    return _titleCell ? _titleCell->text() : QString();
}

QString GameInfoPanel::nameText(int colour) const
{
    if ((colour != 1 && colour != 2) || !_nameCells[colour - 1])
        return {};
    return _nameCells[colour - 1]->text();
}

QColor GameInfoPanel::nameColour(int colour) const
{
    if ((colour != 1 && colour != 2) || !_nameCells[colour - 1])
        return {};
    return _nameCells[colour - 1]->palette().color(QPalette::WindowText);
}

QString GameInfoPanel::seatText(int colour) const
{
    // isHidden rather than !isVisible: a seat line counts as shown even while the panel or its
    // window is not on screen.
    if ((colour != 1 && colour != 2) || !_seatCells[colour - 1] || _seatCells[colour - 1]->isHidden())
        return {};
    return _seatCells[colour - 1]->text();
}
