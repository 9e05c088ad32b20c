/*
 * Runs a share of work through the event loop, queueing it again until it answers true.
 */
#include "util/async/in_turns.h"

#include <QMetaObject>

#include <memory>

namespace {

void nextTurn(QObject* context, std::shared_ptr<std::function<bool()>> share)
{
    // Queued even on the same thread, so other events get in between shares.
    QMetaObject::invokeMethod(
        context,
        [context, share = std::move(share)] {
            if (!(*share)())
                nextTurn(context, share);
        },
        Qt::QueuedConnection);
}

}  // namespace

void inTurns(QObject* context, std::function<bool()> share)
{
    nextTurn(context, std::make_shared<std::function<bool()>>(std::move(share)));
}
