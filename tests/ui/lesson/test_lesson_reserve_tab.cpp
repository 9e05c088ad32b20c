/*
 * Drives the lesson screen's second tab, the list of bookings, as a member who moves, cancels or
 * refunds one and as a teacher who reads the payouts. A test first fills the rig's book with slots
 * and bookings, then opens the page, shows tab 1, picks a row and presses a button. The outcome is
 * read from three sides: the cells and dialog on the screen, the screen's own state (`_msg`,
 * `_pickReserveId`, `_ym`), and the requests the rig counted for a path. The rig must be signed in
 * before bookings are made, since a booking carries its `memberId`.
 */
#include "support/lesson_rig.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QComboBox>

namespace {

// Requests are counted by these paths. A count of 0 shows that a flow ended on the page, and a
// count of 1 after a double click shows that the second press sent nothing.
const QString kTabMovePath = QStringLiteral("/api/lesson/reserve/move");
const QString kTabCancelPath = QStringLiteral("/api/lesson/reserve/cancel");
const QString kTabRefundPath = QStringLiteral("/api/lesson/reserve/refund");
const QString kTabReservesPath = QStringLiteral("/api/lesson/reserves");

// Takes the box that would show if `root` did, so a hidden box of the same name is passed over;
// null when there is none. Ask again after a choice instead of keeping the pointer, since the
// dialog may have been drawn anew.
QComboBox* moveTargetBox(const QWidget* root)
{
    for (QComboBox* box : root->findChildren<QComboBox*>(QStringLiteral("moveTarget")))
        if (box->isVisibleTo(root))
            return box;
    return nullptr;
}

// Gives an empty string when no such label is shown, so a comparison with the expected text fails
// with both values printed instead of crashing on a null label.
QString reserveTabText(const QWidget* root, const QString& name)
{
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root))
            return label->text();
    return {};
}

}  // namespace

// Qt Test runs the private slots below on one object, with init() and cleanup() around each test
// and each data row, so the members carry over unless these two or member() set them afresh.
class TestLessonReserveTab : public QObject {
    Q_OBJECT
private:
    // Declared before the rig, so it is destroyed after it: members go in reverse order, and the
    // page must not outlive the clock.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LessonRig> _rig;
    // Id of the teacher whose slots are booked. It is set by member(), which therefore has to run
    // before a slot is made for `_pro`.
    qint64 _pro = 0;

    // A member with a teacher 山田; the member's bookings are made by the test.
    bool member()
    {
        if (!_rig->signIn(QStringLiteral("星野"), false))
            return false;
        _pro = _rig->book().addResidentTeacher(QStringLiteral("山田"), QStringLiteral("七段"), LessonBook::Terms{});
        return true;
    }
    // Puts a booking straight into the book, without the page, and returns the id that the request
    // bodies are compared with. The default amount fits 60 minutes at the usual fees: 1,650 + 6 ×
    // 330 = 3,630円.
    qint64 booking(qint64 slot, qint64 status = 2, qint64 minutes = 60, qint64 amount = 3630)
    {
        LessonBook::Reserve r;
        r.slot = slot;
        r.member = _rig->memberId;
        r.minutes = minutes;
        r.amount = amount;
        r.status = status;
        return _rig->book().addReserve(r);
    }
    // Takes the flow from the tab to the point where the targets' answer has been handled. The
    // caller must have opened the page, and asserts for itself whether a dialog or a refusal came
    // of it.
    void openMoveOn(int row)
    {
        _rig->st().showTab(1);
        spinEvents();
        _rig->tapRow(row);
        // The press asks the service for the targets first, so nothing is on the screen yet when
        // it returns. The wait has to cover both ends, or a refusal, which opens no dialog, would
        // run into the timeout.
        QTest::mouseClick(_rig->button(QStringLiteral("取り消し（日程変更）")), Qt::LeftButton);
        // The targets' answer opens a dialog, or ends the flow with a refusal.
        LessonRig::waitFor([this] { return !_rig->st()._busy && (_rig->dialog() || !_rig->st()._inFlow); });
        spinEvents();
    }

private slots:
    // The clock comes first, so that it is in place by the time the rig and its page are built.
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _rig = std::make_unique<LessonRig>();
    }
    // Runs after a failed test too. The rig goes before the clock, the reverse of init().
    void cleanup()
    {
        _rig.reset();
        _clock.reset();
    }

    // One booking lies in October and one in November, and the page opens on October, so one row
    // is expected out of two.
    void monthFilterColumnsAndEmptyTexts()
    {
        QVERIFY(member());
        booking(_rig->slot(_pro, 20261030, QStringLiteral("19:00")));
        booking(_rig->slot(_pro, 20261105, QStringLiteral("19:00")));
        QVERIFY(_rig->open());
        _rig->st().showTab(1);
        spinEvents();
        QCOMPARE(_rig->rows(), 1);
        QCOMPARE(_rig->cells(0), (QStringList{"2026-10-30 19:00", "山田", "60分", "なし", "3,630円", "クレジット", "本予約", ""}));
        QVERIFY(!_rig->enabled(QStringLiteral("取り消し（日程変更）")));
        QVERIFY(!_rig->enabled(QStringLiteral("返金")));
        // Pictures are taken only when the variable names a directory. It has to exist already, as
        // saving a pixmap creates none, and the result of the save is not checked.
        if (qEnvironmentVariableIsSet("LESSON_SHOTS")) {
            _rig->tapRow(0);
            _rig->navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + "/reserves_member.png");
        }
        QTest::mouseClick(_rig->button(QStringLiteral("◀ 前の月")), Qt::LeftButton);
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->rows(), 0);
        QVERIFY(LessonRig::shows(_rig->page, QStringLiteral("［取り消し（日程変更）］は、一覧から予約をお選びになると押せます（行を押すと反転します）。")));
        // Empties the list the screen holds, not the book. Before this the member had bookings in
        // other months; now there is none at all, and the tab must still draw.
        _rig->st()._reserves.clear();
        _rig->st().showTab(1);
        spinEvents();
        QCOMPARE(_rig->rows(), 0);
    }

    // Here the signed-in user owns the slot and somebody else booked it, so the second column
    // names the member, 森, and no longer the teacher.
    void teacherSeesPayouts()
    {
        QVERIFY(_rig->signIn(QStringLiteral("星野"), true));
        // The payout cell depends on this switch and not on the amount alone: `payoutNet` is 2541
        // from the start, yet the cell reads 未設定 until the switch is on and the lists are read
        // again.
        _rig->service->lessons().setPayoutReady(false);
        const qint64 slot = _rig->slot(_rig->memberId, 20261030, QStringLiteral("19:00"));
        LessonBook::Reserve r;
        r.slot = slot;
        // Only a named person is needed to hold the booking, and this call yields an id with a
        // name.
        r.member = _rig->book().addResidentTeacher(QStringLiteral("森"), QStringLiteral("初段"), LessonBook::Terms{});
        r.amount = 3630;
        r.payoutNet = 2541;
        _rig->book().addReserve(r);
        QVERIFY(_rig->open());
        _rig->st().showTab(1);
        spinEvents();
        QCOMPARE(_rig->cells(0).mid(0, 6), (QStringList{"2026-10-30 19:00", "森", "30分", "なし", "3,630円", "未設定"}));
        // For a teacher the button is absent, not just disabled: the lookup itself gives null.
        QVERIFY(!_rig->button(QStringLiteral("取り消し（日程変更）")));
        _rig->service->lessons().setPayoutReady(true);
        _rig->st()._reload();
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->cells(0).at(5), QStringLiteral("2,541円"));
        if (qEnvironmentVariableIsSet("LESSON_SHOTS"))
            _rig->navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + "/reserves_pro.png");
    }

    // An empty patch leaves the service's own list of targets in place. The other rows replace it
    // with no targets and no offer to cancel, and differ only in whether the service sends a text;
    // when it is empty the screen uses its own.
    void moveRefusals_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("error");
        QTest::newRow("unpaid, every target dearer") << qint64(1) << "" << "このご予約は、お支払いがお済みでないため、お代の上がる指導枠へはお振り替えいただけません。";
        QTest::newRow("no target, no cancel, the service's text")
            << qint64(2) << "{\"move_slots\":[],\"move_cancel\":0,\"move_text\":\"振替先がございません。\"}" << "振替先がございません。";
        QTest::newRow("no target, no cancel, no text")
            << qint64(2) << "{\"move_slots\":[],\"move_cancel\":0,\"move_text\":\"\"}"
            << "お振り替え先の指導枠が、いまはございません。\nご自分がいま入っている指導枠と、満席の指導枠は選べません。";
    }
    // The booking is made at 1,000円 while the two other slots cost 1,650 + 6 × 330 = 3,630円 for 60
    // minutes, so for the unpaid row both targets are dearer. Each row must end without a dialog
    // or a move request, and with the row still picked so that the button stays enabled.
    void moveRefusals()
    {
        QFETCH(qint64, status);
        QFETCH(QString, patch);
        QFETCH(QString, error);
        QVERIFY(member());
        const qint64 id = booking(_rig->slot(_pro, 20261030, QStringLiteral("19:00")), status, 60, 1000);
        _rig->slot(_pro, 20261031, QStringLiteral("19:00"));
        _rig->slot(_pro, 20261101, QStringLiteral("19:00"));
        if (!patch.isEmpty())
            _rig->service->lessons().script().patchMoveTargets(id, kvjson::parse(QByteArrayView(patch.toUtf8())));
        QVERIFY(_rig->open());
        openMoveOn(0);
        QVERIFY(!_rig->dialog());
        QCOMPARE(_rig->st()._msg, error);
        QCOMPARE(_rig->faults().count(kTabMovePath), 0);
        QVERIFY(_rig->enabled(QStringLiteral("取り消し（日程変更）")));
    }

    // Follows one move through both kinds of target, a dearer one and a shorter one, and sends the
    // shorter. The month shown has to follow the booking into November.
    void moveJumpsToTheTargetMonth()
    {
        QVERIFY(member());
        // Booked 60 minutes for 3,630円; targets: next month 40 minutes (cheaper), a dearer one.
        QCOMPARE(booking(_rig->slot(_pro, 20261030, QStringLiteral("19:00"))), qint64(3001));
        // The trailing numbers are places, places taken and minutes. At 40 minutes this slot comes
        // to 1,650 + 4 × 330 = 2,970円, below the 3,630円 already paid, so nothing is added and the
        // time shrinks.
        const qint64 shorter = _rig->slot(_pro, 20261105, QStringLiteral("19:00"), 2, 0, 40);
        const qint64 id = 3001;
        // The last number is the base fee: 3,000 + 6 × 330 = 4,980円, which is 3,630 + 1,350, the
        // difference the dialog names below.
        _rig->slot(_pro, 20261031, QStringLiteral("19:00"), 2, 0, 60, 3000);
        // Neither target keeps both price and time, a case in which the service offers cancelling.
        // The patch withdraws the offer, so the dialog must come without that button.
        _rig->service->lessons().script().patchMoveTargets(id, kvjson::parse(QByteArrayView("{\"move_cancel\":0}")));
        QVERIFY(_rig->open());
        openMoveOn(0);
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog);
        QComboBox* box = moveTargetBox(dialog);
        // Three slots exist, but the booking's own is not a target. None of the two is chosen at
        // the start, which is why はい is still disabled.
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentIndex(), -1);
        QVERIFY(!dialogButton(dialog, QStringLiteral("はい"))->isEnabled());
        QVERIFY(!dialogButton(dialog, QStringLiteral("取り消す")));
        QCOMPARE(reserveTabText(dialog, QStringLiteral("moveDiff")),
                 QStringLiteral("上の欄から、お振り替え先の指導枠をお選びくださいませ（お選びになると［はい］が押せます）。"));
        // The order of the targets is not taken for granted: the dearer one is found by its date,
        // and `1 - dearer` is then the other of the two.
        const int dearer = box->itemText(0).startsWith(QStringLiteral("10月31日")) ? 0 : 1;
        box->setCurrentIndex(dearer);
        // Setting the index in code does not emit `activated`, which Qt keeps for a choice by the
        // user, so the test emits it itself.
        emit box->activated(dearer);
        spinEvents();
        QCOMPARE(reserveTabText(dialog, QStringLiteral("moveDiff")),
                 QStringLiteral("この指導枠はお代が上がります＝差額 1,350円 を追加でお引き落としいたします。"));
        box = moveTargetBox(dialog);
        box->setCurrentIndex(1 - dearer);
        emit box->activated(1 - dearer);
        spinEvents();
        QCOMPARE(reserveTabText(dialog, QStringLiteral("moveDiff")), QStringLiteral("追加のご負担はございません（お代は元のままでございます）。"));
        QCOMPARE(reserveTabText(dialog, QStringLiteral("moveShrink")),
                 QStringLiteral("この指導枠の最大は40分ですので、持時間は60分 → 40分になります（お代は元のままでございます）。"));
        QVERIFY(dialogButton(dialog, QStringLiteral("はい"))->isEnabled());
        if (qEnvironmentVariableIsSet("LESSON_SHOTS"))
            _rig->navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + "/move_dialog.png");
        _rig->doubleClick(dialogButton(dialog, QStringLiteral("はい")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(kTabMovePath), 1);
        // Ties the request to the shorter slot, chosen second, so a dialog that still held the
        // first choice would fail here.
        QCOMPARE(_rig->lastBody(kTabMovePath).contains(QByteArray("\"new_slot_id\":") + QByteArray::number(shorter)), true);
        QCOMPARE(_rig->st()._ym, 202611);
        QVERIFY(!_rig->st()._pickReserveId);
        QCOMPARE(_rig->rows(), 1);
        QVERIFY(_rig->st()._msgOk);
    }

    // `cancels` is the number of cancel requests expected. With やめる it is 0, and the test then
    // skips the checks on the body and the message.
    void cancelInsteadOfMoving_data()
    {
        QTest::addColumn<bool>("targets");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("cancels");
        QTest::newRow("no target: the cancel dialog") << false << "取り消す" << 1;
        QTest::newRow("no target: やめる") << false << "やめる" << 0;
        QTest::newRow("targets: 取り消す leads to the cancel dialog") << true << "取り消す" << 1;
        QTest::newRow("targets: やめる there ends both") << true << "やめる" << 0;
    }
    // Without a target the cancel dialog opens at once; with one, the move dialog comes first and
    // its 取り消す leads there. That target costs 2,200 + 6 × 330 = 4,180円, more than the 3,630円
    // booked.
    void cancelInsteadOfMoving()
    {
        QFETCH(bool, targets);
        QFETCH(QString, choice);
        QFETCH(int, cancels);
        QVERIFY(member());
        const qint64 id = booking(_rig->slot(_pro, 20261030, QStringLiteral("19:00")));
        // The service offers cancelling when no slot keeps the booking's price and time:
        // here the only other slot is dearer, or there is none.
        if (targets)
            _rig->slot(_pro, 20261031, QStringLiteral("19:00"), 2, 0, 60, 2200);
        QVERIFY(_rig->open());
        openMoveOn(0);
        if (targets) {
            QVERIFY(LessonRig::shows(_rig->dialog(), QStringLiteral("お代が上がらず、持時間も短くならないお振り替え先がございませんので、［取り消す］もお選びいただけます。")));
            QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("取り消す")));
            spinEvents();
        }
        // Fetched only now, because with targets the dialog of the move has given way to that of
        // the cancelling.
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog);
        QVERIFY(LessonRig::shows(dialog, QStringLiteral("2026-10-30 19:00　山田")));
        // What becomes of the money.
        QVERIFY(LessonRig::shows(dialog, QStringLiteral(
            "お取り消しになりますと、お代 3,630円 はお返しせず、繰越金として次のお申し込みに充てます。")));
        _rig->doubleClick(dialogButton(dialog, choice));
        QVERIFY(_rig->settle());
        QVERIFY(!_rig->dialog());
        QCOMPARE(_rig->faults().count(kTabCancelPath), cancels);
        QCOMPARE(_rig->faults().count(kTabMovePath), 0);
        if (cancels) {
            QCOMPARE(_rig->lastBody(kTabCancelPath), QByteArray("{\"reserve_id\":") + QByteArray::number(id) + ",\"reason\":\"\"}");
            QVERIFY(_rig->st()._msgOk);
            QVERIFY(_rig->st()._msgRed.isEmpty());
            QCOMPARE(_rig->st()._msg, QStringLiteral("ご予約を取り消しました。お代 3,630円 は繰越金として、次のお申し込みに充てます。"));
            QVERIFY(!_rig->st()._pickReserveId);
        }
    }

    void refund_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("refunded") << false;
        QTest::newRow("refused, the lists still reload") << true;
    }
    // Two bookings stand in the list: the ordinary one of the 29th in row 0, and in row 1 the one
    // of the 30th with booking status 11 and slot status 3. Only the second may be refunded, and
    // it may not be moved.
    void refund()
    {
        QFETCH(bool, fails);
        QVERIFY(member());
        const qint64 slot = _rig->slot(_pro, 20261030, QStringLiteral("19:00"));
        booking(_rig->slot(_pro, 20261029, QStringLiteral("19:00")));
        const qint64 id = booking(slot, 11);
        _rig->book().slot(slot)->status = 3;
        QVERIFY(_rig->open());
        _rig->st().showTab(1);
        spinEvents();
        _rig->tapRow(0);
        QVERIFY(!_rig->enabled(QStringLiteral("返金")));
        _rig->tapRow(1);
        QVERIFY(_rig->enabled(QStringLiteral("返金")));
        QVERIFY(!_rig->enabled(QStringLiteral("取り消し（日程変更）")));
        QTest::mouseClick(_rig->button(QStringLiteral("返金")), Qt::LeftButton);
        spinEvents();
        QVERIFY(shownTexts(_rig->dialog()).contains(
            QStringLiteral("2026-10-30 19:00　山田　60分　3,630円\n\n3,630円をお返しいたします。よろしゅうございますか。")));
        // The refusal comes as HTTP 200 with `ok` false, so the page has to read the body to learn
        // of it.
        if (fails)
            _rig->faults().script(kTabRefundPath, Fault::answerWith(200, "{\"ok\":false,\"error\":\"返金できません\"}"));
        // Taken just before the press, so the `reads + 1` below counts one reload, no more, after
        // success and refusal alike. The pick is dropped only on success.
        const int reads = _rig->faults().count(kTabReservesPath);
        _rig->doubleClick(dialogButton(_rig->dialog(), QStringLiteral("はい")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(kTabRefundPath), 1);
        QCOMPARE(_rig->lastBody(kTabRefundPath), QByteArray("{\"reserve_id\":") + QByteArray::number(id) + "}");
        QCOMPARE(_rig->faults().count(kTabReservesPath), reads + 1);
        QCOMPARE(_rig->st()._msgOk, !fails);
        QCOMPARE(bool(_rig->st()._pickReserveId), fails);
    }

    // The no-show status takes the place of the booking's own in column 6, while its longer text
    // appears only once the row is picked. Picking it does not enable the move button.
    void noShowBox()
    {
        QVERIFY(member());
        LessonBook::Reserve r;
        r.slot = _rig->slot(_pro, 20261030, QStringLiteral("19:00"));
        r.member = _rig->memberId;
        r.noshow = true;
        r.noshowStatus = QStringLiteral("遅刻");
        r.noshowText = QStringLiteral("開始から30分を過ぎました。");
        _rig->book().addReserve(r);
        QVERIFY(_rig->open());
        _rig->st().showTab(1);
        spinEvents();
        QCOMPARE(_rig->cells(0).at(6), QStringLiteral("遅刻"));
        QVERIFY(!LessonRig::shows(_rig->page, QStringLiteral("開始から30分を過ぎました。")));
        _rig->tapRow(0);
        QVERIFY(LessonRig::shows(_rig->page, QStringLiteral("開始から30分を過ぎました。")));
        QVERIFY(!_rig->enabled(QStringLiteral("取り消し（日程変更）")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included below the whole
// class; without it the meta-object would be undefined at link time.
KORVANE_TEST(TestLessonReserveTab)
#include "test_lesson_reserve_tab.moc"
