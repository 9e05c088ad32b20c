/*
 * Turns a RecControls value into a fresh widget tree and keeps nothing between calls. The value's
 * kind picks one part; the endgame part puts its own choices and tools above the very part that
 * play uses. Clicks leave through the caller's callbacks, so nothing here decides what a press
 * does to the game. The widget handed back has no parent yet, and the caller has to put it
 * somewhere.
 */
#include "ui/recorder/recorder_controls.h"

#include "ui/frame/kv_flow_layout.h"
#include "ui/game/game_view_parts.h"
#include "ui/game/negotiation_tools.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using recorder_screen::RecButton;
using recorder_screen::RecControl;
using recorder_screen::RecControls;

namespace {

constexpr quint32 kControlsPlay = 0xFF1565C0;
constexpr quint32 kControlsFinish = 0xFFC62828;
constexpr quint32 kControlsFix = 0xFF6D4C41;
constexpr quint32 kControlsPlus = 0xFF00695C;
constexpr quint32 kControlsGrey = 0xFF616161;

// A control without a case here gets the play colour, so a new control that finishes or corrects
// something has to be listed to stand out.
quint32 controlsColour(RecControl control)
{
    switch (control) {
    case RecControl::finish:
    case RecControl::confirm:
        return kControlsFinish;
    case RecControl::considerPlusBlack:
    case RecControl::considerPlusWhite:
        return kControlsPlus;
    case RecControl::unstart:
    case RecControl::unpause:
    case RecControl::undo:
    case RecControl::fixMode:
    case RecControl::restart:
    case RecControl::redo:
    case RecControl::back:
        return kControlsFix;
    default:
        return kControlsPlay;
    }
}

// The lambda holds copies of the callback and the control, because a click comes after the build
// has returned, when `b` and the caller's function object may be gone.
QPushButton* controlsButton(const RecButton& b, const std::function<void(RecControl)>& onPress)
{
    const RecControl control = b.control;
    QPushButton* button = game_view_parts::gvBtn(b.label, controlsColour(control), [onPress, control] { onPress(control); });
    button->setEnabled(b.enabled);
    return button;
}

QWidget* controlsFlow(const QList<RecButton>& buttons, const std::function<void(RecControl)>& onPress)
{
    auto* group = new QWidget;
    auto* flow = new KvFlowLayout(group, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const RecButton& b : buttons)
        flow->addWidget(controlsButton(b, onPress));
    return group;
}

// A box with a coloured border around a column.
QWidget* controlsBox(const QString& name, quint32 background, quint32 border, QVBoxLayout*& column)
{
    auto* box = new QWidget;
    // The style is tied to the object name, so the border does not spread to the labels and
    // buttons inside. QColor::name() leaves out the alpha: 0xFF9E9E9E becomes #9e9e9e.
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; }"_s.arg(
        name, QColor::fromRgba(background).name(), QColor::fromRgba(border).name()));
    column = new QVBoxLayout(box);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    return box;
}

// The row comes first and the corrections after it. The screen matches buttons by position when it
// refills labels in place, so a new order here has to be followed there.
QWidget* controlsPlay(const RecControls& c, const std::function<void(RecControl)>& onPress)
{
    auto* part = new QWidget;
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QList<QWidget*> row;
    for (const RecButton& b : c.row)
        row.append(controlsButton(b, onPress));
    column->addWidget(game_view_parts::gvToolStripRow(row));

    QVBoxLayout* inner = nullptr;
    QWidget* box = controlsBox(u"recorderFixBox"_s, 0xFFFAFAFA, 0xFF9E9E9E, inner);
    inner->addWidget(recorder_controls::label(u"押し間違いの直し"_s, 12, true));
    // An empty lead or note gets no label at all, which leaves no blank line in the box. A change
    // of either text therefore needs a new part, not a refill.
    if (!c.fixBox.lead.isEmpty())
        inner->addWidget(recorder_controls::label(c.fixBox.lead, 11.5, false));
    inner->addWidget(controlsFlow(c.fixBox.buttons, onPress));
    if (!c.fixBox.note.isEmpty())
        inner->addWidget(recorder_controls::label(c.fixBox.note, 10, false, kControlsGrey));
    column->addWidget(box);
    return part;
}

// Neither the play row nor the corrections box is built here, so pendingButtons alone decides what
// can be pressed while a result is pending.
QWidget* controlsPending(const RecControls& c, const std::function<void(RecControl)>& onPress)
{
    QVBoxLayout* column = nullptr;
    QWidget* box = controlsBox(u"recorderPending"_s, recorder_screen::kRecCream, recorder_screen::kRecRed, column);
    column->addWidget(recorder_controls::label(u"結果の確かめ（まだ記録していない）"_s, 12, true));
    column->addWidget(recorder_controls::label(c.pendingResult, 16, true, recorder_screen::kRecRed));
    for (const QString& note : c.pendingNotes)
        column->addWidget(recorder_controls::label(note, 11, false));
    column->addWidget(controlsFlow(c.pendingButtons, onPress));
    return box;
}

// The endgame: いまの立場, the game room's side chips and buttons for the acting side (or
// the line telling it has none), then 終局 and the corrections as in play.
QWidget* controlsEndgame(const RecControls& c, const std::function<void(RecControl)>& onPress,
                         const std::function<void(realtime_game_screen::EgAction)>& onEg,
                         const std::function<void(bool)>& onSide)
{
    auto* part = new QWidget;
    part->setObjectName(u"recorderEndgame"_s);
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* sides = new QHBoxLayout;
    sides->setSpacing(8);
    sides->addWidget(recorder_controls::label(u"いまの立場："_s, 11.5, true, std::nullopt, false));
    // The group lets only one of the two be checked. With an actAs other than 1 or 2 both start
    // unchecked.
    auto* group = new QButtonGroup(part);
    for (const auto& [side, text] : {std::pair(1, u"黒の立場"_s), std::pair(2, u"白の立場"_s)}) {
        auto* choice = new QRadioButton(text);
        choice->setChecked(c.actAs == side);
        group->addButton(choice);
        const RecControl control = side == 1 ? RecControl::actBlack : RecControl::actWhite;
        // The signal is clicked, not toggled: losing the check to the other choice must not count
        // as a press.
        QObject::connect(choice, &QRadioButton::clicked, part, [onPress, control] { onPress(control); });
        sides->addWidget(choice);
    }
    sides->addStretch(1);
    column->addLayout(sides);

    // sideSwitch feeds both sideRow and oppAllowed, so the two cannot differ here.
    realtime_game_screen::EgControls tools;
    tools.sideRow = c.sideSwitch;
    tools.oppAllowed = c.sideSwitch;
    for (const recorder_screen::RecEgButton& b : c.egButtons)
        tools.buttons.append({b.label, b.enabled, b.kind});
    // The block can be null, and then the column gets nothing for it.
    if (QWidget* block = negotiationTools(tools, c.ownSide, onEg, onSide))
        column->addWidget(block);
    if (!c.noAction.isEmpty()) {
        QLabel* none = recorder_controls::label(c.noAction, 11.5, false, kControlsGrey);
        none->setObjectName(u"recorderNoAction"_s);
        column->addWidget(none);
    }
    column->addWidget(controlsPlay(c, onPress));
    return part;
}

}  // namespace

namespace recorder_controls {

QLabel* label(const QString& text, qreal points, bool bold, std::optional<quint32> colour, bool wrap)
{
    auto* line = new QLabel(text);
    // Left to itself a QLabel guesses the format, and a text with tags in it would be shown as
    // rich text.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(wrap);
    QFont font = line->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    line->setFont(font);
    // QLabel draws its text with the WindowText role. Without a colour the palette stays untouched
    // and the label follows the application's colours.
    if (colour) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(*colour));
        line->setPalette(palette);
    }
    return line;
}

// `onEg` and `onSide` reach only the endgame part; the other kinds ignore them, so they may be
// empty there.
QWidget* build(const RecControls& controls, const std::function<void(RecControl)>& onPress,
               const std::function<void(realtime_game_screen::EgAction)>& onEg,
               const std::function<void(bool ownSide)>& onSide)
{
    switch (controls.kind) {
    case RecControls::Kind::play:
        return controlsPlay(controls, onPress);
    case RecControls::Kind::pending:
        return controlsPending(controls, onPress);
    case RecControls::Kind::endgame:
        return controlsEndgame(controls, onPress, onEg, onSide);
    case RecControls::Kind::none:
        break;
    }
    // Kind::none ends here, and the null tells the caller to leave its slot empty.
    return nullptr;
}

}  // namespace recorder_controls
