/*
 * Runs the flows behind the schedule tab, from a press to the server's answer. Each public method
 * takes the state's flow lock first, so each early return after that has to call endFlow. Dialog
 * values sit in shared holders that the content edits and the closing handler reads, since the
 * handler runs after the opening method has returned. Requests go through the state's operate, and
 * the lock is released once it has finished, whether it succeeded or not. Booking goes one step
 * further and reads the home again before letting go.
 */
#include "ui/lesson/lesson_schedule_flows.h"

#include "net/lesson/kv_lesson_client.h"
#include "ui/frame/kv_dialog.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_reserve_dialog.h"
#include "ui/lesson/lesson_slot_dialogs.h"
#include "util/async/clock.h"
#include "util/lesson/lesson_dialog_starts.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_rules.h"
#include "util/store/handi_store_stub.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Yes only for a real true: a failed outcome, a dialog closed without an answer and the declining
// button all give false.
bool answeredYes(const Outcome<std::optional<bool>>& o)
{
    return o.ok() && o.value().value_or(false);
}

// The key under which the handicap choices are kept on this device, so accounts do not share them.
QString userIdOf(const LessonScreen227State& st)
{
    return QString::number(st._homeNum("userid"));
}

// Narrows to int without wrapping: -5 becomes 0, and 3000000000 becomes 2147483647.
int clampedInt(qint64 n)
{
    return int(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}

}  // namespace

// Without a page, a window 80 wider than the preferred width is assumed: for 520 it passes 600.
int LessonFlowHost::dialogWidth(int preferred) const
{
    return LessonScreen227State::_dlgWidth(page ? page->window()->width() : preferred + 80, preferred);
}

LessonScheduleFlows::LessonScheduleFlows(LessonFlowHost host, LessonCardPage cardPage, QObject* parent)
    : QObject(parent), _host(std::move(host)), _cardPage(std::move(cardPage))
{
}

// Opens the booking dialog for a slot and, on yes, sends the booking. The lock is held through the
// dialog, the request and the home read that follows a success.
void LessonScheduleFlows::_openReserve(const Json& slot)
{
    LessonScreen227State& st = *_host.st;
    if (!st.beginFlow())
        return;
    // A slot without any choice of minutes cannot be booked, so the flow stops before a dialog is
    // built.
    if (lesson_logic_227::slotMinuteChoices(slot).isEmpty()) {
        st._say(QStringLiteral("指導枠をお選びください。"));
        st.endFlow();
        return;
    }
    const QString userId = userIdOf(st);
    // The loader captures userId by reference, which holds only because it is used during this
    // call; it must not be stored. It widens the stored int to qint64 and passes on "nothing
    // stored" as an empty optional.
    auto values = std::make_shared<lesson_screen_227::LessonReserveValues>(
        lesson_screen_227::lessonReserveStart(slot, st._cond, st._reserves, [&userId]() -> std::optional<qint64> {
            const std::optional<int> n = handi_store_stub::loadHandiDown(userId);
            return n ? std::optional<qint64>(*n) : std::nullopt;
        }));
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("指導対局のお申し込み"), KvDialog::Outside::closes);
    // Stays empty when there is no card page, which the dialog's constructor allows for.
    std::function<void()> openCard;
    if (_cardPage)
        openCard = [this] { _host.st->_openCardPage(_cardPage); };
    auto* content = new LessonReserveDialog(st, slot, values, openCard, _host.dialogWidth(560));
    content->setObjectName(QStringLiteral("reserveDialog"));
    dialog->setContent(content);
    dialog->addButton(QStringLiteral("やめる"), false);
    dialog->addButton(QStringLiteral("この内容で申し込む"), true, KvDialog::Button::filled);
    // The repaint hook sits in the state and could outlast the content, so it holds a QPointer and
    // does nothing once the widget is gone.
    QPointer<LessonReserveDialog> shown(content);
    st._dialogRepaint = [shown] {
        if (shown)
            shown->_paint();
    };
    const auto chosen = values;
    dialog->open(_host.page).onDone(&st, [this, slot, chosen, userId](const Outcome<std::optional<bool>>& o) {
        LessonScreen227State& st = *_host.st;
        // Cleared before anything else, on yes and no alike, so the state keeps no hook to a
        // closed dialog.
        st._dialogRepaint = nullptr;
        if (!answeredYes(o) || !st._shown()) {
            st.endFlow();
            return;
        }
        // A copy fixes the values for the request and for what is saved after it.
        const lesson_screen_227::LessonReserveValues v = *chosen;
        const qint64 slotId = lesson_screen_227::lessonNum(slot, "slot_id");
        // The outcome of operate carries no value, so this flag tells the last step whether the
        // server accepted the booking.
        auto booked = std::make_shared<bool>(false);
        st.operate([v, slotId](KvLessonClient& c) { return c.reserve(clampedInt(v.minutes), slotId, v.withComment); },
                   [this, v, userId, booked](const KvLessonAnswer& a) {
                       if (!a.ok())
                           return;
                       *booked = true;
                       // Saved only after the booking is accepted, so a refused or abandoned
                       // dialog leaves the stored handicap as it was.
                       handi_store_stub::saveHandiDown(userId, v.storedStones());
                       _host.st->_pickSlotId.reset();
                   })
            .onDone(&st, [this, booked](const Outcome<std::monostate>&) {
                LessonScreen227State& st = *_host.st;
                if (!*booked || !st._shown()) {
                    st.endFlow();
                    return;
                }
                // The lock is kept until the home has been read again, so the next press starts
                // from the state after the booking. endFlow follows even when that read fails.
                st._refreshHome().onDone(&st, [this](const Outcome<std::monostate>&) { _host.st->endFlow(); });
            });
    });
}

// Called by _openSlotAdd with the lock already held, and ends that flow itself when the dialog
// closes.
void LessonScheduleFlows::_condWarn()
{
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("指導対局の設定"), KvDialog::Outside::closes);
    auto* content = new QWidget;
    content->setFixedWidth(_host.dialogWidth(430));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lesson_kit::note(QStringLiteral("先に［指導対局の条件］をお決めください。"), 12.5, true));
    column->addWidget(lesson_kit::note(
        QStringLiteral("お作りになる指導枠の 基本料金・10分単価・解説料 は、［指導対局の条件］でお決めになった金額を使います。\nまだお決めでないため、指導枠をお作りいただけません。"),
        12));
    dialog->setContent(content);
    dialog->addButton(QStringLiteral("閉じる"), false);
    dialog->addButton(QStringLiteral("条件を決める"), true, KvDialog::Button::filled);
    dialog->open(_host.page).onDone(_host.st, [this](const Outcome<std::optional<bool>>& o) {
        LessonScreen227State& st = *_host.st;
        // Released before the answer is looked at, because neither answer sends a request; a yes
        // only changes the tab.
        st.endFlow();
        if (answeredYes(o) && st._shown()) {
            // The conditions tab, keeping the message bar.
            st._tab = 2;
            st._changed();
        }
    });
}

// Opens the dialog for a new slot, provided the teacher's terms are set and the home offers
// choices. Missing terms lead to _condWarn, which takes over the lock.
void LessonScheduleFlows::_openSlotAdd()
{
    LessonScreen227State& st = *_host.st;
    if (!st.beginFlow())
        return;
    // Tested before the lists, so a teacher without terms is led to the conditions tab and does
    // not get the general failure text.
    if (!st._cond) {
        _condWarn();
        return;
    }
    const QList<qint64> minutes = st._homeInts("minutes_list");
    // One empty list out of the three is enough to stop. The minutes are kept in a variable
    // because the starting values need them too.
    if (minutes.isEmpty() || st._homeInts("fee_base_list").isEmpty() || st._homeInts("fee_10min_list").isEmpty()) {
        st._say(KvLessonAnswer::failureText());
        st.endFlow();
        return;
    }
    auto values = std::make_shared<lesson_screen_227::LessonSlotAddValues>(
        lesson_screen_227::lessonSlotAddStart(Clock::current().now(), st._cond, st._slots, minutes));
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("指導対局の枠を作る"), KvDialog::Outside::closes);
    auto* content = new LessonSlotAddDialog(values, _host.dialogWidth(520));
    content->setObjectName(QStringLiteral("slotAddDialog"));
    dialog->setContent(content);
    dialog->addButton(QStringLiteral("やめる"), false);
    dialog->addButton(QStringLiteral("この指導枠を作る"), true, KvDialog::Button::filled);
    dialog->open(_host.page).onDone(&st, [this, values](const Outcome<std::optional<bool>>& o) {
        LessonScreen227State& st = *_host.st;
        if (!answeredYes(o) || !st._shown()) {
            st.endFlow();
            return;
        }
        const lesson_screen_227::LessonSlotAddValues v = *values;
        KvLessonTerms terms;
        // Capacity and minutes are narrowed to int through the clamp, while the fees are passed on
        // as they are.
        terms.capacity = clampedInt(v.capacity);
        terms.minutes = clampedInt(v.minutes);
        terms.feeBase = v.feeBase;
        terms.feePer10min = v.feePer10;
        terms.feeComment = v.feeComment;
        terms.handiDownOk = v.handiOk;
        // Read before the request goes out, so the choice is saved for the account that made the
        // slot even if the home changes meanwhile.
        const QString userId = userIdOf(st);
        st.operate([v, terms](KvLessonClient& c) { return c.slotAdd(v.date, v.time, terms); },
                   [userId, handiOk = v.handiOk](const KvLessonAnswer& a) {
                       if (a.ok())
                           handi_store_stub::saveHandiDownPro(userId, handiOk);
                   })
            .onDone(&st, [this](const Outcome<std::monostate>&) { _host.st->endFlow(); });
    });
}

// Asks before ending the day's reception for a slot, then sends the slot's id alone.
void LessonScheduleFlows::_askSlotClose(const Json& slot)
{
    LessonScreen227State& st = *_host.st;
    if (!st.beginFlow())
        return;
    // The number waiting only shapes the question. It is taken from the slot as it stood at the
    // press and is not sent along.
    const qint64 waiting = lesson_logic_227::lessonSlotWaiting(slot);
    const qint64 slotId = lesson_screen_227::lessonNum(slot, "slot_id");
    _host.ask(QStringLiteral("本日の受付を終える"), lesson_logic_227::lessonSlotLine(slot) + QStringLiteral("\n\n")
                                                   + lesson_logic_227::lessonSlotCloseAskBody(waiting))
        .onDone(&st, [this, slotId](const Outcome<bool>& o) {
            LessonScreen227State& st = *_host.st;
            if (!o.ok() || !o.value() || !st._shown()) {
                st.endFlow();
                return;
            }
            st.operate([slotId](KvLessonClient& c) { return c.slotClose(slotId); })
                .onDone(&st, [this](const Outcome<std::monostate>&) { _host.st->endFlow(); });
        });
}

// Asks for a reason and a note, then cancels the slot. The values are read from their holder only
// after a yes.
void LessonScheduleFlows::_askSlotCancel(const Json& slot)
{
    LessonScreen227State& st = *_host.st;
    if (!st.beginFlow())
        return;
    auto values = std::make_shared<LessonSlotCancelDialog::Values>();
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("この指導枠を取り消しますか"), KvDialog::Outside::closes);
    // "はい" waits for a reason.
    auto yes = std::make_shared<QPointer<QPushButton>>();
    // The callback is made before the "はい" button, so it looks the button up through the holder at
    // each call and skips it while that is null.
    auto* content = new LessonSlotCancelDialog(
        slot, st._homeStrs("cancel_reason_list"), values,
        [yes](bool ready) {
            if (*yes)
                (*yes)->setEnabled(ready);
        },
        _host.dialogWidth(460));
    content->setObjectName(QStringLiteral("slotCancelDialog"));
    dialog->setContent(content);
    dialog->addButton(QStringLiteral("いいえ"), false);
    *yes = dialog->addButton(QStringLiteral("はい"), true, KvDialog::Button::filled);
    // Painted last, once the holder has its button, so a readiness report from this first paint
    // can reach it.
    content->_paint();
    const qint64 slotId = lesson_screen_227::lessonNum(slot, "slot_id");
    dialog->open(_host.page).onDone(&st, [this, values, slotId](const Outcome<std::optional<bool>>& o) {
        LessonScreen227State& st = *_host.st;
        if (!answeredYes(o) || !st._shown()) {
            st.endFlow();
            return;
        }
        // Blanks around the note are dropped, so a note of spaces alone is sent as empty. A reason
        // left unset also goes out as an empty string.
        const QString note = values->note.trimmed();
        const QString reason = values->reason.value_or(QString());
        st.operate([slotId, note, reason](KvLessonClient& c) { return c.slotCancel(slotId, note, reason); })
            .onDone(&st, [this](const Outcome<std::monostate>&) { _host.st->endFlow(); });
    });
}
