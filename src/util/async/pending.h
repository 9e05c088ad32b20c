#pragma once

#include "util/async/failure.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Pending<T> is the program's one asynchronous result: any number of waiters, each bound
// to a context object so that a callback never runs after its receiver is gone. It always
// completes, with a value or a Failure; when its last Promise is destroyed before
// completing, it fails with a transport failure. Callbacks are always delivered through
// the event loop (queued), in the order in which they were attached, never inside the
// call that completed the result.

template <class T>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::in_place_index<0>, std::move(value)); }
    static Outcome failed(Failure failure) { return Outcome(std::in_place_index<1>, std::move(failure)); }

    bool ok() const { return _v.index() == 0; }
    const T& value() const { return std::get<0>(_v); }
    const Failure& failure() const { return std::get<1>(_v); }

private:
    template <std::size_t I, class V>
    Outcome(std::in_place_index_t<I> i, V&& v) : _v(i, std::forward<V>(v)) {}
    std::variant<T, Failure> _v;
};

template <class T>
class Pending;
template <class T>
class Promise;

namespace pending_detail {

template <class T>
struct State : std::enable_shared_from_this<State<T>> {
    using Callback = std::function<void(const Outcome<T>&)>;
    struct Waiter {
        QPointer<QObject> context;
        Callback fn;
    };
    std::optional<Outcome<T>> outcome;
    std::vector<Waiter> waiters;

    void complete(Outcome<T> o)
    {
        if (outcome)
            return;
        outcome.emplace(std::move(o));
        std::vector<Waiter> ws = std::move(waiters);
        waiters.clear();
        for (Waiter& w : ws)
            deliver(std::move(w));
    }

    void attach(QObject* context, Callback fn)
    {
        Waiter w{QPointer<QObject>(context), std::move(fn)};
        if (outcome)
            deliver(std::move(w));
        else
            waiters.push_back(std::move(w));
    }

    void deliver(Waiter w)
    {
        if (!w.context)
            return;
        auto self = this->shared_from_this();
        QMetaObject::invokeMethod(
            w.context.data(), [self, fn = std::move(w.fn)] { fn(*self->outcome); }, Qt::QueuedConnection);
    }
};

// Shared by all copies of one Promise; when the last copy goes, an unfinished result fails.
template <class T>
struct ProducerGuard {
    ProducerGuard() : state(std::make_shared<State<T>>()) {}
    ProducerGuard(const ProducerGuard&) = delete;
    ProducerGuard& operator=(const ProducerGuard&) = delete;
    ~ProducerGuard() { state->complete(Outcome<T>::failed(Failure::transport(QStringLiteral("abandoned")))); }
    const std::shared_ptr<State<T>> state;
};

template <class X>
struct IsPending : std::false_type {};
template <class X>
struct IsPending<Pending<X>> : std::true_type {
    using Value = X;
};

}  // namespace pending_detail

template <class T>
class Pending {
public:
    using Value = T;

    // A default Pending has already failed; real ones come from a Promise or the factories.
    Pending() : Pending(failed(Failure::transport(QStringLiteral("empty")))) {}

    static Pending resolved(T value)
    {
        Pending p(std::make_shared<pending_detail::State<T>>());
        p._state->complete(Outcome<T>::success(std::move(value)));
        return p;
    }
    static Pending failed(Failure failure)
    {
        Pending p(std::make_shared<pending_detail::State<T>>());
        p._state->complete(Outcome<T>::failed(std::move(failure)));
        return p;
    }

    bool isDone() const { return _state->outcome.has_value(); }
    // The outcome once done, else nullptr.
    const Outcome<T>* outcome() const { return _state->outcome ? &*_state->outcome : nullptr; }

    void onDone(QObject* context, std::function<void(const Outcome<T>&)> fn) const
    {
        _state->attach(context, std::move(fn));
    }

    void then(QObject* context, std::function<void(const T&)> onValue,
              std::function<void(const Failure&)> onFailure = {}) const
    {
        onDone(context, [onValue = std::move(onValue), onFailure = std::move(onFailure)](const Outcome<T>& o) {
            if (o.ok()) {
                if (onValue)
                    onValue(o.value());
            } else if (onFailure) {
                onFailure(o.failure());
            }
        });
    }

    // A new result from the value through f (T -> U); failures pass unchanged.
    template <class F>
    auto map(QObject* context, F f) const -> Pending<std::invoke_result_t<F, const T&>>;

    // A new result from the value through f (T -> Pending<U>); failures pass unchanged.
    template <class F>
    auto flatMap(QObject* context, F f) const -> std::invoke_result_t<F, const T&>;

    // A new result in which a failure becomes a value through f (Failure -> T).
    template <class F>
    Pending<T> recover(QObject* context, F f) const;

private:
    friend class Promise<T>;
    explicit Pending(std::shared_ptr<pending_detail::State<T>> state) : _state(std::move(state)) {}
    std::shared_ptr<pending_detail::State<T>> _state;
};

template <class T>
class Promise {
public:
    Promise() : _guard(std::make_shared<pending_detail::ProducerGuard<T>>()) {}

    Pending<T> pending() const { return Pending<T>(_guard->state); }
    bool isDone() const { return _guard->state->outcome.has_value(); }
    // Completing twice keeps the first outcome.
    void resolve(T value) const { _guard->state->complete(Outcome<T>::success(std::move(value))); }
    void reject(Failure failure) const { _guard->state->complete(Outcome<T>::failed(std::move(failure))); }
    void complete(const Outcome<T>& o) const { _guard->state->complete(o); }

private:
    std::shared_ptr<pending_detail::ProducerGuard<T>> _guard;
};

template <class T>
template <class F>
auto Pending<T>::map(QObject* context, F f) const -> Pending<std::invoke_result_t<F, const T&>>
{
    using U = std::invoke_result_t<F, const T&>;
    Promise<U> next;
    onDone(context, [next, f = std::move(f)](const Outcome<T>& o) mutable {
        if (o.ok())
            next.resolve(f(o.value()));
        else
            next.reject(o.failure());
    });
    return next.pending();
}

template <class T>
template <class F>
auto Pending<T>::flatMap(QObject* context, F f) const -> std::invoke_result_t<F, const T&>
{
    using P = std::invoke_result_t<F, const T&>;
    static_assert(pending_detail::IsPending<P>::value, "flatMap needs a function answering a Pending");
    using U = typename pending_detail::IsPending<P>::Value;
    Promise<U> next;
    onDone(context, [next, context, f = std::move(f)](const Outcome<T>& o) mutable {
        if (!o.ok()) {
            next.reject(o.failure());
            return;
        }
        f(o.value()).onDone(context, [next](const Outcome<U>& inner) { next.complete(inner); });
    });
    return next.pending();
}

template <class T>
template <class F>
Pending<T> Pending<T>::recover(QObject* context, F f) const
{
    Promise<T> next;
    onDone(context, [next, f = std::move(f)](const Outcome<T>& o) mutable {
        if (o.ok())
            next.resolve(o.value());
        else
            next.resolve(f(o.failure()));
    });
    return next.pending();
}
