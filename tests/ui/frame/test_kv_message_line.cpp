/*
 * Checks that one message line serves for errors and notices in turn, with a colour for each, and
 * takes itself off the form when it has nothing to say.
 */
#include "support/test_registry.h"
#include "ui/frame/kv_message_line.h"

#include <QTest>

class TestKvMessageLine : public QObject {
    Q_OBJECT
private slots:
    void errorsRedNoticesGreenNothingHidden()
    {
        QWidget form;
        auto* line = new KvMessageLine(&form);
        form.show();
        // The form is already shown, so the line is invisible of its own accord and not because of
        // its parent.
        QVERIFY(!line->isVisible());

        line->showError(QStringLiteral("パスワードが違います。"));
        QVERIFY(line->isVisible());
        QVERIFY(line->isError());
        QCOMPARE(line->text(), QStringLiteral("パスワードが違います。"));
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFB71C1C));

        // The notice follows the error without a clear in between, so both the error state and its
        // colour have to be replaced.
        line->showNotice(QStringLiteral("保存しました。"));
        QVERIFY(!line->isError());
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF1B5E20));

        line->clearMessage();
        QVERIFY(!line->isVisible());
        QVERIFY(line->text().isEmpty());
    }
};

KORVANE_TEST(TestKvMessageLine)
#include "test_kv_message_line.moc"
