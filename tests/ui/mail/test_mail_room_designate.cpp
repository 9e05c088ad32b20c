#include "mail_room_fixture.h"

#include "messages/korvane_messages.h"
#include "messages/mail_msg.h"
#include "support/test_registry.h"
#include "ui/mail/mail_designate_confirm.h"
#include "ui/mail/mail_designate_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kDesignateNoName = u"相手の公開名を入力するか、リストから選択してください"_s;

Json designateConds(const QString& method)
{
    if (method == u"nhk"_s)
        return {{"size", 19}, {"time_method", "nhk"}, {"main_time", 0}, {"byoyomi", 30},
                {"think_time", 60}, {"think_number", 5}, {"byoyomi_periods", 5}};
    return {{"size", 19}, {"time_method", "mochi"}, {"main_time", 1800}, {"byoyomi", 45}, {"byoyomi_periods", 3}};
}

// The control of that name as now shown (a rebuilt content leaves its old one hidden
// until it goes).
template <class W>
W* shown(QWidget* dialog, const QString& name)
{
    for (W* w : dialog->findChildren<W*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

QComboBox* selector(QWidget* dialog, const char* key)
{
    QWidget* row = shown<QWidget>(dialog, QLatin1String(key));
    return row ? row->findChild<QComboBox*>() : nullptr;
}

QCheckBox* method(QWidget* dialog, const QString& name)
{
    return shown<QCheckBox>(dialog, name);
}

void pick(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

}  // namespace

class TestMailRoomDesignate : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;

    DesignateDialog* openDesignate()
    {
        (void)f.room->_designate();
        if (!QTest::qWaitFor([&] { return f.dialog<DesignateDialog>("designateDialog") != nullptr; }))
            return nullptr;
        return f.dialog<DesignateDialog>("designateDialog");
    }
    DesignateConfirmDialog* confirmDialog() const { return f.dialog<DesignateConfirmDialog>("designateConfirm"); }
    // 次郎 offers 太郎 a game of those conditions; its number.
    qint64 offer(MailAnticipationClient& them, const Json& conds)
    {
        const auto id = awaitOutcome(them.designateApply(conds, MailRoomFixture::kThem, u"friendly"_s, MailRoomFixture::kMe));
        return id && id->ok() ? kvjson::textOrNone(id->value(), "designate_id").value_or(QString()).toLongLong() : 0;
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    // Two offers from one member: the oldest prefills the field with the brown hint and
    // [確認] answers it; accepting unchanged makes the game.
    void oldestReceivedIsAnswered()
    {
        const auto them = f.member(MailRoomFixture::kThem);
        const qint64 first = offer(*them, designateConds(u"mochi"_s));
        QVERIFY(offer(*them, designateConds(u"nhk"_s)) > first);
        QVERIFY(f.open());
        QTRY_COMPARE(f.st()._desReceived, 2);
        DesignateDialog* d = openDesignate();
        QVERIFY(d);
        QCOMPARE(d->nameField()->text(), MailRoomFixture::kThem);
        QCOMPARE(d->fieldButton()->text(), u"確認"_s);
        QCOMPARE(d->hintLine()->text(), u"この方から申込みを受けています（いちばん古い申込）"_s);
        QVERIFY(d->hintLine()->styleSheet().contains(u"8d6e28"_s));
        d->fieldButton()->click();
        QTRY_VERIFY(confirmDialog());
        DesignateConfirmDialog* c = confirmDialog();
        QVERIFY(MailRoomFixture::shows(c, korvane_messages::kvTitle(u"指定対局の受諾"_s)));
        QVERIFY(MailRoomFixture::shows(c, u"段級階位：　初段"_s));
        QCOMPARE(MailRoomFixture::js(c->conds().working()), MailRoomFixture::js(designateConds(u"mochi"_s)));
        MailRoomFixture::button(c, u"受諾"_s)->click();
        QTRY_COMPARE(f.infoText(), MailMsg::designateMatched(MailRoomFixture::kThem));
        QCOMPARE(f.lastBody(u"/api/mail/designate/confirm"_s).value("designate_id", qint64(0)), first);
        QVERIFY(f.acknowledge());
        QTRY_COMPARE(f.st()._desReceived, 1);
    }

    // A changed time goes back as a changed offer; declining withdraws the offer.
    void changedAndDeclined()
    {
        const auto them = f.member(MailRoomFixture::kThem);
        offer(*them, designateConds(u"mochi"_s));
        QVERIFY(f.open());
        DesignateDialog* d = openDesignate();
        QVERIFY(d);
        d->fieldButton()->click();
        QTRY_VERIFY(confirmDialog());
        pick(selector(confirmDialog(), "byoyomi"), u"60秒"_s);
        MailRoomFixture::button(confirmDialog(), u"受諾"_s)->click();
        QTRY_COMPARE(f.infoText(), MailMsg::designateChanged(MailRoomFixture::kThem));
        QCOMPARE(MailRoomFixture::js(f.lastBody(u"/api/mail/designate/confirm"_s)["conds"]["byoyomi"]), u"60"_s);
        QVERIFY(f.acknowledge());

        // The changed offer now waits for 次郎; a new offer of his is declined.
        offer(*them, designateConds(u"nhk"_s));
        d = openDesignate();
        QVERIFY(d);
        d->fieldButton()->click();
        QTRY_VERIFY(confirmDialog());
        QVERIFY(MailRoomFixture::button(confirmDialog(), u"辞退"_s));
        MailRoomFixture::button(confirmDialog(), u"辞退"_s)->click();
        QTRY_COMPARE(f.infoText(), u"指定対局の申込みを取消（辞退）しました"_s);
        QCOMPARE(f.service->faults().count(u"/api/mail/designate/cancel"_s), 1);
        QVERIFY(f.acknowledge());
        QTRY_COMPARE(f.st()._desReceived, 0);
    }

    // The field's button and hint follow the name; blanks keep the dialog open with the
    // error, which stays through later successes until the dialog closes.
    void nameFieldAndErrors()
    {
        QVERIFY(f.open());
        QVERIFY(f.press(u"指定対局"_s));
        QTRY_VERIFY(f.dialog<DesignateDialog>("designateDialog"));
        DesignateDialog* d = f.dialog<DesignateDialog>("designateDialog");
        QVERIFY(d->nameField()->text().isEmpty());
        QVERIFY(!d->hintLine()->isVisible());
        d->nameField()->setText(u"   "_s);
        d->fieldButton()->click();
        QCOMPARE(d->errorLine()->text(), kDesignateNoName);
        QVERIFY(d->isOpen());
        d->nameField()->setText(u"三郎"_s);
        QCOMPARE(d->fieldButton()->text(), u"申込み"_s);
        QCOMPARE(d->hintLine()->text(), u"この方へ新しく申し込みます"_s);
        QVERIFY(d->hintLine()->styleSheet().contains(u"2e7d32"_s));
        QVERIFY(d->hintLine()->isVisible());

        // 登録 adds the contact and clears the field; the error line keeps the last error.
        MailRoomFixture::button(d, u"登録"_s)->click();
        QTRY_COMPARE(d->contactList()->count(), 1);
        QCOMPARE(d->contactList()->item(0)->text(), u"三郎　初段　東京都"_s);
        QVERIFY(d->nameField()->text().isEmpty());
        QCOMPARE(d->errorLine()->text(), kDesignateNoName);
        QVERIFY(!MailRoomFixture::button(d, u"削除"_s)->isEnabled());
        QVERIFY(!MailRoomFixture::button(d, u"指定対局を申込む"_s)->isEnabled());

        // The service refuses the member's own name: its text shows on the error line.
        d->nameField()->setText(MailRoomFixture::kMe);
        MailRoomFixture::button(d, u"登録"_s)->click();
        QTRY_COMPARE(d->errorLine()->text(), u"登録する名前をお確かめください。"_s);
        QVERIFY(d->isOpen());

        emit d->contactList()->itemClicked(d->contactList()->item(0));
        QCOMPARE(d->selectedContact(), u"三郎"_s);
        QCOMPARE(d->contactList()->item(0)->background().color(), QColor(0x1F, 0x3B, 0x73));
        f.shot("mail_designate_dialog.png");
        MailRoomFixture::button(d, u"削除"_s)->click();
        QTRY_COMPARE(d->contactList()->count(), 0);
        QVERIFY(!d->selectedContact());
        QVERIFY(MailRoomFixture::shows(d, u"相手登録がありません（公開名を入力して[登録]で追加できます）"_s));
        d->dismiss();
    }

    // An application: the defaults of a member without saved conditions, no rank line for
    // a name outside the contacts, and the kind of the shown tab (friendly on the ranking
    // tab).
    void applyWithDefaults_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("kind");
        QTest::newRow("friendly tab") << u"交遊メール対局"_s << u"friendly"_s;
        QTest::newRow("ranking tab") << u"ルカノランキング戦"_s << u"friendly"_s;
        QTest::newRow("free tab") << u"自由メール対局"_s << u"free"_s;
    }
    void applyWithDefaults()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QVERIFY(f.open(entry));
        DesignateDialog* d = openDesignate();
        QVERIFY(d);
        d->nameField()->setText(u" 三郎 "_s);
        d->fieldButton()->click();
        QTRY_VERIFY(confirmDialog());
        DesignateConfirmDialog* c = confirmDialog();
        QVERIFY(MailRoomFixture::shows(c, korvane_messages::kvTitle(u"対局の確認"_s)));
        QVERIFY(MailRoomFixture::shows(c, u"対局相手：　三郎"_s));
        for (QLabel* label : c->findChildren<QLabel*>())
            QVERIFY(!label->text().startsWith(u"段級階位"_s));
        QCOMPARE(selector(c, "main_time")->currentText(), u"40分"_s);
        QCOMPARE(selector(c, "byoyomi")->currentText(), u"60秒"_s);
        QCOMPARE(selector(c, "byoyomi_periods")->currentText(), u"3回"_s);
        QCOMPARE(shown<QComboBox>(c, u"size"_s)->currentText(), u"19路盤"_s);
        MailRoomFixture::button(c, u"確認"_s)->click();
        QTRY_COMPARE(f.infoText(), MailMsg::designateApplied(u"三郎"_s));
        const Json sent = f.lastBody(u"/api/mail/designate/apply"_s);
        QCOMPARE(MailRoomFixture::js(sent["conds"]), MailRoomFixture::js(mail_room_screen::defaultDesignateConds()));
        QCOMPARE(MailRoomFixture::js(sent["kind"]), u'"' + kind + u'"');
        QCOMPARE(MailRoomFixture::js(sent["to"]), u"\"三郎\""_s);
        QVERIFY(f.acknowledge());
        QTRY_COMPARE(f.st()._desApplied, 1);

        // Own pending designations are listed and withdrawn from the dialog.
        d = openDesignate();
        QVERIFY(d);
        QCOMPARE(d->book().ownPending.size(), 1);
        MailRoomFixture::button(d, u"取消"_s)->click();
        QTRY_VERIFY(d->book().ownPending.isEmpty());
        QVERIFY(!MailRoomFixture::shows(d, u"申込み中（相手の確認待ち）"_s));
        d->dismiss();
        QTRY_COMPARE(f.st()._desApplied, 0);
    }

    // A refusal of the application after the dialogs goes to the status line.
    void refusedApplication()
    {
        QVERIFY(f.open());
        f.service->faults().script(u"/api/mail/designate/apply"_s,
                                   Fault::answerWith(400, R"({"ok":false,"reason":"申し込めません。"})"));
        DesignateDialog* d = openDesignate();
        QVERIFY(d);
        d->nameField()->setText(u"三郎"_s);
        d->fieldButton()->click();
        QTRY_VERIFY(confirmDialog());
        MailRoomFixture::button(confirmDialog(), u"確認"_s)->click();
        QTRY_COMPARE(f.st()._status, u"申し込めません。"_s);
        QVERIFY(!f.dialog("mailInfo"));
    }

    // The confirmation's methods: each remembers its edits, exactly one box stays ticked,
    // thinking units are the periods of the NHK method, a received odd time is offered in
    // its place, and no time limit shows zeros and keeps the size and the NHK units.
    void confirmMethods()
    {
        QVERIFY(f.open());
        Json received = designateConds(u"mochi"_s);
        received["size"] = 13;
        const Pending<std::optional<Json>> answer = f.room->_designateGameConfirm(received, u"三郎"_s, QString(), true);
        QTRY_VERIFY(confirmDialog());
        DesignateConfirmDialog* c = confirmDialog();
        QStringList byoyomi;
        for (int i = 0; i < selector(c, "byoyomi")->count(); ++i)
            byoyomi << selector(c, "byoyomi")->itemText(i);
        QCOMPARE(byoyomi, QStringList({u"10秒"_s, u"20秒"_s, u"30秒"_s, u"40秒"_s, u"45秒"_s, u"50秒"_s, u"60秒"_s}));
        pick(selector(c, "main_time"), u"60分"_s);

        method(c, u"nhk"_s)->click();
        QCOMPARE(c->conds().method(), u"nhk"_s);
        pick(selector(c, "think_number"), u"7回"_s);
        QCOMPARE(MailRoomFixture::js(c->conds().working()["think_number"]), u"7"_s);
        QCOMPARE(MailRoomFixture::js(c->conds().working()["byoyomi_periods"]), u"7"_s);
        f.shot("mail_designate_confirm_nhk.png");
        method(c, u"mochi"_s)->click();
        QCOMPARE(selector(c, "main_time")->currentText(), u"60分"_s);
        QCOMPARE(selector(c, "byoyomi")->currentText(), u"45秒"_s);
        method(c, u"nhk"_s)->click();
        QCOMPARE(selector(c, "think_number")->currentText(), u"7回"_s);

        // Unticking the present method leaves it ticked.
        method(c, u"nhk"_s)->click();
        int ticked = 0;
        for (QCheckBox* box : c->findChildren<QCheckBox*>())
            ticked += box->isVisible() && box->isChecked();
        QCOMPARE(ticked, 1);
        QVERIFY(method(c, u"nhk"_s)->isChecked());

        method(c, u"unlimited"_s)->click();
        QVERIFY(MailRoomFixture::shows(c, u"00分"_s) && MailRoomFixture::shows(c, u"00秒"_s)
                && MailRoomFixture::shows(c, u"00回"_s));
        QCOMPARE(shown<QComboBox>(c, u"size"_s)->currentText(), u"13路盤"_s);
        MailRoomFixture::button(c, u"受諾"_s)->click();
        AWAIT_VALUE(conds, answer);
        QVERIFY(conds);
        QCOMPARE(MailRoomFixture::js(*conds),
                 u"{\"size\":13,\"time_method\":\"unlimited\",\"main_time\":0,\"byoyomi\":0,\"byoyomi_periods\":0,"
                   "\"think_time\":40,\"think_number\":7}"_s);
    }
};

KORVANE_TEST(TestMailRoomDesignate)
#include "test_mail_room_designate.moc"
