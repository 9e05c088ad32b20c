#include "platform/system_attention.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"

#include <QTest>

class TestSystemAttention : public QObject {
    Q_OBJECT
private slots:
    // The alert sound has played once the call answers; a desktop has no haptic pulse.
    void alertPlaysHapticFails()
    {
        SystemAttention attention;
        AWAIT_VALUE(alerted, attention.alert());
        Q_UNUSED(alerted);
        AWAIT_FAILURE(failure, attention.haptic());
        QCOMPARE(failure.kind, Failure::Kind::transport);
    }
};

KORVANE_TEST(TestSystemAttention)
#include "test_system_attention.moc"
