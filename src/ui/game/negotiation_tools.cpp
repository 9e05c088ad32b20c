/*
 * Builds the block of endgame controls in one pass from the given controls, top to bottom: side
 * chips, action buttons, then grey notes. A part with nothing to show adds nothing to the column.
 * The block decides nothing itself: clicks go out through the two callbacks, which the handlers
 * hold as copies, so they still work after the building call has returned.
 */
#include "ui/game/negotiation_tools.h"

#include "ui/frame/kv_flow_layout.h"
#include "ui/game/game_view_parts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kNegButtonSlate = 0xFF37474F;
constexpr quint32 kNegChipSelected = 0xFF00695C;

// The corner radius of 13 is half the fixed height of 26, which gives the chip round ends; change
// both together. The style uses %1 twice, and one arg() call fills both places with the selected
// colour.
QPushButton* negChip(const QString& label, bool selected, bool enabled)
{
    auto* chip = new QPushButton(label);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setEnabled(enabled);
    chip->setFixedHeight(26);
    chip->setStyleSheet(u"QPushButton { background: #FFFFFF; color: #212121; border: 1px solid #9E9E9E;"
                        " border-radius: 13px; padding: 0 12px; }"
                        "QPushButton:checked { background: %1; color: white; border-color: %1; }"
                        "QPushButton:disabled { color: #BDBDBD; border-color: #E0E0E0; }"_s
                            .arg(QColor::fromRgba(kNegChipSelected).name()));
    return chip;
}

// A grey note of the block: why a side or a button is not there.
QLabel* negNote(const QString& text)
{
    auto* note = new QLabel(text);
    note->setWordWrap(true);
    QFont font = note->font();
    font.setPointSizeF(10);
    note->setFont(font);
    note->setStyleSheet(u"QLabel { color: #757575; }"_s);
    return note;
}

}  // namespace

QWidget* negotiationTools(const realtime_game_screen::EgControls& controls, bool ownSide,
                          std::function<void(realtime_game_screen::EgAction)> onAction,
                          std::function<void(bool ownSide)> onSide)
{
    // Leaves before any widget is made, so a caller has to check for null before placing the
    // result.
    if (controls.empty())
        return nullptr;
    auto* block = new QWidget;
    block->setObjectName(u"negotiationTools"_s);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    if (controls.sideRow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* own = negChip(realtime_game_screen::kEgOwnSideChip, ownSide, true);
        // The checked states of the chips are opposites, so exactly one starts checked. This one
        // can be checked and disabled at once, when ownSide is false while the other side is not
        // allowed.
        auto* opp = negChip(realtime_game_screen::kEgOppSideChip, !ownSide, controls.oppAllowed);
        // A button group is exclusive by default, so checking one chip unchecks the other. A click
        // on the chip already checked still reports its side again.
        auto* group = new QButtonGroup(block);
        group->addButton(own);
        group->addButton(opp);
        QObject::connect(own, &QPushButton::clicked, block, [onSide] {
            if (onSide)
                onSide(true);
        });
        QObject::connect(opp, &QPushButton::clicked, block, [onSide] {
            if (onSide)
                onSide(false);
        });
        row->addWidget(own);
        row->addWidget(opp);
        // Either the note or the stretch takes the spare width, which keeps the chips at the left.
        if (!controls.oppAllowed && controls.showJointWarn) {
            row->addWidget(negNote(realtime_game_screen::kEgJointWarn), 1);
        } else {
            row->addStretch(1);
        }
        column->addLayout(row);
    }
    if (!controls.buttons.isEmpty()) {
        auto* buttons = new QWidget;
        auto* flow = new KvFlowLayout(buttons, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const realtime_game_screen::EgButton& button : controls.buttons) {
            // Stays empty for a disabled button or one whose action is none, so no action is
            // reported for it.
            std::function<void()> press;
            if (button.enabled && button.action != realtime_game_screen::EgAction::none) {
                // Copied out of the loop's element because the handler runs long after the loop
                // and its reference are gone.
                const realtime_game_screen::EgAction action = button.action;
                press = [onAction, action] {
                    if (onAction)
                        onAction(action);
                };
            }
            // Colours are looked up by the button's label, so a label changed without its key in
            // the colour table falls back to slate.
            flow->addWidget(game_view_parts::gvBtn(button.label, controls.colours.value(button.label, kNegButtonSlate), press));
        }
        column->addWidget(buttons);
    }
    for (const QString& text : controls.notes)
        column->addWidget(negNote(text));
    return block;
}
