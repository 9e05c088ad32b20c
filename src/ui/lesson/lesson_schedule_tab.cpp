/*
 * Draws the tab where a member reserves a lesson slot, or a teacher adds, closes and cancels
 * slots, from the rows held in the screen state. _tabSchedule builds new widgets at each call:
 * month bar, buttons, the picked line, a notice for teachers, then the table. A button whose
 * action is not allowed gets an empty function, so what it does is settled at drawing time. The
 * texts come from a SlotTable, which slotTableInTurns prepares in shares and slotTableOf reuses
 * while the state still holds the same row list and role.
 */
#include "ui/lesson/lesson_schedule_tab.h"

#include "ui/frame/kv_flow_layout.h"
#include "ui/frame/kv_theme.h"
#include "ui/lesson/lesson_fields.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_screen_state.h"
#include "util/async/clock.h"
#include "util/async/in_turns.h"
#include "util/json/json.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_pro_notice.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_picks.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using lesson_kit::kGrey;
using lesson_kit::kPurple;
using lesson_logic_227::_numOrNull;
using lesson_logic_227::lessonTextOf;
using lesson_logic_227::moneyText;

namespace lesson_schedule_tab {
namespace {

constexpr quint32 kScheduleRed = 0xFFC62828;
constexpr quint32 kNoticeBorder = 0xFFB39DDB;
constexpr quint32 kNoticeBack = 0xFFF7F4FC;

// A missing fee and a fee of 0 differ: the test is on the optional, so 0 still goes through
// moneyText and only a missing value gives the dash.
QString commentFeeText(const Json& slot)
{
    const std::optional<qint64> fee = _numOrNull(slot, "fee_comment");
    return fee ? moneyText(*fee) : QStringLiteral("－");
}

// The headers must keep the order of the cells _slotCells returns for the same `pro`, eight in
// both cases. A member's table has the teacher's name third, which moves the later columns by one,
// and has no state column.
const QList<lesson_kit::TableColumn>& slotColumns(bool pro)
{
    static const QList<lesson_kit::TableColumn> kPro = {
        {QStringLiteral("日"), 92},         {QStringLiteral("時刻"), 66},     {QStringLiteral("残り / 定員"), 88},
        {QStringLiteral("最大持時間"), 92}, {QStringLiteral("基本料金"), 92}, {QStringLiteral("解説料"), 84},
        {QStringLiteral("10分単位"), 84},   {QStringLiteral("状態"), 66}};
    static const QList<lesson_kit::TableColumn> kMember = {
        {QStringLiteral("日"), 92},         {QStringLiteral("時刻"), 66},       {QStringLiteral("指導棋士"), 130},
        {QStringLiteral("残り / 定員"), 88}, {QStringLiteral("最大持時間"), 92}, {QStringLiteral("基本料金"), 92},
        {QStringLiteral("解説料"), 84},     {QStringLiteral("10分単位"), 84}};
    return pro ? kPro : kMember;
}

// The rows of a slot table made a turn: some 3 ms of texts.
constexpr qsizetype kSlotRowsPerTurn = 1'000;
// The column of a teacher's line that the time changes.
constexpr int kProStateColumn = 7;

QString slotIdText(const Json& slot)
{
    return QString::number(lesson_screen_227::lessonNum(slot, "slot_id"));
}

// The texts and ids of rows [from, to) of the table.
void makeSlotLines(SlotTable& table, qsizetype from, qsizetype to, const QDateTime& now)
{
    // Lines are appended, so `from` must equal the number already in the table; otherwise cells
    // and ids would no longer match the rows by index.
    for (qsizetype i = from; i < to; ++i) {
        // at() rather than [], since [] on a non-const list would detach the shared buffer and
        // slotTableOf could no longer recognise the rows by their address.
        const Json& slot = table.rows.at(i);
        table.cells.append(_slotCells(slot, table.pro, now));
        table.ids.append(lesson_kit::tableId(slotIdText(slot)));
    }
}

// The table the tab draws for the state's rows: the one made for them in turns, else one
// made now; a teacher's states as of now.
std::shared_ptr<const SlotTable> slotTableOf(const LessonScreen227State& st, const QDateTime& now)
{
    const std::shared_ptr<const SlotTable>& made = st._slotTable;
    // Rows are compared by address, not by content: copies of a QList share one buffer, so an
    // equal pointer and size mean the state still holds the list the table was made for. The made
    // table keeps that buffer alive, so no other list can turn up at the same address.
    const bool current = made && made->pro == st._pro() && made->rows.constData() == st._slots.constData()
                         && made->rows.size() == st._slots.size();
    // A member's cells hold nothing that depends on the time, so the made table is shared as it
    // is.
    if (current && !made->pro)
        return made;
    auto table = std::make_shared<SlotTable>();
    table->rows = st._slots;
    table->pro = st._pro();
    if (current) {
        // The made table is const and shared, so a teacher's drawing works on a copy. Seven cells
        // of each line are taken over and the loop replaces the one at index 7; writing to it
        // detaches the copy's lists and leaves the made table untouched.
        table->cells = made->cells;
        table->ids = made->ids;
        for (qsizetype i = 0; i < table->rows.size(); ++i)
            table->cells[i][kProStateColumn] = lesson_logic_227::slotStatusText(table->rows.at(i), now);
        return table;
    }
    // Without a matching table all rows are made here in one go. The result is not stored in the
    // state, so the next drawing repeats the work unless a matching table has arrived by then.
    table->cells.reserve(table->rows.size());
    table->ids.reserve(table->rows.size());
    makeSlotLines(*table, 0, table->rows.size(), now);
    return table;
}

// The picked line, or how to pick one.
QString pickedLine(const LessonScreen227State& st, const std::optional<Json>& picked)
{
    if (picked)
        return lesson_logic_227::lessonPickedText(lesson_logic_227::lessonSlotLine(*picked));
    return st._pro() ? QStringLiteral("［取り消す］は、一覧から指導枠をお選びになると押せます（行を押すと反転します）。")
                     : QStringLiteral("［申し込む］は、一覧から指導枠をお選びになると押せます（行を押すと反転します）。");
}

QWidget* proNotice()
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("proNotice"));
    // The selector by object name keeps the border and background on the box; a bare rule would
    // reach the labels inside it too.
    box->setStyleSheet(QStringLiteral("#proNotice { background: %1; border: 1px solid %2; border-radius: 3px; }")
                           .arg(kv_theme::css(kNoticeBack), kv_theme::css(kNoticeBorder)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    column->addWidget(lesson_kit::note(lesson_screen_227::lessonProNoticeTitle(), 12.5, true));
    for (const QString& line : lesson_screen_227::lessonProNoticeLines())
        column->addWidget(_proNoticeLine(line));
    return box;
}

}  // namespace

QWidget* _monthBar(LessonScreen227State& st)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Gives a button's action, or an empty function when the state is locked or there is no month
    // on that side. The month is copied, so a press goes to the month that stood there at drawing
    // time. The state is held by reference and must outlive the bar.
    const auto go = [&st](const std::optional<qint64>& month) -> std::function<void()> {
        if (st._locked() || !month)
            return {};
        const qint64 to = *month;
        return [&st, to] { st._goMonth(to); };
    };
    row->addWidget(lesson_kit::btn(QStringLiteral("◀ 前の月"), kPurple, go(st._prevYm)));
    auto* title = lesson_kit::note(st._title, 13, true);
    title->setObjectName(QStringLiteral("monthTitle"));
    row->addWidget(title);
    row->addWidget(lesson_kit::btn(QStringLiteral("次の月 ▶"), kPurple, go(st._nextYm)));
    return bar;
}

QStringList _slotCells(const Json& slot, bool pro, const QDateTime& now)
{
    const QString day = lesson_logic_227::lessonDayText(_numOrNull(slot, "date"));
    const QString time = lessonTextOf(slot, "time");
    const QString remain = lesson_logic_227::slotRemainText(slot);
    const QString minutes = lesson_logic_227::slotMinutesText(slot);
    const QString base = moneyText(lesson_logic_227::_num(slot, "fee_base"));
    const QString per10 = lesson_logic_227::slotPer10Text(slot);
    // The state text stays last, at index 7, where slotTableOf rewrites it. A cell added before it
    // means changing kProStateColumn and slotColumns as well.
    if (pro)
        return {day, time, remain, minutes, base, commentFeeText(slot), per10,
                lesson_logic_227::slotStatusText(slot, now)};
    return {day, time, lessonTextOf(slot, "pro_name"), remain, minutes, base, commentFeeText(slot), per10};
}

QWidget* _proNoticeLine(const QString& line)
{
    QString html;
    for (const room_lobby_screen::RoomMsgPart& part : lesson_screen_227::proNoticeSpans(line)) {
        const QString text = part.text.toHtmlEscaped();
        html += part.red ? QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>")
                               .arg(kv_theme::css(room_lobby_screen::kRoomMsgRed), text)
                         : text;
    }
    auto* label = new QLabel;
    QFont font = label->font();
    // Set before lineHeightStyle reads the font below, so that the line height is worked out for
    // the size in use.
    font.setPointSize(12);
    label->setFont(font);
    label->setText(QStringLiteral("<div style=\"%1; white-space:pre-wrap\">%2</div>")
                       .arg(kv_theme::lineHeightStyle(font, 1.45), html));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: black;"));
    return label;
}

QWidget* _tabSchedule(LessonScreen227State& st, const ScheduleActions& actions)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const std::optional<Json> picked = st._slotRow();
    // A row that wraps in a narrow window rather than pushing its last buttons out.
    auto* buttonRow = new QWidget;
    auto* buttons = new KvFlowLayout(buttonRow, 6);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(_monthBar(st));
    const bool free = !st._locked();
    if (st._pro()) {
        // The order of the tests matters: *picked may be read only once a row is known to be
        // there.
        const bool open = free && picked && lesson_screen_227::slotIsOpenRow(*picked);
        const auto onPicked = [&picked, open](const std::function<void(const Json&)>& act) -> std::function<void()> {
            if (!open || !act)
                return {};
            // The row is copied because `picked` is a local of _tabSchedule and is gone by the
            // time the button is pressed.
            const Json slot = *picked;
            return [act, slot] { act(slot); };
        };
        buttons->addWidget(lesson_kit::btn(QStringLiteral("指導枠をつくる"), kPurple,
                                           free && actions.slotAdd ? actions.slotAdd : std::function<void()>()));
        buttons->addWidget(lesson_kit::btn(QStringLiteral("本日の受付を終える"), kPurple, onPicked(actions.slotClose)));
        buttons->addWidget(lesson_kit::btn(QStringLiteral("取り消す"), kScheduleRed, onPicked(actions.slotCancel)));
    } else {
        std::function<void()> reserve;
        // The slot is judged at the time of this drawing, and the button keeps that answer until
        // the next one. *picked is read after this test, so lessonCanReserve has to refuse an
        // empty pick.
        if (free && actions.reserve && lesson_screen_227::lessonCanReserve(picked, Clock::current().now())) {
            const Json slot = *picked;
            reserve = [act = actions.reserve, slot] { act(slot); };
        }
        buttons->addWidget(lesson_kit::btn(QStringLiteral("申し込む"), kPurple, reserve));
    }
    column->addWidget(buttonRow);
    QWidget* line = lesson_kit::note(pickedLine(st, picked), 12, false, kGrey);
    line->setObjectName(QStringLiteral("pickedLine"));
    column->addWidget(line);
    if (st._pro())
        column->addWidget(proNotice());
    const bool pro = st._pro();
    const std::shared_ptr<const SlotTable> lines = slotTableOf(st, Clock::current().now());
    QWidget* table = lesson_kit::tableBox(new lesson_kit::LessonTable(
        slotColumns(pro), lines->cells, lines->ids,
        pro ? QStringLiteral("この月には、まだ指導枠がございません。［指導枠を作る］からお作りください。")
            : QStringLiteral("この月には、受付中の指導枠がございません。次の月もご覧くださいませ。"),
        st._pickSlotId, [&st](qint64 id) { st.tapSlot(id); }));
    column->addWidget(lesson_fields::scrolledTop(table), 1);
    return host;
}

Pending<std::shared_ptr<const SlotTable>> slotTableInTurns(QList<Json> rows, bool pro, QObject* context)
{
    auto table = std::make_shared<SlotTable>();
    // Moving keeps the buffer, so a caller that passes a copy of the state's rows gets a table
    // that slotTableOf recognises.
    table->rows = std::move(rows);
    table->pro = pro;
    table->cells.reserve(table->rows.size());
    table->ids.reserve(table->rows.size());
    // One time for the whole run, so rows made in later turns are judged at the same moment as the
    // first.
    const QDateTime now = Clock::current().now();
    Promise<std::shared_ptr<const SlotTable>> done;
    inTurns(context, [table, now, done] {
        // The lines made so far are the only mark of progress. With 2,500 rows the turns cover 0
        // to 1,000, 1,000 to 2,000 and 2,000 to 2,500: the first two return false to go on, the
        // third resolves. An empty list resolves in its first turn.
        const qsizetype from = table->cells.size();
        const qsizetype to = std::min(table->rows.size(), from + kSlotRowsPerTurn);
        makeSlotLines(*table, from, to, now);
        if (to < table->rows.size())
            return false;
        done.resolve(table);
        return true;
    });
    return done.pending();
}

}  // namespace lesson_schedule_tab
