#pragma once

#include "util/async/clock.h"
#include "util/async/pending.h"

#include <QMetaObject>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class KvNavigator;

// One screen of the page stack. A pushed page belongs to its navigator: the navigator
// runs the page's start-up when it enters and its close when it leaves (popped, replaced
// or removed), then deletes it. Timers and subscriptions taken through the page end at
// its close, so nothing of a closed page runs again.
class KvPage : public QWidget {
    Q_OBJECT
public:
    explicit KvPage(QWidget* parent = nullptr);
    ~KvPage() override;

    // The navigator the page is on; null before it is pushed and after it has left.
    KvNavigator* navigator() const { return _navigator; }
    // Still on its navigator, perhaps under other pages. Asynchronous work of a page
    // tests this after every wait and ends without touching the page when it is false.
    bool isShown() const { return _navigator != nullptr; }
    // The top page of its navigator.
    bool isCurrent() const;

    // The page that holds `widget` (or is it, or owns the dialog that holds it); null when
    // there is none.
    static KvPage* of(const QWidget* widget);

signals:
    // The page has left its navigator and run its close, for whoever opened it.
    void closed();

protected:
    // Start-up: runs once, when the page enters its navigator.
    virtual void onStart() {}
    // Close: runs once, when the page has left its navigator and its kept timers and
    // subscriptions are cancelled. Release here what the page holds outside itself.
    virtual void onClose() {}
    // Whether a back request (the app bar's back arrow, a window close acting as back)
    // may pop the page.
    virtual bool allowsBack() const { return true; }

    // Keeps a timer (made with this page as its context) until the page closes. Timers and
    // subscriptions belong to the page's life: take them in onStart.
    void keep(Timer timer);
    // Listens to a broadcast stream until the page closes. Queued: an event arrives after
    // the handler that posted it has finished, and never once the page has closed.
    template <class Sender, class Signal, class Fn>
    void listen(const Sender* sender, Signal signal, Fn fn);

    // Leaves the navigator, wherever the page lies in it.
    void leaveNavigator();

private:
    friend class KvNavigator;
    // Completes the page's result as empty, unless it was given.
    virtual void settleResult() {}
    void enter(KvNavigator* navigator);
    void leave();

    KvNavigator* _navigator = nullptr;
    std::vector<Timer> _timers;
    std::vector<QMetaObject::Connection> _subscriptions;
};

// A page that answers the page that pushed it: pushing it gives its result, which
// completes when the page leaves, with the value it popped with, else empty.
template <class T>
class KvPageOf : public KvPage {
public:
    using KvPage::KvPage;

    Pending<std::optional<T>> result() const { return _result.pending(); }

    // Leaves the navigator with `value` (nothing when the page is not shown).
    void popWith(T value)
    {
        if (!isShown())
            return;
        _result.resolve(std::optional<T>(std::move(value)));
        leaveNavigator();
    }

private:
    void settleResult() override { _result.resolve(std::nullopt); }

    Promise<std::optional<T>> _result;
};

template <class Sender, class Signal, class Fn>
void KvPage::listen(const Sender* sender, Signal signal, Fn fn)
{
    _subscriptions.push_back(QObject::connect(
        sender, signal, this,
        [this, fn = std::move(fn)](auto&&... args) {
            if (isShown())
                fn(std::forward<decltype(args)>(args)...);
        },
        Qt::QueuedConnection));
}
