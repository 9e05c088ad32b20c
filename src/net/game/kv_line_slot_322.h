#pragma once

#include <QList>
#include <QMetaObject>

#include <functional>

// Holds the one live line of a client: the connections to one socket's events and the
// action that closes that socket. Putting a new line in first cuts the old one off, so
// that a replaced socket's late frames and its end never reach the client.
class KvLineSlot322 {
public:
    using Subscription = QList<QMetaObject::Connection>;
    using Closer = std::function<void()>;

    KvLineSlot322() = default;
    KvLineSlot322(const KvLineSlot322&) = delete;
    KvLineSlot322& operator=(const KvLineSlot322&) = delete;
    ~KvLineSlot322() { drop(); }

    // Drops the line held, then keeps these.
    void put(Subscription subscription, Closer closer);
    // Empties the slot first, then disconnects the subscription and runs the closer.
    void drop();

    bool holds() const { return !_subscription.isEmpty() || bool(_closer); }

private:
    Subscription _subscription;
    Closer _closer;
};
