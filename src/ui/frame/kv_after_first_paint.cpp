/*
 * Sees the application's events through a filter on the application object, until the first paint
 * moves the work to the event loop and the watch removes itself.
 */
#include "ui/frame/kv_after_first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace {

class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(std::function<void()> work) : QObject(QCoreApplication::instance()), _work(std::move(work))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && _work) {
            QCoreApplication::instance()->removeEventFilter(this);
            // After the paint pass this paint belongs to.
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::exchange(_work, {}), Qt::QueuedConnection);
            // Deferred, because the object is still running its own event filter here.
            deleteLater();
        }
        // False lets the paint go on to its widget.
        return false;
    }

private:
    std::function<void()> _work;
};

}  // namespace

void kvAfterFirstPaint(std::function<void()> work)
{
    new FirstPaintWatch(std::move(work));
}
