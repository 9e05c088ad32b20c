/*
 * Shows a booking, its possible new slots and the consequences of the chosen one. The chosen id is
 * kept in the shared holder, not in the drop-down: a pick writes the holder and calls _paint,
 * which builds the whole column again from it and then reports whether a choice exists. Whoever
 * shares the holder reads the latest pick there.
 */
#include "ui/lesson/lesson_move_dialog.h"

#include "ui/frame/kv_retire.h"
#include "ui/frame/kv_theme.h"
#include "ui/lesson/lesson_fields.h"
#include "ui/lesson/lesson_kit.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_reserve_picks.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QComboBox>
#include <QFrame>
#include <QVBoxLayout>

namespace {

constexpr quint32 kMoveDarkRed = 0xFFB71C1C;
constexpr quint32 kMoveRed = 0xFFC62828;

}  // namespace

QString _reserveHead(const Json& reservation)
{
    return lesson_logic_227::lessonWhenText(reservation) + QStringLiteral("　")
        + lesson_logic_227::lessonTextOf(reservation, "pro_name");
}

// `chosen` must point to a holder, though the optional inside may be empty. The constructor
// paints, so onChosen is already called before the caller has the finished dialog; it may also be
// left empty.
LessonMoveDialog::LessonMoveDialog(Json reservation, QList<Json> targets, bool cancelOffered,
                                   std::shared_ptr<std::optional<qint64>> chosen, std::function<void(bool)> onChosen,
                                   int width)
    : _reservation(std::move(reservation)),
      _targets(std::move(targets)),
      _cancelOffered(cancelOffered),
      _chosen(std::move(chosen)),
      _onChosen(std::move(onChosen))
{
    setFixedWidth(width);
    _rows = new QVBoxLayout(this);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(6);
    _paint();
}

void LessonMoveDialog::_paint()
{
    kvRetire(_rows);
    const std::optional<qint64> chosen = *_chosen;
    _rows->addWidget(lesson_kit::note(_reserveHead(_reservation), 12.5, true));
    _rows->addWidget(lesson_kit::note(QStringLiteral("お振り替え先をお選びください"), 12, true));
    lesson_fields::Items items;
    for (const Json& target : _targets)
        items.append({lesson_logic_227::lessonSlotLine(target), lesson_screen_227::lessonNum(target, "slot_id")});
    QComboBox* box = lesson_fields::dropDown(items, chosen, [this](std::optional<qint64> id) {
        // An entry without an id leaves the earlier choice in the holder.
        if (!id)
            return;
        *_chosen = id;
        // This runs inside a signal of the very box the repaint replaces, so kvRetire must not
        // destroy that box at once.
        _paint();
    });
    box->setObjectName(QStringLiteral("moveTarget"));
    // Appears while no entry is current: before the first pick, or when the held id matches none
    // of the targets.
    box->setPlaceholderText(QStringLiteral("―― お選びください ――"));
    // Sizes the box for about ten characters instead of its longest slot line, which could outgrow
    // the dialog's fixed width. The expanding policy then lets it fill the frame.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("moveFrame"));
    // The rule is bound to the object name because style sheets also reach child widgets, which
    // would otherwise get the border too.
    frame->setStyleSheet(QStringLiteral("#moveFrame { border: 1px solid %1; border-radius: 3px; }")
                             .arg(kv_theme::css(0xFFB9C2CC)));
    auto* framed = new QVBoxLayout(frame);
    framed->setContentsMargins(6, 6, 6, 6);
    framed->addWidget(box);
    _rows->addWidget(frame);
    QWidget* diff = lesson_kit::note(lesson_screen_227::moveDiffText(_targets, chosen, _reservation), 12, true, kMoveDarkRed);
    diff->setObjectName(QStringLiteral("moveDiff"));
    _rows->addWidget(diff);
    const QString shrink = lesson_screen_227::moveShrinkText(_targets, chosen, _reservation);
    // Unlike the difference above, this note takes up no row when there is nothing to say.
    if (!shrink.isEmpty()) {
        QWidget* shrinkNote = lesson_kit::note(shrink, 12, true, kMoveDarkRed);
        shrinkNote->setObjectName(QStringLiteral("moveShrink"));
        _rows->addWidget(shrinkNote);
    }
    if (_cancelOffered)
        _rows->addWidget(lesson_kit::note(
            QStringLiteral("お代が上がらず、持時間も短くならないお振り替え先がございませんので、［取り消す］もお選びいただけます。"), 12,
            true, kMoveRed));
    else
        _rows->addWidget(lesson_kit::note(
            QStringLiteral("お取り消しは、別の日程へのお振り替えとして承ります（お代はお返しいたしません）。\n当日でも、お振り替えになれます。\nお振り替え先の指導棋士は問いません（受付中の指導枠からお選びください）。"),
            12));
    // Comes last, when the rows for this choice are in place.
    if (_onChosen)
        _onChosen(chosen.has_value());
}
