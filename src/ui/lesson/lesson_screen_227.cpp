/*
 * Shows the lesson settings page: a fixed title bar with a refresh button, and below it a body
 * that is emptied and drawn anew at each change. The data lives in LessonScreen227State, which
 * asks for a redraw through a hook. The tabs read it, and their handlers write a draft field and
 * call _rebuild, call the state, or hand a row to one of the two flow objects. The schedule and
 * reservation tabs are built in their own namespaces, the conditions and fee tabs here. The
 * constructor draws the first page; onStart and onClose then start and close the state.
 */
#include "ui/lesson/lesson_screen_227.h"

#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_retire.h"
#include "ui/frame/kv_theme.h"
#include "ui/lesson/lesson_fields.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_reserve_flows.h"
#include "ui/lesson/lesson_reserve_tab.h"
#include "ui/lesson/lesson_schedule_flows.h"
#include "ui/lesson/lesson_schedule_tab.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_prices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using lesson_fields::dropDown;
using lesson_fields::itemsOf;
using lesson_fields::minutesText;
using lesson_kit::kPurple;
using lesson_logic_227::_num;
using lesson_logic_227::_numOrNull;
using lesson_logic_227::moneyText;

namespace {

constexpr quint32 kScreenBack = 0xFFF2F0E8;
constexpr quint32 kDarkRed = 0xFFB71C1C;
constexpr quint32 kDarkGreen = 0xFF1B5E20;
constexpr quint32 kPhraseRed = 0xFFD32F2F;
constexpr int kMaxColumn = 960;

// Gives moneyText a plain function of one qint64, the form in which itemsOf is handed the label
// maker for the fee drop-downs.
QString money(qint64 n)
{
    return moneyText(n);
}

// The shown value by the forms' rule: the value when listed or the list is empty, else
// the list's first.
std::optional<qint64> shownOf(const QList<qint64>& list, qint64 value)
{
    // With the list 30, 40, 50 a value of 45 gives 30, while an empty list gives 45 back. The
    // empty test also guards first(), which needs at least one entry. Only the returned value
    // differs; the state's field is not written here.
    if (list.isEmpty() || list.contains(value))
        return value;
    return list.first();
}

// "★" before the name of the member's own row.
bool mineOf(const Json& row)
{
    // The mark may come as the boolean true or as the number 1, and both count. A missing member
    // gives a null pointer, and get is reached only for a real boolean.
    const Json* mine = kvjson::member(row, "mine");
    return (mine && mine->is_boolean() && mine->get<bool>()) || _num(row, "mine") == 1;
}

// The nine cells stand in the order of the columns in _tabFees, and the two have to be changed
// together. A missing comment fee gives a dash, while a fee of 0 is still written as money.
QStringList feeCells(const Json& row)
{
    const std::optional<qint64> comment = _numOrNull(row, "fee_comment");
    return {(mineOf(row) ? QStringLiteral("★") : QString()) + lesson_logic_227::lessonTextOf(row, "name"),
            lesson_logic_227::lessonTextOf(row, "rank_text"),
            moneyText(_num(row, "fee_base")),
            moneyText(_num(row, "fee_per_10min")),
            comment ? moneyText(*comment) : QStringLiteral("－"),
            _num(row, "handi_down_ok") == 1 ? QStringLiteral("お受けする") : QStringLiteral("－"),
            QString::number(_num(row, "minutes")) + QStringLiteral("分"),
            QString::number(_num(row, "capacity")),
            moneyText(_num(row, "sample_amount"))};
}

}  // namespace

LessonScreen227::LessonScreen227(KvLessonClient* client, Json home, CardPage cardPage, QWidget* parent)
    : KvPage(parent)
{
    // The state comes first because the flows below are given its pointer. Its redraw hook runs
    // _rebuild, which needs _refresh, _body and the flows, so the hook must not fire before this
    // constructor has set them.
    _state = new LessonScreen227State(client, std::move(home),
                                      LessonScreenHooks{[this] { return isShown(); }, [this] { _rebuild(); }}, this);
    // Both flow objects get the same host, so their questions go through the one yes/no dialog of
    // this page.
    const LessonFlowHost host{_state, this, [this](const QString& title, const QString& body) { return _ask(title, body); }};
    _scheduleFlows = new LessonScheduleFlows(host, std::move(cardPage), this);
    _reserveFlows = new LessonReserveFlows(host, this);
    setObjectName(QStringLiteral("lessonScreen"));
    setStyleSheet(QStringLiteral("#lessonScreen { background: %1; }").arg(kv_theme::css(kScreenBack)));
    setAttribute(Qt::WA_StyledBackground);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new KvAppBar(QStringLiteral("指導対局の設定"));
    // A plain widget paints a style sheet's background only when asked to: without this
    // the purple showed only behind the title and the buttons.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(kv_theme::css(kPurple)));
    bar->addBackArrow();
    _refresh = new QToolButton;
    _refresh->setIcon(KvAppBar::refreshIcon());
    _refresh->setIconSize(QSize(24, 24));
    _refresh->setAutoRaise(true);
    // Flat on the purple bar, as the other bars' icons: the bar's style sheet would
    // otherwise draw it as a raised box.
    _refresh->setStyleSheet(KvAppBar::flatButtonSheet(QStringLiteral("padding: 6px;")));
    _refresh->setObjectName(QStringLiteral("lessonRefresh"));
    _refresh->setToolTip(QStringLiteral("更新"));
    connect(_refresh, &QToolButton::clicked, this, [this] { _state->_reload(); });
    bar->addTrailing(_refresh);
    page->addWidget(bar);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(10, 10, 10, 10);
    _column = new QWidget;
    // In a window 1,200 pixels wide the margins of 10 leave 1,180; the column takes its limit of
    // 960 and stands centred, with 110 free on either side of it.
    _column->setMaximumWidth(kMaxColumn);
    _body = new QVBoxLayout(_column);
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(0);
    centre->addWidget(_column, 1);
    page->addLayout(centre, 1);
    // Comes last, when the button, the body and the flows exist. It draws what the state holds
    // before onStart.
    _rebuild();
}

void LessonScreen227::onStart()
{
    _state->start();
}

void LessonScreen227::onClose()
{
    _state->close();
}

Pending<bool> LessonScreen227::_ask(const QString& title, const QString& body)
{
    auto* dialog = new KvDialogOf<bool>(title, KvDialog::Outside::closes);
    auto* text = new QLabel(body);
    text->setWordWrap(true);
    // A wrapping label has no natural width, so it gets a fixed one worked out from the window's
    // width and 460; its height then follows from the wrapped text.
    text->setFixedWidth(LessonScreen227State::_dlgWidth(window()->width(), 460));
    dialog->setContent(text);
    dialog->addButton(QStringLiteral("いいえ"), false);
    dialog->addButton(QStringLiteral("はい"), true, KvDialog::Button::filled);
    // A dialog closed without a button, for instance by a press outside it, leaves no value, and
    // that counts as no.
    return dialog->open(this).map(this, [](const std::optional<bool>& yes) { return yes.value_or(false); });
}

void LessonScreen227::_rebuild()
{
    // The body is emptied first, since everything below is added to the same layout and would
    // otherwise pile up under the previous drawing. This often runs inside a handler of one of the
    // widgets being taken out, so a handler should call _rebuild as its last step and touch no
    // widget of the tab afterwards.
    kvRetire(_body);
    const LessonScreen227State& st = *_state;
    // The title bar lies outside the body and survives redraws, so its button has to be brought up
    // to date separately.
    _refresh->setEnabled(!st._busy);
    auto* who = new QLabel(lesson_logic_227::lessonWhoText(st._homeText("name"), st._pro()));
    QFont bold = who->font();
    bold.setBold(true);
    who->setFont(bold);
    _body->addWidget(who);
    if (st._pro()) {
        _body->addWidget(lesson_kit::note(QStringLiteral("本日の受付数") + QStringLiteral("　")
                                              + lesson_logic_227::lessonTodayCountText(st._homeNum("today_count")),
                                          12, false, kPurple));
    }
    _body->addSpacing(8);
    _body->addWidget(_tabStrip());
    if (QWidget* bar = _msgBar())
        _body->addWidget(bar);
    _body->addSpacing(6);
    QWidget* tab = nullptr;
    // The numbers are the indexes of kTabs in _tabStrip: 0 is the schedule, 1 the reservations, 2
    // the conditions, and any other value shows the fees. A tab moved there has to move here too.
    if (st._tab == 0) {
        // The callbacks are matched to ScheduleActions by position: reserve, slotAdd, slotClose,
        // slotCancel. Closing and cancelling have the same type, so swapping them would still
        // compile and each button would do the other's work. They capture the page and not the
        // tab, because the tab is replaced at the next redraw.
        tab = lesson_schedule_tab::_tabSchedule(
            *_state, {[this](const Json& slot) { _scheduleFlows->_openReserve(slot); },
                      [this] { _scheduleFlows->_openSlotAdd(); },
                      [this](const Json& slot) { _scheduleFlows->_askSlotClose(slot); },
                      [this](const Json& slot) { _scheduleFlows->_askSlotCancel(slot); }});
    } else if (st._tab == 1) {
        tab = lesson_reserve_tab::_tabReserve(*_state, {[this](const Json& r) { _reserveFlows->_openMove(r); },
                                                        [this](const Json& r) { _reserveFlows->_askRefund(r); }});
    } else {
        tab = st._tab == 2 ? _tabCond() : _tabFees();
    }
    // The stretch of 1 gives the tab all the height that the lines above it leave.
    _body->addWidget(tab, 1);
}

QWidget* LessonScreen227::_tabStrip()
{
    // The position in this list is the tab's number: it goes to showTab, into the object name, and
    // is compared with _tab.
    static const QStringList kTabs = {QStringLiteral("日程と条件"), QStringLiteral("予約一覧"),
                                      QStringLiteral("指導対局の条件"), QStringLiteral("料金一覧")};
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int i = 0; i < kTabs.size(); ++i) {
        const bool shown = i == _state->_tab;
        auto* tab = new QPushButton(kTabs[i]);
        tab->setObjectName(QStringLiteral("lessonTab%1").arg(i));
        tab->setFixedHeight(30);
        tab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1.6px solid %3;"
                                          " border-radius: 3px; padding: 0 16px; font-size: 13pt; font-weight: bold; }")
                               .arg(shown ? kv_theme::css(kPurple) : QStringLiteral("white"),
                                    shown ? QStringLiteral("white") : kv_theme::css(kPurple), kv_theme::css(kPurple)));
        // The tab on show has no click handler and lets mouse events through, so it does not react
        // as a button. The others pass on their own index, captured by value because `i` changes
        // with the loop.
        if (shown)
            tab->setAttribute(Qt::WA_TransparentForMouseEvents);
        else
            connect(tab, &QPushButton::clicked, this, [this, i] { _state->showTab(i); });
        row->addWidget(tab);
    }
    row->addStretch(1);
    return strip;
}

QWidget* LessonScreen227::_msgBar()
{
    const LessonScreen227State& st = *_state;
    // Null tells _rebuild to add nothing, so an empty message takes no room.
    if (st._msg.isEmpty())
        return nullptr;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("lessonMsgBar"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the green or red background from being passed on to the
    // label inside.
    box->setStyleSheet(
        QStringLiteral("#lessonMsgBar { background: %1; }").arg(kv_theme::css(st._msgOk ? 0xFFE8F5E9 : 0xFFFFEBEE)));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 6, 10, 6);
    QString html;
    for (const auto& part : st._msgText()) {
        // Escaping comes before the line breaks go in. The other way round, the break tags
        // themselves would be escaped and appear as text in the message.
        const QString text = part.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += part.red ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(kv_theme::css(kPhraseRed), text) : text;
    }
    auto* label = new QLabel(html);
    label->setObjectName(QStringLiteral("lessonMsg"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kv_theme::css(st._msgOk ? kDarkGreen : kDarkRed)));
    inner->addWidget(label);
    // The outer widget holds the gap of 6 above the bar, so the gap comes and goes with the
    // message. As a margin of the box itself it would be painted in the box's colour.
    auto* spaced = new QWidget;
    auto* column = new QVBoxLayout(spaced);
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(box);
    return spaced;
}

QWidget* LessonScreen227::_tabCond()
{
    // The draft must be filled before the rows below read it. Each pick in the forms writes a
    // draft field and redraws, which leads through here again, so this call has to leave a draft
    // already being edited alone or the pick would be lost.
    _state->_condFillDraft();
    return lesson_fields::scrolled(_state->_pro() ? _condProRows() : _condMemberRows());
}

QWidget* LessonScreen227::_condMemberRows()
{
    LessonScreen227State& st = *_state;
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(lesson_kit::note(QStringLiteral(
        "指導棋士の画面とは中身がちがいます。こちらは、ご自分がお受けになるときの条件でございます（料金は決めません）。")));
    if (!st._cond) {
        column->addSpacing(6);
        column->addWidget(lesson_kit::note(QStringLiteral(
            "まだお決めでいらっしゃいません。お決めにならなくても、いままでどおりお申し込みいただけます（前回のお申し込みが初期値になります）。")));
    }
    column->addSpacing(8);
    const QList<qint64> minutes = st.memberMinuteChoices();
    // Differs from shownOf in its fallback: a value that is not listed becomes the last choice,
    // not the first. With 30, 40, 50 a stored 60 shows as 50. An empty list keeps the stored
    // value, which also keeps last() from being called on nothing.
    const std::optional<qint64> shownMinutes =
        minutes.contains(st._memMinutes) || minutes.isEmpty() ? std::optional<qint64>(st._memMinutes) : minutes.last();
    column->addWidget(lesson_kit::formRow(
        QStringLiteral("持時間"),
        dropDown(itemsOf(minutes, minutesText), shownMinutes,
                 [this](std::optional<qint64> v) {
                     // A pick without a value is ignored, since this field has no empty state. The
                     // redraw comes after the write so that the new drawing shows the choice.
                     if (v) {
                         _state->_memMinutes = *v;
                         _rebuild();
                     }
                 }),
        QStringLiteral("10分きざみ・指導棋士の最大持時間までに収まります")));
    column->addWidget(lesson_kit::formRow(
        QStringLiteral("解説の有無"),
        dropDown({{QStringLiteral("有"), 1}, {QStringLiteral("無"), 0}}, st._memWithComment ? 1 : 0,
                 [this](std::optional<qint64> v) {
                     if (v) {
                         // The drop-down works with numbers, so 1 and 0 stand for with and without
                         // commentary and are turned back into a bool here.
                         _state->_memWithComment = *v == 1;
                         _rebuild();
                     }
                 }),
        QStringLiteral("「有」は解説料がかかります")));
    // Only 0 to 3 have an entry in the list below; a stored value outside that range, such as 5 or
    // -1, shows as 0.
    const qint64 handi = st._memHandiDown >= 0 && st._memHandiDown <= 3 ? st._memHandiDown : 0;
    column->addWidget(lesson_kit::formRow(
        QStringLiteral("置き石の減少"),
        dropDown({{QStringLiteral("なし"), 0}, {QStringLiteral("1子"), 1}, {QStringLiteral("2子"), 2},
                  {QStringLiteral("3子"), 3}},
                 handi,
                 [this](std::optional<qint64> v) {
                     if (v) {
                         _state->_memHandiDown = *v;
                         _rebuild();
                     }
                 }),
        QStringLiteral("お受けになる指導棋士のときだけ効きます")));
    column->addWidget(lesson_kit::formRow(QStringLiteral("お支払い方法"), lesson_kit::note(QStringLiteral("クレジット"), 13),
                                          QStringLiteral("お支払いは、クレジットカードだけでございます")));
    column->addSpacing(8);
    column->addWidget(lesson_kit::note(QStringLiteral("★この設定は実際の申込時の初期値です。申込時に変更可能です。")));
    column->addSpacing(10);
    // While the state is busy the button gets an empty function, so a second save cannot be
    // started from it; the redraw after the work gives the action back.
    auto* save = lesson_kit::btn(QStringLiteral("この内容で決める"), kPurple,
                                 st._busy ? std::function<void()>() : [this] { _state->_saveMemberCond(); });
    column->addWidget(save, 0, Qt::AlignRight);
    // Takes up the height left over, so the rows keep to the top and do not spread apart.
    column->addStretch(1);
    return host;
}

QWidget* LessonScreen227::_condProRows()
{
    LessonScreen227State& st = *_state;
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        lesson_kit::note(QStringLiteral("ここでお決めになった料金が、これからお作りになる指導枠すべての料金になります。")));
    // As the two texts say, a member may go without conditions while a teacher cannot make slots
    // until they are set, hence the bold red here.
    if (!st._cond) {
        column->addSpacing(6);
        column->addWidget(lesson_kit::note(
            QStringLiteral("まだお決めでいらっしゃいません。お決めになるまで、指導枠はお作りいただけません。"), 12, true,
            kDarkRed));
    }
    column->addSpacing(8);
    // Makes the handler for one numeric draft field, named by a pointer to member, so the four
    // drop-downs that use it share the same steps: skip an empty pick, write the field, redraw.
    // `field` is captured by value, as the handler runs long after this function has returned.
    const auto setter = [this](qint64 LessonScreen227State::*field) {
        return [this, field](std::optional<qint64> v) {
            if (v) {
                _state->*field = *v;
                _rebuild();
            }
        };
    };
    column->addWidget(lesson_kit::formRow(
        QStringLiteral("定員（同時の面数）"),
        dropDown(itemsOf({1, 2, 3, 4}, [](qint64 n) { return QString::number(n) + QStringLiteral("面"); }),
                 st._proCapacity, setter(&LessonScreen227State::_proCapacity))));
    const QList<qint64> minutes = st.proMinuteChoices();
    column->addWidget(lesson_kit::formRow(QStringLiteral("最大持時間"),
                                          dropDown(itemsOf(minutes, minutesText), shownOf(minutes, st._proMinutes),
                                                   setter(&LessonScreen227State::_proMinutes)),
                                          QStringLiteral("受ける側の持時間（指導棋士の持時間は無制限）・30分から60分")));
    const QList<qint64> bases = st.proFeeBaseChoices();
    column->addWidget(lesson_kit::formRow(QStringLiteral("基本料金"),
                                          dropDown(itemsOf(bases, money), shownOf(bases, st._proFeeBase),
                                                   setter(&LessonScreen227State::_proFeeBase))));
    const QList<qint64> per10 = st.proFee10Choices();
    column->addWidget(lesson_kit::formRow(QStringLiteral("10分単価"),
                                          dropDown(itemsOf(per10, money), shownOf(per10, st._proFee10),
                                                   setter(&LessonScreen227State::_proFee10))));
    // The entry for no commentary carries nullopt, so an empty value is a real choice in this
    // list.
    auto comments = itemsOf(st.proFeeCommentChoices(), money);
    comments.prepend({QStringLiteral("ー（解説なし）"), std::nullopt});
    column->addWidget(lesson_kit::formRow(QStringLiteral("解説料"),
                                          dropDown(comments, st._proFeeComment,
                                                   [this](std::optional<qint64> v) {
                                                       // Stored without a test, unlike in `setter`: nullopt
                                                       // means that no commentary is offered, and skipping
                                                       // it would make that entry impossible to pick.
                                                       _state->_proFeeComment = v;
                                                       _rebuild();
                                                   }),
                                          QStringLiteral("「なし」もお選びになれます")));
    auto* tick = new QWidget;
    auto* tickRow = new QHBoxLayout(tick);
    tickRow->setContentsMargins(0, 0, 0, 0);
    tickRow->setSpacing(8);
    auto* box = new QCheckBox;
    box->setFixedSize(24, 24);
    // Set before the connect below. setChecked emits toggled when it changes the box, so with the
    // handler already attached a ticked draft would call _rebuild from inside _rebuild, and again
    // from each new box.
    box->setChecked(st._proHandiOk);
    connect(box, &QCheckBox::toggled, this, [this](bool on) {
        _state->_proHandiOk = on;
        _rebuild();
    });
    tickRow->addWidget(box);
    tickRow->addWidget(lesson_kit::note(QStringLiteral("お受けする"), 13));
    column->addWidget(lesson_kit::formRow(QStringLiteral("置き石の減少"), tick,
                                          QStringLiteral("（規定値はコルヴァンの階級による手合割り）")));
    column->addSpacing(8);
    auto* sample = new QWidget;
    sample->setObjectName(QStringLiteral("condSample"));
    sample->setAttribute(Qt::WA_StyledBackground);
    sample->setStyleSheet(QStringLiteral("#condSample { background: %1; }").arg(kv_theme::css(0xFFFBF8EE)));
    auto* sampleBox = new QVBoxLayout(sample);
    sampleBox->setContentsMargins(8, 8, 8, 8);
    // Worked out from the draft fields at each drawing; since each pick redraws the tab, the
    // example follows the choices before anything is saved.
    sampleBox->addWidget(lesson_kit::note(
        lesson_logic_227::condSampleText(st._proFeeBase, st._proFee10, st._proMinutes, st._proFeeComment)));
    column->addWidget(sample);
    column->addSpacing(10);
    auto* save = lesson_kit::btn(QStringLiteral("この内容で決める"), kPurple,
                                 st._busy ? std::function<void()>() : [this] { _state->_saveProCond(); });
    column->addWidget(save, 0, Qt::AlignRight);
    column->addStretch(1);
    return host;
}

QWidget* LessonScreen227::_tabFees()
{
    const LessonScreen227State& st = *_state;
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Nine columns in the order of feeCells. Their widths add up to 755, which fits in the
    // column's limit of 960.
    const QList<lesson_kit::TableColumn> columns = {
        {QStringLiteral("公開名"), 110},   {QStringLiteral("段級位"), 80},        {QStringLiteral("基本料金"), 80},
        {QStringLiteral("10分単価"), 80},  {QStringLiteral("解説料"), 80},        {QStringLiteral("置き石の減少"), 90},
        {QStringLiteral("最大持時間"), 80}, {QStringLiteral("定員"), 55},         {QStringLiteral("例：30分のお代"), 100}};
    // This table is for reading only: the tap handler does nothing and nullopt stands for no
    // picked row. The teacher's user id still serves as each row's id.
    column->addWidget(lesson_kit::table<Json>(
        feeCells, columns, QStringLiteral("まだ条件をお決めになった指導棋士は、いらっしゃいません。"),
        [](const Json& row) { return QString::number(_num(row, "pro_userid")); }, [](qint64) {}, st._fees,
        std::nullopt));
    column->addSpacing(8);
    // The lines are plain char literals, so fromUtf8 relies on this source being compiled with
    // UTF-8 literals.
    for (const char* line : {"★★印は、ご自分の行でございます。",
                             "「最大持時間」は受ける側がお選びになれる上限でございます（指導棋士の持時間は無制限）。",
                             "「例：30分のお代」は解説なし・30分のときの目安でございます。",
                             "指導棋士が条件をお直しになると、この一覧もひとりでに変わります。"})
        column->addWidget(lesson_kit::note(QString::fromUtf8(line)));
    column->addSpacing(8);
    // The frame is made only when there is a notice, as an empty one would leave a bare bordered
    // box under the table.
    if (!st._feesNotice.isEmpty()) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("feesNotice"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(QStringLiteral("#feesNotice { background: %1; border: 1px solid %2; }")
                               .arg(kv_theme::css(0xFFFFF5F5), kv_theme::css(0xFFE0B4B4)));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(8, 8, 8, 8);
        inner->addWidget(lesson_kit::note(st._feesNotice, 12.5, true));
        column->addWidget(box);
    }
    column->addStretch(1);
    return lesson_fields::scrolled(host);
}
