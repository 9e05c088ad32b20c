/*
 * Drives the about page, the library licences page reached from it, and the opening of the member
 * terms. Each test gets a fresh navigator under a manual clock, with a plain page at the bottom
 * and a browser launcher that records the address and reports failure. The test pushes its page,
 * acts on the widgets, and reads the outcome from them, from the navigator's current page or from
 * its snack bar. Afterwards the former launcher is put back, since it is set for the whole
 * process.
 */
#include "support/line_pitch.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/login/about_screen_324.h"
#include "ui/login/kiyaku_button_314.h"
#include "ui/login/library_licences.h"
#include "net/api/server_addresses.h"
#include "util/app/page_base.h"
#include "util/app/url_opener.h"
#include "util/async/manual_clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestAboutScreen324 : public QObject {
    Q_OBJECT
private:
    // Declared before the navigator and released after it, so the pages are gone while the clock
    // still stands.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<KvNavigator> _navigator;
    BrowserLauncher _savedLauncher;
    // One test object runs all the slots, so init() must empty this or addresses would carry over
    // between tests.
    QList<QUrl> _opened;

    // Searches at any depth below the page and does not ask about visibility, so a hidden label's
    // text counts too.
    QStringList shownTexts(const QWidget* page) const
    {
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(900, 700);
        _navigator->push(new KvPage);
        _navigator->show();
        _opened.clear();
        _savedLauncher = setBrowserLauncher([this](const QUrl& url) {
            _opened.append(url);
            return Pending<bool>::resolved(false);
        });
    }
    void cleanup()
    {
        // The installed launcher captures this, so it must not stay in place once the test object
        // is gone.
        setBrowserLauncher(_savedLauncher);
        _navigator.reset();
        _clock.reset();
    }

    void pageNamesTheProgramAndItsBuild()
    {
        auto* about = new KvAboutScreen;
        _navigator->push(about);
        const QStringList texts = shownTexts(about);
        QVERIFY(texts.contains(QStringLiteral("コルヴァン　対局アプリ")));
        QVERIFY(texts.contains(QStringLiteral("版　20261028")));
        QVERIFY(texts.contains(QStringLiteral("コルヴァン － このアプリについて")));
        QCOMPARE(about->licenceBoxes().size(), 2);
        for (QLabel* box : about->licenceBoxes()) {
            QVERIFY(box->text().contains(QStringLiteral("Permission is hereby granted, free of charge")));
            QCOMPARE(box->font().pointSizeF(), 11.5);
            QVERIFY(linesSpacedBy(box, 1.45));
        }
        // Back returns to the page below.
        QVERIFY(_navigator->maybePop());
        // The plain page from init() is on top again, and the cast gives null for it.
        QVERIFY(!qobject_cast<KvAboutScreen*>(_navigator->currentPage()));
    }

    void licenceTextCanBeSelectedAndCopied()
    {
        auto* about = new KvAboutScreen;
        _navigator->push(about);
        QLabel* box = about->licenceBoxes().front();
        QVERIFY(box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        // Start 0 and length 11 cover exactly "MIT License", so the box must begin with that
        // title.
        box->setSelection(0, 11);
        QCOMPARE(box->selectedText(), QStringLiteral("MIT License"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("MIT License"));
    }

    void librariesPage()
    {
        auto* about = new KvAboutScreen;
        _navigator->push(about);
        auto* button = about->findChild<QPushButton*>(QStringLiteral("librariesButton"));
        QCOMPARE(button->text(), QStringLiteral("アプリが使っている部品の権利表示"));
        QTest::mouseClick(button, Qt::LeftButton);
        auto* libraries = qobject_cast<KvLibraryLicencesScreen*>(_navigator->currentPage());
        QVERIFY(libraries);
        QCOMPARE(libraries->list()->count(), 5);
        const QList<KvLibraryLicence> linked = KvLibraryLicencesScreen::libraries();
        QStringList packages;
        for (const KvLibraryLicence& library : linked) {
            packages << library.package;
            QVERIFY2(library.text.size() > 500, qPrintable(library.package));
        }
        // The comparison is ordered: moving an entry fails here, and row 4 below counts on
        // nlohmann-json3-dev being fifth.
        QCOMPARE(packages, (QStringList{"qt6-base-dev", "qt6-websockets-dev", "qt6-multimedia-dev",
                                        "qtkeychain-qt6-dev", "nlohmann-json3-dev"}));
        // No row has been chosen yet, so the page must open with the first library's text.
        QCOMPARE(libraries->text()->toPlainText(), linked.front().text);
        libraries->list()->setCurrentRow(4);
        QVERIFY(libraries->text()->toPlainText().contains(QStringLiteral("MIT")));
    }

    void termsThatDoNotOpenAreTold()
    {
        auto* page = new KvPage;
        _navigator->push(page);
        const std::optional<bool> opened = settled(kiyaku_button_314::kvOpenKiyakuPage(page));
        // An opening that never settled would leave the optional empty, which does not equal false
        // and fails as well.
        QCOMPARE(opened, false);
        const QString address = server_addresses::kiyakuPageUrl(kvPageBase());
        QCOMPARE(_navigator->snackBar()->currentText(),
                 QStringLiteral("会員規約の画面を開けませんでした。ブラウザで次の住所をお開きください：") + address);
        // Only the tail is fixed, because the base in front of it depends on the build.
        QVERIFY(address.endsWith(QStringLiteral("/annai/kiyaku.html")));
    }

    void termsForAClosedPageTellNothing()
    {
        auto* page = new KvPage;
        _navigator->push(page);
        Pending<bool> opening = kiyaku_button_314::kvOpenKiyakuPage(page);
        // The page goes before the result is awaited: the caller still gets false, but no message
        // appears.
        _navigator->pop();
        QCOMPARE(settled(opening), false);
        QCOMPARE(_navigator->snackBar()->currentText(), QString());
    }

    void termsButtonOpensThroughTheOpener()
    {
        // The returned launcher is dropped on purpose: _savedLauncher must keep the one from
        // before init() for cleanup().
        setBrowserLauncher([this](const QUrl& url) {
            _opened.append(url);
            return Pending<bool>::resolved(true);
        });
        auto* page = new KvPage;
        _navigator->push(page);
        // Lives on the stack although the page is its parent; it is destroyed at the end of the
        // test, before cleanup() deletes the page.
        KvKiyakuButton button(12, page);
        QTest::mouseClick(&button, Qt::LeftButton);
        spinEvents();
        const QUrl address(server_addresses::kiyakuPageUrl(kvPageBase()));
        // Only an https address reaches the browser; a build without a site has none.
        QCOMPARE(_opened.size(), kvOpensInBrowser(address) ? 1 : 0);
        // With an https address one opening is recorded and the snack bar stays empty; otherwise
        // none is recorded and the snack bar speaks.
        QCOMPARE(_navigator->snackBar()->currentText().isEmpty(), kvOpensInBrowser(address));
    }
};

KORVANE_TEST(TestAboutScreen324)
#include "test_about_screen_324.moc"
