#include "net/study/operation_permission.h"

#include "util/async/clock.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

OperationPermission::OperationPermission() : now([] { return Clock::current().now().toMSecsSinceEpoch(); }) {}

QString OperationPermission::signal()
{
    _autoRelease();
    return holder ? u"busy"_s : u"free"_s;
}

void OperationPermission::_autoRelease()
{
    if (holder && expiresAt && now() >= *expiresAt) {
        holder.reset();
        expiresAt.reset();
    }
}
