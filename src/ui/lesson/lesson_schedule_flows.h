#pragma once

#include "ui/lesson/lesson_screen_state.h"
#include "util/json/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// What the lesson screen's flows need of it: the state, the page their dialogs open over,
// and its yes/no question.
struct LessonFlowHost {
    LessonScreen227State* st = nullptr;
    QPointer<QWidget> page;
    std::function<Pending<bool>(const QString& title, const QString& body)> ask;

    // A dialog's content width for the preferred width.
    int dialogWidth(int preferred) const;
};

// The flows of the schedule tab: a member's booking (with the card page) and a teacher's
// new slot, closing and cancelling. Each press runs at most one request: the flow holds
// the state's lock from the press to its answer.
class LessonScheduleFlows : public QObject {
    Q_OBJECT
public:
    LessonScheduleFlows(LessonFlowHost host, LessonCardPage cardPage, QObject* parent = nullptr);

    void _openReserve(const Json& slot);
    void _openSlotAdd();
    void _askSlotClose(const Json& slot);
    void _askSlotCancel(const Json& slot);

private:
    void _condWarn();

    LessonFlowHost _host;
    LessonCardPage _cardPage;
};
