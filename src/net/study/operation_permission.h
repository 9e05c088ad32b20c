#pragma once

#include <QString>

#include <functional>
#include <optional>

// The local edit lease of a study without a study room: it answers like the room's edit
// right. A lease that has run out is dropped at the first look after its end, never by a
// timer of its own.
class OperationPermission {
public:
    // The clock: whole milliseconds since the epoch.
    using Now = std::function<qint64()>;

    // Free, on the program's wall clock.
    OperationPermission();

    // The member holding the lease; none when free.
    std::optional<QString> holder;
    // When the lease ends, in milliseconds since the epoch.
    std::optional<qint64> expiresAt;
    Now now;

    // "free" or "busy", once a lease that has run out is dropped.
    QString signal();

private:
    void _autoRelease();
};
