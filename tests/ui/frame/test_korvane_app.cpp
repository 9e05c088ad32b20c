/*
 * Builds the program's main window over a close channel and checks what that sets up: title,
 * style, palette, locale, font, the navigator with its login page, and the place on the screen.
 * Tests that need a window create the channel first and the frame after it, then reach the
 * navigator through the global kvNavigatorKey. Much of what is checked belongs to the application
 * and not to the window, so it is read back through QApplication and QLocale. The placement rule
 * is also tested as plain arithmetic through openGeometry, which needs no window.
 */
#include "support/app_look_guard.h"
#include "support/test_registry.h"
#include "ui/frame/korvane_app.h"
#include "ui/frame/kv_close_guard_host.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/login/login_screen.h"
#include "util/close/close_channel_346.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextLayout>

#include <optional>

class TestKorvaneApp : public QObject {
    Q_OBJECT
private:
    // Being a member, it is made before the first test and destroyed after the last, so it spans
    // the whole class and not a single test.
    AppLookGuard _look;

private slots:
    void frameHoldsTheNavigatorUnderTheHost()
    {
        // The channel must outlive the frame, which takes it in its constructor; locals are
        // destroyed in reverse order, so it is declared first.
        MethodChannel channel(close_channel_346::name());
        KorvaneApp frame(channel);
        QCOMPARE(frame.windowTitle(), QStringLiteral("コルヴァン 対局"));
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor::fromRgba(0xFF2E75B6));
        // A default-constructed QLocale is the application's default locale, so this holds
        // whatever language the machine is set to.
        QCOMPARE(QLocale(), QLocale(QLocale::English, QLocale::UnitedStates));

        KvNavigator* navigator = kvNavigatorKey.navigator();
        QVERIFY(navigator);
        auto* host = qobject_cast<KvCloseGuardHost*>(frame.centralWidget());
        QVERIFY(host);
        QVERIFY(host->isAncestorOf(navigator));
        QCOMPARE(navigator->pages().size(), 1);
        QVERIFY(qobject_cast<LoginScreen*>(navigator->currentPage()));

        // The host answers the shell's question for this window.
        std::optional<MethodResult> answer;
        QObject context;
        channel.callFromShell(close_channel_346::askClose()).then(&context, [&](const MethodResult& r) { answer = r; });
        // The answer may arrive on a later turn of the event loop, so the check is repeated until
        // the optional is filled or the wait times out.
        QTRY_VERIFY(answer);
        QCOMPARE(answer->value, QVariant(true));
    }

    // The window opens inside the screen's free area with room for its frame: 1200×800
    // where that fits, smaller where not, centred.
    void opensInsideTheScreen_data()
    {
        // The rows agree with 8 pixels set aside at the left, right and bottom and 40 at the top.
        // On 1280×800 that leaves 1264×752: the width 1200 fits and is centred at 8 + 64 / 2 = 40,
        // while the height is cut from 800 to 752.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("opens");
        QTest::newRow("1280×800") << QRect(0, 0, 1280, 800) << QRect(40, 40, 1200, 752);
        QTest::newRow("full HD with a bottom panel") << QRect(0, 0, 1920, 1040) << QRect(360, 136, 1200, 800);
        // Neither side fits here: 1024 - 16 = 1008 and 576 - 48 = 528. The top panel moves the
        // start down, so y is 24 + 40 = 64.
        QTest::newRow("small, under a top panel") << QRect(0, 24, 1024, 576) << QRect(8, 64, 1008, 528);
        // The offset of the screen has to be carried into the result: x is 1920 + 8 + (1264 -
        // 1200) / 2 = 1960.
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QRect(1960, 128, 1200, 800);
    }
    void opensInsideTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, opens);
        const QRect place = KorvaneApp::openGeometry(available);
        QCOMPARE(place, opens);
        // The geometry excludes the window manager's frame, so the allowance is added back before
        // asking whether the whole window lies in the free area.
        QVERIFY(available.contains(place.marginsAdded(KorvaneApp::kFrameAllowance)));
    }
    void theWindowFitsItsScreen()
    {
        MethodChannel channel(close_channel_346::name());
        KorvaneApp frame(channel);
        // The frame is never shown here, so this is the geometry it was given while being built,
        // before a window manager could move it.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(available.contains(frame.geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3×%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
    }

    // The page is built in the program's font from the start, whatever the application's
    // font was before the frame: a window made before the theme keeps the old font until
    // an event reaches it, and every text would be laid out twice before the first paint.
    void pageIsBuiltInTheProgramsFont()
    {
        // A family list the program does not use is set first; without it the font could already
        // be the right one and the test would pass even if the frame set nothing.
        QFont before = QApplication::font();
        before.setFamilies({QStringLiteral("serif")});
        QApplication::setFont(before);
        MethodChannel channel(close_channel_346::name());
        KorvaneApp frame(channel);
        const QStringList families = QApplication::font().families();
        // Only the family lists are compared, as sizes and weights may differ from label to label.
        QVERIFY(families != before.families());
        QCOMPARE(frame.font().families(), families);
        const QList<QLabel*> labels = kvNavigatorKey.navigator()->currentPage()->findChildren<QLabel*>();
        // With no labels the loop below would check nothing and still pass.
        QVERIFY(!labels.isEmpty());
        for (const QLabel* label : labels)
            QCOMPARE(label->font().families(), families);
    }

    // Every text of the program, Latin and Japanese alike, in the one Japanese face, at the
    // sizes and weights the pages use: no run falls back to another face.
    void textsAreSetInTheJapaneseFace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Latin and digits") << QStringLiteral("Version:7.10") << 9.0 << false;
        QTest::newRow("kana and kanji") << QStringLiteral("回線の正常状態 パスワードを忘れた方") << 12.0 << false;
        QTest::newRow("full-width signs, bold") << QStringLiteral("（１手１分：本格的な対局）－ ログイン") << 13.0 << true;
    }
    void textsAreSetInTheJapaneseFace()
    {
        const QString japanese = QStringLiteral("Noto Sans CJK JP");
        // Without the face the font system would substitute another one, and the test would fail
        // because of the machine and not the program.
        if (!QFontDatabase::families().contains(japanese))
            QSKIP("the Japanese face is not installed");
        QFETCH(QString, text);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        MethodChannel channel(close_channel_346::name());
        KorvaneApp frame(channel);
        // The font is read after the frame is built, since building it is what sets the
        // application's font; only size and weight are then varied.
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        font.setBold(bold);
        QTextLayout layout(text, font);
        layout.beginLayout();
        // A line with no width set takes the whole text, so the glyph runs below cover every
        // character.
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        // A glyph run has a single raw font. A character missing from the face would be drawn from
        // another one and show up as a run of its own with a different family name.
        for (const QGlyphRun& run : runs)
            QCOMPARE(run.rawFont().familyName(), japanese);
    }

    void dialogThroughTheKeyShowsAboveTheTopPage()
    {
        MethodChannel channel(close_channel_346::name());
        KorvaneApp frame(channel);
        // A child counts as visible only when its window is shown, so the visibility checks below
        // need the frame on the screen.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        KvNavigator* navigator = kvNavigatorKey.navigator();
        auto* settings = new KvPage;
        // A second page goes on top of the login page, so that the dialog has to appear above a
        // page pushed later and not just above the first.
        navigator->push(settings);

        auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン"), KvDialog::Outside::staysOpen);
        dialog->addButton(QStringLiteral("了解"), true);
        // The dialog is opened on the navigator itself and not on a page, which is what code
        // without a page at hand can do through the key.
        dialog->open(kvNavigatorKey.navigator());
        QVERIFY(dialog->isVisible());
        QVERIFY(settings->isVisible());
        // childAt gives the deepest visible child at the point, which may be the dialog or
        // something inside it; the page would come back if the dialog lay beneath it.
        QWidget* reached = navigator->childAt(navigator->rect().center());
        QVERIFY(reached == dialog || dialog->isAncestorOf(reached));
    }
};

KORVANE_TEST(TestKorvaneApp)
#include "test_korvane_app.moc"
