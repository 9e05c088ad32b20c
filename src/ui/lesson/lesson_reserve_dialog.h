#pragma once

#include "util/json/json.h"
#include "util/lesson/lesson_dialog_starts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LessonScreen227State;
class QComboBox;
class QScrollArea;
class QVBoxLayout;

// The content of the reservation dialog (指導対局のお申し込み): the price of what is
// chosen, the carry-over and card notes, and the choices of time, comment and handicap
// reduction in a scrolling area. It keeps its slot and values from its opening; the home
// (card state, notice) and the carry-over are read at each repaint, so a home read during
// the card poll shows in the open dialog. A repaint draws the head again and the rows only
// when what they show of the home changed: a choice already stands in its own control, and
// rebuilding every control per choice cost most of a frame.
class LessonReserveDialog : public QWidget {
    Q_OBJECT
public:
    // `openCard` runs the card page; empty when the screen has no card-page callback.
    // The values live in a holder the flow shares, so they outlast the dialog.
    LessonReserveDialog(LessonScreen227State& st, Json slot,
                        std::shared_ptr<lesson_screen_227::LessonReserveValues> values, std::function<void()> openCard,
                        int width);

    // Draws the dialog again from its values and the state.
    void _paint();

private:
    void _paintRows(bool cardButton, const QString& notice);

    QPointer<LessonScreen227State> _st;
    Json _slot;
    std::shared_ptr<lesson_screen_227::LessonReserveValues> _values;
    std::function<void()> _openCard;
    QVBoxLayout* _head = nullptr;
    QVBoxLayout* _rows = nullptr;
    QScrollArea* _reserveScroll = nullptr;
    QPointer<QComboBox> _stones;
    // What the rows show of the home: the card button and the notice; none before the first.
    std::optional<std::pair<bool, QString>> _rowsShown;
};
