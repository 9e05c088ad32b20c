/*
 * Drives the settings screen's member page through its widgets and checks what it shows and sends:
 * the member record, the name slots, the password change and the remembered login that follows it.
 * A test opens the page through the rig, types and presses as a member would, then compares row
 * texts, section messages and the requests the local service recorded. Faults are scripted before
 * the request they are meant for. Answers come in through the event loop and are awaited, while
 * time limits run out only when the test advances the rig's manual clock.
 */
#include "support/memory_vault.h"
#include "support/settle.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/login/about_screen_324.h"
#include "ui/login/kiyaku_button_314.h"
#include "ui/settings/my_page_rig.h"
#include "util/json/json.h"
#include "util/store/cred_store_stub.h"
#include "util/store/desktop_local_storage.h"

#include <QTest>

#include <memory>

namespace {

using my_page_test::MyPageRig;
using my_page_test::kMemberInfo;
using my_page_test::kChangeNames;
using my_page_test::kChangePassword;

// Stands in for the record in two cases: no token was given, or the member_info request ran into
// its time limit.
const QString kNoRecord = QStringLiteral("いま会員情報を読めません（入り直すと出ます）");

// Builds a whole member_info answer by laying the keys of changes over a fixed record, so a test
// row names only what it varies. With {"rank":0} the rank 12 becomes 0 and the rest stays. A null
// value keeps its key and sets it to null; it does not remove it.
QByteArray memberRecord(const QByteArray& changes)
{
    // The base record already holds edge values, which is why several rows below change nothing:
    // blanks around login_id, an empty rank_label and region, and the fee date 99991231. Editing
    // it changes what the rows with "{}" test.
    Json m = kvjson::parse(QByteArrayView(
        R"({"type":"member_info_ok","userid":7,"login_id":" hanako ","slot":2,"nickname":"花子","category":4,)"
        R"("member_type":"mail_member","rank":12,"rank_label":"","fee_expired":99991231,"fee_days":12,"region":"",)"
        R"("slots":[{"slot":1,"id":"hana","nickname":"はな"},{"slot":2,"id":"hanako","nickname":"花子"}],)"
        R"("free_treated":false,"fee_lapsed":false,"kaikyu_p":true})"));
    const Json c = kvjson::parse(QByteArrayView(changes));
    // Replaces top-level keys as a whole: a "slots" entry in changes would take the place of the
    // full list, not be merged into it.
    for (auto it = c.begin(); it != c.end(); ++it)
        m[it.key()] = it.value();
    return kvjson::dumpBytes(m);
}

}  // namespace

// QtTest runs init() and cleanup() around each test and around each row of a data-driven one, so
// every row starts with a new service, clock and request count.
class TestMyPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MyPageRig> _rig;

private slots:
    void init()
    {
        _rig = std::make_unique<MyPageRig>();
        // A failed check here makes QtTest skip the test body, so the tests may dereference the
        // rig's token.
        QVERIFY(_rig->ready());
    }
    // Drops the rig before the next init() builds another. If that were left to the assignment
    // there, the new rig would be built first, and the destructor of the old one would then end
    // the new one's re-login and take away its launcher.
    void cleanup() { _rig.reset(); }

    // With no token there is nothing to read, so the screen is up as soon as the call returns and
    // is checked without a wait. The returned Pending stands for the screen's whole stay and
    // resolves once the screen has closed.
    void withoutTokenNoLineAndNoData()
    {
        MyPageRig& r = *_rig;
        const Pending<std::monostate> done = openSettingsWithMyPage(r.navigator.currentPage(), std::nullopt, r.service.lobbyUrl());
        QVERIFY(r.screen());
        r.screen()->selectTab(SettingsScreen::myPage);
        QVERIFY(r.shows(kNoRecord));
        // findChild also finds hidden widgets, so null means that the section was not built at
        // all.
        QVERIFY(!r.find<QWidget>(QStringLiteral("names")));
        QVERIFY(!r.find<QWidget>(QStringLiteral("feePay")));
        // Lets a connection or request that the page might have started reach the service; zero
        // counts taken straight away would prove little.
        spinEvents();
        QCOMPARE(r.service.lobby().connectionCount(), 0);
        QCOMPARE(r.faults().count(kMemberInfo), 0);
        QVERIFY(!done.isDone());
        r.closeScreen();
        spinEvents();
        QVERIFY(done.isDone() && done.outcome()->ok());
    }

    // Reads the record that the service itself keeps, with no scripted answer. The fee date
    // follows from the clock: from 28 October, 3 days are left in the month, November to January
    // add 30, 31 and 31, which makes 95, and 25 more reach 25 February 2027.
    void memberRecordAsTheServiceKeepsIt()
    {
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        QCOMPARE(r.value(QStringLiteral("会員番号")), QStringLiteral("1"));
        QCOMPARE(r.value(QStringLiteral("入室名")), QStringLiteral("taro　（第1組）"));
        QCOMPARE(r.value(QStringLiteral("公開名")), QStringLiteral("taro"));
        QCOMPARE(r.value(QStringLiteral("会員区分")), QStringLiteral("正会員"));
        QCOMPARE(r.value(QStringLiteral("段級位")), QStringLiteral("初段"));
        QCOMPARE(r.value(QStringLiteral("階級")), QStringLiteral("30"));
        // Paid 120 days ahead from the first login on the clock's day (2026-10-28).
        QCOMPARE(r.value(QStringLiteral("会費期限")), QStringLiteral("2027年2月25日（残 120日）"));
        QCOMPARE(r.value(QStringLiteral("地域")), QStringLiteral("東京都"));
        QVERIFY(r.shows(QStringLiteral("※この画面は見るだけです（変えられません）")));
        QVERIFY(r.shows(QStringLiteral("■ 入室名・公開名（第2組・第3組）")));
        QVERIFY(r.shows(QStringLiteral("■ パスワードの変更")));
        QVERIFY(r.shows(QStringLiteral("■ 会費のお支払い")));
        QVERIFY(r.shows(QStringLiteral("■ 退会のお申し出")));
        QVERIFY(r.shows(QStringLiteral("※お名前・ご住所・お電話・メールアドレスの変更は、ホームページの［登録内容の確認と変更］からお願いします")));
    }

    void recordTexts_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // The id " hanako " loses its blanks, and the group number comes from "slot":2.
        QTest::newRow("login id trimmed, slot") << QByteArray("{}") << "入室名" << "hanako　（第2組）";
        QTest::newRow("blank rank label") << QByteArray("{}") << "段級位" << "－";
        QTest::newRow("blank region") << QByteArray("{}") << "地域" << "－";
        QTest::newRow("professional class") << QByteArray("{}") << "階級" << "P12";
        // kaikyu_p is true in both of these rows: rank 12 is shown as P12, but rank 0 stays a bare
        // 0.
        QTest::newRow("class 0 keeps no mark") << QByteArray(R"({"rank":0})") << "階級" << "0";
        // The date 99991231 is shown as undecided, yet the 12 days of fee_days are still added.
        QTest::newRow("free until the fee starts") << QByteArray("{}") << "会費期限" << "未定（会費開始まで無料）（残 12日）";
        // fee_days is still 12 from the base record, but a lapsed fee shows no days left.
        QTest::newRow("lapsed, whatever the days")
            << QByteArray(R"({"fee_expired":20260930,"fee_lapsed":true})") << "会費期限"
            << "2026年9月30日（切れています＝自由会員のお取り扱い）";
        QTest::newRow("no fee date, no days") << QByteArray(R"({"fee_expired":null,"fee_days":null})") << "会費期限" << "－";
        // 20261301 is a number but not a date, so the row falls back to the same dash as a missing
        // date.
        QTest::newRow("month 13") << QByteArray(R"({"fee_expired":20261301,"fee_days":null})") << "会費期限" << "－";
        // member_type is still mail_member here; free_treated goes before it.
        QTest::newRow("treated as free") << QByteArray(R"({"free_treated":true})") << "会員区分" << "自由会員（のお取り扱い）";
        QTest::newRow("member type") << QByteArray("{}") << "会員区分" << "「ルカノ」会員";
        QTest::newRow("unknown member type") << QByteArray(R"({"member_type":"gold"})") << "会員区分" << "会員";
    }
    // The answer has to be scripted before the page opens, as the record is read on the way. The
    // screen comes up only after that read has ended, so the value can be compared without a wait.
    void recordTexts()
    {
        QFETCH(QByteArray, changes);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        MyPageRig& r = *_rig;
        r.faults().script(kMemberInfo, Fault::answerWith(200, memberRecord(changes)));
        QVERIFY(r.openMyPage());
        QCOMPARE(r.value(label), shown);
    }

    // While the first call is still reading, a second one gets a Pending that is already done and
    // adds neither a request nor a connection. Without this, two quick presses would stack two
    // settings screens.
    void aSecondCallWhileReadingDoesNothing()
    {
        MyPageRig& r = *_rig;
        r.faults().script(kMemberInfo, Fault::never());
        const Pending<std::monostate> first = r.open();
        QVERIFY(r.waitCount(kMemberInfo, 1));
        const Pending<std::monostate> second = r.open();
        QVERIFY(second.isDone());
        spinEvents();
        QCOMPARE(r.faults().count(kMemberInfo), 1);
        QCOMPARE(r.service.lobby().connectionCount(), 1);
        QVERIFY(!r.screen());

        // The silent line ends at its time limit: the screen opens without member data.
        r.clock.advance(8000);
        QVERIFY(QTest::qWaitFor([&] { return r.screen() != nullptr; }));
        r.screen()->selectTab(SettingsScreen::myPage);
        QVERIFY(r.shows(kNoRecord));
        // The time limit ended the read, not the visit: the first Pending waits for its screen to
        // close.
        QVERIFY(!first.isDone());
        // A call now opens a second screen with a line of its own.
        r.open();
        // Requests are counted over the rig's whole life, so 2 means one more than the silent one
        // above.
        QVERIFY(r.waitCount(kMemberInfo, 2));
    }

    // The connection stays up after the record has been read and goes away with the screen. Its
    // end is awaited apart from the Pending, as the two need not come in the same turn of the
    // event loop.
    void theLineClosesWithTheScreen()
    {
        MyPageRig& r = *_rig;
        const Pending<std::monostate> done = r.open();
        QVERIFY(QTest::qWaitFor([&] { return r.screen() != nullptr; }));
        QCOMPARE(r.service.lobby().connectionCount(), 1);
        r.closeScreen();
        QVERIFY(QTest::qWaitFor([&] { return done.isDone(); }));
        QVERIFY(done.outcome()->ok());
        QVERIFY(QTest::qWaitFor([&] { return r.service.lobby().connectionCount() == 0; }));
    }

    // Takes slot 2 from empty to named and back to empty, then has a change of slot 3 refused. A
    // slot's clear button is enabled only while the slot holds names.
    void nameSlotsChangedAndCleared()
    {
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        QCOMPARE(r.value(QStringLiteral("slot1")), QStringLiteral("taro　／　taro　（変えられません）"));
        QCOMPARE(r.value(QStringLiteral("slot2")), QStringLiteral("－　／　－"));
        QVERIFY(!r.find<QPushButton>(QStringLiteral("clear2"))->isEnabled());
        QVERIFY(!r.find<QPushButton>(QStringLiteral("clear3"))->isEnabled());

        // The blanks around the id are typed on purpose: "  jiro " has to be sent and shown as
        // "jiro".
        r.type(r.find<QLineEdit>(QStringLiteral("id2")), QStringLiteral("  jiro "));
        r.type(r.find<QLineEdit>(QStringLiteral("nickname2")), QStringLiteral("次郎"));
        r.press(r.find<QPushButton>(QStringLiteral("save2")));
        // Checked right after the click, before events run again, so the answer cannot have come
        // in yet.
        QVERIFY(!r.find<QPushButton>(QStringLiteral("save3"))->isEnabled());  // the section is busy
        QTRY_COMPARE(r.message(QStringLiteral("names")),
                     QStringLiteral("ok: 第2組を変更しました（入室名=jiro／公開名=次郎）。次回ログインから有効です。"));
        // Compares a run of the raw body, so this also depends on the order in which the keys are
        // written.
        QVERIFY(r.faults().last(kChangeNames)->body.contains(R"("slot":2,"new_id":"jiro","new_nickname":"次郎")"));
        QCOMPARE(r.value(QStringLiteral("slot2")), QStringLiteral("jiro　／　次郎"));
        QVERIFY(r.find<QLineEdit>(QStringLiteral("id2"))->text().isEmpty());
        QVERIFY(r.find<QLineEdit>(QStringLiteral("nickname2"))->text().isEmpty());
        QVERIFY(r.find<QPushButton>(QStringLiteral("clear2"))->isEnabled());
        QVERIFY(r.find<QPushButton>(QStringLiteral("save3"))->isEnabled());

        r.press(r.find<QPushButton>(QStringLiteral("clear2")));
        QTRY_COMPARE(r.message(QStringLiteral("names")), QStringLiteral("ok: 第2組をクリアしました。"));
        // Clearing is the same request as a change, with both names empty.
        QVERIFY(r.faults().last(kChangeNames)->body.contains(R"("new_id":"","new_nickname":"")"));
        QCOMPARE(r.value(QStringLiteral("slot2")), QStringLiteral("－　／　－"));
        QVERIFY(!r.find<QPushButton>(QStringLiteral("clear2"))->isEnabled());

        // A refusal shows the service's text as it is.
        r.type(r.find<QLineEdit>(QStringLiteral("id3")), QStringLiteral("saburo"));
        // Slot 3 has an id but no nickname, which is what the message asks for.
        r.press(r.find<QPushButton>(QStringLiteral("save3")));
        QTRY_COMPARE(r.message(QStringLiteral("names")), QStringLiteral("error: ログイン名と表示名を入れてください。"));
    }

    // Each row breaks one rule. In "no new" both new fields are empty and therefore equal, so the
    // message must come from the check for an empty password and not from the comparison.
    void passwordMismatchSendsNothing_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::newRow("no current") << "" << "abcd" << "abcd" << "error: いまのパスワードをお入れください。";
        QTest::newRow("no new") << "x" << "" << "" << "error: 新しいパスワードをお入れください。";
        QTest::newRow("mismatch") << "x" << "abcd" << "abce" << "error: 「新しいパスワード」と「もう一度」の字が違います。";
    }
    void passwordMismatchSendsNothing()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, again);
        QFETCH(QString, message);
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        r.type(r.find<QLineEdit>(QStringLiteral("current")), current);
        r.type(r.find<QLineEdit>(QStringLiteral("next")), next);
        r.type(r.find<QLineEdit>(QStringLiteral("again")), again);
        // findChild matches object names, so 変更する is the object name of this button; changing it
        // breaks the lookup.
        r.press(r.find<QPushButton>(QStringLiteral("変更する")));
        // Compared without a wait, because the page refuses within the click itself. The events
        // are run afterwards, to let a request that was sent by mistake be counted.
        QCOMPARE(r.message(QStringLiteral("password")), message);
        spinEvents();
        QCOMPARE(r.faults().count(kChangePassword), 0);
    }

    // A password goes out exactly as typed: " new1 " keeps both blanks, where a slot's id is
    // trimmed.
    void passwordChangedAsTyped()
    {
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        const QString next = QStringLiteral(" new1 ");
        r.type(r.find<QLineEdit>(QStringLiteral("current")), QStringLiteral("x"));
        r.type(r.find<QLineEdit>(QStringLiteral("next")), next);
        r.type(r.find<QLineEdit>(QStringLiteral("again")), next);
        QCOMPARE(r.find<QLineEdit>(QStringLiteral("next"))->echoMode(), QLineEdit::Password);
        r.press(r.find<QPushButton>(QStringLiteral("変更する")));
        QVERIFY(!r.find<QPushButton>(QStringLiteral("変更する"))->isEnabled());
        QTRY_COMPARE(r.message(QStringLiteral("password")), QStringLiteral("ok: パスワードを変更しました。"));
        QVERIFY(r.faults().last(kChangePassword)->body.contains(R"("current":"x","new":" new1 ")"));
        // A success empties the three fields, while the refusal further down leaves them filled.
        for (const char* field : {"current", "next", "again"})
            QVERIFY(r.find<QLineEdit>(QString::fromLatin1(field))->text().isEmpty());
        QVERIFY(r.find<QPushButton>(QStringLiteral("変更する"))->isEnabled());
        // The visit's re-login logs in with the new password from now on.
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), next);

        // A refusal: the service's text, and the fields stay.
        r.type(r.find<QLineEdit>(QStringLiteral("current")), QStringLiteral("wrong"));
        r.type(r.find<QLineEdit>(QStringLiteral("next")), QStringLiteral("abcd"));
        r.type(r.find<QLineEdit>(QStringLiteral("again")), QStringLiteral("abcd"));
        // The local service takes any password until one is set, so "wrong" is refused only
        // because the change above has set one.
        r.press(r.find<QPushButton>(QStringLiteral("変更する")));
        QTRY_COMPARE(r.message(QStringLiteral("password")), QStringLiteral("error: いまのパスワードが違います。"));
        QCOMPARE(r.find<QLineEdit>(QStringLiteral("current"))->text(), QStringLiteral("wrong"));
        // A refused change must leave the re-login's password alone, or the next renewal would log
        // in with one the service does not know.
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), next);
    }

    // Two sections wait at the same time, which shows that being busy holds for one section only:
    // the names can be saved while the password request is still out. Both requests start at the
    // same clock time and so end together at 8000 ms.
    void aSilentLobbyEndsAtTheLinksTimeLimit()
    {
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        r.faults().script(kChangePassword, Fault::never());
        r.faults().script(kChangeNames, Fault::never());
        r.type(r.find<QLineEdit>(QStringLiteral("current")), QStringLiteral("x"));
        r.type(r.find<QLineEdit>(QStringLiteral("next")), QStringLiteral("abcd"));
        r.type(r.find<QLineEdit>(QStringLiteral("again")), QStringLiteral("abcd"));
        r.press(r.find<QPushButton>(QStringLiteral("変更する")));
        r.type(r.find<QLineEdit>(QStringLiteral("id2")), QStringLiteral("jiro"));
        r.type(r.find<QLineEdit>(QStringLiteral("nickname2")), QStringLiteral("次郎"));
        r.press(r.find<QPushButton>(QStringLiteral("save2")));
        // The clock may move only once both requests are out; a limit that started later would not
        // be used up by the 8000 ms.
        QVERIFY(r.waitCount(kChangePassword, 1) && r.waitCount(kChangeNames, 1));
        // One millisecond short of the limit nothing may show yet; the advance by 1 below reaches
        // it.
        r.clock.advance(7999);
        spinEvents();
        QCOMPARE(r.message(QStringLiteral("password")), QString());
        r.clock.advance(1);
        QTRY_COMPARE(r.message(QStringLiteral("password")), QStringLiteral("error: 回線の不通状態"));
        QTRY_COMPARE(r.message(QStringLiteral("names")), QStringLiteral("error: 回線の不通状態"));
        QVERIFY(r.find<QPushButton>(QStringLiteral("変更する"))->isEnabled());
        QVERIFY(r.find<QPushButton>(QStringLiteral("save2"))->isEnabled());

        // Still usable: the next try goes through.
        r.press(r.find<QPushButton>(QStringLiteral("変更する")));
        // Nothing was typed again: the fields kept their text through the failure, so a second
        // press is enough.
        QTRY_COMPARE(r.message(QStringLiteral("password")), QStringLiteral("ok: パスワードを変更しました。"));
    }

    void anExpiredTokenIsRenewedOnce()
    {
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        // After the page's own first reads, which carry the same token.
        QVERIFY(r.waitCount(my_page_test::kCreditState, 1) && r.waitCount(my_page_test::kWithdrawState, 1));
        spinEvents();
        r.faults().expireToken(*r.token);
        r.type(r.find<QLineEdit>(QStringLiteral("id2")), QStringLiteral("jiro"));
        r.type(r.find<QLineEdit>(QStringLiteral("nickname2")), QStringLiteral("次郎"));
        r.press(r.find<QPushButton>(QStringLiteral("save2")));
        QTRY_COMPARE(r.message(QStringLiteral("names")),
                     QStringLiteral("ok: 第2組を変更しました（入室名=jiro／公開名=次郎）。次回ログインから有効です。"));
        // One request was turned down for its expired token, the other repeats it with the token
        // that the rig's re-login issued. A higher count would mean more than one renewal.
        QCOMPARE(r.faults().count(kChangeNames), 2);
    }

    void answersAfterTheScreenClosedAreDropped()
    {
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        // Holds the answer back for 1000 ms, so that it falls due when the screen it was meant for
        // has gone.
        r.faults().script(kChangeNames, Fault::late(1000));
        r.type(r.find<QLineEdit>(QStringLiteral("id2")), QStringLiteral("jiro"));
        r.type(r.find<QLineEdit>(QStringLiteral("nickname2")), QStringLiteral("次郎"));
        r.press(r.find<QPushButton>(QStringLiteral("save2")));
        QVERIFY(r.waitCount(kChangeNames, 1));
        r.closeScreen();
        r.clock.advance(1000);
        spinEvents();
        QVERIFY(!r.screen());
    }

    void termsAndAboutWithAndWithoutRecord()
    {
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        QVERIFY(r.page()->findChild<KvKiyakuButton*>());
        auto* about = r.page()->findChild<KvAboutButton*>();
        QVERIFY(about);
        QTest::mouseClick(about, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<KvAboutScreen*>(r.navigator.currentPage()));
        // The about screen has to go first: closeScreen() looks at the current page only and does
        // nothing while another screen lies on top.
        r.navigator.pop();
        r.closeScreen();

        openSettingsWithMyPage(r.navigator.currentPage(), std::nullopt, r.service.lobbyUrl());
        r.screen()->selectTab(SettingsScreen::myPage);
        QVERIFY(r.shows(kNoRecord));
        QVERIFY(r.page()->findChild<KvKiyakuButton*>());
        QVERIFY(r.page()->findChild<KvAboutButton*>());
    }

    // The remembered login is updated only if its name is one of the member's own ids, compared
    // exactly: " taro" with its leading blank does not count as taro.
    void rememberedLoginFollowsTheNewPassword_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<bool>("follows");
        QTest::newRow("the login id") << "taro" << true;
        // jiro becomes the member's id only through the save of slot 2 in the test body.
        QTest::newRow("a renamed slot's id") << "jiro" << true;
        QTest::newRow("another member") << "hanako" << false;
        QTest::newRow("the name with blanks") << " taro" << false;
    }
    void rememberedLoginFollowsTheNewPassword()
    {
        QFETCH(QString, remembered);
        QFETCH(bool, follows);
        StoreSandbox box;
        MemoryVault vault;
        MyPageRig& r = *_rig;
        QVERIFY(settled(cred_store_stub::saveCreds(remembered, QStringLiteral("x"))).value_or(false));
        QVERIFY(r.openMyPage());
        r.type(r.find<QLineEdit>(QStringLiteral("id2")), QStringLiteral("jiro"));
        r.type(r.find<QLineEdit>(QStringLiteral("nickname2")), QStringLiteral("次郎"));
        r.press(r.find<QPushButton>(QStringLiteral("save2")));
        // The save must be through before the password changes, or jiro would not yet be an id of
        // this member.
        QTRY_VERIFY(r.message(QStringLiteral("names")).startsWith(QLatin1String("ok: ")));

        const QString next = QStringLiteral("s3cret-pw");
        r.type(r.find<QLineEdit>(QStringLiteral("current")), QStringLiteral("x"));
        r.type(r.find<QLineEdit>(QStringLiteral("next")), next);
        r.type(r.find<QLineEdit>(QStringLiteral("again")), next);
        r.press(r.find<QPushButton>(QStringLiteral("変更する")));
        QTRY_COMPARE(r.message(QStringLiteral("password")), QStringLiteral("ok: パスワードを変更しました。"));
        spinEvents();
        // Both a load that did not settle and a store without a login end as an empty optional
        // here, and the next check fails for either.
        const std::optional<KvCreds> creds = settled(cred_store_stub::loadCreds()).value_or(std::nullopt);
        QVERIFY(creds);
        QCOMPARE(creds->name, remembered);
        QCOMPARE(creds->password, follows ? next : QStringLiteral("x"));
        // The password is in the keychain only: never in the store, never in a message.
        QVERIFY(!box.readStore().contains(next.toUtf8()));
        QVERIFY(!r.message(QStringLiteral("password")).contains(next));
    }

    // The vault holds a password, but with no store there is no remembered name it could belong
    // to, so the change must leave it alone. The count of writes also catches one that would put
    // the same "x" back.
    void withoutAStoreNothingIsRemembered()
    {
        MemoryVault vault;
        vault.password = QStringLiteral("x");
        MyPageRig& r = *_rig;
        QVERIFY(r.openMyPage());
        r.type(r.find<QLineEdit>(QStringLiteral("current")), QStringLiteral("x"));
        r.type(r.find<QLineEdit>(QStringLiteral("next")), QStringLiteral("abcd"));
        r.type(r.find<QLineEdit>(QStringLiteral("again")), QStringLiteral("abcd"));
        r.press(r.find<QPushButton>(QStringLiteral("変更する")));
        QTRY_COMPARE(r.message(QStringLiteral("password")), QStringLiteral("ok: パスワードを変更しました。"));
        spinEvents();
        QCOMPARE(vault.writes, 0);
        QCOMPARE(vault.password, QStringLiteral("x"));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp and not
// in a header.
KORVANE_TEST(TestMyPage)
#include "test_my_page.moc"
