/*
 * Tests the member page's fee and withdrawal sections against the local service: registering and
 * removing a card, and applying to leave or taking that back. Both sections read their state when
 * the page opens, so answers for those reads are scripted first. Pressing the card button fetches
 * an address from the service and hands it to the rig's launcher; when the launcher reports
 * success, a watch re-reads the card state at every period of the manual clock until the card
 * appears, its limit is reached or the screen closes. Removing, applying and cancelling first ask
 * in a dialog.
 */
#include "messages/settings_msg.h"
#include "net/api/server_addresses.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "ui/settings/fee_pay_section.h"
#include "ui/settings/my_page_rig.h"
#include "ui/settings/withdraw_section.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

namespace {

using my_page_test::MyPageRig;
using my_page_test::kCreditState;
using my_page_test::kCardPage;
using my_page_test::kCardRemove;
using my_page_test::kWithdrawState;
using my_page_test::kWithdrawApply;
using my_page_test::kMemberInfo;

// Used when a section's state could not be read. kNotOpened belongs to the card button: there the
// state is known and only the opening of the page failed.
const QString kCannotRead = QStringLiteral("いま読めません（時間をおいてお開き直しください）");
const QString kNotOpened = QStringLiteral("ページを開けませんでした（時間をおいてお試しください）");
const QString kOpened = QStringLiteral("ブラウザでカードのご登録のページを開きました。ご登録が済むと、この欄が「あり」に変わります。");
// Object names of the two sections. Both hold a label named "status", so a lookup has to start
// from the section and not from the page.
const QString kFee = QStringLiteral("feePay");
const QString kWithdraw = QStringLiteral("withdraw");

// Takes the address as it is, so that tests can hand the page one it has to turn down. Going
// through the JSON library keeps odd characters in it properly escaped.
QByteArray cardPageAnswer(const QString& url)
{
    Json m = Json::object();
    m["type"] = "fee_card_page_ok";
    m["url"] = kvjson::fromQString(url);
    return kvjson::dumpBytes(m);
}

}  // namespace

class TestMyPageFee : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MyPageRig> _rig;

    // Needs the member page to be open: page() is null before the screen comes and after it has
    // closed.
    FeePaySection* fee() const { return _rig->page()->feePay(); }
    QPushButton* feeButton(const QString& name) const { return _rig->findIn<QPushButton>(kFee, name); }
    QPushButton* withdrawButton(const QString& name) const { return _rig->findIn<QPushButton>(kWithdraw, name); }
    // Gives an empty text when the label is missing or hidden, and openAndLoaded() takes that as
    // the sign that the state has been read.
    QString feeStatus() const
    {
        auto* status = _rig->findIn<QLabel>(kFee, QStringLiteral("status"));
        return status && status->isVisibleTo(_rig->page()) ? status->text() : QString();
    }
    QString withdrawStatus() const
    {
        auto* status = _rig->findIn<QLabel>(kWithdraw, QStringLiteral("status"));
        return status && status->isVisibleTo(_rig->page()) ? status->text() : QString();
    }
    // True while the box of that name is showing; "open", "requested" and "withdrawn" are the
    // cases the tests ask for.
    bool withdrawCase(const char* name) const
    {
        QWidget* box = _rig->findIn<QWidget>(kWithdraw, QString::fromLatin1(name));
        return box && box->isVisibleTo(_rig->page());
    }
    // Waits for the fee section only. The withdrawal state is a request of its own, so tests of
    // that section wait for their case as well. After a state that is not ready the status text
    // stays, and this would return false.
    bool openAndLoaded()
    {
        return _rig->openMyPage() && QTest::qWaitFor([&] { return feeStatus().isEmpty(); });
    }
    // Advances the watch by one period and waits for the load it asks for.
    bool tick(int loadsBefore)
    {
        _rig->clock.advance(FeePaySection::watchEveryMs);
        // The page's own first read counts too, so tick(1) waits for the second request. It
        // returns when the request has arrived, which may be before its answer is shown; a check
        // of the new value still has to wait.
        return _rig->waitCount(kCreditState, loadsBefore + 1);
    }

private slots:
    // The request counts start from zero with each rig, and the exact numbers compared below
    // depend on that.
    void init()
    {
        _rig = std::make_unique<MyPageRig>();
        QVERIFY(_rig->ready());
    }
    void cleanup() { _rig.reset(); }

    void statesNotReady_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not ready, a note")
            << QByteArray(R"({"type":"fee_credit_state_ok","registered":false,"ready":false,"note":"ただいま準備中です。"})")
            << "ただいま準備中です。";
        // A note from the service is shown as it is; an empty one falls back to the general text.
        QTest::newRow("not ready, no note")
            << QByteArray(R"({"type":"fee_credit_state_ok","registered":false,"ready":false,"note":""})") << kCannotRead;
        // The service's own error text is not shown for a state read, unlike the answer to a press
        // in pageAnswers().
        QTest::newRow("refused") << QByteArray(R"({"type":"error","code":"x","error":"だめです"})") << kCannotRead;
    }
    void statesNotReady()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        MyPageRig& r = *_rig;
        r.faults().script(kCreditState, Fault::answerWith(200, answer));
        QVERIFY(r.openMyPage());
        QTRY_COMPARE(feeStatus(), shown);
        // The button exists but is hidden, as the call on it needs a widget to be there.
        QVERIFY(!feeButton(QStringLiteral("cardPage"))->isVisibleTo(r.page()));
    }

    void loadingUntilTheFirstAnswer()
    {
        MyPageRig& r = *_rig;
        r.faults().script(kCreditState, Fault::never());
        r.faults().script(kWithdrawState, Fault::never());
        QVERIFY(r.openMyPage());
        // Both texts are compared without a wait, as the sections show them from the start.
        QCOMPARE(feeStatus(), QStringLiteral("（読み込み中…）"));
        QCOMPARE(withdrawStatus(), QStringLiteral("（読み込み中…）"));
        // The time limits start with the requests, so these must be out before the clock moves.
        QVERIFY(r.waitCount(kCreditState, 1) && r.waitCount(kWithdrawState, 1));
        r.clock.advance(20000);
        QTRY_COMPARE(feeStatus(), kCannotRead);
        QTRY_COMPARE(withdrawStatus(), kCannotRead);
    }

    // Follows a registration from the empty state to the shown card. The page is not told about
    // it: it learns of the card from the watch's next read.
    void registeringTurnsNoneIntoYesAndStopsTheWatch()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        QCOMPARE(r.value(QStringLiteral("カードのご登録"), kFee), QStringLiteral("なし"));
        QVERIFY(!feeButton(QStringLiteral("カードを削除する"))->isVisibleTo(r.page()));
        QCOMPARE(feeButton(QStringLiteral("cardPage"))->text(), QStringLiteral("カードを登録する"));
        QVERIFY(r.shows(SettingsMsg::cardNumberNote(server_addresses::paymentProvider())));

        r.press(feeButton(QStringLiteral("cardPage")));
        QTRY_COMPARE(r.message(kFee), QStringLiteral("ok: ") + kOpened);
        QCOMPARE(r.opened.size(), 1);
        QCOMPARE(r.opened.first().scheme(), QStringLiteral("https"));
        QVERIFY(fee()->watching());
        // Opening the browser does not read the state by itself. The one request so far is the
        // page's own, and the watch's first comes a full period later.
        QCOMPARE(r.faults().count(kCreditState), 1);

        // The card was registered on the provider's page: the next tick sees it.
        QTRY_COMPARE(r.browser.visited(), 1);
        QVERIFY(tick(1));
        QTRY_COMPARE(r.value(QStringLiteral("カードのご登録"), kFee), QStringLiteral("あり"));
        QVERIFY(!fee()->watching());
        // The message asked the member to wait for the change, so it goes once the card is seen.
        QCOMPARE(r.message(kFee), QString());
        QCOMPARE(r.value(QStringLiteral("ご登録のカード"), kFee), QStringLiteral("VISA ****1234"));
        QCOMPARE(feeButton(QStringLiteral("cardPage"))->text(), QStringLiteral("カードを登録し直す"));
        QVERIFY(feeButton(QStringLiteral("カードを削除する"))->isVisibleTo(r.page()));
        // A watch that was still running would show up as a third read.
        r.clock.advance(60000);
        spinEvents();
        QCOMPARE(r.faults().count(kCreditState), 2);
    }

    void theWatchAsksAtMost120Times()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        // A page the service names without registering anything.
        r.faults().script(kCardPage, Fault::answerWith(200, cardPageAnswer(QStringLiteral("https://pay.example/card"))));
        r.press(feeButton(QStringLiteral("cardPage")));
        QTRY_VERIFY(fee()->watching());
        // Every pass lets one period go by and waits for its read: load 1 waits for a count of 2,
        // load 120 for 121. That is the page's first read and 120 from the watch.
        for (int load = 1; load <= FeePaySection::watchAtMost; ++load)
            QVERIFY(tick(load));
        QCOMPARE(r.faults().count(kCreditState), 121);
        // One further period passes without a read, and by then the watch is over. The ten periods
        // after it confirm that it does not start again.
        r.clock.advance(FeePaySection::watchEveryMs);
        QVERIFY(!fee()->watching());
        r.clock.advance(10 * FeePaySection::watchEveryMs);
        spinEvents();
        QCOMPARE(r.faults().count(kCreditState), 121);
    }

    void theWatchStopsWithTheScreen()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        r.faults().script(kCardPage, Fault::answerWith(200, cardPageAnswer(QStringLiteral("https://pay.example/card"))));
        r.press(feeButton(QStringLiteral("cardPage")));
        QTRY_VERIFY(fee()->watching());
        // Shows that the watch is really running, so that the unchanged count after closing means
        // something.
        QVERIFY(tick(1));
        r.closeScreen();
        r.clock.advance(60000);
        spinEvents();
        QCOMPARE(r.faults().count(kCreditState), 2);
        // Covers every timer on the rig's clock, so a request's time limit left behind would fail
        // here as well as the watch.
        QCOMPARE(r.clock.pendingTimers(), 0);
    }

    void onlyHttpsGoesToTheBrowser_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain http") << "http://pay.example/card";
        QTest::newRow("a script") << "javascript:alert(1)";
        QTest::newRow("a file") << "file:///etc/passwd";
        QTest::newRow("no host") << "https:///card";
        QTest::newRow("a path") << "/card/register";
        QTest::newRow("not an address") << "https://pay example/ card";
    }
    void onlyHttpsGoesToTheBrowser()
    {
        QFETCH(QString, url);
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        r.faults().script(kCardPage, Fault::answerWith(200, cardPageAnswer(url)));
        r.press(feeButton(QStringLiteral("cardPage")));
        QTRY_COMPARE(r.message(kFee), QStringLiteral("error: ") + kNotOpened);
        // The address is turned down before the launcher is called, so nothing has been handed
        // over and no watch has a reason to start.
        QVERIFY(r.opened.isEmpty());
        QVERIFY(!fee()->watching());
        QVERIFY(feeButton(QStringLiteral("cardPage"))->isEnabled());
    }

    void pageAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // An answer of the right type but without an address counts as a page that could not be
        // opened.
        QTest::newRow("ok without url") << QByteArray(R"({"type":"fee_card_page_ok"})") << "error: " + kNotOpened;
        QTest::newRow("refused") << QByteArray(R"({"type":"error","code":"card","error":"カード登録は準備中です。"})")
                                 << "error: カード登録は準備中です。";
    }
    void pageAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        r.faults().script(kCardPage, Fault::answerWith(200, answer));
        r.press(feeButton(QStringLiteral("cardPage")));
        QTRY_COMPARE(r.message(kFee), message);
        QVERIFY(r.opened.isEmpty());
    }

    // The launcher has been handed the address but gives no answer. After 10000 ms the page takes
    // that as a failure, starts no watch and frees the button, which would otherwise stay disabled
    // for good.
    void aBrowserThatNeverAnswersCountsAsNotOpened()
    {
        MyPageRig& r = *_rig;
        r.launcherAnswers = false;
        QVERIFY(openAndLoaded());
        r.press(feeButton(QStringLiteral("cardPage")));
        QTRY_COMPARE(r.opened.size(), 1);
        QVERIFY(!feeButton(QStringLiteral("cardPage"))->isEnabled());
        r.clock.advance(10000);
        QTRY_COMPARE(r.message(kFee), QStringLiteral("error: ") + kNotOpened);
        QVERIFY(!fee()->watching());
        QVERIFY(feeButton(QStringLiteral("cardPage"))->isEnabled());
    }

    // Here the service is silent, not the browser, so the message is the one for a dead line and
    // the section stays busy until the limit of the request.
    void aSilentPageRequestEndsAtItsTimeLimit()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        r.faults().script(kCardPage, Fault::never());
        r.press(feeButton(QStringLiteral("cardPage")));
        QVERIFY(r.waitCount(kCardPage, 1));
        QVERIFY(fee()->busy());
        r.clock.advance(20000);
        QTRY_COMPARE(r.message(kFee), QStringLiteral("error: 回線の不通状態"));
        QVERIFY(!fee()->busy());
        QVERIFY(feeButton(QStringLiteral("cardPage"))->isEnabled());
    }

    // Registers a card first, as the button for removing it is hidden without one. The question is
    // then declined once and accepted once, and only the second leads to a request.
    void removingTheCard()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        r.press(feeButton(QStringLiteral("cardPage")));
        QTRY_VERIFY(fee()->watching());
        // The card is registered once the browser's visit has reached the service.
        QTRY_COMPARE(r.browser.visited(), 1);
        QVERIFY(tick(1));
        QTRY_COMPARE(r.value(QStringLiteral("カードのご登録"), kFee), QStringLiteral("あり"));

        r.press(feeButton(QStringLiteral("カードを削除する")));
        // Looked up without a wait: the dialog has to be up when the click returns.
        KvDialog* ask = openDialog(&r.navigator);
        QVERIFY(ask);
        QVERIFY(pressDialogButton(&r.navigator, QStringLiteral("やめる")));
        spinEvents();
        QCOMPARE(r.faults().count(kCardRemove), 0);

        r.press(feeButton(QStringLiteral("カードを削除する")));
        QVERIFY(pressDialogButton(&r.navigator, QStringLiteral("削除する")));
        // The message stands until the reloaded state sees the change.
        QTRY_COMPARE(r.value(QStringLiteral("カードのご登録"), kFee), QStringLiteral("なし"));
        QCOMPARE(r.faults().count(kCardRemove), 1);
        QCOMPARE(r.message(kFee), QString());
        QVERIFY(!feeButton(QStringLiteral("カードを削除する"))->isVisibleTo(r.page()));
    }

    // The missing password is reported on the page itself, before the member is asked to confirm
    // anything.
    void applyingWithoutPasswordOpensNoQuestion()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        QTRY_VERIFY(withdrawCase("open"));
        r.press(withdrawButton(QStringLiteral("退会のお申し出をする")));
        QCOMPARE(r.message(kWithdraw), QStringLiteral("error: パスワードをお入れください。"));
        QVERIFY(!openDialog(&r.navigator));
    }

    void applyingAndCancelling()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        QTRY_VERIFY(withdrawCase("open"));
        // The service names this day for an application made on the clock's day, 28 October 2026;
        // the question and the confirmation below must give the same one.
        QCOMPARE(r.value(QStringLiteral("いまお申し出になった場合の退会日"), kWithdraw), QStringLiteral("2026年11月30日"));
        QVERIFY(r.shows(QStringLiteral("※すでにお支払いいただいた会費の払い戻しは、いたしかねます（正会員規約 第12条）")));

        auto* password = r.findIn<QLineEdit>(kWithdraw, QStringLiteral("password"));
        auto* reveal = withdrawButton(QStringLiteral("reveal"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(reveal->text(), QStringLiteral("見せる"));
        // The same button shows and hides the password, and its caption names what the next press
        // will do.
        r.press(reveal);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(reveal->text(), QStringLiteral("隠す"));
        r.press(reveal);
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        // Both texts are typed with blanks around them, but only the reason is trimmed: " x " goes
        // out whole, as the blanks may be part of a password.
        r.type(password, QStringLiteral(" x "));
        r.type(r.findIn<QLineEdit>(kWithdraw, QStringLiteral("reason")), QStringLiteral("  忙しくなりました  "));
        r.press(withdrawButton(QStringLiteral("退会のお申し出をする")));
        KvDialog* ask = openDialog(&r.navigator);
        QVERIFY(ask);
        bool asked = false;
        // Compares a label's full text, line breaks included, because the date in the question is
        // what the member agrees to.
        for (QLabel* label : ask->findChildren<QLabel*>())
            asked = asked || label->text() == QStringLiteral("2026年11月30日 をもって退会となります。よろしいですか？\nその日までは、いままでどおりご利用いただけます。\n今後、会費のお引き落としは行いません。");
        QVERIFY(asked);
        QVERIFY(pressDialogButton(&r.navigator, QStringLiteral("申し出る")));
        // The local service takes any password until one is set: the blanks are sent.
        QTRY_COMPARE(r.message(kWithdraw), QStringLiteral("ok: 退会のお申し出を承りました（退会の日 2026年11月30日）。"));
        QVERIFY(r.faults().last(kWithdrawApply)->body.contains(R"("password":" x ","reason":"忙しくなりました")"));
        QVERIFY(password->text().isEmpty());
        QVERIFY(r.findIn<QLineEdit>(kWithdraw, QStringLiteral("reason"))->text().isEmpty());
        // The message and the new case come at different times, since the section reads its state
        // again after the application; hence a wait for each.
        QTRY_VERIFY(withdrawCase("requested"));
        QCOMPARE(r.value(QStringLiteral("お申し出の日"), kWithdraw), QStringLiteral("2026年10月28日"));
        QCOMPARE(r.value(QStringLiteral("退会の日"), kWithdraw), QStringLiteral("2026年11月30日"));

        r.press(withdrawButton(QStringLiteral("お申し出を取り消す")));
        QVERIFY(pressDialogButton(&r.navigator, QStringLiteral("取り消す")));
        QTRY_COMPARE(r.message(kWithdraw), QStringLiteral("ok: 退会のお申し出を取り消しました。"));
        QTRY_VERIFY(withdrawCase("open"));
    }

    void theReasonHoldsSixtyCharacters()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        QTRY_VERIFY(withdrawCase("open"));
        auto* reason = r.findIn<QLineEdit>(kWithdraw, QStringLiteral("reason"));
        // 70 characters go in at once, as a paste would, and the first 60 are kept.
        r.type(reason, QString(70, u'あ'));
        QCOMPARE(reason->text(), QString(60, u'あ'));
        // A character outside the BMP that does not fit whole is left out, never halved.
        r.type(reason, QString(59, u'a') + kFace);
        QCOMPARE(reason->text(), QString(59, u'a'));
        // The face takes two UTF-16 units. After 59 letters it would need 61 places and is dropped
        // whole; after 58 it ends exactly at 60.
        r.type(reason, QString(58, u'a') + kFace);
        QCOMPARE(reason->text(), QString(58, u'a') + kFace);
    }

    void immediateWithdrawal()
    {
        MyPageRig& r = *_rig;
        r.faults().script(
            kWithdrawApply,
            Fault::answerWith(200, R"({"type":"withdraw_apply_ok","planned":"20261028","immediate":true,"state":"withdrawn"})"));
        // Two scripts for one path are used in the order given: this one answers the read on
        // opening, and the silent one below takes the read after the application.
        r.faults().script(kWithdrawState,
                          Fault::answerWith(200, R"({"type":"withdraw_state_ok","requested":false,"would_plan":20261028,"immediate":true})"));
        // The state read after the application is held back, so the message can be seen.
        r.faults().script(kWithdrawState, Fault::never());
        QVERIFY(openAndLoaded());
        QTRY_VERIFY(withdrawCase("open"));
        r.type(r.findIn<QLineEdit>(kWithdraw, QStringLiteral("password")), QStringLiteral("x"));
        r.press(withdrawButton(QStringLiteral("退会のお申し出をする")));
        KvDialog* ask = openDialog(&r.navigator);
        QVERIFY(ask);
        bool asked = false;
        // With an immediate withdrawal the question speaks of today and leaves out the line about
        // using the service until that day.
        for (QLabel* label : ask->findChildren<QLabel*>())
            asked = asked || label->text() == QStringLiteral("本日（2026年10月28日）をもって退会となります。よろしいですか？\n今後、会費のお引き落としは行いません。");
        QVERIFY(asked);
        QVERIFY(pressDialogButton(&r.navigator, QStringLiteral("申し出る")));
        // The day arrives as the text "20261028" here and as a number in the state above; both
        // have to be shown as the same date.
        QTRY_COMPARE(r.message(kWithdraw), QStringLiteral("ok: 退会のお手続きが完了いたしました（退会日 2026年10月28日）。"));
        QVERIFY(r.waitCount(kWithdrawState, 2));
    }

    // The answer says nothing of a request or a planned day: "withdrawn" alone decides the case.
    // Both buttons are still there but hidden.
    void withdrawnShowsNoButtonsAndNoMessage()
    {
        MyPageRig& r = *_rig;
        r.faults().script(kWithdrawState,
                          Fault::answerWith(200, R"({"type":"withdraw_state_ok","withdrawn":true,"withdrawal_date":20261028})"));
        QVERIFY(openAndLoaded());
        QTRY_VERIFY(withdrawCase("withdrawn"));
        QCOMPARE(r.value(QStringLiteral("退会日"), kWithdraw), QStringLiteral("2026年10月28日"));
        QCOMPARE(r.message(kWithdraw), QString());
        QVERIFY(!withdrawButton(QStringLiteral("退会のお申し出をする"))->isVisibleTo(r.page()));
        QVERIFY(!withdrawButton(QStringLiteral("お申し出を取り消す"))->isVisibleTo(r.page()));
        QVERIFY(r.shows(QStringLiteral("退会のお手続きが済んでいます。")));
        QVERIFY(!r.shows(QStringLiteral("※退会の日までは、いままでどおりご利用いただけます")));
    }

    void aRefusedApplicationShowsTheServicesText()
    {
        MyPageRig& r = *_rig;
        QVERIFY(openAndLoaded());
        QTRY_VERIFY(withdrawCase("open"));
        // May be scripted after loading, because nothing is sent to this path until the
        // application is confirmed.
        r.faults().script(kWithdrawApply, Fault::answerWith(200, R"({"type":"error","code":"pw","error":"パスワードが違います。"})"));
        r.type(r.findIn<QLineEdit>(kWithdraw, QStringLiteral("password")), QStringLiteral("x"));
        r.press(withdrawButton(QStringLiteral("退会のお申し出をする")));
        QVERIFY(pressDialogButton(&r.navigator, QStringLiteral("申し出る")));
        QTRY_COMPARE(r.message(kWithdraw), QStringLiteral("error: パスワードが違います。"));
        // The typed password stays after a refusal, so the member can correct it; an accepted
        // application empties the field.
        QCOMPARE(r.findIn<QLineEdit>(kWithdraw, QStringLiteral("password"))->text(), QStringLiteral("x"));
        QVERIFY(withdrawButton(QStringLiteral("退会のお申し出をする"))->isEnabled());
    }

    // The category in the member record picks whose rules the refund note cites. The service's own
    // record, used in applyingAndCancelling(), leads to 正会員規約.
    void rulesByCategory_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("rules");
        QTest::newRow("4") << 4 << "「ルカノ」会員規約";
        QTest::newRow("64") << 64 << "ぽるめ会員規約";
    }
    void rulesByCategory()
    {
        QFETCH(int, category);
        QFETCH(QString, rules);
        MyPageRig& r = *_rig;
        // A record with only a few fields: the page has to come up without the rest. The category
        // is set from the row before it is sent.
        Json record = kvjson::parse(QByteArrayView(R"({"type":"member_info_ok","userid":1,"login_id":"taro","slots":[]})"));
        record["category"] = category;
        r.faults().script(kMemberInfo, Fault::answerWith(200, kvjson::dumpBytes(record)));
        QVERIFY(openAndLoaded());
        QTRY_VERIFY(withdrawCase("open"));
        // shows() compares the whole text of a label, so the rules' name must stand between
        // exactly these two parts.
        QVERIFY(r.shows(QStringLiteral("※すでにお支払いいただいた会費の払い戻しは、いたしかねます（") + rules + QStringLiteral(" 第12条）")));
    }
};

KORVANE_TEST(TestMyPageFee)
#include "test_my_page_fee.moc"
