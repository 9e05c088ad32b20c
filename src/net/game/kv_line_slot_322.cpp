#include "net/game/kv_line_slot_322.h"

#include <QObject>

#include <utility>

void KvLineSlot322::put(Subscription subscription, Closer closer)
{
    drop();
    _subscription = std::move(subscription);
    _closer = std::move(closer);
}

void KvLineSlot322::drop()
{
    // Taken out before anything runs, so a closer that leads back here finds the slot empty.
    const Subscription subscription = std::exchange(_subscription, {});
    const Closer closer = std::exchange(_closer, {});
    for (const QMetaObject::Connection& connection : subscription)
        QObject::disconnect(connection);
    if (closer)
        closer();
}
