#include "mail_room_fixture.h"

#include "messages/mail_conds_text.h"
#include "messages/mail_msg.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/setup/setup_screen.h"
#include "util/store/conds_store_stub.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/mail_conds_owner.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

const QString kUnreadRanking = u"ルカノランキング戦の対局条件を読めませんでした。時間をおいて、もう一度お開きください。"_s;

Json seekConds(int size)
{
    return {{"size_priority", Json::array({size, size, size})}, {"size", size}, {"time_method", "mochi"}};
}

}  // namespace

class TestMailRoomSeek : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;

    SetupScreen* setupOnTop() const
    {
        return f.navigator ? qobject_cast<SetupScreen*>(f.navigator->pages().value(f.navigator->pages().size() - 1))
                           : nullptr;
    }
    // Picks `count` in the count dialog and presses 決定.
    bool chooseCount(const QString& entry)
    {
        if (!QTest::qWaitFor([&] { return f.dialog("seekCount") != nullptr; }))
            return false;
        auto* box = f.dialog("seekCount")->findChild<QComboBox*>(u"applyCount"_s);
        const int index = box->findText(entry);
        box->setCurrentIndex(index);
        emit box->activated(index);
        MailRoomFixture::button(f.dialog("seekCount"), u"決定"_s)->click();
        return true;
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    // An older map of all kinds is copied to the owner's keys at the opening. Conditions
    // set on the setup screen are kept under the owner's key of the kind and read back at
    // the next opening; a setup screen closed without saving changes nothing.
    void condsSavedAndReadBack()
    {
        StoreSandbox sandbox;
        DesktopLocalStorage::setValue(conds_store_stub::_legacyKey(MailRoomFixture::kMe),
                                      MailRoomFixture::js(seekConds(19)));
        QVERIFY(f.open(u"自由メール対局"_s));
        const QString owner = mail_room_screen::mailCondsOwner(f.st()._client->member()->userid, MailRoomFixture::kMe);
        QVERIFY(owner.startsWith(u'u'));
        QVERIFY(f.st()._conds.value(u"friendly"_s));
        QVERIFY(conds_store_stub::_read(conds_store_stub::_key(owner, u"friendly"_s)));
        QVERIFY(!conds_store_stub::_read(conds_store_stub::_legacyKey(MailRoomFixture::kMe)));
        // The free kind is set anew below.
        f.st()._conds.insert(u"free"_s, nullptr);
        QVERIFY(f.press(u"表示"_s));
        QCOMPARE(f.st()._viewText, mail_room_screen::myCondsText(u"自由メール対局"_s, Json()));
        QCOMPARE(f.st()._viewText.count(u'\n'), 1);

        QVERIFY(f.press(u"条件"_s));
        QTRY_VERIFY(setupOnTop());
        QVERIFY(!setupOnTop()->viewOnly());
        QCOMPARE(setupOnTop()->state().mailKind(), u"free"_s);
        QCOMPARE(setupOnTop()->state().roomName(), u"自由メール対局"_s);
        f.navigator->pop();
        QTRY_VERIFY(!setupOnTop());
        QVERIFY(!f.st()._conds.value(u"free"_s));
        QVERIFY(f.st()._status.isEmpty());

        (void)f.room->_openConds();
        QTRY_VERIFY(setupOnTop());
        setupOnTop()->popWith(seekConds(13));
        QTRY_COMPARE(f.st()._status, u"対局条件を設定しました（[対局申込]で申込みます）"_s);
        const std::optional<Json> stored = conds_store_stub::_read(conds_store_stub::_key(owner, u"free"_s));
        QVERIFY(stored);
        QCOMPARE(MailRoomFixture::js(*stored), MailRoomFixture::js(seekConds(13)));

        f.navigator->pop();
        QTRY_VERIFY(!f.room);
        QVERIFY(f.open(u"自由メール対局"_s));
        QVERIFY(f.st()._conds.value(u"free"_s));
        f.room->_showConds();
        QVERIFY(f.st()._viewText.contains(u"第１優先 13路盤"_s));
    }

    // The ranking contest's conditions come from the service: shown in the message view by
    // 表示 and in the notice by 条件, without a setup screen; an empty text or a failed
    // request gives the could-not-read text.
    void rankingConds_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("service text") << 0 << MailApi::kRankingCondsText;
        QTest::newRow("blank text") << 1 << kUnreadRanking;
        QTest::newRow("failed request") << 2 << kUnreadRanking;
    }
    void rankingConds()
    {
        QFETCH(int, how);
        QFETCH(QString, expected);
        QVERIFY(f.open(u"ルカノランキング戦"_s));
        if (how == 1)
            f.service->mailApi().setRankingCondsText(u"  \n "_s);
        if (how == 2)
            f.service->faults().script(u"/api/mail/room"_s, Fault::answerWith(500, "{}"), 2);
        f.st()._status = u"前の表示"_s;
        f.room->_showConds();
        QTRY_COMPARE(f.st()._viewText, expected);
        QVERIFY(f.st()._status.isEmpty());
        (void)f.room->_openConds();
        QTRY_COMPARE(f.infoText(), expected);
        QVERIFY(!setupOnTop());
        QVERIFY(f.acknowledge());
    }

    // The count dialog starts above the games under way; the free kind asks no count; the
    // notice follows the service's answer.
    void seeksAndNotices()
    {
        QVERIFY(f.open());
        f.st()._setCondsSaved(u"friendly"_s, seekConds(19));
        f.st()._setCondsSaved(u"free"_s, seekConds(9));

        // Friendly, nobody else seeking: the seek waits.
        (void)f.room->_applyForGame();
        QTRY_VERIFY(f.dialog("seekCount"));
        QCOMPARE(f.dialog("seekCount")->findChild<QComboBox*>(u"applyCount"_s)->currentText(), u"1局"_s);
        QVERIFY(MailRoomFixture::shows(f.dialog("seekCount"), MailMsg::applyCurrentGames(0)));
        QVERIFY(f.service->faults().last(u"/api/mail/apply_status"_s)->query.contains(u"kind=friendly"_s));
        QVERIFY(chooseCount(u"3局"_s));
        QTRY_COMPARE(f.infoText(), MailMsg::seekWaitingCount(3));
        QCOMPARE(MailRoomFixture::js(f.lastBody(u"/api/mail/seek"_s)["conds"]), MailRoomFixture::js(seekConds(19)));
        QVERIFY(f.acknowledge());
        QTRY_COMPARE(f.st()._applyRemaining, 3);

        // Another member's seek of the same board meets one at once.
        const auto them = f.member(MailRoomFixture::kThem);
        const auto theirs = awaitOutcome(them->mailSeek(1, seekConds(19), MailRoomFixture::kThem, u"friendly"_s));
        QVERIFY(theirs && theirs->ok());
        QCOMPARE(MailRoomFixture::js(theirs->value()["count"]), u"1"_s);
        (void)f.room->_applyForGame();
        QTRY_VERIFY(f.dialog("seekCount"));
        QTRY_COMPARE(f.dialog("seekCount")->findChild<QComboBox*>(u"applyCount"_s)->currentText(), u"2局"_s);
        QVERIFY(chooseCount(u"1局"_s));
        QTRY_COMPARE(f.infoText(), MailMsg::seekBelowOngoing(1, 1));
        QVERIFY(f.acknowledge());

        // The free tab: one game, no count dialog.
        f.st()._switchKind(u"free"_s);
        const int seeks = f.service->faults().count(u"/api/mail/seek"_s);
        (void)f.room->_applyForGame();
        QTRY_COMPARE(f.infoText(), MailMsg::seekWaitingCount(1));
        QVERIFY(!f.dialog("seekCount"));
        QCOMPARE(f.service->faults().count(u"/api/mail/seek"_s), seeks + 1);
        QCOMPARE(MailRoomFixture::js(f.lastBody(u"/api/mail/seek"_s)["apply_count"]), u"1"_s);
        QCOMPARE(MailRoomFixture::js(f.lastBody(u"/api/mail/seek"_s)["kind"]), u"\"free\""_s);
        QVERIFY(f.acknowledge());

        // A refused seek goes to the status line.
        f.service->faults().script(u"/api/mail/seek"_s, Fault::answerWith(400, R"({"ok":false,"reason":"申込めません。"})"));
        (void)f.room->_applyForGame();
        QTRY_COMPARE(f.st()._status, u"申込めません。"_s);
        QVERIFY(!f.dialog("mailInfo"));
    }

    // On the ranking tab the kind is asked when both are allowed (a click outside ends
    // it); with the free kind alone it is taken without asking. A first application of a
    // kind without conditions goes through the setup screen.
    void kindAndFirstConditions()
    {
        QVERIFY(f.open(u"ルカノランキング戦"_s));
        QVERIFY(f.press(u"対局申込"_s));
        QTRY_VERIFY(f.dialog("seekKind"));
        QVERIFY(MailRoomFixture::button(f.dialog("seekKind"), u"交遊"_s));
        QVERIFY(MailRoomFixture::button(f.dialog("seekKind"), u"自由"_s));
        f.dialog("seekKind")->dismiss();
        QTRY_VERIFY(!f.dialog("seekKind"));

        f.navigator->pop();
        QTRY_VERIFY(!f.room);
        QVERIFY(f.open(u"ルカノランキング戦"_s, {u"ranking"_s, u"free"_s}));
        const int seeks = f.service->faults().count(u"/api/mail/seek"_s);
        (void)f.room->_applyForGame();
        QTRY_VERIFY(setupOnTop());
        QVERIFY(!f.dialog("seekKind"));
        QCOMPARE(setupOnTop()->state().mailKind(), u"free"_s);
        f.navigator->pop();
        QTRY_VERIFY(!setupOnTop());
        QCOMPARE(f.service->faults().count(u"/api/mail/seek"_s), seeks);

        (void)f.room->_applyForGame();
        QTRY_VERIFY(setupOnTop());
        setupOnTop()->popWith(seekConds(9));
        QTRY_COMPARE(f.infoText(), MailMsg::seekWaitingCount(1));
        QCOMPARE(MailRoomFixture::js(f.lastBody(u"/api/mail/seek"_s)["conds"]), MailRoomFixture::js(seekConds(9)));
        QVERIFY(f.st()._conds.value(u"free"_s));
        QVERIFY(f.acknowledge());
    }

    // 対局待 lists the open seeks; 取消 takes one away at the service and from the list;
    // with none the notice says so.
    void openSeeks()
    {
        QVERIFY(f.open());
        (void)f.room->_seekStatus();
        QTRY_COMPARE(f.infoText(), u"対局申込中のものはありません"_s);
        QVERIFY(f.acknowledge());

        auto* client = f.st()._client;
        QVERIFY(awaitOutcome(client->mailSeek(2, seekConds(13), MailRoomFixture::kMe, u"friendly"_s)));
        QVERIFY(awaitOutcome(client->mailSeek(1, seekConds(9), MailRoomFixture::kMe, u"free"_s)));
        QVERIFY(awaitOutcome(f.st()._refreshSilent()));
        QTRY_VERIFY(MailRoomFixture::button(f.room, u"対局待 3"_s));
        QVERIFY(f.press(u"対局待 3"_s));
        QTRY_VERIFY(f.dialog("openSeeks"));
        KvDialog* d = f.dialog("openSeeks");
        QVERIFY(MailRoomFixture::shows(d, u"対局申込の状況（対局待3）"_s));
        const QString created = Clock::current().now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        QVERIFY(MailRoomFixture::shows(d, u"交遊　13路　申込数2　"_s + created));
        QVERIFY(MailRoomFixture::shows(d, u"自由　9路　申込数1　"_s + created));
        MailRoomFixture::button(d, u"取消"_s)->click();
        QTRY_VERIFY(!MailRoomFixture::shows(d, u"交遊　13路　申込数2　"_s + created));
        QVERIFY(MailRoomFixture::shows(d, u"自由　9路　申込数1　"_s + created));
        AWAIT_VALUE(left, client->mailSeeks(MailRoomFixture::kMe));
        QCOMPARE(left.size(), 1);
        QVERIFY(awaitOutcome(f.st()._refreshSilent()));
        QVERIFY(MailRoomFixture::shows(d, u"対局申込の状況（対局待1）"_s));
        MailRoomFixture::button(d, u"閉じる"_s)->click();
        QTRY_VERIFY(!f.dialog("openSeeks"));
    }
};

KORVANE_TEST(TestMailRoomSeek)
#include "test_mail_room_seek.moc"
