/*
 * Takes a member's press on a booking through questions and dialogs to at most one changing
 * request. _openMove and _askRefund take the flow lock with beginFlow, and whichever step comes
 * last gives it back. The move path can pass through three stages, fetching the targets,
 * _moveDialog and _openNoTargetCancel, and the lock travels along with it. Changes go through the
 * state's operate, whose answer handler clears the picked booking only on success. Answers arrive
 * later, so their handlers fetch the state from _host again and check that the screen is still
 * shown before going on.
 */
#include "ui/lesson/lesson_reserve_flows.h"

#include "net/lesson/kv_lesson_client.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_theme.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_move_dialog.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_reserve_picks.h"
#include "util/lesson/lesson_screen_rules.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// How the move dialog closed.
enum MoveAnswer { moveNo = 0, moveYes = 1, moveCancelInstead = 2 };

// Marks cancelling in both dialogs: as the text colour in the move dialog, as the fill in the
// cancel dialog.
constexpr quint32 kFlowRed = 0xFFC62828;

// Replaces the button's own style sheet as a whole, so any later setStyleSheet on the same button
// has to repeat these rules.
void redText(QPushButton* button)
{
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; }").arg(kv_theme::css(kFlowRed)));
}

}  // namespace

// The state in the host is a bare pointer that each flow dereferences as it starts, so it must be
// set before the first press.
LessonReserveFlows::LessonReserveFlows(LessonFlowHost host, QObject* parent) : QObject(parent), _host(std::move(host))
{
}

// Asks the server where this booking may go, then picks one of four ends: a message about payment,
// the cancel dialog, a message that nothing is free, or the move dialog. The two dialogs take over
// the lock; the messages release it here.
void LessonReserveFlows::_openMove(const Json& reservation)
{
    LessonScreen227State& st = *_host.st;
    if (!st.beginFlow())
        return;
    // Busy covers only the fetch of the targets. It is lowered again before a dialog opens, while
    // the flow lock stays held.
    st._busy = true;
    st._changed();
    const qint64 reserveId = lesson_screen_227::lessonNum(reservation, "reserve_id");
    // With no client, an already resolved failure stands in, so the handler below needs no
    // separate branch for it.
    const Pending<KvLessonAnswer> asked =
        st.client() ? st.client()->moveTargets(reserveId) : Pending<KvLessonAnswer>::resolved(KvLessonAnswer::failure());
    // The reservation is captured by value, because the caller's reference may be gone by the time
    // the answer comes.
    asked.onDone(&st, [this, reservation](const Outcome<KvLessonAnswer>& o) {
        LessonScreen227State& st = *_host.st;
        if (!st._shown()) {
            st._inFlow = false;
            return;
        }
        st._busy = false;
        st._changed();
        const KvLessonAnswer answer = o.ok() ? o.value() : KvLessonAnswer::failure();
        if (!answer.ok()) {
            st._say(answer.error());
            st.endFlow();
            return;
        }
        const QList<Json> targets = answer.rows("move_slots");
        // Both lists are kept because their difference gives the reason. With two targets and none
        // offered, slots exist but this booking may not take them, so the payment message shows;
        // with no targets at all, the choice falls to cancelling or the plain message.
        const QList<Json> offered = lesson_screen_227::lessonMovePicksFor(reservation, targets);
        const bool cancelOffered = answer.intOf("move_cancel") == 1;
        const QString text = answer.textOf("move_text");
        if (offered.isEmpty() && !targets.isEmpty()) {
            st._say(QStringLiteral("このご予約は、お支払いがお済みでないため、お代の上がる指導枠へはお振り替えいただけません。"));
            st.endFlow();
        } else if (offered.isEmpty()) {
            // No endFlow here: the cancel dialog runs under the same lock and ends it.
            if (cancelOffered) {
                _openNoTargetCancel(reservation, text);
                return;
            }
            // The server's own text wins; the fixed sentence serves only when that is empty.
            st._say(!text.isEmpty() ? text
                                    : QStringLiteral("お振り替え先の指導枠が、いまはございません。\nご自分がいま入っている指導枠と、満席の指導枠は選べません。"));
            st.endFlow();
        } else {
            _moveDialog(reservation, offered, cancelOffered, text);
        }
    });
}

// Shows the offered slots under the lock taken by _openMove. Closing it ends the flow, sends the
// move, or passes the lock on to the cancel dialog.
void LessonReserveFlows::_moveDialog(const Json& reservation, const QList<Json>& offered, bool cancelOffered,
                                     const QString& text)
{
    LessonScreen227State& st = *_host.st;
    // Shared by the content and the closing handler, so the choice can still be read after the
    // dialog has closed. It stays empty until a slot is chosen.
    auto chosen = std::make_shared<std::optional<qint64>>();
    // The readiness callback is built before the button exists, so it reaches the button through
    // this holder, filled in further down. The QPointer turns null if the button is destroyed
    // first.
    auto yes = std::make_shared<QPointer<QPushButton>>();
    auto* dialog = new KvDialogOf<int>(QStringLiteral("別の指導枠へお振り替えします"), KvDialog::Outside::closes);
    auto* content = new LessonMoveDialog(
        reservation, offered, cancelOffered, chosen,
        [yes](bool ready) {
            if (*yes)
                (*yes)->setEnabled(ready);
        },
        _host.dialogWidth(520));
    content->setObjectName(QStringLiteral("moveDialog"));
    dialog->setContent(content);
    if (cancelOffered)
        redText(dialog->addButton(QStringLiteral("取り消す"), moveCancelInstead));
    dialog->addButton(QStringLiteral("やめる"), moveNo);
    *yes = dialog->addButton(QStringLiteral("はい"), moveYes, KvDialog::Button::filled);
    // Must come after the button is stored in the holder: a readiness report made earlier would
    // find a null pointer and be dropped.
    content->_paint();
    const qint64 reserveId = lesson_screen_227::lessonNum(reservation, "reserve_id");
    dialog->open(_host.page).onDone(&st, [this, reservation, offered, chosen, text, reserveId](
                                             const Outcome<std::optional<int>>& o) {
        LessonScreen227State& st = *_host.st;
        // A failed outcome and a dialog closed without a button both count as moveNo.
        const int answer = o.ok() ? o.value().value_or(moveNo) : moveNo;
        if (!st._shown()) {
            st.endFlow();
            return;
        }
        if (answer == moveCancelInstead) {
            _openNoTargetCancel(reservation, text);
            return;
        }
        // A yes without a chosen slot sends nothing, which also keeps the double dereference below
        // valid.
        if (answer != moveYes || !*chosen) {
            st.endFlow();
            return;
        }
        const qint64 slotId = **chosen;
        // Looked up now from the offered rows, since the answer handler gets only the month. When
        // none is found, the tab stays on its current month; otherwise a successful move turns it
        // to the month of the new slot.
        const std::optional<qint64> month = lesson_screen_227::lessonMoveTargetYm(offered, slotId);
        st.operate([slotId, reserveId](KvLessonClient& c) { return c.reserveMove(slotId, reserveId); },
                   [this, month](const KvLessonAnswer& a) {
                       if (!a.ok())
                           return;
                       _host.st->_pickReserveId.reset();
                       if (month)
                           _host.st->_ym = *month;
                   })
            .onDone(&st, [this](const Outcome<std::monostate>&) { _host.st->endFlow(); });
    });
}

// Reached when no slot can be offered, or from the cancel button of the move dialog. It expects
// the lock to be held already, so it must not call beginFlow itself.
void LessonReserveFlows::_openNoTargetCancel(const Json& reservation, const QString& text)
{
    LessonScreen227State& st = *_host.st;
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("お申し込みを取り消します"), KvDialog::Outside::closes);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("cancelDialog"));
    content->setFixedWidth(_host.dialogWidth(520));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lesson_kit::note(_reserveHead(reservation), 12.5, true));
    column->addWidget(lesson_kit::note(text, 12));
    dialog->setContent(content);
    dialog->addButton(QStringLiteral("やめる"), false);
    QPushButton* cancel = dialog->addButton(QStringLiteral("取り消す"), true, KvDialog::Button::filled);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; }")
                              .arg(kv_theme::css(kFlowRed)));
    const qint64 reserveId = lesson_screen_227::lessonNum(reservation, "reserve_id");
    dialog->open(_host.page).onDone(&st, [this, reserveId](const Outcome<std::optional<bool>>& o) {
        LessonScreen227State& st = *_host.st;
        // Failure, closing without an answer, declining and a hidden screen all end alike: the
        // lock is released and the booking is left as it was.
        if (!o.ok() || !o.value().value_or(false) || !st._shown()) {
            st.endFlow();
            return;
        }
        // The pick is dropped only on success, so a refused cancellation leaves the same row
        // picked.
        st.operate([reserveId](KvLessonClient& c) { return c.reserveCancel(reserveId); },
                   [this](const KvLessonAnswer& a) {
                       if (a.ok())
                           _host.st->_pickReserveId.reset();
                   },
                   {.plain = true})
            .onDone(&st, [this](const Outcome<std::monostate>&) { _host.st->endFlow(); });
    });
}

void LessonReserveFlows::_askRefund(const Json& reservation)
{
    LessonScreen227State& st = *_host.st;
    // Checked before the lock is taken, so this refusal can return without endFlow.
    if (!lesson_handi_235::lessonCanRefund(reservation)) {
        st._say(QStringLiteral("［返金］は、棋士のご都合で指導枠が取り消された行だけでお使いいただけます。"));
        return;
    }
    if (!st.beginFlow())
        return;
    const qint64 reserveId = lesson_screen_227::lessonNum(reservation, "reserve_id");
    // The question names the booking, then after a blank line gives the refund text worked out
    // from its amount.
    _host.ask(QStringLiteral("お代のご返金"),
              lesson_screen_227::lessonReserveLine(reservation) + QStringLiteral("\n\n")
                  + lesson_handi_235::lessonRefundAsk(lesson_logic_227::_numOrNull(reservation, "amount")))
        .onDone(&st, [this, reserveId](const Outcome<bool>& o) {
            LessonScreen227State& st = *_host.st;
            if (!o.ok() || !o.value() || !st._shown()) {
                st.endFlow();
                return;
            }
            st.operate([reserveId](KvLessonClient& c) { return c.reserveRefund(reserveId); },
                       [this](const KvLessonAnswer& a) {
                           if (a.ok())
                               _host.st->_pickReserveId.reset();
                       },
                       {.plain = false, .reloadAlways = true})
                .onDone(&st, [this](const Outcome<std::monostate>&) { _host.st->endFlow(); });
        });
}
