/*
 * Checks how a member leaves the lobby: thrown out by the service, refused at login, or by
 * pressing 退室 on the tool bar. A test enters through LobbyRig, sets off the departure, answers the
 * dialog that opens, if there is one, and then looks at the navigator, where either a login page
 * is left alone or the lobby is still on top. What the lobby sent meanwhile is read from the
 * counts and bodies that the rig's local service records. CloseGuard is reached through static
 * calls and outlives a rig, so reasons planted by a test are kept in _holders and released after
 * it.
 */
#include "net/lobby/lobby_client.h"
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/lobby/lobby_info_bar.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_slots.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "ui/login/login_screen.h"
#include "ui/mail/mail_room_screen.h"
#include "util/async/manual_clock.h"
#include "util/close/close_guard_346.h"
#include "util/json/json.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kLeaveInbox = QStringLiteral("/api/mail/inbox");
// Both steps of leaving use this path: a body with "probe":1 asks first, and a body without it
// closes the slots. Tests tell the steps apart by the last body.
const QString kLeaveSlotsClose = QStringLiteral("/api/lesson/slots/close");

// openDialog() gives back a single dialog, so a second one opened beside it would go unnoticed
// there. Here the whole widget tree below root is counted, and dialogs that are closed but not yet
// deleted add 0.
int leaveOpenDialogs(const QWidget* root)
{
    int open = 0;
    for (const KvDialog* dialog : root->findChildren<KvDialog*>())
        open += dialog->isOpen();
    return open;
}

// What the old lobby sent so far: roster and games requests, inbox polls.
int leaveTraffic(LobbyRig& rig)
{
    // The sum has no meaning by itself. It is taken once as a baseline and compared later, so that
    // new traffic shows as a difference.
    return rig.received(QStringLiteral("list")) + rig.received(QStringLiteral("games"))
        + rig.service.faults().count(kLeaveInbox);
}

void leavePress(LobbyRig& rig)
{
    // The question about boards at stake is up once the events have run. Answers from the service
    // can take longer, so callers wait for those with QTRY_ macros.
    QTest::mouseClick(rig.screen->toolBar()->button(QStringLiteral("退室")), Qt::LeftButton);
    spinEvents();
}

bool leaveLoginAlone(LobbyRig& rig)
{
    // The size is compared first, so first() is not reached on an empty stack.
    return rig.navigator->pages().size() == 1 && qobject_cast<LoginScreen*>(rig.navigator->pages().first());
}

}  // namespace

class TestLobbyLeave : public QObject {
    Q_OBJECT
private slots:
    void init() { _holders.clear(); }
    void cleanup()
    {
        // Runs after a failed check too, since QtTest calls cleanup either way. The guard knows a
        // holder by its address, so it has to let go before the int is freed; a later allocation
        // could get the same address.
        for (int* holder : std::as_const(_holders)) {
            CloseGuard::release(holder);
            delete holder;
        }
        _holders.clear();
    }

    void aForcedLogoutEndsInTheLoginPageAlone()
    {
        // Declared before the rig, so the clock is in place when the lobby starts its timers and
        // is destroyed after them.
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.enter());
        // The first inbox read must have arrived before the baseline is taken below, or it could
        // be counted later as traffic sent after the logout.
        QTRY_COMPARE(rig.service.faults().count(kLeaveInbox), 1);
        // A message of blanks counts as no message: the dialog is expected to show its own
        // standard text.
        QVERIFY(rig.service.lobby().forceLogout(rig.uid(), QStringLiteral("   ")));
        QTRY_VERIFY(openDialog(rig.navigator.get()));
        // A refused login right after shows no second dialog.
        emit rig.screen->state()._lobby->loginRejected(QStringLiteral("二重ログインです"));
        spinEvents();
        QCOMPARE(leaveOpenDialogs(rig.navigator.get()), 1);
        const QStringList texts = shownTexts(openDialog(rig.navigator.get()));
        QVERIFY(texts.contains(QStringLiteral("ログインが切断されました")));
        QVERIFY(texts.contains(QStringLiteral("別の場所でログインされたため、この画面は切断されました。ご自身での操作に心当たりがなければ、パスワードの変更をおすすめします。")));
        QVERIFY(!rig.screen->infoBar()->lineOk());
        // The lobby is marked as returning as soon as the dialog is up, although the login page
        // comes only after the button is pressed.
        QVERIFY(rig.screen->state()._returning);

        // While the dialog waits, the old lobby sends nothing: no roster, no inbox poll.
        const int traffic = leaveTraffic(rig);
        clock.advance(120'000);
        // The manual clock fires due timers at once, but a request still travels in real time. The
        // short wait gives a stray one the chance to be counted.
        QTest::qWait(50);
        QCOMPARE(leaveTraffic(rig), traffic);

        // Its only way out: the login page, alone on the stack.
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("ログイン画面へ")));
        spinEvents();
        QVERIFY(leaveLoginAlone(rig));
        // The old lobby page may already be deleted, in which case rig.screen tests false, or it
        // may still exist without being shown.
        QVERIFY(!rig.screen || !rig.screen->isShown());
        QVERIFY(!openDialog(rig.navigator.get()));
        clock.advance(300'000);
        QTest::qWait(100);
        // Compared with the baseline from before the button press, so nothing sent during the
        // departure itself is tolerated either.
        QCOMPARE(leaveTraffic(rig), traffic);
        QCOMPARE(rig.service.lobby().connectionCount(), 0);
    }

    // The boards of the old lobby close with it: their game links end and they hold the
    // window no more.
    void aForcedLogoutClosesThePlayedBoards()
    {
        LobbyRig rig;
        QVERIFY(rig.enter(QStringLiteral("交遊対局室")));
        const MemberBook::Member other = rig.service.members().enter(QStringLiteral("花子"));
        const QString game = rig.gameAgainst(other);
        rig.screen->boardSlots().adoptSession(game, 1, other.name, QString());
        // These three waits prove the starting point: the game link is up, the guard reports a
        // game, and the board is a second page. Without them the checks at the end could pass with
        // no board ever opened.
        QTRY_COMPARE(rig.service.games().lines(game), 1);
        QTRY_VERIFY(CloseGuard::reasons().contains(CloseReason::playing));
        QTRY_COMPARE(rig.navigator->pages().size(), 2);

        QVERIFY(rig.service.lobby().forceLogout(rig.uid(), QString()));
        QTRY_VERIFY(openDialog(rig.navigator.get()));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("ログイン画面へ")));
        spinEvents();
        QVERIFY(leaveLoginAlone(rig));
        // The guard lives in this process and must be clear at once. The service notices a dropped
        // link a little later, hence the retries below.
        QVERIFY(CloseGuard::reasons().isEmpty());
        QTRY_COMPARE(rig.service.games().lines(game), 0);
        QTRY_COMPARE(rig.service.lobby().connectionCount(), 0);
    }

    void aRefusedLoginAboveTheMailRoom()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Covers the lobby with another page, so the refusal reaches a lobby that is not on top.
        rig.navigator->push(new KvPage);
        // The refusal travels over the lobby link as an ordinary error message. Its text has a
        // blank at both ends, and the dialog is expected to show it trimmed.
        QVERIFY(rig.service.lobby().sendTo(
            rig.uid(), Json{{"type", "error"}, {"code", "already_online"}, {"error", " 別の端末でお使いです。 "}}));
        QTRY_VERIFY(openDialog(rig.navigator.get()));
        // Shown above the page on top.
        QVERIFY(openDialog(rig.navigator.get())->isVisible());
        const QStringList texts = shownTexts(openDialog(rig.navigator.get()));
        QVERIFY(texts.contains(QStringLiteral("ログインできません")));
        QVERIFY(texts.contains(QStringLiteral("別の端末でお使いです。")));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("ログイン画面へ")));
        spinEvents();
        QVERIFY(leaveLoginAlone(rig));
    }

    void leavingWithNothingAtStake()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        leavePress(rig);
        QTRY_VERIFY(leaveLoginAlone(rig));
        // The lesson service was asked, and nothing was closed.
        QCOMPARE(rig.service.faults().count(kLeaveSlotsClose), 1);
        QCOMPARE(rig.service.faults().last(kLeaveSlotsClose)->body, QByteArray(R"({"scope":"logout","probe":1})"));
        auto* login = qobject_cast<LoginScreen*>(rig.navigator->pages().first());
        // The new login page carries over the lobby and mail addresses of the service just left.
        QCOMPARE(login->addresses().lobby, rig.service.lobbyUrl());
        QCOMPARE(login->addresses().mailBase(), rig.service.mailBase());
        QTRY_COMPARE(rig.service.lobby().connectionCount(), 0);
    }

    void leavingWithAGameAndAStudy()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Held in the opposite order to the dialog's lines: the game is listed first even though
        // the study was held first.
        hold(CloseReason::review);
        hold(CloseReason::playing);
        leavePress(rig);
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(dialog);
        const QStringList texts = shownTexts(dialog);
        QVERIFY(texts.contains(QStringLiteral("対局室を退室しますか？")));
        QVERIFY(texts.contains(QStringLiteral("・対局中の盤があります。\n・検討中の盤があります。\n\n退室してもよろしいですか？")));
        // "退室しない" has the keyboard first; a click outside does nothing.
        QCOMPARE(QApplication::focusWidget(), dialogButton(dialog, QStringLiteral("退室しない")));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isOpen());
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("退室しない")));
        spinEvents();
        QCOMPARE(rig.navigator->currentPage(), rig.screen.data());
        // The boards are asked about before the service is: declining here means that not even the
        // probe was sent.
        QCOMPARE(rig.service.faults().count(kLeaveSlotsClose), 0);

        leavePress(rig);
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("退室する")));
        // The planted reasons are still held at this point, so a confirmed departure does not wait
        // for them to clear.
        QTRY_VERIFY(leaveLoginAlone(rig));
    }

    void aTeachersSlots_data()
    {
        // "advice" is handed to the service and decides whether the member is asked, "answer" is
        // the button pressed when asked, and "left" is whether the lobby is expected to be gone.
        QTest::addColumn<bool>("advice");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("left");
        QTest::newRow("no advice: closed without a question") << false << QString() << true;
        QTest::newRow("asked, はい") << true << QStringLiteral("はい") << true;
        QTest::newRow("asked, いいえ") << true << QStringLiteral("いいえ") << false;
    }
    void aTeachersSlots()
    {
        QFETCH(bool, advice);
        QFETCH(QString, answer);
        QFETCH(bool, left);
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Three slots today with one application, the 3件 and 1件 of the dialog text below.
        rig.service.lessons().setTodaySlots(rig.user.id, 3, 1, advice);
        leavePress(rig);
        if (advice) {
            QTRY_VERIFY(openDialog(rig.navigator.get()));
            const QStringList texts = shownTexts(openDialog(rig.navigator.get()));
            QVERIFY(texts.contains(QStringLiteral("ご退室になりますか")));
            QVERIFY(texts.contains(QStringLiteral(
                "ご退室になりますと、本日の指導枠3件の受付を終えます。\nすでにお申し込みの1件は、そのままお打ちいただけます（お知らせは出ません）。\n"
                "入室一覧の「定員」「空数」は、その指導枠のぶんが「―」になります。\n★元には戻せません（もう一度ログインなさっても、受付は戻りません）。")));
            QVERIFY(pressDialogButton(rig.navigator.get(), answer));
        }
        if (left) {
            QTRY_VERIFY(leaveLoginAlone(rig));
            QCOMPARE(rig.service.lessons().todaySlots(rig.user.id), 0);
            QCOMPARE(rig.service.faults().last(kLeaveSlotsClose)->body, QByteArray(R"({"scope":"logout"})"));
        } else {
            // Staying is already true at this moment, so QTRY_ would pass at once. Real time has
            // to go by for a wrong departure to show.
            QTest::qWait(50);
            spinEvents();
            QCOMPARE(rig.navigator->currentPage(), rig.screen.data());
            QCOMPARE(rig.service.lessons().todaySlots(rig.user.id), 3);
            // The probe is the one request sent; いいえ leads to no closing request.
            QCOMPARE(rig.service.faults().count(kLeaveSlotsClose), 1);
        }
    }

    void aFailedProbeLetsTheMemberGo()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        rig.service.lessons().setTodaySlots(rig.user.id, 3, 0, true);
        // The probe gets a server error with a body that is not JSON. With advice set the member
        // would otherwise be asked, but here they leave unasked and the three slots stay open.
        rig.service.faults().script(kLeaveSlotsClose, Fault::answerWith(500, "<html></html>", "text/html"));
        leavePress(rig);
        QTRY_VERIFY(leaveLoginAlone(rig));
        QCOMPARE(rig.service.lessons().todaySlots(rig.user.id), 3);
    }

private:
    void hold(CloseReason reason)
    {
        // The int is there for its unique address; its value is not read. The callback gives the
        // same reason each time it is called, so the hold lasts until cleanup releases it.
        _holders.append(new int(0));
        CloseGuard::hold(_holders.last(), [reason] { return std::optional<CloseReason>(reason); });
    }

    QList<int*> _holders;
};

// Q_OBJECT stands in a .cpp file, so the moc output has to be included after the class for its
// meta-object to be built.
KORVANE_TEST(TestLobbyLeave)
#include "test_lobby_leave.moc"
