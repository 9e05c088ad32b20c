#include "ui/frame/kv_page.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"

KvPage::KvPage(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

KvPage::~KvPage()
{
    // Deleted directly while still on its navigator: the navigator forgets it.
    if (_navigator)
        _navigator->forget(this);
}

bool KvPage::isCurrent() const
{
    return _navigator && _navigator->currentPage() == this;
}

KvPage* KvPage::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<const KvPage*>(w))
            return const_cast<KvPage*>(page);
        // Inside a dialog: the page the dialog belongs to.
        if (auto* dialog = qobject_cast<const KvDialog*>(w))
            return dialog->owner();
    }
    return nullptr;
}

void KvPage::keep(Timer timer)
{
    // A page that is not shown cancels it at once (the handle goes out of scope).
    if (isShown())
        _timers.push_back(std::move(timer));
}

void KvPage::leaveNavigator()
{
    if (_navigator)
        _navigator->removePage(this);
}

void KvPage::enter(KvNavigator* navigator)
{
    _navigator = navigator;
    onStart();
}

void KvPage::leave()
{
    _navigator = nullptr;
    _timers.clear();
    for (const QMetaObject::Connection& subscription : _subscriptions)
        QObject::disconnect(subscription);
    _subscriptions.clear();
    onClose();
    settleResult();
    emit closed();
}
