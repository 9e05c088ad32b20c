#include "ui/game/game_info_panel.h"

#include "ui/game/game_view_parts.h"

#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kInfoRunningBg = 0xFFFFF8E1;
constexpr quint32 kInfoWarn = 0xFFF44336;
constexpr quint32 kInfoLabelGrey = 0xFF616161;

const char16_t* const kInfoRowLabels[] = {u"持時間", u"秒読み", u"考慮回数", u"ハマ"};

QString infoValue(const GameRoomState::SideInfo& info, int row)
{
    switch (row) {
    case 0:
        return info.mainText;
    case 1:
        return info.byoText;
    case 2:
        return info.periodsText;
    default:
        return info.capsText;
    }
}

}  // namespace

GameInfoPanel::GameInfoPanel(QWidget* parent) : QWidget(parent)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GameInfoPanel::showGame(const QString& title, const Side& black, const Side& white)
{
    if (_builds == 0 || title != _title || black.name != _names[0] || white.name != _names[1]
        || black.info.running != _running[0] || white.info.running != _running[1])
        _build(title, black, white);
    for (int row = 0; row < kRows; ++row) {
        for (int c = 0; c < 2; ++c) {
            const GameRoomState::SideInfo& info = c == 0 ? black.info : white.info;
            _fill(_cells[row][c], infoValue(info, row), info.running, row < 2 && info.warn);
        }
    }
}

void GameInfoPanel::_fill(QLabel* cell, const QString& text, bool running, bool warn)
{
    if (cell->text() != text)
        cell->setText(text);
    if (cell->font().bold() != running) {
        QFont font = cell->font();
        font.setBold(running);
        cell->setFont(font);
    }
    const QColor colour = warn ? QColor::fromRgba(kInfoWarn) : palette().color(QPalette::WindowText);
    if (cell->palette().color(QPalette::WindowText) != colour) {
        QPalette p = cell->palette();
        p.setColor(QPalette::WindowText, colour);
        cell->setPalette(p);
    }
}

void GameInfoPanel::_build(const QString& title, const Side& black, const Side& white)
{
    ++_builds;
    _title = title;
    _names = {black.name, white.name};
    _running = {black.info.running, white.info.running};
    while (QLayoutItem* item = _column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    using namespace game_view_parts;
    const auto cellBg = [](bool running) { return running ? std::optional<quint32>(kInfoRunningBg) : std::nullopt; };

    _column->addWidget(gvRow(gvText(u"黒"_s, true), title, gvText(u"白"_s, true)));
    // The title cell is bold; gvRow writes its centre plainly.
    if (auto* centre = _column->itemAt(0)->widget()->findChildren<QLabel*>().value(1)) {
        QFont font = centre->font();
        font.setBold(true);
        centre->setFont(font);
    }
    _nameCells = {gvText(black.name, true), gvText(white.name, true)};
    _column->addWidget(gvRow(_nameCells[0], QString(), _nameCells[1], cellBg(black.info.running),
                             cellBg(white.info.running)));
    for (int row = 0; row < kRows; ++row) {
        _cells[row] = {gvText(QString()), gvText(QString())};
        QWidget* line = gvRow(_cells[row][0], QString::fromUtf16(kInfoRowLabels[row]), _cells[row][1]);
        if (auto* label = line->findChildren<QLabel*>().value(1)) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor::fromRgba(kInfoLabelGrey));
            label->setPalette(p);
        }
        _column->addWidget(line);
    }
}

QString GameInfoPanel::valueText(int row, int colour) const
{
    if (row < 0 || row >= kRows || (colour != 1 && colour != 2) || !_cells[row][colour - 1])
        return {};
    return _cells[row][colour - 1]->text();
}

QString GameInfoPanel::nameText(int colour) const
{
    if ((colour != 1 && colour != 2) || !_nameCells[colour - 1])
        return {};
    return _nameCells[colour - 1]->text();
}
