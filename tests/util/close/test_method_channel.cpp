/*
 * Checks a channel between two sides. callFromShell reaches the handler set with
 * setMethodCallHandler, and invokeMethod reaches the one set with setShellHandler. A side without
 * a handler still gives a result, marked as not implemented, so the caller is not left waiting.
 */
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/close/method_channel.h"

#include <QTest>

#include <optional>

class TestMethodChannel : public QObject {
    Q_OBJECT
private slots:
    void eachSideAnswersTheOther()
    {
        MethodChannel channel(QStringLiteral("korvane/close346"));
        QCOMPARE(channel.name(), QStringLiteral("korvane/close346"));
        QCOMPARE(settled(channel.callFromShell("askClose"))->implemented, false);
        QCOMPARE(settled(channel.invokeMethod("bringToFront"))->implemented, false);

        QStringList program, shell;
        // Both handlers append to the lists by reference, so the lists have to live until the last
        // call on the channel.
        channel.setMethodCallHandler([&](const QString& method, const QVariant& arguments) {
            program << method + arguments.toString();
            return Pending<MethodResult>::resolved(MethodResult::success(true));
        });
        channel.setShellHandler([&](const QString& method, const QVariant&) {
            shell << method;
            return Pending<MethodResult>::resolved(MethodResult::notImplemented());
        });
        const std::optional<MethodResult> asked = settled(channel.callFromShell("askClose", QStringLiteral("!")));
        QVERIFY(asked->implemented);
        QCOMPARE(asked->value, QVariant(true));
        // The result looks the same as with no handler, since the handler itself answers
        // notImplemented; the shell list below shows that the call did reach it.
        QCOMPARE(settled(channel.invokeMethod("bringToFront"))->implemented, false);
        QCOMPARE(program, QStringList{"askClose!"});
        QCOMPARE(shell, QStringList{"bringToFront"});

        // An empty handler takes the old one away: the next call is not implemented again, and
        // program keeps its single entry.
        channel.setMethodCallHandler({});
        QCOMPARE(settled(channel.callFromShell("askClose"))->implemented, false);
        QCOMPARE(program.size(), 1);
    }
};

KORVANE_TEST(TestMethodChannel)
#include "test_method_channel.moc"
