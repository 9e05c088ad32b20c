#include "support/test_registry.h"
#include "util/close/app_close_stub.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

class TestAppCloseStub : public QObject {
    Q_OBJECT
private slots:
    void doesNothingUnderTheTestRunner()
    {
        QVERIFY(qEnvironmentVariableIsSet("KORVANE_TEST_RUNNER"));
        // Ending the program would end this loop (and every later one) at once.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [] { app_close_stub::closeApp(); });
        QTimer::singleShot(20, &loop, [&] { loop.exit(7); });
        QCOMPARE(loop.exec(), 7);
    }
};

KORVANE_TEST(TestAppCloseStub)
#include "test_app_close_stub.moc"
