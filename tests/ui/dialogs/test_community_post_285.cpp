/*
 * Drives the community post dialog against the local service, from fetching the boards to the
 * notice that reports the result. Qt Test runs init() and cleanup() around each slot and each data
 * row, and the exact request and post counts checked here rely on that. A test scripts its replies
 * first, then calls post(), polls for the dialog, confirms it, and reads the snack bar or the
 * stored post. Network answers need the event loop, hence the QTRY_ macros, while notice lifetimes
 * follow the rig's clock, which a test advances by hand.
 */
#include "localservice/local_service.h"
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/dialogs/community_post_285.h"
#include "ui/dialogs/dialog_rig.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/frame/kv_text_area.h"
#include "util/json/json.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString kBoardsPath = QStringLiteral("/api/community/boards");
const QString kPostPath = QStringLiteral("/api/community/post");
const QString kPostFailed = QStringLiteral("投稿できませんでした。通信の具合をお確かめください。");
const QString kPostTitle = QStringLiteral("局面図（太郎 対 花子）");

}  // namespace

class TestCommunityPost285 : public QObject {
    Q_OBJECT
private:
    DialogRig _rig;

    KvSnackBar* bar() const { return _rig.navigator->snackBar(); }
    KvDialog* dialog() const { return openDialog(_rig.navigator.get()); }

    // The action button of the notice shown now, or null.
    QPushButton* noticeAction() const
    {
        // isVisible() also requires visible ancestors, so this works because the rig shows the
        // navigator.
        for (QPushButton* button : bar()->findChildren<QPushButton*>())
            if (button->isVisible())
                return button;
        return nullptr;
    }

    // Starts the flow on whichever page is on top now, so a test that pops a page has to call this
    // first.
    void post(const std::optional<QString>& apiBase)
    {
        community_post_285::showCommunityPositionPost(_rig.navigator->currentPage(), kPostTitle,
                                                      QStringLiteral(";SZ[19]AB[cd]AW[dc]"), apiBase, _rig.wsToken);
    }

    // Needs a stored post: callers first wait for the success notice or for the post count to
    // reach 1.
    Json lastPost() const { return _rig.service->community().posts().last(); }

private slots:
    void init() { QVERIFY(_rig.start()); }
    void cleanup() { _rig.stop(); }

    void postUrl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");  // empty: not opened
        QTest::newRow("a path") << "/community/posts/7" << "https://korvane.example.jp/community/posts/7";
        QTest::newRow("a path with a query") << "/c/p?id=7" << "https://korvane.example.jp/c/p?id=7";
        QTest::newRow("another host, scheme-relative") << "//evil.example/x" << "";
        QTest::newRow("another host, absolute") << "https://evil.example/x" << "";
        QTest::newRow("user info by concatenation") << "@evil.example/x" << "";
        // Joined as it stands, this would run into the host name: korvane.example.jpcommunity.
        QTest::newRow("relative without a slash") << "community/posts/7" << "";
        QTest::newRow("empty") << "" << "";
    }
    void postUrl()
    {
        QFETCH(QString, path);
        QFETCH(QString, url);
        const std::optional<QUrl> got = community_post_285::communityPostUrl(QStringLiteral("https://korvane.example.jp"), path);
        QCOMPARE(got ? got->toString() : QString(), url);
    }

    void withoutAddressOnlyTheFailureNotice()
    {
        // A null QString still fills the optional, so this is the case of an address that is
        // present but empty. The notice is compared without polling, so it has to appear before
        // the call returns.
        post(QString());
        QCOMPARE(bar()->currentText(), kPostFailed);
        QVERIFY(!dialog());
        QCOMPARE(_rig.service->faults().count(kBoardsPath), 0);
    }

    void postsToThePickedBoard()
    {
        post(_rig.service->generalBase());
        // The dialog opens after the boards have arrived, so it has to be polled for.
        QTRY_VERIFY(dialog());
        auto* boards = dialog()->findChild<QComboBox*>();
        QVERIFY(boards);
        QCOMPARE(boards->count(), 2);
        QCOMPARE(boards->currentText(), QStringLiteral("棋譜ひろば"));
        // The second entry is the one whose key is "kentou", which the stored post must carry
        // instead of the displayed name.
        boards->setCurrentIndex(1);
        auto* title = dialog()->findChild<QLineEdit*>();
        QCOMPARE(title->text(), kPostTitle);
        // The blanks around title and text must go before the two are joined: "  好局  " and " 中盤の一手
        // " become the body "好局\n中盤の一手".
        title->setText(QStringLiteral("  好局  "));
        dialog()->findChild<KvTextArea*>()->setPlainText(QStringLiteral(" 中盤の一手 "));
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("確認")));
        QTRY_COMPARE(bar()->currentText(), QStringLiteral("投稿しました。"));
        QCOMPARE(kvjson::dump(lastPost()),
                 std::string(R"({"board":"kentou","title":"好局","body":"好局\n中盤の一手","kifu":";SZ[19]AB[cd]AW[dc]"})"));
        // With a way to the new post, the notice stays until the member closes it.
        QVERIFY(noticeAction());
        QCOMPARE(noticeAction()->text(), QStringLiteral("コミュニティで見る"));
        // Far beyond the 8000 ms after which a success notice without an action disappears.
        _rig.clock->advance(60'000);
        QCOMPARE(bar()->currentText(), QStringLiteral("投稿しました。"));
    }

    void oneBoardAndAnEmptyTitle()
    {
        // Scripted before post(), since that call starts the fetch. A single board leaves nothing
        // to pick, so a bold label takes the place of the combo box.
        _rig.service->faults().script(
            kBoardsPath, Fault::answerWith(200, R"({"boards":[{"key":"kifu","name":"棋譜ひろば"}],"can_post":true})"));
        post(_rig.service->generalBase());
        QTRY_VERIFY(dialog());
        QVERIFY(!dialog()->findChild<QComboBox*>());
        bool corner = false;
        for (QLabel* label : dialog()->findChildren<QLabel*>())
            corner = corner || (label->text() == QStringLiteral("コーナー：棋譜ひろば") && label->font().bold());
        QVERIFY(corner);
        dialog()->findChild<QLineEdit*>()->clear();
        dialog()->findChild<KvTextArea*>()->setPlainText(QStringLiteral("一言"));
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("確認")));
        QTRY_COMPARE(_rig.service->community().posts().size(), 1);
        QCOMPARE(kvjson::stringOr(lastPost(), "board"), QStringLiteral("kifu"));
        QCOMPARE(kvjson::stringOr(lastPost(), "title"), QString());
        // The line break stays even with an empty title, which shows that the parts are trimmed
        // before joining and the joined body is not.
        QCOMPARE(kvjson::stringOr(lastPost(), "body"), QStringLiteral("\n一言"));
    }

    void titleHoldsTwentyFiveCharacters()
    {
        post(_rig.service->generalBase());
        QTRY_VERIFY(dialog());
        auto* title = dialog()->findChild<QLineEdit*>();
        title->clear();
        // Five of the thirty typed characters must be dropped.
        QTest::keyClicks(title, QString(30, u'x'));
        QCOMPARE(title->text().size(), 25);
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("取り消し")));
        QCOMPARE(_rig.service->faults().count(kPostPath), 0);
    }

    void refusedForms_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("notice");
        // A board is listed here, yet can_post decides, and the server's own error text becomes
        // the notice.
        QTest::newRow("may not post") << QByteArray(R"({"boards":[{"key":"k","name":"n"}],"can_post":false,"error":"投稿は一日三件までです。"})")
                                      << "投稿は一日三件までです。";
        QTest::newRow("no board, no reason") << QByteArray(R"({"boards":[],"can_post":true})") << kPostFailed;
        // The status is still 200, so the failure has to come from reading the body.
        QTest::newRow("not readable") << QByteArray("<html></html>") << kPostFailed;
    }
    void refusedForms()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, notice);
        _rig.service->faults().script(kBoardsPath, Fault::answerWith(200, reply));
        post(_rig.service->generalBase());
        QTRY_COMPARE(bar()->currentText(), notice);
        QVERIFY(!dialog());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<qint64>("shownMs");  // 0: stays, with its action
        // The explicit qint64 matches the column type, which Qt Test checks for each value.
        QTest::newRow("no url: 8 s, no action") << QByteArray(R"({"ok":true,"message":"投稿しました。"})")
                                                << "投稿しました。" << qint64(8000);
        // Joined to the base, this url would lead to another host, so the reply is treated as if
        // it had none: no action, and 8 s.
        QTest::newRow("url to another host: not offered")
            << QByteArray(R"({"ok":true,"message":"投稿しました。","url":"@evil.example/x"})") << "投稿しました。" << qint64(8000);
        QTest::newRow("refused: the server's error, usual time")
            << QByteArray(R"({"ok":false,"error":"題が長すぎます。"})") << "題が長すぎます。" << qint64(4000);
    }
    void answers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, notice);
        QFETCH(qint64, shownMs);
        _rig.service->faults().script(kPostPath, Fault::answerWith(200, reply));
        post(_rig.service->generalBase());
        QTRY_VERIFY(dialog());
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("確認")));
        QTRY_COMPARE(bar()->currentText(), notice);
        QVERIFY(!noticeAction());
        // Pins the exact moment of expiry: for 8000 the notice is still there at 7999 ms and gone
        // one millisecond later.
        _rig.clock->advance(shownMs - 1);
        QCOMPARE(bar()->currentText(), notice);
        _rig.clock->advance(1);
        QCOMPARE(bar()->currentText(), QString());
    }

    void screenClosedWhileFetchingBoards()
    {
        _rig.service->faults().script(kBoardsPath, Fault::late(500));
        post(_rig.service->generalBase());
        // The request must have reached the service before the page goes and the clock moves, or
        // the 500 ms delay would not be tested.
        QTRY_COMPARE(_rig.service->faults().count(kBoardsPath), 1);
        _rig.navigator->pop();
        _rig.clock->advance(500);
        // Polling cannot prove that nothing happens, so a fixed real-time wait gives a wrongly
        // opened dialog or notice the chance to show.
        QTest::qWait(200);  // the late answer crosses the loopback
        QVERIFY(!dialog());
        QCOMPARE(bar()->currentText(), QString());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
KORVANE_TEST(TestCommunityPost285)
#include "test_community_post_285.moc"
