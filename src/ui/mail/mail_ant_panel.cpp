/*
 * Draws the editor's panel from the board state and sends every press back to that state. The
 * state's changed signal runs refresh, which sums up the shown values in a string key and calls
 * _build only when the key differs from the last one. _build then throws the whole body away and
 * makes a new one, so no widget is updated in place. A value that _build reads and that can change
 * while the panel lives belongs in _shownKey too, or its change would not be drawn.
 */
#include "ui/mail/mail_ant_panel.h"

#include "net/mail/mail_ant_rules.h"
#include "net/mail/mail_game_screen_state.h"
#include "ui/frame/kv_flow_layout.h"
#include "ui/game/game_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kAntPanelSlate = 0xFF37474F;
constexpr quint32 kAntPanelDark = 0xFF1C1C1C;
const QString kAntPanelHint = u"番号1〜8＝格納場所（保存済みは赤番号・番号タップで読込）"_s;

QLabel* antPanelText(const QString& text, const QString& css = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!css.isEmpty())
        label->setStyleSheet(css);
    return label;
}

}  // namespace

MailAntPanel::MailAntPanel(MailGameScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    setObjectName(u"antPanel"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(u"#antPanel { background: white; border: 1px solid #BDBDBD; }"_s);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(6, 6, 6, 6);
    connect(&_state, &MailGameScreenState::changed, this, &MailAntPanel::refresh);
    // The signal reports later changes only, so the first body is built here, once _column exists.
    refresh();
}

// Joins the shown values with bars. A closed editor that may be opened, with nothing selected,
// loaded, pending, saved or played, gives "closed|on|0|-1||"; a saved slot 3 then adds "|s3". No
// selection is -1 for the index because 0 is the first move of the line.
QString MailAntPanel::_shownKey() const
{
    const MailGameScreenState::Data& d = _state.data();
    QStringList parts{d.antEditing ? u"open"_s : u"closed"_s, _state._antOpenEnabled() ? u"on"_s : u"off"_s,
                      QString::number(d.selectedSlot.value_or(0)), QString::number(d.selectedIndex.value_or(-1)),
                      d.linesLoaded ? u"loaded"_s : QString(), d.pendingPass ? u"pass"_s : QString()};
    // The number alone is enough: the panel shows which slots are used, not what they hold, and a
    // press reads the slot through the state. The "s" keeps these parts apart from the points
    // below.
    for (const AntSlot& slot : d.antSlots.entries())
        parts << u"s"_s + QString::number(slot.number);
    for (const Pt& p : d.currentLine)
        parts << u"%1,%2"_s.arg(p.x).arg(p.y);
    return parts.join(u'|');
}

void MailAntPanel::refresh()
{
    const QString key = _shownKey();
    // _body is null until the first build, which therefore takes place whatever the key says.
    if (key == _key && _body)
        return;
    _key = key;
    _build();
}

void MailAntPanel::_build()
{
    // The old body may hold the button being pressed right now.
    if (_body) {
        // deleteLater keeps the old body alive until control is back in the event loop; hidden, it
        // takes no room in the layout beside the new one meanwhile.
        _body->hide();
        _body->deleteLater();
    }
    _body = new QWidget(this);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _column->addWidget(_body);

    MailGameScreenState* s = &_state;
    const MailGameScreenState::Data& d = _state.data();
    const bool open = d.antEditing;
    const QSet<int> used = d.antSlots.used();

    // The row is made without a parent; adding it to the column, already the layout of _body,
    // hands it over, so it is deleted together with the body.
    const auto buttonRow = [column](const QList<QWidget*>& buttons) {
        auto* row = new QWidget;
        auto* flow = new KvFlowLayout(row, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget* button : buttons)
            flow->addWidget(button);
        column->addWidget(row);
    };
    // A button that is off gets an empty function in place of its press. Its object name is "ant:"
    // and the label, as in "ant:保存".
    const auto button = [](const QString& label, bool enabled, std::function<void()> press, quint32 colour = kAntPanelSlate) {
        QPushButton* b = game_view_parts::gvBtn(label, colour, enabled ? std::move(press) : std::function<void()>());
        b->setObjectName(u"ant:"_s + label);
        return b;
    };
    if (!open)
        buttonRow({button(u"想定図作成"_s, _state._antOpenEnabled(), [s] { s->_openAntMode(); })});

    auto* chips = new QHBoxLayout;
    chips->setSpacing(3);
    chips->addWidget(antPanelText(u"想定図　"_s));
    for (int n = 1; n <= 8; ++n) {
        const bool saved = used.contains(n);
        auto* chip = new QPushButton(QString::number(n));
        chip->setObjectName(u"slot%1"_s.arg(n));
        chip->setFixedSize(26, 26);
        // selectedSlot is an optional: while it is empty it equals no n, and all eight chips get
        // the thin border.
        const QString border = d.selectedSlot == n ? u"2px solid #B00000"_s : u"1px solid #BDBDBD"_s;
        chip->setStyleSheet(u"QPushButton { background: %1; color: %2; border: %3; border-radius: 3px; font-weight: bold; }"_s
                                .arg(saved ? u"#FFFFFF"_s : u"#E0E0E0"_s, saved ? u"#B00000"_s : u"#000000"_s, border));
        // A chip with nothing to load stays enabled but has no handler, and it takes no keyboard
        // focus.
        if (open && saved)
            connect(chip, &QPushButton::clicked, this, [s, n] { s->_loadSlot(n); });
        else
            chip->setFocusPolicy(Qt::NoFocus);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    if (open) {
        const bool stopped = mail_game_core::antStopped(d.currentLine, d.pendingPass);
        // 消去 needs a selected slot and 一手戻す a line that is not empty; both conditions follow from
        // values in the key, so the buttons change with them.
        buttonRow({button(u"保存"_s, true, [s] { s->_antSave(); }),
                   button(u"消去"_s, d.selectedSlot.has_value(), [s] { s->_antErase(); }),
                   button(u"一手戻す"_s, !d.currentLine.isEmpty(), [s] { s->_antUndo(); })});
        buttonRow({button(u"変化"_s, d.selectedIndex.has_value(), [s] { s->_antVariationBtn(); }),
                   button(u"パス"_s, !stopped, [s] { s->_antPass(); }),
                   button(u"終了"_s, true, [s] { (void)s->_antEndPanel(); }, kAntPanelDark)});
        const QList<int> passes = mail_game_core::antPassIndices(d.currentLine);
        if (!passes.isEmpty()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(2);
            row->addWidget(antPanelText(u"パス："_s));
            // The index is the pass's place in the whole line, not among the passes. It names the
            // glyph, goes back to the state on a tap, and marks the glyph red when it is the
            // selected one.
            for (int index : passes) {
                auto* glyph = new QPushButton(
                    mail_game_core::antPassGlyph(index, _state.opponentColour(), _state.args().colour));
                glyph->setObjectName(u"pass%1"_s.arg(index));
                glyph->setFlat(true);
                glyph->setStyleSheet(u"QPushButton { border: none; font-size: 16px; color: %1; }"_s.arg(
                    d.selectedIndex == index ? u"#E53935"_s : u"#000000"_s));
                connect(glyph, &QPushButton::clicked, this, [s, index] { s->_antPassTap(index); });
                row->addWidget(glyph);
            }
            row->addWidget(antPanelText(u"（タップ＝選択）"_s));
            row->addStretch(1);
            column->addLayout(row);
        }
        // Twelve moves, three used slots and loaded lines give 作成中12手／保存3本／読込済. The passes are
        // entries of the line and count as moves.
        QString counter = u"作成中"_s + QString::number(d.currentLine.size()) + u"手／保存"_s
                          + QString::number(d.antSlots.size()) + u"本"_s;
        if (d.linesLoaded)
            counter += u"／読込済"_s;
        QLabel* count = antPanelText(counter);
        count->setObjectName(u"antCounter"_s);
        column->addWidget(count);
    }
    column->addWidget(antPanelText(kAntPanelHint, u"color: #616161;"_s));
    // A child added to a visible parent starts hidden, so it is shown here at once instead of at
    // the layout's later turn.
    _body->show();
}
