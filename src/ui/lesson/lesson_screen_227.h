#pragma once

#include "ui/frame/kv_page.h"
#include "ui/lesson/lesson_screen_state.h"
#include "util/async/pending.h"
#include "util/json/json.h"

#include <functional>
#include <optional>

class KvLessonClient;
class LessonReserveFlows;
class LessonScheduleFlows;
class QToolButton;
class QVBoxLayout;

// The page of the lesson service, 指導対局の設定: who the member is, four tabs and the
// message bar over the state of LessonScreen227State. The lobby pushes it with its lesson
// client, its lesson home and, for a member with a token, the card-page callback.
class LessonScreen227 : public KvPage {
    Q_OBJECT
public:
    using CardPage = LessonCardPage;

    LessonScreen227(KvLessonClient* client, Json home, CardPage cardPage = {}, QWidget* parent = nullptr);

    LessonScreen227State& state() { return *_state; }
    // The yes/no dialog; true only for "はい".
    Pending<bool> _ask(const QString& title, const QString& body);

protected:
    void onStart() override;
    void onClose() override;

private:
    void _rebuild();
    QWidget* _tabStrip();
    QWidget* _msgBar();
    QWidget* _tabCond();
    QWidget* _condMemberRows();
    QWidget* _condProRows();
    QWidget* _tabFees();

    LessonScreen227State* _state;
    LessonScheduleFlows* _scheduleFlows;
    LessonReserveFlows* _reserveFlows;
    QToolButton* _refresh = nullptr;
    QWidget* _column = nullptr;
    QVBoxLayout* _body = nullptr;
};
