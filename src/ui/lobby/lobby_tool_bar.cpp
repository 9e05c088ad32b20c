/*
 * Shows the lobby's row of buttons and seek labels, built from a view state and a set of
 * callbacks. The row is not patched when either changes: rebuild replaces the whole items widget,
 * reading _view, _actions and _button as they stand. Colours and margins are applied in place
 * instead, with the button colour also stored for the next rebuild.
 */
#include "ui/lobby/lobby_tool_bar.h"

#include "ui/frame/kv_flow_layout.h"
#include "ui/lobby/lobby_kit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr quint32 kToolOtherRoom = 0xFFD32F2F;
constexpr quint32 kToolText = 0xFF212121;

QLabel* toolSeekLabel(const QString& name, bool otherRoom)
{
    auto* label = new QLabel(name);
    // Room names are shown as they stand, even when they look like markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setFixedHeight(30);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, lobby_kit::colour(otherRoom ? kToolOtherRoom : kToolText));
    label->setPalette(palette);
    return label;
}

}  // namespace

LobbyToolBar::LobbyToolBar(std::function<void()> onChatSwitch, QWidget* parent)
    : QWidget(parent), _onChatSwitch(std::move(onChatSwitch))
{
    // rebuild reaches this column through layout(), so it must exist first.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    rebuild();
}

void LobbyToolBar::setView(const LobbyToolBarView& view)
{
    if (view == _view)
        return;
    _view = view;
    rebuild();
}

void LobbyToolBar::setActions(LobbyToolBarActions actions)
{
    // Functions cannot be compared, so the row is rebuilt on each call.
    _actions = std::move(actions);
    rebuild();
}

void LobbyToolBar::setColours(quint32 bar, quint32 button)
{
    lobby_kit::fill(this, bar);
    if (button == _button)
        return;
    _button = button;
    for (QPushButton* b : buttons())
        lobby_kit::recolour(b, button);
}

void LobbyToolBar::setTight(bool tight)
{
    _tight = tight;
    const int margin = tight ? 2 : 6;
    layout()->setContentsMargins(6, margin, 6, margin);
    setMinimumHeight(tight ? 42 : 0);
}

void LobbyToolBar::rebuild()
{
    // The old row may hold the button being pressed: it goes once the press is over.
    if (_items) {
        layout()->removeWidget(_items);
        _items->hide();
        _items->deleteLater();
    }
    _items = new QWidget(this);
    auto* flow = new KvFlowLayout(_items, 6);
    // A closed button is still added, with an empty function in place of its action.
    const auto add = [&](const QString& label, const std::function<void()>& action, bool open = true) {
        flow->addWidget(lobby_kit::btn(label, _button, open ? action : std::function<void()>()));
    };
    add(QStringLiteral("設定"), _actions.settings);
    add(QStringLiteral("条件"), _actions.setup, _view.setupEnabled);
    add(QStringLiteral("表示"), _actions.showConds);
    for (const auto& [name, otherRoom] : _view.seekRooms)
        flow->addWidget(toolSeekLabel(name, otherRoom));
    add(_view.seeking ? QStringLiteral("取消") : QStringLiteral("対局"), _actions.play, _view.playEnabled);
    add(QStringLiteral("観戦"), _actions.observe, _view.observeEnabled);
    if (_view.recordPresent)
        add(QStringLiteral("記録"), _actions.record);
    add(QStringLiteral("検討"), _actions.study, _view.studyEnabled);
    add(QStringLiteral("棋譜"), _actions.kifuSearch, _view.kifuEnabled);
    add(_view.chatShown ? QStringLiteral("↓") : QStringLiteral("↑"), _onChatSwitch);
    add(QStringLiteral("退室"), _actions.leave);
    layout()->addWidget(_items);
    // A child made after its parent is on screen stays hidden until shown.
    _items->show();
}

QList<QPushButton*> LobbyToolBar::buttons() const
{
    // Searched under _items rather than the bar, where an old row awaiting deletion would still be
    // found.
    return _items ? _items->findChildren<QPushButton*>() : QList<QPushButton*>{};
}

// The label must be the one shown now, as some change with the view, and the pointer lasts only
// until a later rebuild has its row deleted.
QPushButton* LobbyToolBar::button(const QString& label) const
{
    for (QPushButton* b : buttons())
        if (b->text() == label)
            return b;
    return nullptr;
}
