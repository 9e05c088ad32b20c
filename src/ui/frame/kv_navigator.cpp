#include "ui/frame/kv_navigator.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_snack_bar.h"

#include <QApplication>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#endif

KvNavigatorKey kvNavigatorKey;

namespace {

// glibc keeps the blocks a big screen freed (thousands of rows, their texts) in its heap,
// where they still count as the program's resident memory; trimming gives the free pages
// back. Pages given back cost a fault each when they are used again, so a small page's
// few free blocks are kept. Other platforms' allocators give back by themselves.
void navigatorTrimMemory()
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    constexpr size_t kNavigatorKeptFree = 8 * 1024 * 1024;
    if (mallinfo2().fordblks >= kNavigatorKeptFree)
        malloc_trim(0);
#endif
}

}  // namespace

KvNavigator::KvNavigator(QWidget* parent) : QWidget(parent) {}

KvNavigator::~KvNavigator()
{
    const QList<QPointer<KvDialog>> dialogs = _dialogs;
    for (const QPointer<KvDialog>& dialog : dialogs)
        if (dialog)
            dialog->dismiss();
    // Top down, as if each were popped; QWidget deletes them afterwards.
    while (!_pages.isEmpty())
        _pages.takeLast()->leave();
    // Pages that left and are not gone yet go with the navigator: no trim after it.
    for (QObject* child : children())
        QObject::disconnect(child, &QObject::destroyed, this, nullptr);
}

KvNavigator* KvNavigator::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<const KvPage*>(w))
            return page->navigator();
        if (auto* dialog = qobject_cast<const KvDialog*>(w))
            return dialog->navigator();
        if (auto* navigator = qobject_cast<const KvNavigator*>(w))
            return const_cast<KvNavigator*>(navigator);
    }
    return nullptr;
}

void KvNavigator::push(KvPage* page)
{
    if (!page || page->navigator())
        return;
    enter(page);
    restack();
}

void KvNavigator::replace(KvPage* page)
{
    if (!page || page->navigator())
        return;
    KvPage* old = currentPage();
    enter(page);
    if (old)
        detach(old);
    restack();
}

void KvNavigator::pushAndRemoveUntil(KvPage* page, const std::function<bool(const KvPage*)>& keep)
{
    if (!page || page->navigator())
        return;
    enter(page);
    for (qsizetype i = _pages.size() - 2; i >= 0; --i) {
        if (keep && keep(_pages.at(i)))
            break;
        detach(_pages.at(i));
    }
    restack();
}

bool KvNavigator::pop()
{
    if (!canPop())
        return false;
    removePage(currentPage());
    return true;
}

bool KvNavigator::maybePop()
{
    if (!canPop() || !currentPage()->allowsBack())
        return false;
    return pop();
}

void KvNavigator::removePage(KvPage* page)
{
    if (!_pages.contains(page))
        return;
    detach(page);
    restack();
}

KvSnackBar* KvNavigator::snackBar()
{
    if (!_snackBar) {
        _snackBar = new KvSnackBar(this);
        restack();
    }
    return _snackBar;
}

void KvNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    restack();
}

void KvNavigator::enter(KvPage* page)
{
    page->setParent(this);
    page->setGeometry(rect());
    _pages.append(page);
    page->enter(this);
}

void KvNavigator::detach(KvPage* page)
{
    _pages.removeOne(page);
    // Its dialogs go with it, unanswered.
    const QList<QPointer<KvDialog>> dialogs = _dialogs;
    for (const QPointer<KvDialog>& dialog : dialogs)
        if (dialog && dialog->owner() == page)
            dialog->dismiss();
    page->hide();
    page->leave();
    connect(page, &QObject::destroyed, this, [this] { trimSoon(); });
    page->deleteLater();
}

void KvNavigator::trimSoon()
{
    // After the loop's turn, so what the page's end let go of later goes too.
    if (!_trim.isActive())
        _trim = Clock::current().singleShot(0, this, navigatorTrimMemory);
}

void KvNavigator::forget(KvPage* page)
{
    _pages.removeOne(page);
    const QList<QPointer<KvDialog>> dialogs = _dialogs;
    for (const QPointer<KvDialog>& dialog : dialogs)
        if (dialog && dialog->owner() == page)
            dialog->dismiss();
    restack();
}

void KvNavigator::addDialog(KvDialog* dialog)
{
    dialog->setParent(this);
    _dialogs.append(dialog);
    restack();
}

void KvNavigator::removeDialog(KvDialog* dialog)
{
    _dialogs.removeAll(dialog);
    _dialogs.removeAll(nullptr);
    restack();
}

void KvNavigator::restack()
{
    KvPage* top = currentPage();
    for (KvPage* page : std::as_const(_pages)) {
        page->setGeometry(rect());
        page->setVisible(page == top);
    }
    if (_snackBar) {
        _snackBar->place();
        _snackBar->raise();
    }
    QWidget* front = top;
    for (const QPointer<KvDialog>& dialog : std::as_const(_dialogs)) {
        if (!dialog)
            continue;
        const bool shown = dialog->belongsTo(top);
        dialog->setGeometry(rect());
        dialog->setVisible(shown);
        if (shown) {
            dialog->raise();
            front = dialog;
        }
    }
    // The keyboard follows what came to the front; a page gets back the child it had.
    if (front && front != _front) {
        _front = front;
        if (auto* dialog = qobject_cast<KvDialog*>(front))
            dialog->takeFocus();
        else if (!front->isAncestorOf(QApplication::focusWidget()))
            (front->focusWidget() ? front->focusWidget() : front)->setFocus(Qt::OtherFocusReason);
    }
}
