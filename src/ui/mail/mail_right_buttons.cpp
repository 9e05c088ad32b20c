#include "ui/mail/mail_right_buttons.h"

#include "net/mail/mail_room_state.h"
#include "ui/chat/chat_menu_button.h"
#include "ui/frame/kv_flow_layout.h"
#include "ui/frame/kv_retire.h"
#include "ui/frame/kv_touch_layout.h"
#include "ui/mail/mail_bar_icons.h"
#include "ui/mail/mail_room_panels.h"
#include "util/rooms/korvane_rooms.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

constexpr quint32 kBarNavy = 0xFF16325C;
constexpr quint32 kBarTeal = 0xFF00897B;
constexpr quint32 kBarRed = 0xFFD32F2F;
constexpr quint32 kBarGrey = 0xFF757575;

quint32 barColourOf(MailBarKey key, MailBoxKind box)
{
    switch (key) {
    case MailBarKey::play:
    case MailBarKey::review:
        return kBarTeal;
    case MailBarKey::send:
    case MailBarKey::home:
        return kBarRed;
    case MailBarKey::trash:
        return box == MailBoxKind::trash ? kBarTeal : kBarGrey;
    default:
        return kBarNavy;
    }
}

// Six buttons may stand before the menus: in the finished and sent boxes, or when a
// message of the inbox carries reference diagrams (a 検討 may show).
bool barSixButtons(const MailRoomState& st)
{
    return st._box == MailBoxKind::finished || st._box == MailBoxKind::sent
           || std::any_of(st._inbox.cbegin(), st._inbox.cend(), [](const MailMessage& m) { return m.refsNo > 0; });
}

// A menu button that pops its menu up beside itself, without waiting for the choice; in
// the second row it takes its half of the width.
QPushButton* barMenuButton(const QString& label, const QString& tooltip, QMenu* menu, bool wide, QWidget* parent)
{
    auto* button = new ChatMenuButton(label, kBarNavy, menu, QSize(32, 30), 9, parent);
    button->setToolTip(tooltip);
    if (wide)
        button->setMaximumWidth(QWIDGETSIZE_MAX);
    return button;
}

// The icons of the contest home and the trash box (grey outside the trash box, teal
// inside it), 18 points, under their tooltips.
QPushButton* barIconButton(const QIcon& icon, const MailBarButton& b, quint32 colour, QWidget* parent)
{
    QPushButton* button = mail_room_panels::roomButton(QString(), colour, b.enabled, parent);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setToolTip(b.label);
    button->setAccessibleName(b.label);
    return button;
}

}  // namespace

MailRightButtons::MailRightButtons(MailRoomState& st, Actions actions, std::function<void(const QString&)> phraseChosen,
                                   QWidget* parent)
    : QWidget(parent), _st(st), _actions(std::move(actions)), _phraseChosen(std::move(phraseChosen))
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    // Its ground before its buttons, and before it is first shown: see mail_room_panels.
    _paintGround();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
}

void MailRightButtons::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (mailMenusInFirstRow(width(), barSixButtons(_st), kvTouchLayout, mailShowRukanoHome(_st._kindTab)) != _menusFirst)
        refresh();
}

void MailRightButtons::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_unmade)
        refresh();
}

void MailRightButtons::_paintGround()
{
    mail_room_panels::barGround(this, _st._rc().buttonBar);
}

const QIcon& MailRightButtons::_icon(bool home)
{
    // Read once: the bar is made anew at each change of box or selection.
    QIcon& icon = home ? _homeIcon : _trashIcon;
    if (icon.isNull())
        icon = mail_bar_icons::barIcon(home, style());
    return icon;
}

void MailRightButtons::_fillTalkMenu(QMenu* menu)
{
    for (const QString& phrase : mailPhrases())
        menu->addAction(phrase, this, [this, phrase] { _phraseChosen(phrase); });
}

void MailRightButtons::_fillFontMenu(QMenu* menu)
{
    menu->addAction(u"文字サイズ"_s)->setEnabled(false);
    for (const QString& label : mailFontLabels()) {
        const bool current = mailFontSizeOf(label) == _st._fontSize;
        menu->addAction((current ? u"＊"_s : u"　"_s) + label, this, [this, label] {
            _st._fontSize = mailFontSizeOf(label);
            emit _st.changed();
        });
    }
}

void MailRightButtons::refresh()
{
    // Which buttons share the first row depends on the width: until the bar is first
    // shown it has none of its own, and what it made would be made again.
    _unmade = !isVisible() && _shown.isEmpty();
    if (_unmade)
        return;
    const MailQueueItem draft = _st._curDraft();
    MailBarInputs in;
    in.box = _st._box;
    in.kindTab = _st._kindTab;
    in.allowed = _st._allowed;
    in.sending = _st._sending;
    in.queueEmpty = _st._queue.isEmpty();
    in.finishedSelected = _st._selectedFin() != nullptr;
    in.selectedDraft = draft.get();
    in.selected = _st._selected();
    const QList<MailBarButton> bar = rightButtonsOf(in);
    const bool menusFirst = mailMenusInFirstRow(width(), barSixButtons(_st), kvTouchLayout, mailShowRukanoHome(in.kindTab));
    // Unchanged, the bar stays as it is, so an open menu is not taken away by a refresh.
    const Shown shown{bar, menusFirst, _st._fontSize, in.box, _st._rc().buttonBar};
    if (_last == shown && !_shown.isEmpty())
        return;
    _last = shown;
    _menusFirst = menusFirst;

    // The buttons are made anew; the old ones go later, as a press of one of them may be
    // what led here.
    auto* column = static_cast<QVBoxLayout*>(layout());
    kvRetire(column);
    _shown.clear();
    _paintGround();

    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    column->addLayout(first);
    auto* group = new KvFlowLayout(nullptr, 4);
    first->addLayout(group, 1);
    QHBoxLayout* second = nullptr;
    if (!_menusFirst) {
        second = new QHBoxLayout;
        second->setSpacing(4);
        column->addLayout(second);
    }

    for (const MailBarButton& b : bar) {
        QAbstractButton* button = nullptr;
        if (b.key == MailBarKey::talk || b.key == MailBarKey::font) {
            // The entries are made when the menu first opens: a change of the font size makes
            // the bar anew, so the mark of the size in use is read then.
            auto* menu = new QMenu;
            connect(menu, &QMenu::aboutToShow, this, [this, menu, talk = b.key == MailBarKey::talk] {
                if (menu->isEmpty())
                    talk ? _fillTalkMenu(menu) : _fillFontMenu(menu);
            });
            button = barMenuButton(b.label, b.key == MailBarKey::talk ? u"チャット"_s : u"文字サイズ"_s, menu,
                                   second != nullptr, this);
            if (second)
                second->addWidget(button, 1);
            else
                group->addWidget(button);
        } else {
            const std::function<void()> action = _actions.value(b.key);
            const quint32 colour = barColourOf(b.key, in.box);
            if (b.key == MailBarKey::home || b.key == MailBarKey::trash) {
                button = barIconButton(_icon(b.key == MailBarKey::home), b, colour, this);
                button->setEnabled(b.enabled && bool(action));
                first->addWidget(button);
            } else if (b.key == MailBarKey::leave) {
                button = mail_room_panels::roomButton(b.label, colour, b.enabled && bool(action), this);
                first->addWidget(button);
            } else {
                button = mail_room_panels::roomButton(b.label, colour, b.enabled && bool(action), this);
                group->addWidget(button);
            }
            if (action)
                connect(button, &QAbstractButton::clicked, this, [this, key = b.key] {
                    // Read again at the press: a run may have started since the bar was made.
                    if (const auto run = _actions.value(key))
                        run();
                });
        }
        _shown.insert(b.key, button);
    }
    if (isVisible())
        for (QAbstractButton* button : std::as_const(_shown))
            button->show();
}
