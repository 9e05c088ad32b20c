#pragma once

#include "net/game/game_room_state.h"

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QVBoxLayout;

// The "情報" tab of the game room: the game's title and the two sides next to each other,
// black on the left, each with its name, its clock and its captures. The rows are built
// again only when the title, a name or the side to move changes; the clock cells take
// their new texts in place, so a clock's second repaints only the cells that changed.
class GameInfoPanel : public QWidget {
    Q_OBJECT
public:
    struct Side {
        QString name;
        GameRoomState::SideInfo info;
    };

    explicit GameInfoPanel(QWidget* parent = nullptr);

    void showGame(const QString& title, const Side& black, const Side& white);

    // The text of a value cell: row 0 持時間, 1 秒読み, 2 考慮回数, 3 ハマ; colour 1 or 2.
    QString valueText(int row, int colour) const;
    QString nameText(int colour) const;
    QString title() const { return _title; }
    // Times the rows were built.
    int builds() const { return _builds; }

private:
    static constexpr int kRows = 4;

    void _build(const QString& title, const Side& black, const Side& white);
    void _fill(QLabel* cell, const QString& text, bool running, bool warn);

    QVBoxLayout* _column;
    QString _title;
    std::array<QString, 2> _names;
    std::array<bool, 2> _running{false, false};
    std::array<QLabel*, 2> _nameCells{};
    std::array<std::array<QLabel*, 2>, kRows> _cells{};
    int _builds = 0;
};
