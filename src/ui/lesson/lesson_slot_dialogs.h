#pragma once

#include "util/json/json.h"
#include "util/lesson/lesson_dialog_starts.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// The contents of a teacher's slot dialogs. Each keeps its values in a holder that its
// flow shares, and draws itself again after every choice.

// 指導対局の枠を作る: day, time, boards, the longest time, the fixed fees and the
// reduction, in a scrolling column.
class LessonSlotAddDialog : public QWidget {
    Q_OBJECT
public:
    LessonSlotAddDialog(std::shared_ptr<lesson_screen_227::LessonSlotAddValues> values, int width);
    void _paint();

private:
    std::shared_ptr<lesson_screen_227::LessonSlotAddValues> _values;
    QVBoxLayout* _rows = nullptr;
    QScrollArea* _slotAddScroll = nullptr;
};

// この指導枠を取り消しますか: the slot, what the cancellation does, the reason and, for
// "その他", a note. The note keeps its text while another reason hides it.
class LessonSlotCancelDialog : public QWidget {
    Q_OBJECT
public:
    struct Values {
        std::optional<QString> reason;
        QString note;
    };
    // `onReady` is told, at every repaint, whether a reason is chosen.
    LessonSlotCancelDialog(Json slot, QStringList reasons, std::shared_ptr<Values> values,
                           std::function<void(bool)> onReady, int width);
    void _paint();

private:
    Json _slot;
    QStringList _reasons;
    std::shared_ptr<Values> _values;
    std::function<void(bool)> _onReady;
    QVBoxLayout* _rows = nullptr;
};

// The boxed, bold display of a value the dialog does not let the teacher choose.
QWidget* _fixedText(const QString& text);
