/*
 * Checks that downloading is offered only while a download folder can be had, and not under the
 * test runner's setting.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/sgf_download_stub.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestSgfDownloadStub : public QObject {
    Q_OBJECT
private slots:
    void followsTheDownloadFolder()
    {
        StoreSandbox box;
        // A file stands where the user's download folder would be made.
        QFile inTheWay(box.path(QStringLiteral("home/Downloads")));
        // A folder cannot be made where a plain file of that name stands.
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        QVERIFY(!sgf_download_stub::kCanDownloadFile());
        QVERIFY(QDir().mkpath(box.downloads()));
        QVERIFY(sgf_download_stub::kCanDownloadFile());
        // The folder still exists, so the setting alone turns the answer round.
        box.set("KORVANE_TEST_RUNNER", QByteArray("1"));
        QVERIFY(!sgf_download_stub::kCanDownloadFile());
    }
};

KORVANE_TEST(TestSgfDownloadStub)
#include "test_sgf_download_stub.moc"
