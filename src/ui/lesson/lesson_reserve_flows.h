#pragma once

#include "ui/lesson/lesson_schedule_flows.h"
#include "util/json/json.h"

#include <QObject>
#include <QString>

// The flows of the reservations tab: a member moves a booking, cancels it when no slot
// will do, or takes a refund when the teacher cancelled the slot. Each press runs at most
// one operation: the flow holds the state's lock from the press to its answer.
class LessonReserveFlows : public QObject {
    Q_OBJECT
public:
    explicit LessonReserveFlows(LessonFlowHost host, QObject* parent = nullptr);

    void _openMove(const Json& reservation);
    void _askRefund(const Json& reservation);

private:
    // Runs inside a flow already begun, and ends it.
    void _openNoTargetCancel(const Json& reservation, const QString& text);
    void _moveDialog(const Json& reservation, const QList<Json>& offered, bool cancelOffered, const QString& text);

    LessonFlowHost _host;
};
