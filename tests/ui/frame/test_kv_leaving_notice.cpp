#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/frame/kv_leaving_notice.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

class TestKvLeavingNotice : public QObject {
    Q_OBJECT
private slots:
    // The notice names how many changes were lost, in words for one or for several, and
    // where the store lies, and the window closes with its one button, so that the
    // program can end.
    void tellsAndClosesWithItsButton_data()
    {
        QTest::addColumn<int>("lost");
        QTest::addColumn<QString>("told");
        QTest::newRow("one") << 1
                             << "設定などの変更のうち1件を保存できませんでした。次の起動では、この1件は変更前のままです。"
                                "保存先のフォルダに書き込めるかをお確かめください：/home/太郎/.local/share/KorVane";
        QTest::newRow("several") << 2
                                 << "設定などの変更のうち2件を保存できませんでした。次の起動では、これらは変更前のままです。"
                                    "保存先のフォルダに書き込めるかをお確かめください：/home/太郎/.local/share/KorVane";
    }
    void tellsAndClosesWithItsButton()
    {
        QFETCH(int, lost);
        QFETCH(QString, told);
        const QString folder = QStringLiteral("/home/太郎/.local/share/KorVane");
        QCOMPARE(KvLeavingNotice::text(lost, folder), told);
        KvLeavingNotice notice(lost, folder);
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&notice));
        QCOMPARE(notice.windowTitle(), QStringLiteral("コルヴァン 対局"));
        QStringList texts = shownTexts(&notice);
        QVERIFY(texts.contains(QStringLiteral("コルヴァン")));
        // The folder may break after its separators on the screen.
        texts.replaceInStrings(QString(QChar(0x200B)), QString());
        QVERIFY2(texts.contains(told), qPrintable(texts.join(u'\n')));
        QVERIFY(pressDialogButton(&notice, QStringLiteral("了解")));
        QTRY_VERIFY(!notice.isVisible());
    }

    // The window lies in the middle of the screen's free area and within it, and the
    // whole text shows inside the window, a long folder without a blank included.
    void fitsTheScreen()
    {
        const QString folder = QStringLiteral(
            "C:\\Users\\yamada.tarou.longname.of.member\\AppData\\Local\\KorVane\\and\\more\\folders\\deeper\\still");
        KvLeavingNotice notice(3, folder);
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&notice));
        const QRect free = notice.screen()->availableGeometry();
        QVERIFY2(free.contains(notice.frameGeometry()), qPrintable(QStringLiteral("%1 in %2").arg(
                                                            QDebug::toString(notice.frameGeometry()), QDebug::toString(free))));
        QVERIFY(qAbs(notice.geometry().center().x() - free.center().x()) <= 2);
        QLabel* text = nullptr;
        for (QLabel* label : notice.findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(QStringLiteral("設定などの変更")))
                text = label;
        QVERIFY(text);
        const QRect shown(text->mapTo(&notice, QPoint()), text->size());
        QVERIFY2(notice.rect().contains(shown), qPrintable(QDebug::toString(shown)));
        // No line of the wrapped text is wider than the label: a run without a place to
        // break would run out of it, cut.
        QTextLayout lines(text->text(), text->font());
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WordWrap);
        lines.setTextOption(wrapping);
        lines.beginLayout();
        qreal widest = 0;
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            line.setLineWidth(text->contentsRect().width());
            widest = qMax(widest, line.naturalTextWidth());
        }
        lines.endLayout();
        QVERIFY2(widest <= text->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 wide in %2").arg(widest).arg(text->contentsRect().width())));
        QVERIFY2(text->heightForWidth(text->width()) <= text->height(),
                 qPrintable(QStringLiteral("%1 needed, %2 given").arg(text->heightForWidth(text->width())).arg(text->height())));
    }
};

KORVANE_TEST(TestKvLeavingNotice)
#include "test_kv_leaving_notice.moc"
