#pragma once

#include "util/json/json_fwd.h"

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

    // How long a lease lasts; every touch starts it anew.
    static constexpr qint64 kLeaseMs = 7000;

    // Each operation first drops a lease that has run out, and answers as the room does.
    // Takes or renews the lease: {"ok": true, "holder", "remaining": 7}, or, held by
    // another name, {"ok": false, "error": "他者操作中です", "signal": "busy"}.
    Json acquire(const QString& who);
    // The holder extends the lease: {"ok": true, "remaining": 7}; anyone else gets
    // {"ok": false, "error": "操作権限がありません"} and changes nothing.
    Json touch(const QString& who);
    // The holder gives the lease back: {"ok": true, "released": true}; anyone else as touch.
    Json confirm(const QString& who);
    // "free" or "busy".
    QString signal();
    // Whole seconds left, halves rounded away from zero; 0 when free, never below 0.
    int remaining();

private:
    void _autoRelease();
};
