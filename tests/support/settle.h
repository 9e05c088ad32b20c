#pragma once

#include "util/async/pending.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// Results and events that travel through the event loop (queued deliveries and their
// short chains) arrive within a few turns of it; nothing here waits on real time.

inline void spinEvents()
{
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
}

// The value of a result that has arrived after a few turns, or nothing when it failed or
// is still waiting.
template <class T>
std::optional<T> settled(const Pending<T>& pending)
{
    QObject context;
    std::optional<T> value;
    pending.then(&context, [&](const T& v) { value = v; });
    spinEvents();
    return value;
}

// A page's or dialog's result as text once it has arrived: the value, or "empty" for
// none; "waiting" before.
template <class T>
QString settledText(const Pending<std::optional<T>>& result)
{
    QObject context;
    QString text = QStringLiteral("waiting");
    result.then(&context, [&](const std::optional<T>& v) {
        text = v ? QVariant::fromValue(*v).toString() : QStringLiteral("empty");
    });
    spinEvents();
    return text;
}
