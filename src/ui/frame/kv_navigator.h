#pragma once

#include "ui/frame/kv_page.h"
#include "util/async/clock.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class KvDialog;
class KvSnackBar;

// The page stack of a window. The top page is shown and fills the navigator; the pages
// under it stay alive, hidden, until the pages above them leave. Dialogs and passing
// notices are drawn over the pages inside the same widget.
class KvNavigator : public QWidget {
    Q_OBJECT
public:
    explicit KvNavigator(QWidget* parent = nullptr);
    ~KvNavigator() override;

    // The navigator of the context: the one its page is on, else the nearest one above it;
    // null when the context lies in a page that has left its navigator.
    static KvNavigator* of(const QWidget* context);

    // Pushes the page on top (the navigator takes it over).
    void push(KvPage* page);
    // Puts the page in place of the top page, which leaves.
    void replace(KvPage* page);
    // Pushes the page, then removes the pages under it, from the top down, until one for
    // which `keep` holds.
    void pushAndRemoveUntil(KvPage* page, const std::function<bool(const KvPage*)>& keep);

    // The same for a page with a result: the result completes when the page leaves.
    template <class T>
    Pending<std::optional<T>> push(KvPageOf<T>* page);
    template <class T>
    Pending<std::optional<T>> replace(KvPageOf<T>* page);
    template <class T>
    Pending<std::optional<T>> pushAndRemoveUntil(KvPageOf<T>* page, const std::function<bool(const KvPage*)>& keep);

    // Pops the top page; the first page stays (a pop never leaves the window empty).
    bool pop();
    // Pops the top page when there is one under it and the top page allows going back.
    bool maybePop();
    bool canPop() const { return _pages.size() > 1; }
    // Removes the page wherever it lies; the pages above it stay as they are.
    void removePage(KvPage* page);

    QList<KvPage*> pages() const { return _pages; }
    KvPage* currentPage() const { return _pages.isEmpty() ? nullptr : _pages.last(); }

    // The passing notices of this navigator.
    KvSnackBar* snackBar();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class KvPage;
    friend class KvDialog;

    void enter(KvPage* page);
    void detach(KvPage* page);
    void forget(KvPage* page);
    void addDialog(KvDialog* dialog);
    void removeDialog(KvDialog* dialog);
    // Shows the top page and the dialogs that belong to it, in their order, and places
    // the overlays.
    void restack();
    // Once a page that left is gone, the memory it held goes back to the system (on Linux;
    // elsewhere nothing).
    void trimSoon();

    QList<KvPage*> _pages;
    QList<QPointer<KvDialog>> _dialogs;
    KvSnackBar* _snackBar = nullptr;
    QPointer<QWidget> _front;  // what has the keyboard: the top page or the top dialog
    Timer _trim;
};

// The application's navigator, for code that must reach it from anywhere (the close
// question shows above whatever page is on top).
class KvNavigatorKey {
public:
    KvNavigator* navigator() const { return _navigator; }
    void bind(KvNavigator* navigator) { _navigator = navigator; }

private:
    QPointer<KvNavigator> _navigator;
};

extern KvNavigatorKey kvNavigatorKey;

template <class T>
Pending<std::optional<T>> KvNavigator::push(KvPageOf<T>* page)
{
    Pending<std::optional<T>> result = page->result();
    push(static_cast<KvPage*>(page));
    return result;
}

template <class T>
Pending<std::optional<T>> KvNavigator::replace(KvPageOf<T>* page)
{
    Pending<std::optional<T>> result = page->result();
    replace(static_cast<KvPage*>(page));
    return result;
}

template <class T>
Pending<std::optional<T>> KvNavigator::pushAndRemoveUntil(KvPageOf<T>* page,
                                                          const std::function<bool(const KvPage*)>& keep)
{
    Pending<std::optional<T>> result = page->result();
    pushAndRemoveUntil(static_cast<KvPage*>(page), keep);
    return result;
}
