#pragma once

#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LessonScreen227State;
class QObject;
class QWidget;

// The schedule tab (日程と条件) of the lesson screen: the month bar, the buttons of the
// member or the teacher, the picked line, the teachers' notice and the month's slots.
namespace lesson_schedule_tab {

// What the tab's buttons open, each given the picked slot where it needs one.
struct ScheduleActions {
    std::function<void(const Json& slot)> reserve;
    std::function<void()> slotAdd;
    std::function<void(const Json& slot)> slotClose;
    std::function<void(const Json& slot)> slotCancel;
};

// "◀ 前の月", the month's title, "次の月 ▶"; also the head of the reservations tab.
QWidget* _monthBar(LessonScreen227State& st);
QWidget* _tabSchedule(LessonScreen227State& st, const ScheduleActions& actions);
// The texts of a slot's line for a teacher or a member, at `now`.
QStringList _slotCells(const Json& slot, bool pro, const QDateTime& now);

// A month's slot rows with the texts and ids of their lines, made once: a month may hold
// thousands of rows, and the tab is drawn again at every change. A teacher's line holds a
// state that depends on the time; it is made again with each drawing.
struct SlotTable {
    QList<Json> rows;
    bool pro = false;
    QList<QStringList> cells;
    QList<qint64> ids;
};
// The table of `rows`, made a share of rows a turn on `context`'s thread.
Pending<std::shared_ptr<const SlotTable>> slotTableInTurns(QList<Json> rows, bool pro, QObject* context);
// One line of the teachers' notice with its key phrases in red bold.
QWidget* _proNoticeLine(const QString& line);

}  // namespace lesson_schedule_tab
