/*
 * Shows the study and board settings and the member page as three tabs, and edits a private copy
 * of the settings. A control changes that copy through change(), after which the visible tab is
 * built anew from it, so the widgets never have to be kept in step by hand. Confirming writes the
 * copy to the global settings and returns it to whoever pushed the screen; closing or cancelling
 * drops it. The member page is built once and stays outside this cycle.
 */
#include "ui/settings/settings_screen.h"

#include "ui/settings/my_page_tab.h"
#include "ui/settings/settings_items.h"
#include "ui/settings/settings_tabs.h"
#include "ui/setup/setup_widgets.h"
#include "util/store/env_settings_global.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

constexpr int maxPanelWidth = 720;
// The items' own margins inside the body.
constexpr int itemSideMargins = 20;

}  // namespace

SettingsScreen::SettingsScreen(const GameEnvSettings& envSettings, const std::optional<KvMemberInfo>& memberRecord,
                               const MyPageOps& ops, QWidget* parent)
    : KvPageOf<GameEnvSettings>(parent), _s(envSettings.clone()), _body(new QStackedWidget),
      _settingsScroll(SetupFrame::scrollBody()), _myPageScroll(SetupFrame::scrollBody()),
      _myPage(new MyPageTab(memberRecord, ops))
{
    _myPageScroll->setWidget(_myPage);
    _myPageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->addWidget(_settingsScroll);
    _body->addWidget(_myPageScroll);
    _frame = SetupFrame::build(this, QStringLiteral("コルヴァン － 対局環境設定"),
                               {QStringLiteral("検討"), QStringLiteral("盤石"), QStringLiteral("マイページ")},
                               maxPanelWidth, _body);
    // The button's position is used as the tab value, so the titles above must stand in the order
    // of the tab constants.
    for (int i = 0; i < _frame.tabs.size(); ++i)
        connect(_frame.tabs[i], &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
    connect(_frame.close, &QAbstractButton::clicked, this, [this] { leaveNavigator(); });
    connect(_frame.cancel, &QAbstractButton::clicked, this, [this] { leaveNavigator(); });
    connect(_frame.confirm, &QAbstractButton::clicked, this, [this] { confirm(); });
    connect(_frame.reset, &QAbstractButton::clicked, this, [this] { resetAll(); });
    _settingsScroll->viewport()->installEventFilter(this);
    rebuild();
}

void SettingsScreen::onStart()
{
    _myPage->start();
}

void SettingsScreen::onClose()
{
    _myPage->stop();
}

void SettingsScreen::selectTab(int tab)
{
    if (tab < study || tab > myPage || tab == _tab)
        return;
    _tab = tab;
    // rebuild() restores the scroll position it finds, so without this the new tab would open as
    // far down as the old one was.
    _settingsScroll->verticalScrollBar()->setValue(0);
    rebuild();
}

// The widget is replaced at each rebuild, so a pointer to it shouldn't be kept. While the member
// page shows, this is still the content of the tab before it.
QWidget* SettingsScreen::tabContent() const
{
    return _settingsScroll->widget();
}

bool SettingsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The items fold by the width they get, which is the body's less their margins.
    if (watched == _settingsScroll->viewport() && event->type() == QEvent::Resize) {
        // A viewport of 499 leaves 479 for the items and folds them; 500 leaves 480 and doesn't.
        // Only crossing that limit rebuilds, not each step of a resize.
        const bool folded = settings_items::settingsFoldItem348(_settingsScroll->viewport()->width() - itemSideMargins);
        if (folded != _folded) {
            _folded = folded;
            rebuild();
        }
    }
    return KvPageOf<GameEnvSettings>::eventFilter(watched, event);
}

void SettingsScreen::change(const std::function<void()>& mutation)
{
    mutation();
    rebuild();
}

void SettingsScreen::rebuild()
{
    _frame.markTab(_tab);
    if (_tab == myPage) {
        _body->setCurrentWidget(_myPageScroll);
        return;
    }
    _body->setCurrentWidget(_settingsScroll);
    // Read before the content is taken out, because the bar loses its range with it.
    const int scrolled = _settingsScroll->verticalScrollBar()->value();
    if (QWidget* old = _settingsScroll->takeWidget()) {
        // The old content may be inside its own signal: it goes once control is back in
        // the event loop.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    const SetupChange changer = [this](const std::function<void()>& mutation) { change(mutation); };
    QWidget* content = _tab == study ? settings_tabs::studyTab(_s, _folded, changer)
                                     : settings_tabs::boardTab(_s, _folded, changer);
    content->setObjectName(QStringLiteral("tabContent"));
    _settingsScroll->setWidget(content);
    _settingsScroll->verticalScrollBar()->setValue(scrolled);
}

void SettingsScreen::confirm()
{
    // The save call takes no settings, so the global ones must hold the member's choices first.
    gEnvSettings().copyFrom(_s);
    saveEnvSettingsNow();
    popWith(_s.clone());
}

void SettingsScreen::resetAll()
{
    // Both tabs are reset in one change and so drawn once. Only the copy is touched: cancelling
    // afterwards still keeps the stored settings.
    change([this] {
        _s.resetKentouTab();
        _s.resetBanTab();
    });
}
