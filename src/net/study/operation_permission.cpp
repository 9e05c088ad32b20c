/*
 * Keeps one timed edit lease for a single holder and answers in JSON. Each operation starts with
 * _autoRelease, so a lease that has run out is gone before the holder is compared. acquire sets
 * the holder and the end together, and confirm and _autoRelease clear both together.
 */
#include "net/study/operation_permission.h"

#include "util/async/clock.h"
#include "util/json/json.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

OperationPermission::OperationPermission() : now([] { return Clock::current().now().toMSecsSinceEpoch(); }) {}

namespace {

Json leaseRefusal(const char* error)
{
    Json answer = Json::object();
    answer["ok"] = false;
    answer["error"] = error;
    return answer;
}

}  // namespace

Json OperationPermission::acquire(const QString& who)
{
    _autoRelease();
    // The present holder passes this check, so asking again renews the lease.
    if (holder && *holder != who) {
        Json answer = leaseRefusal("他者操作中です");
        answer["signal"] = "busy";
        return answer;
    }
    holder = who;
    expiresAt = now() + kLeaseMs;
    Json answer = Json::object();
    answer["ok"] = true;
    answer["holder"] = kvjson::fromQString(who);
    answer["remaining"] = kLeaseMs / 1000;
    return answer;
}

Json OperationPermission::touch(const QString& who)
{
    _autoRelease();
    // An empty holder differs from every name, so touching a free or expired lease is refused too.
    if (holder != who)
        return leaseRefusal("操作権限がありません");
    expiresAt = now() + kLeaseMs;
    Json answer = Json::object();
    answer["ok"] = true;
    answer["remaining"] = kLeaseMs / 1000;
    return answer;
}

Json OperationPermission::confirm(const QString& who)
{
    _autoRelease();
    if (holder != who)
        return leaseRefusal("操作権限がありません");
    holder.reset();
    expiresAt.reset();
    Json answer = Json::object();
    answer["ok"] = true;
    answer["released"] = true;
    return answer;
}

// The clock is read again after _autoRelease, so the difference can fall below 0 and is held at 0.
// With 2500 ms left the answer is 3; with 400 ms it is 0 although signal still says "busy".
int OperationPermission::remaining()
{
    _autoRelease();
    if (!holder || !expiresAt)
        return 0;
    // std::round rounds halves away from zero.
    return int(std::max<double>(0, std::round(double(*expiresAt - now()) / 1000)));
}

QString OperationPermission::signal()
{
    _autoRelease();
    return holder ? u"busy"_s : u"free"_s;
}

void OperationPermission::_autoRelease()
{
    // At exactly 7000 ms the lease is already over.
    if (holder && expiresAt && now() >= *expiresAt) {
        holder.reset();
        expiresAt.reset();
    }
}
