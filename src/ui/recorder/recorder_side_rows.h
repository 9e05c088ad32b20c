#pragma once

#include "net/game/recorder_state.h"

#include <QFrame>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Black's and white's rows of the recorder's panel in one bordered box: the colour word,
// the name, the clock and the consideration periods left with the 考慮−1 button. The
// rows stay; showing new values changes only what differs.
class RecorderSideRows : public QFrame {
    Q_OBJECT
public:
    explicit RecorderSideRows(std::function<void(recorder_screen::RecControl)> onPress, QWidget* parent = nullptr);

    void showRows(const recorder_screen::RecSideRow& black, const recorder_screen::RecSideRow& white);
    const recorder_screen::RecSideRow& shown(int side) const;

private:
    struct Row {
        QWidget* box = nullptr;
        QLabel* colour = nullptr;
        QLabel* name = nullptr;
        QLabel* clock = nullptr;
        QLabel* periods = nullptr;
        QPushButton* minus = nullptr;
        std::optional<recorder_screen::RecSideRow> shown;
    };

    Row _make(int side);
    void _show(Row& row, const recorder_screen::RecSideRow& values);

    std::function<void(recorder_screen::RecControl)> _onPress;
    std::array<Row, 2> _rows;
};
