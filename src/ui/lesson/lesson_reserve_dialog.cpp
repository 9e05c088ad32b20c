/*
 * Lets the user set a lesson booking's length, commentary and stone reduction while the total
 * follows. The controls write into the shared values and then call _paint, which renews the head
 * (total, carried amount, card warning) each time. The scrolled rows are rebuilt just when the
 * card button's visibility or the notice text differs from what they were built with, so an
 * ordinary choice leaves the controls and the scroll position as they are.
 */
#include "ui/lesson/lesson_reserve_dialog.h"

#include "ui/frame/kv_retire.h"
#include "ui/frame/kv_theme.h"
#include "ui/lesson/lesson_fields.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_screen_state.h"
#include "ui/lesson/total_banner.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_prices.h"
#include "util/lesson/lesson_reserve_texts.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using lesson_logic_227::moneyText;

namespace {

constexpr quint32 kReserveGreen = 0xFF1B5E20;
constexpr quint32 kReserveRed = 0xFFC62828;
constexpr int kReserveScrollHeight = 300;

}  // namespace

// The values are shared with the caller, who sees each change as it is made. `width` is fixed, and
// the rows scroll within a fixed height, so a long notice doesn't make the dialog taller.
LessonReserveDialog::LessonReserveDialog(LessonScreen227State& st, Json slot,
                                         std::shared_ptr<lesson_screen_227::LessonReserveValues> values,
                                         std::function<void()> openCard, int width)
    : _st(&st), _slot(std::move(slot)), _values(std::move(values)), _openCard(std::move(openCard))
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    _head = new QVBoxLayout;
    _head->setSpacing(6);
    column->addLayout(_head);
    auto* rowsHost = new QWidget;
    _rows = new QVBoxLayout(rowsHost);
    // The right margin keeps the rows clear of the scroll bar, which is permanently shown.
    _rows->setContentsMargins(0, 0, 8, 0);
    _rows->setSpacing(0);
    _reserveScroll = lesson_fields::scrolled(rowsHost, true);
    _reserveScroll->setObjectName(QStringLiteral("reserveScroll"));
    _reserveScroll->setFixedHeight(kReserveScrollHeight);
    column->addWidget(_reserveScroll);
    // Needs both _head and _rows, so it comes after they are made.
    _paint();
}

void LessonReserveDialog::_paint()
{
    kvRetire(_head);
    // Without the screen state the head stays empty and the rows keep what they last showed.
    if (!_st)
        return;
    const LessonScreen227State& st = *_st;
    const auto& v = *_values;
    // The total is computed anew from the current values, which is why each control ends in a
    // repaint.
    _head->addWidget(lesson_logic_227::totalBanner(
        lesson_logic_227::reserveTotalText(v.total()),
        lesson_logic_227::reserveBreakdownText(v.feeBase, v.feeComment, v.feePer10, v.minutes, v.withComment)));
    if (st._carry > 0 && !st._carryText.isEmpty())
        _head->addWidget(lesson_kit::note(st._carryText, 12, true, kReserveGreen));
    const bool card = st._homeNum("credit_registered") == 1;
    if (!card) {
        QWidget* warn = lesson_kit::note(
            QStringLiteral("お申し込みには、クレジットカードのご登録が要ります（下の［カードを登録する］からお願い申し上げます）。"),
            12, false, kReserveRed);
        warn->setObjectName(QStringLiteral("cardWarning"));
        _head->addWidget(warn);
    }
    // The button needs both a missing card and a callback to open the registration; without the
    // callback the warning stands alone.
    const std::pair<bool, QString> shown(!card && _openCard, st._homeText("reserve_notice"));
    if (shown != _rowsShown)
        _paintRows(shown.first, shown.second);
}

void LessonReserveDialog::_paintRows(bool cardButton, const QString& notice)
{
    kvRetire(_rows);
    // Records what these rows are built from, for the comparison in _paint.
    _rowsShown = std::pair(cardButton, notice);
    const auto& v = *_values;
    // Wraps a setter for one value into a drop-down callback: an empty pick is ignored, any other
    // is written and followed by a repaint. The setters reach the values through `this`, because
    // the local reference `v` is gone by the time a pick arrives.
    const auto store = [this](auto change) {
        return [this, change](std::optional<qint64> picked) {
            if (!picked)
                return;
            change(*picked);
            _paint();
        };
    };
    _rows->addWidget(lesson_kit::formRow(QStringLiteral("指導枠"), lesson_kit::note(lesson_logic_227::lessonSlotLine(_slot), 13)));
    _rows->addWidget(lesson_kit::formRow(
        QStringLiteral("持時間"),
        lesson_fields::dropDown(lesson_fields::itemsOf(v.minuteChoices, lesson_fields::minutesText), v.minutes,
                                store([this](qint64 m) { _values->minutes = m; })),
        QStringLiteral("10分きざみ・この指導枠の最大までお選びいただけます。")));
    // The entries carry 0 and 1, which the callback turns back into the flag. The paid entry
    // exists just where commentary is offered.
    lesson_fields::Items comments = {{QStringLiteral("なし"), 0}};
    if (v.commentOffered)
        comments.append({QStringLiteral("あり") + QStringLiteral("（＋") + moneyText(v.feeComment) + QStringLiteral("）"), 1});
    _rows->addWidget(lesson_kit::formRow(
        QStringLiteral("解説"),
        lesson_fields::dropDown(comments, v.withComment ? 1 : 0, store([this](qint64 c) { _values->withComment = c == 1; }))));
    auto* handi = new QWidget;
    auto* handiRow = new QHBoxLayout(handi);
    handiRow->setContentsMargins(0, 0, 0, 0);
    handiRow->setSpacing(8);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("handiTick"));
    // Set before the connection below; otherwise a ticked state would fire `toggled` and repaint
    // in the middle of building the rows.
    tick->setChecked(v.handiChosen);
    tick->setEnabled(v.handiAllowed);
    connect(tick, &QCheckBox::toggled, this, [this](bool on) {
        _values->handiChosen = on;
        // The stones box is made after this connection, so it is looked up through the member when
        // the tick changes. It is switched here directly because _paint normally leaves the rows
        // standing. Clearing the tick keeps the chosen number of stones, which shows again when it
        // is set.
        if (_stones)
            _stones->setEnabled(_values->handiAllowed && on);
        _paint();
    });
    handiRow->addWidget(tick);
    _stones = lesson_fields::dropDown(
        lesson_fields::itemsOf({1, 2, 3}, [](qint64 n) { return QString::number(n) + QStringLiteral("子"); }), v.stones,
        store([this](qint64 n) { _values->stones = n; }));
    _stones->setObjectName(QStringLiteral("handiStones"));
    // Both conditions count: with the reduction allowed but not ticked, the box shows its number
    // but can't be opened.
    _stones->setEnabled(v.handiAllowed && v.handiChosen);
    handiRow->addWidget(_stones);
    handiRow->addStretch(1);
    _rows->addWidget(lesson_kit::formRow(
        QStringLiteral("置き石の減少"), handi,
        v.handiAllowed ? QStringLiteral("1〜3子・この指導枠の指導棋士がお受けになるときだけ選べます。\n減らしたときは、コミも消えます（0目）。")
                       : QStringLiteral("この指導枠の指導棋士は、置き石の減少をお受けになりません。")));
    _rows->addWidget(lesson_kit::formRow(QStringLiteral("お支払いの方法"), lesson_kit::note(QStringLiteral("クレジット"), 13)));
    if (cardButton)
        _rows->addWidget(lesson_kit::btn(QStringLiteral("カードを登録する"), lesson_kit::kPurple, _openCard), 0,
                         Qt::AlignLeft);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("reserveNotice"));
    box->setStyleSheet(QStringLiteral("#reserveNotice { border: 1px solid %1; border-radius: 3px; }")
                           .arg(kv_theme::css(0xFFB9C2CC)));
    auto* noticeBox = new QVBoxLayout(box);
    noticeBox->setContentsMargins(8, 6, 8, 6);
    noticeBox->addWidget(lesson_kit::note(notice, 12));
    _rows->addSpacing(6);
    _rows->addWidget(box);
    // Takes up spare height, so that rows shorter than the scroll area stay together at its top.
    _rows->addStretch(1);
}
