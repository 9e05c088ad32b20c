#pragma once

#include "bench_wait.h"
#include "util/async/pending.h"

#include <QObject>

#include <optional>

// The value of `pending` once it arrives, the loop running; none when it failed or did not
// come within `capMs`.
template <class T>
std::optional<T> benchAwait(const Pending<T>& pending, int capMs = 10'000)
{
    std::optional<T> value;
    QObject context;
    pending.then(&context, [&](const T& v) { value = v; });
    benchWait([&] { return value.has_value(); }, capMs);
    return value;
}
