#pragma once

#include "net/game/game_room_state.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;
class QVBoxLayout;

// The "情報" tab of the game room: the game's title and the two sides next to each other,
// black on the left: the names with their seat marks, and per side the rank, the clocks,
// the remaining count, the disconnection allowance and the captures. The rows are built
// again only when the title, the time method or a name cell changes; the value cells take
// their new texts in place, so a clock's second repaints only the cells that changed, and
// the side to move takes its colours in place at every move.
class GameInfoPanel : public QWidget {
    Q_OBJECT
public:
    struct Side {
        QString name;
        QString rank;
        GameRoomState::SideInfo info;
    };
    struct View {
        QString title;
        QString status;  // the game's status, for the stage of a relay title
        bool nhk = false;
        Side black;
        Side white;
    };

    explicit GameInfoPanel(QWidget* parent = nullptr);

    void showGame(const View& view);

    // The labels of the six value rows for the time method.
    static QStringList rowLabels(bool nhk);
    // The text of the value cell under `label` for colour 1 or 2; empty when there is none.
    QString valueText(const QString& label, int colour) const;
    // Its colour and weight.
    QColor valueColour(const QString& label, int colour) const;
    bool valueBold(const QString& label, int colour) const;
    QString nameText(int colour) const;
    // The name's label of colour 1 or 2; null before the first build.
    QLabel* nameCell(int colour) const { return colour == 1 || colour == 2 ? _nameCells[colour - 1] : nullptr; }
    QColor nameColour(int colour) const;
    QString seatText(int colour) const;
    QString title() const { return _view.title; }
    // The title as the cell shows it: a relay title with its stage's tag in place of
    // "【中継】".
    QString shownTitle() const;
    // Times the rows were built.
    int builds() const { return _builds; }

private:
    static constexpr int kRows = 6;

    void _build();
    void _fillValues();
    int _rowOf(const QString& label) const;

    QVBoxLayout* _column;
    View _view;
    QStringList _labels;
    QLabel* _titleCell = nullptr;
    std::array<QLabel*, 2> _nameCells{};
    std::array<QWidget*, 2> _nameBoxes{};  // the table cells around the names
    std::array<QLabel*, 2> _seatCells{};
    std::array<std::array<QLabel*, 2>, kRows> _cells{};
    int _builds = 0;
};
