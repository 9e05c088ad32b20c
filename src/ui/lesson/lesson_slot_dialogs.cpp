/*
 * Builds the contents of two dialogs, one to add a lesson slot and one to cancel it. Each dialog
 * writes the user's choices into a values object shared with its caller, so the caller can read
 * them without asking the widgets. Most changes store the value first and then call _paint, which
 * empties the rows and builds them anew from those values. Anything that must survive a repaint
 * therefore has to live in the values, not in a widget.
 */
#include "ui/lesson/lesson_slot_dialogs.h"

#include "ui/frame/kv_retire.h"
#include "ui/frame/kv_theme.h"
#include "ui/lesson/lesson_fields.h"
#include "ui/lesson/lesson_kit.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using lesson_logic_227::moneyText;

namespace {

constexpr int kSlotAddScrollHeight = 380;
constexpr int kNoteMaxChars = 100;
constexpr quint32 kSlotDialogRed = 0xFFC62828;

// Compared with the chosen reason as text, so the free note appears only if the list of reasons
// holds exactly this wording.
QString slotOther()
{
    return QStringLiteral("その他");
}

}  // namespace

// The box is made without a parent; the layout it is added to takes it over.
QWidget* _fixedText(const QString& text)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("fixedText"));
    // The id selector keeps the border on the outer frame. A bare style would also reach the label
    // inside, since style sheets pass down to child widgets.
    box->setStyleSheet(QStringLiteral("#fixedText { background: %1; border: 1px solid %2; border-radius: 3px; }")
                           .arg(kv_theme::css(0xFFF5F5F5), kv_theme::css(0xFFB9C2CC)));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 6, 10, 6);
    inner->addWidget(lesson_kit::note(text, 13, true));
    return box;
}

LessonSlotAddDialog::LessonSlotAddDialog(std::shared_ptr<lesson_screen_227::LessonSlotAddValues> values, int width)
    : _values(std::move(values))
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The host and its scroll area are made once and only `_rows` is refilled, so a repaint does
    // not replace the scroll area.
    auto* host = new QWidget;
    _rows = new QVBoxLayout(host);
    _rows->setContentsMargins(0, 0, 8, 0);
    _rows->setSpacing(0);
    _slotAddScroll = lesson_fields::scrolled(host, true);
    _slotAddScroll->setFixedHeight(kSlotAddScrollHeight);
    column->addWidget(_slotAddScroll);
    _paint();
}

void LessonSlotAddDialog::_paint()
{
    // Everything below appends to the same layout, so without this step each repaint would add a
    // second set of rows.
    kvRetire(_rows);
    auto& v = *_values;
    // Turns a plain setter into a drop-down handler: an empty pick is ignored, any other is stored
    // and the form repainted. The store must come first, because the repaint reads the values.
    const auto store = [this](auto change) {
        return [this, change](std::optional<qint64> picked) {
            if (!picked)
                return;
            change(*picked);
            _paint();
        };
    };
    _rows->addWidget(lesson_kit::note(QStringLiteral("条件は、すべてリストからお選びいただきます。"), 12, false, lesson_kit::kGrey));
    _rows->addSpacing(4);
    QComboBox* dates = lesson_fields::dropDown(
        lesson_fields::itemsOf(v.dateChoices, [](qint64 d) { return lesson_logic_227::lessonDayText(d); }), v.date,
        store([this](qint64 d) { _values->date = d; }));
    dates->setObjectName(QStringLiteral("slotDate"));
    _rows->addWidget(lesson_kit::formRow(QStringLiteral("日にち"), dates));
    lesson_fields::Items times;
    // The drop-down carries numbers, so each time is represented by its place in the list: with
    // 10:00 and 10:30, picking the second gives 1, which the handler turns back into 10:30. A
    // stored time missing from the list gives -1, which matches no item.
    for (int i = 0; i < v.timeChoices.size(); ++i)
        times.append({v.timeChoices[i], i});
    QComboBox* time = lesson_fields::dropDown(times, qint64(v.timeChoices.indexOf(v.time)), store([this](qint64 i) {
                                                  _values->time = _values->timeChoices.value(int(i));
                                              }));
    time->setObjectName(QStringLiteral("slotTime"));
    _rows->addWidget(lesson_kit::formRow(QStringLiteral("時刻"), time));
    _rows->addWidget(lesson_kit::formRow(
        QStringLiteral("定員（面数）"),
        lesson_fields::dropDown(
            lesson_fields::itemsOf({1, 2, 3, 4}, [](qint64 n) { return QString::number(n) + QStringLiteral("面"); }),
            v.capacity, store([this](qint64 n) { _values->capacity = n; })),
        QStringLiteral("1〜4面")));
    _rows->addWidget(lesson_kit::formRow(
        QStringLiteral("受ける側の最大持時間"),
        lesson_fields::dropDown(lesson_fields::itemsOf(v.minuteChoices, lesson_fields::minutesText), v.minutes,
                                store([this](qint64 m) { _values->minutes = m; })),
        QStringLiteral("10分きざみ・この指導枠の最大までお選びいただけます。")));
    // The fees appear as fixed text and have no handler, so this dialog shows them without
    // changing them.
    _rows->addWidget(lesson_kit::formRow(QStringLiteral("基本料金（税込み）"), _fixedText(moneyText(v.feeBase))));
    _rows->addWidget(lesson_kit::formRow(
        QStringLiteral("解説料（税込み）"),
        _fixedText(v.feeComment ? moneyText(*v.feeComment) : QStringLiteral("ー（解説なし）")),
        QStringLiteral("［指導対局の条件］でお決めになった額でございます（ここでは選べません）。")));
    _rows->addWidget(lesson_kit::formRow(QStringLiteral("10分単位の料金（税込み）"), _fixedText(moneyText(v.feePer10))));
    auto* handi = new QWidget;
    auto* handiRow = new QHBoxLayout(handi);
    handiRow->setContentsMargins(0, 0, 0, 0);
    handiRow->setSpacing(8);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("slotHandiTick"));
    // Set before the signal is connected. A new box is unticked, so ticking it afterwards would
    // fire the handler, which repaints and makes another box, without end.
    tick->setChecked(v.handiOk);
    connect(tick, &QCheckBox::toggled, this, [this](bool on) {
        _values->handiOk = on;
        _paint();
    });
    handiRow->addWidget(tick);
    handiRow->addWidget(lesson_kit::note(QStringLiteral("お受けする"), 13));
    handiRow->addStretch(1);
    _rows->addWidget(lesson_kit::formRow(
        QStringLiteral("置き石の減少"), handi,
        QStringLiteral("印を付けると、お申し込みの窓で 1〜3子 をお選びいただけます（数はお選びになりません）。")));
    // Takes up the spare height so that the rows stay together at the top.
    _rows->addStretch(1);
}

LessonSlotCancelDialog::LessonSlotCancelDialog(Json slot, QStringList reasons, std::shared_ptr<Values> values,
                                               std::function<void(bool)> onReady, int width)
    : _slot(std::move(slot)), _reasons(std::move(reasons)), _values(std::move(values)), _onReady(std::move(onReady))
{
    setFixedWidth(width);
    _rows = new QVBoxLayout(this);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(6);
    // The first paint already calls `_onReady`, so the callback must be able to run before this
    // constructor has returned.
    _paint();
}

void LessonSlotCancelDialog::_paint()
{
    kvRetire(_rows);
    // The count of bookings chooses the wording: 0 gives only the text saying that no notice goes
    // out, while 1 or more adds the red warning and the text about notices to those booked.
    const qint64 used = lesson_logic_227::_num(_slot, "used");
    _rows->addWidget(lesson_kit::note(lesson_logic_227::lessonSlotLine(_slot), 12));
    if (used > 0)
        _rows->addWidget(lesson_kit::note(lesson_logic_227::lessonSlotCancelWarn(used), 12, true, kSlotDialogRed));
    _rows->addWidget(lesson_kit::note(
        used < 1 ? QStringLiteral("この指導枠には、まだお申し込みがございません。\nお知らせは1通も出ません。台帳の行は消えません（状態が「取消」に変わります）。")
                 : QStringLiteral("すでにお申し込みのある方には、日程変更のお願いを自動でお届けします。\nお代の返金はいたしません。台帳の行は消えません（状態が「取消」に変わります）。"),
        12));
    lesson_fields::Items items;
    for (int i = 0; i < _reasons.size(); ++i)
        items.append({_reasons[i], i});
    // A reason not found in the list is treated like none, so the box shows its placeholder.
    const qsizetype chosen = _values->reason ? _reasons.indexOf(*_values->reason) : -1;
    QComboBox* reasons = lesson_fields::dropDown(items, chosen >= 0 ? std::optional<qint64>(chosen) : std::nullopt,
                                                 [this](std::optional<qint64> i) {
                                                     if (!i)
                                                         return;
                                                     _values->reason = _reasons.value(int(*i));
                                                     _paint();
                                                 });
    reasons->setObjectName(QStringLiteral("cancelReason"));
    reasons->setPlaceholderText(QStringLiteral("お選びくださいませ"));
    reasons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* reasonRow = lesson_kit::formRow(QStringLiteral("取り消しの理由"), reasons);
    // An aligned widget keeps to its size hint within its cell; clearing the alignment lets the
    // expanding box fill the row.
    if (auto* right = reasonRow->layout()->itemAt(1)->layout())
        right->setAlignment(reasons, Qt::Alignment());
    _rows->addWidget(reasonRow);
    if (_values->reason == slotOther()) {
        // Starts from the stored note, so the text is there again after a repaint or a return to
        // this reason.
        auto* note = new QLineEdit(_values->note);
        note->setObjectName(QStringLiteral("cancelNote"));
        note->setMaxLength(kNoteMaxChars);
        note->setPlaceholderText(QStringLiteral("差し支えなければ、お書きくださいませ"));
        // Typing only stores the text. A repaint here would replace the field at each key and take
        // the cursor away.
        connect(note, &QLineEdit::textChanged, this, [this](const QString& text) { _values->note = text; });
        _rows->addWidget(lesson_kit::formRow(QStringLiteral("ひとこと（任意）"), note));
    }
    // Reported at every paint: ready means that a reason is set, and the optional note has no part
    // in it.
    if (_onReady)
        _onReady(_values->reason.has_value());
}
