/*
 * Pins how a demanded minimum build and a latest build become one verdict on a running build. The
 * table rows leave the third argument out and so lean on the default build, which they take to be
 * 20261028; the last test passes a build of its own.
 */
#include "support/test_registry.h"
#include "util/app/update_gate.h"

#include <QTest>

// QTest keeps column data by meta type, so the enum needs one to serve as a column.
Q_DECLARE_METATYPE(DesktopVerdict)

class TestUpdateGate : public QObject {
    Q_OBJECT
private slots:
    void verdict_data()
    {
        QTest::addColumn<std::optional<qint64>>("min");
        QTest::addColumn<std::optional<qint64>>("latest");
        QTest::addColumn<DesktopVerdict>("verdict");
        const std::optional<qint64> none;
        // A bare number would be stored as an int and clash with the column's type, so the rows
        // spell out std::optional<qint64>.
        QTest::newRow("both equal to the build") << std::optional<qint64>(20261028) << std::optional<qint64>(20261028)
                                                 << DesktopVerdict::ok;
        QTest::newRow("newer minimum") << std::optional<qint64>(20261029) << none << DesktopVerdict::block;
        QTest::newRow("newer latest, minimum 0") << std::optional<qint64>(0) << std::optional<qint64>(20261029)
                                                 << DesktopVerdict::notice;
        // The latest build alone would give a notice, but 20261029 is also above the build, and
        // block outranks notice.
        QTest::newRow("both newer: the minimum rules") << std::optional<qint64>(20261029)
                                                       << std::optional<qint64>(20261030) << DesktopVerdict::block;
        QTest::newRow("older builds") << std::optional<qint64>(20200101) << std::optional<qint64>(20261027)
                                      << DesktopVerdict::ok;
        QTest::newRow("nothing said") << none << none << DesktopVerdict::ok;
        QTest::newRow("negative values are no demand") << std::optional<qint64>(-1) << std::optional<qint64>(-5)
                                                       << DesktopVerdict::ok;
    }
    void verdict()
    {
        QFETCH(std::optional<qint64>, min);
        QFETCH(std::optional<qint64>, latest);
        QFETCH(DesktopVerdict, verdict);
        QCOMPARE(update_gate::desktopVerdict(min, latest), verdict);
    }

    void judgedAgainstTheGivenBuild()
    {
        // Only the build differs between the two calls: 4 is below the minimum of 5 and is
        // blocked, while 5 meets it.
        QCOMPARE(update_gate::desktopVerdict(5, std::nullopt, 4), DesktopVerdict::block);
        QCOMPARE(update_gate::desktopVerdict(5, std::nullopt, 5), DesktopVerdict::ok);
    }
};

KORVANE_TEST(TestUpdateGate)
#include "test_update_gate.moc"
