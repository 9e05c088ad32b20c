#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/frame/kv_leaving_notice.h"

#include <QSignalSpy>
#include <QTest>

class TestKvLeavingNotice : public QObject {
    Q_OBJECT
private slots:
    // The notice names how many changes were lost and where the store lies, and the
    // window closes with its one button, so that the program can end.
    void tellsAndClosesWithItsButton()
    {
        KvLeavingNotice notice(2, QStringLiteral("/home/太郎/.local/share/KorVane"));
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&notice));
        QCOMPARE(notice.windowTitle(), QStringLiteral("コルヴァン 対局"));
        const QStringList texts = shownTexts(&notice);
        QVERIFY(texts.contains(QStringLiteral("コルヴァン")));
        QVERIFY(texts.contains(QStringLiteral(
            "設定などの変更のうち2件を保存できませんでした。次の起動では、これらは変更前のままです。"
            "保存先のフォルダに書き込めるかをお確かめください：/home/太郎/.local/share/KorVane")));
        QVERIFY(pressDialogButton(&notice, QStringLiteral("了解")));
        QTRY_VERIFY(!notice.isVisible());
    }
};

KORVANE_TEST(TestKvLeavingNotice)
#include "test_kv_leaving_notice.moc"
