/*
 * Builds the reservations tab as a fresh widget tree from the state it is given. The month, the
 * list and the picked row live in the state: a tap goes back through tapReserve, and the two
 * member buttons hand the picked row to the caller's actions. Table headings and cell texts come
 * from two separate functions that must agree on order and count for each role. A teacher gets the
 * month bar and the table alone.
 */
#include "ui/lesson/lesson_reserve_tab.h"

#include "ui/frame/kv_theme.h"
#include "ui/lesson/lesson_fields.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_schedule_tab.h"
#include "ui/lesson/lesson_screen_state.h"
#include "util/json/json.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_reserve_picks.h"
#include "util/lesson/lesson_reserve_texts.h"
#include "util/lesson/lesson_screen_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using lesson_logic_227::lessonTextOf;

namespace lesson_reserve_tab {
namespace {

// The darker red is for the no-show text, the lighter one below for the frame around it.
constexpr quint32 kReserveDarkRed = 0xFFB71C1C;
constexpr quint32 kReserveBoxRed = 0xFFE53935;

// The order must match _reserveCells: eight columns for a teacher, seven for a member, who has no
// payout column. The widths add up to 848 and 732, the difference being the 116 of the payout.
// Both lists are static, so the returned reference stays valid.
const QList<lesson_kit::TableColumn>& reserveColumns(bool pro)
{
    static const QList<lesson_kit::TableColumn> kPro = {
        {QStringLiteral("対局日"), 150}, {QStringLiteral("お相手"), 130},          {QStringLiteral("持時間"), 70},
        {QStringLiteral("解説"), 56},    {QStringLiteral("お代"), 92},             {QStringLiteral("お手取り（見込み）"), 116},
        {QStringLiteral("方法"), 84},    {QStringLiteral("状態"), 150}};
    static const QList<lesson_kit::TableColumn> kMember = {
        {QStringLiteral("対局日"), 150}, {QStringLiteral("指導棋士"), 130}, {QStringLiteral("持時間"), 70},
        {QStringLiteral("解説"), 56},    {QStringLiteral("お代"), 92},     {QStringLiteral("方法"), 84},
        {QStringLiteral("状態"), 150}};
    return pro ? kPro : kMember;
}

QString emptyText(const LessonScreen227State& st)
{
    // The full list is tested here, not the month's rows. With three bookings, all in other
    // months, the text points to the month buttons; with none at all, it says there are none yet.
    if (!st._reserves.isEmpty())
        return st._pro() ? QStringLiteral("この月の、ご自分の指導枠への申し込みは、ございません。［前の月］［次の月］もご覧くださいませ。")
                         : QStringLiteral("この月の、ご自分の予約は、ございません。［前の月］［次の月］もご覧くださいませ。");
    return st._pro() ? QStringLiteral("ご自分の指導枠への申し込みは、まだございません。")
                     : QStringLiteral("ご自分の予約は、まだございません。");
}

// Binds an action to the picked row. The result is an empty function when the button is not
// enabled, no row is picked or the caller gave no action, so callers may pass all three unchecked.
std::function<void()> onRow(bool enabled, const std::optional<Json>& row, const std::function<void(const Json&)>& act)
{
    if (!enabled || !row || !act)
        return {};
    // A copy, so the press acts on the row as it was drawn, even if the state's list has been read
    // again since.
    const Json picked = *row;
    return [act, picked] { act(picked); };
}

}  // namespace

// Gives the texts in the column order of reserveColumns; a cell added here needs a column there,
// in the same place and for the same role.
QStringList _reserveCells(const Json& reservation, bool pro, bool payoutReady)
{
    const QString noshowStatus = lessonTextOf(reservation, "noshow_status");
    QStringList cells = {lesson_logic_227::lessonWhenText(reservation),
                         lessonTextOf(reservation, pro ? "member_name" : "pro_name"),
                         QString::number(lesson_screen_227::lessonNum(reservation, "minutes")) + QStringLiteral("分"),
                         lesson_logic_227::reserveCommentText(reservation),
                         lesson_logic_227::reserveAmountText(reservation)};
    // Falls between the fee and the payment method, so for a teacher the last two cells move one
    // place to the right.
    if (pro)
        cells.append(lesson_logic_227::lessonPayoutText(reservation, payoutReady));
    cells.append(lesson_logic_227::reservePayText(reservation));
    // A no-show status, when there is one, takes the place of the ordinary status in the last
    // cell.
    cells.append(noshowStatus.isEmpty() ? lesson_logic_227::reserveStatusText(reservation) : noshowStatus);
    return cells;
}

// Lays out the tab from top to bottom. It returns the host without a parent, so the caller has to
// place it or delete it.
QWidget* _tabReserve(LessonScreen227State& st, const ReserveActions& actions)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(lesson_schedule_tab::_monthBar(st), 0, Qt::AlignLeft);
    const bool pro = st._pro();
    if (!pro) {
        const std::optional<Json> picked = st._reserveRow();
        // While the state is locked, both buttons get an empty function, so no second flow starts
        // from them.
        const bool free = !st._locked();
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        // One button serves both moving and cancelling, as the move flow itself offers to cancel.
        // The pick is passed on as an optional, and onRow gives an empty function when there is
        // none.
        buttons->addWidget(lesson_kit::btn(QStringLiteral("取り消し（日程変更）"), lesson_kit::kPurple,
                                           onRow(free && lesson_screen_227::lessonCanMoveOrCancel(picked), picked,
                                                 actions.move)));
        buttons->addWidget(lesson_kit::btn(QStringLiteral("返金"), lesson_kit::kPurple,
                                           onRow(free && lesson_handi_235::lessonCanRefund(picked), picked,
                                                 actions.refund)));
        buttons->addStretch(1);
        column->addLayout(buttons);
        QWidget* line = lesson_kit::note(
            picked ? lesson_logic_227::lessonPickedText(lesson_screen_227::lessonReserveLine(*picked))
                   : QStringLiteral("［取り消し（日程変更）］は、一覧から予約をお選びになると押せます（行を押すと反転します）。"),
            12, false, lesson_kit::kGrey);
        line->setObjectName(QStringLiteral("pickedLine"));
        column->addWidget(line);
        // The box appears only for a picked booking that carries a no-show text; otherwise no
        // space is taken.
        const QString noshowText = picked ? lessonTextOf(*picked, "noshow_text") : QString();
        if (!noshowText.isEmpty()) {
            auto* box = new QFrame;
            box->setObjectName(QStringLiteral("noshowBox"));
            // The selector by object name keeps the border on this frame; a bare rule would also
            // reach the widgets inside it.
            box->setStyleSheet(QStringLiteral("#noshowBox { border: 1px solid %1; border-radius: 3px; }")
                                   .arg(kv_theme::css(kReserveBoxRed)));
            auto* inner = new QVBoxLayout(box);
            inner->setContentsMargins(8, 6, 8, 6);
            inner->addWidget(lesson_kit::note(noshowText, 12, false, kReserveDarkRed));
            column->addWidget(box);
        }
    }
    // Copied out so that the cell function captures plain values and not the state.
    const bool ready = st._payoutReady;
    // Rows are keyed by reserve_id, which is also what a tap sends to tapReserve and what
    // _pickReserveId is compared with. The tap handler holds the state by reference, so the state
    // must outlive the table. Only the rows of the month in _ym are passed.
    QWidget* table = lesson_kit::table<Json>(
        [pro, ready](const Json& row) { return _reserveCells(row, pro, ready); }, reserveColumns(pro), emptyText(st),
        [](const Json& row) { return QString::number(lesson_screen_227::lessonNum(row, "reserve_id")); },
        [&st](qint64 id) { st.tapReserve(id); }, lesson_screen_227::lessonReservesOfMonth(st._reserves, st._ym),
        st._pickReserveId);
    // The stretch of 1 gives the table the height left over by the rows above it.
    column->addWidget(lesson_fields::scrolledTop(table), 1);
    return host;
}

}  // namespace lesson_reserve_tab
