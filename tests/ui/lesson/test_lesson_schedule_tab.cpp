/*
 * Drives the lesson screen's first tab, the month's slots: a member books one or registers a card,
 * and a teacher makes, closes and cancels them. The tests seed the book and any scripted answers,
 * open the page, then act through real clicks and compare the dialog, the screen's state and the
 * exact bodies sent. Time stands still on a ManualClock until a test advances it, which makes the
 * card poll and a late answer countable step by step. The last tests resize the window and measure
 * where the table, the message bar and the teacher's notice come to stand.
 */
#include "net/lobby/lobby_client.h"
#include "support/card_browser.h"
#include "support/lesson_rig.h"
#include "support/line_pitch.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/app/url_opener.h"
#include "util/async/manual_clock.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/handi_store_stub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

const QString kReservePath = QStringLiteral("/api/lesson/reserve");
// The general failure text: shown when the card page's answer cannot be used, when the browser
// does not open, and when the teacher's fee lists arrive empty.
const QString kFailText = QStringLiteral("通信の具合をお確かめください。");
// Year, month and day as one number, the form the book and the requests use. It matches the date
// the screen takes for today: the new-slot dialog offers 10月28日 as its first date.
constexpr qint64 kToday = 20261028;

// Passes over hidden boxes of the same name and gives null when none shows, which
// cancelWithoutReasons() and others rely on not happening after their dialog has opened.
QComboBox* comboNamed(const QWidget* root, const QString& name)
{
    for (QComboBox* box : root->findChildren<QComboBox*>(name))
        if (box->isVisibleTo(root))
            return box;
    return nullptr;
}

// The order is that of the widget tree, and bookingStartsAndTotal() depends on it: box 0 is the
// minutes, box 1 the comment. A new box in the dialog shifts these positions.
QList<QComboBox*> visibleCombos(const QWidget* root)
{
    QList<QComboBox*> out;
    for (QComboBox* box : root->findChildren<QComboBox*>())
        if (box->isVisibleTo(root))
            out.append(box);
    return out;
}

// The shown entries of the visible drop-downs, in order.
QStringList comboTexts(const QWidget* root)
{
    QStringList out;
    for (const QComboBox* box : visibleCombos(root))
        out.append(box->currentText());
    return out;
}

// A card-page callback that answers `answer` (nothing when empty).
LessonCardPage cardPageAnswering(const QByteArray& answer)
{
    // The answer is captured by value because the page calls this later, when the button is
    // pressed. The result is already settled on return, so no network takes part.
    return [answer] {
        return Pending<std::optional<Json>>::resolved(
            answer.isEmpty() ? std::nullopt : std::optional<Json>(kvjson::parse(QByteArrayView(answer))));
    };
}

// Counts by isOpen() and not by the number of children, as a closed dialog may still hang in the
// tree for a while.
int openDialogs(const QWidget* root)
{
    int n = 0;
    for (const KvDialog* dialog : root->findChildren<KvDialog*>())
        n += dialog->isOpen() ? 1 : 0;
    return n;
}

// Acts as a user's choice would: Qt emits `activated` only for the user, so setting the index is
// not enough. The events are spun so that the redrawn dialog can be read at once; pointers to its
// boxes are best fetched again afterwards.
void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
    spinEvents();
}

// Gives an empty string when no total shows, so that a comparison fails with the text instead of
// on a null pointer.
QString totalShown(const QWidget* root)
{
    for (const QLabel* label : root->findChildren<QLabel*>(QStringLiteral("totalAmount")))
        if (label->isVisibleTo(root))
            return label->text();
    return {};
}

// Returns the widget itself and not just whether it shows, so the poll's test can tell a warning
// drawn anew from the one before it.
QWidget* cardWarning(const QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>(QStringLiteral("cardWarning")))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

bool cardWarningShown(const QWidget* root)
{
    return cardWarning(root) != nullptr;
}

// The scrolling area that holds the shown tab's table box.
QWidget* tableArea(const LessonRig& rig)
{
    // Two scrolling areas can lie around the table. The inner one holds the table directly and
    // scrolls it sideways; it is skipped, and the walk goes on up to the area around the table's
    // box. Without a table the loop does not start and the result is null.
    for (QWidget* w = rig.table(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget() != rig.table())
            return area;
    return nullptr;
}

// The page's shown widget of that name (one the page made anew replaces the old).
QWidget* shownNamed(const LessonRig& rig, const QString& name)
{
    // Visibility is judged against the page's window, so a widget left over on a hidden part does
    // not count.
    for (QWidget* w : rig.page->findChildren<QWidget*>(name))
        if (w->isVisibleTo(rig.page->window()))
            return w;
    return nullptr;
}

// The height `w` asks for at its width.
int naturalHeight(const QWidget* w)
{
    // A widget with wrapped text needs more height the narrower it is, which sizeHint() alone
    // would not tell; others have one height for any width.
    return w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
}

}  // namespace

class TestLessonScheduleTab : public QObject {
    Q_OBJECT
private:
    // Outlives the rig, being declared before it: the page's timers run on this clock, and a test
    // may ask it for timers left over after the page has closed.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LessonRig> _rig;
    // Set by memberWithSlots() or by the test itself; a teacher's tests use the rig's `memberId`
    // as the owner of the slots instead.
    qint64 _pro = 0;

    // A member and a teacher 山田 with slots today that the member may book: 19:00, 20:00
    // (one place of two left), 21:00; and those it may not, which it is not sent: 06:30
    // (started 2 h 35 ago, open), 05:00 (started over 4 h ago), 22:00 full.
    bool memberWithSlots(bool card = true)
    {
        // The slots go in out of order, while the page lists the bookable ones by time. Row 2 in
        // the tests below is therefore the slot of 21:00. The two numbers after a time are the
        // places and those already taken.
        if (!_rig->signIn(QStringLiteral("星野"), false))
            return false;
        _pro = _rig->book().addResidentTeacher(QStringLiteral("山田"), QStringLiteral("七段"), LessonBook::Terms{});
        _rig->slot(_pro, kToday, QStringLiteral("19:00"));
        _rig->slot(_pro, kToday, QStringLiteral("06:30"));
        _rig->slot(_pro, kToday, QStringLiteral("05:00"));
        _rig->slot(_pro, kToday, QStringLiteral("20:00"), 2, 1);
        _rig->slot(_pro, kToday, QStringLiteral("21:00"));
        _rig->slot(_pro, kToday, QStringLiteral("22:00"), 2, 2);
        // Answers yes for any member, so the booking dialog comes without its card warning. The
        // card tests pass false to get the warning and the button to register.
        if (card)
            _rig->service->lessons().setCardCheck([](qint64) { return true; });
        return true;
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _rig = std::make_unique<LessonRig>();
    }
    void cleanup()
    {
        // The launchers set by the tests capture their local variables by reference and would
        // outlive them, so none may stay set for the next test.
        setBrowserLauncher({});
        _rig.reset();
        _clock.reset();
    }

    void memberPicksAndBookable()
    {
        QVERIFY(memberWithSlots());
        QVERIFY(_rig->open());
        // The slots the member may book, by time: 19:00, 20:00, 21:00.
        QCOMPARE(_rig->rows(), 3);
        // Column 3 reads places left / places, here 2 of 2. The three fees are the base, the
        // comment and each 10 minutes; a total is built from them in bookingStartsAndTotal().
        QCOMPARE(_rig->cells(0), (QStringList{"10月28日(水)", "19:00", "山田", "2 / 2", "60分", "1,650円", "550円", "330円"}));
        QVERIFY(LessonRig::shows(_rig->page, QStringLiteral("［申し込む］は、一覧から指導枠をお選びになると押せます（行を押すと反転します）。")));
        QVERIFY(!_rig->enabled(QStringLiteral("申し込む")));
        for (int row = 0; row < 3; ++row) {
            _rig->tapRow(row);
            QVERIFY(_rig->st()._pickSlotId);
            QVERIFY(_rig->enabled(QStringLiteral("申し込む")));
        }
        _rig->tapRow(1);
        QVERIFY(LessonRig::shows(_rig->page, QStringLiteral("選んでいるもの＝10月28日(水) 20:00　山田　残り 1 / 2　最大60分")));
        // A second tap on the picked row takes the pick back, and the button with it.
        _rig->tapRow(1);
        QVERIFY(!_rig->st()._pickSlotId);
        QVERIFY(!_rig->enabled(QStringLiteral("申し込む")));
        // The pick survives a reload while its row remains.
        _rig->tapRow(2);
        // Copied out before the reload, since the state's own value may be dropped and set again
        // by it.
        const qint64 picked = *_rig->st()._pickSlotId;
        _rig->st()._reload();
        // Checked before settle(), while the read is still under way: the buttons must be off
        // during it, even with a slot picked.
        QVERIFY(!_rig->enabled(QStringLiteral("申し込む")));
        QVERIFY(!_rig->enabled(QStringLiteral("◀ 前の月")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->st()._pickSlotId, picked);
        // Next month: no slots, the member's empty text, the pick gone.
        QTest::mouseClick(_rig->button(QStringLiteral("次の月 ▶")), Qt::LeftButton);
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->st()._ym, 202611);
        QVERIFY(!_rig->st()._pickSlotId);
        QCOMPARE(_rig->rows(), 0);
        // The page stands on an empty November by now, so the picture needs the way back to
        // October and a new pick.
        if (qEnvironmentVariableIsSet("LESSON_SHOTS")) {
            QTest::mouseClick(_rig->button(QStringLiteral("◀ 前の月")), Qt::LeftButton);
            QVERIFY(_rig->settle());
            _rig->tapRow(2);
            _rig->navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + "/schedule_member.png");
        }
    }

    // The row can be picked and the button pressed, so the refusal comes only at the press: a
    // message in place of a dialog. The flow must be over afterwards, or later presses would be
    // held back.
    void fiveMinuteSlotAsksForAnother()
    {
        QVERIFY(_rig->signIn(QStringLiteral("星野"), false));
        _pro = _rig->book().addResidentTeacher(QStringLiteral("山田"), QStringLiteral("七段"), LessonBook::Terms{});
        _rig->slot(_pro, kToday, QStringLiteral("19:00"), 1, 0, 5);
        QVERIFY(_rig->open());
        _rig->tapRow(0);
        QVERIFY(_rig->enabled(QStringLiteral("申し込む")));
        QTest::mouseClick(_rig->button(QStringLiteral("申し込む")), Qt::LeftButton);
        spinEvents();
        QVERIFY(!_rig->dialog());
        QCOMPARE(_rig->st()._msg, QStringLiteral("指導枠をお選びください。"));
        QVERIFY(!_rig->st()._inFlow);
    }

    void bookingStartsAndTotal()
    {
        QVERIFY(memberWithSlots());
        // Conditions of 45 minutes (no choice) and a last booking of 30 minutes with a comment.
        LessonBook::Reserve last;
        // Only the minutes and the comment of this booking matter: the dialog takes its starting
        // choices from the member's last one.
        last.slot = 1;
        last.member = _rig->memberId;
        last.minutes = 30;
        last.withComment = true;
        _rig->book().addReserve(last);
        QVERIFY(_rig->open());
        _rig->tapRow(2);
        QTest::mouseClick(_rig->button(QStringLiteral("申し込む")), Qt::LeftButton);
        spinEvents();
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog);
        QCOMPARE(comboTexts(dialog), (QStringList{"30分", "あり（＋550円）", "1子"}));
        // 1,650 base + 3 × 330 for 30 minutes + 550 for the comment = 3,190円.
        QCOMPARE(totalShown(dialog), QStringLiteral("3,190円（税込み）"));
        QVERIFY(!cardWarningShown(dialog));
        auto* stones = comboNamed(dialog, QStringLiteral("handiStones"));
        // The stones can be chosen only after the tick beside them is set, as bookingSendsOnce()
        // does.
        QVERIFY(stones && !stones->isEnabled());
        // Each choice repaints the total.
        choose(visibleCombos(dialog).at(0), 3);
        // Index 3 is 40 minutes: one more step of 330 makes 3,520円. Leaving out the comment then
        // takes 550 off, giving 2,970円.
        QCOMPARE(totalShown(dialog), QStringLiteral("3,520円（税込み）"));
        choose(visibleCombos(dialog).at(1), 0);
        QCOMPARE(totalShown(dialog), QStringLiteral("2,970円（税込み）"));
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("やめる")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(kReservePath), 0);
        // The repaint hook belongs to the open dialog. It must be cleared with it, or a later read
        // would redraw a dialog that is gone.
        QVERIFY(!_rig->st()._dialogRepaint);
    }

    // Presses come twice at both places, on the page's button and on the dialog's. One dialog and
    // one request must result, followed by one new read of the slots and one of the home.
    void bookingSendsOnce()
    {
        // The booking writes the member's stones to local storage, so the store is put in a
        // sandbox before anything can write to it.
        StoreSandbox sandbox;
        QVERIFY(memberWithSlots());
        QVERIFY(_rig->open());
        _rig->tapRow(2);
        const qint64 picked = *_rig->st()._pickSlotId;
        QPushButton* book = _rig->button(QStringLiteral("申し込む"));
        _rig->doubleClick(book);
        spinEvents();
        QCOMPARE(openDialogs(_rig->navigator.get()), 1);
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog);
        auto* tick = dialog->findChild<QCheckBox*>(QStringLiteral("handiTick"));
        QVERIFY(tick && tick->isEnabled());
        tick->setChecked(true);
        spinEvents();
        // The second entry is 2 stones, as the stored value below shows. The box is looked up only
        // after the tick has been handled.
        choose(comboNamed(dialog, QStringLiteral("handiStones")), 1);
        const int slotsRead = _rig->faults().count(LessonRig::kSlotsPath);
        const int homeRead = _rig->faults().count(LessonRig::kHomePath);
        // Holds the answer back for 1,000 ms of the manual clock, which gives the test a stretch
        // with the request under way in which to look at the buttons.
        _rig->faults().script(kReservePath, Fault::late(1000));
        QPushButton* yes = dialogButton(dialog, QStringLiteral("この内容で申し込む"));
        _rig->doubleClick(yes);
        // Between the answer of the dialog and that of the request, presses send nothing.
        spinEvents();
        QVERIFY(!_rig->enabled(QStringLiteral("申し込む")));
        QVERIFY(!_rig->enabled(QStringLiteral("次の月 ▶")));
        // The request must have reached the service before the clock moves. Advanced earlier, the
        // clock would pass before the delay had begun, and the answer would stay held.
        QVERIFY(LessonRig::waitFor([&] { return _rig->faults().count(kReservePath) == 1; }));
        _clock->advance(1000);
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(kReservePath), 1);
        // The body is compared whole. With no earlier booking the dialog starts at 60 minutes
        // without a comment. The stones are not part of it; they are checked in the store instead.
        const QByteArray booked = QByteArray("{\"slot_id\":") + QByteArray::number(picked)
            + ",\"with_comment\":false,\"pay_method\":3,\"minutes\":60,\"reference_no\":\"\"}";
        QCOMPARE(_rig->lastBody(kReservePath), booked);
        QCOMPARE(handi_store_stub::loadHandiDown(QString::number(_rig->memberId)), 2);
        QVERIFY(!_rig->st()._pickSlotId);
        QVERIFY(_rig->st()._msgOk);
        // The counts taken before the press go up by exactly one each, so a booking neither skips
        // the reload nor does it twice.
        QCOMPARE(_rig->faults().count(LessonRig::kSlotsPath), slotsRead + 1);
        QCOMPARE(_rig->faults().count(LessonRig::kHomePath), homeRead + 1);
    }

    // After a refusal the screen must stand as before: the pick remains so the member can try
    // again, the slots are not read anew, and no stones are stored.
    void failedBookingChangesNothing()
    {
        StoreSandbox sandbox;
        QVERIFY(memberWithSlots());
        QVERIFY(_rig->open());
        _rig->tapRow(2);
        const qint64 picked = *_rig->st()._pickSlotId;
        QTest::mouseClick(_rig->button(QStringLiteral("申し込む")), Qt::LeftButton);
        spinEvents();
        // HTTP 200 with a number for `ok`: a check that took any non-zero value for success would
        // count this as a booking.
        _rig->faults().script(kReservePath, Fault::answerWith(200, "{\"ok\":1,\"error\":\"満席です\"}"));
        const int slotsRead = _rig->faults().count(LessonRig::kSlotsPath);
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("この内容で申し込む")));
        QVERIFY(_rig->settle());
        // "ok" 1 is not the JSON true.
        QVERIFY(!_rig->st()._msgOk);
        QCOMPARE(_rig->st()._pickSlotId, picked);
        QCOMPARE(_rig->faults().count(LessonRig::kSlotsPath), slotsRead);
        QVERIFY(!handi_store_stub::loadHandiDown(QString::number(_rig->memberId)));
    }

    // Follows the card from the press to the poll's end. The page asks the lobby for an address,
    // hands it to the browser and then reads the home at each tick until the card shows.
    void cardPagePollsUntilRegistered()
    {
        QVERIFY(memberWithSlots(false));
        // Keeps the card out of the next two home reads after it is registered, so the poll has
        // something to wait for.
        _rig->service->lessons().script().setCardLag(2);
        QStringList opened;
        // Records the address instead of starting a browser and reports success, without which the
        // poll would not begin.
        setBrowserLauncher([&opened](const QUrl& url) {
            opened.append(url.toString());
            return Pending<bool>::resolved(true);
        });
        LobbyClient lobby(_rig->service->lobbyUrl());
        lobby.openForMember();
        const QString token = _rig->token;
        QVERIFY(_rig->open([&lobby, token] { return lobby.feeCardPage(token); }));
        _rig->tapRow(2);
        QTest::mouseClick(_rig->button(QStringLiteral("申し込む")), Qt::LeftButton);
        spinEvents();
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog && cardWarningShown(dialog));
        QPushButton* card = dialogButton(dialog, QStringLiteral("カードを登録する"));
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(LessonRig::waitFor([&] { return !opened.isEmpty(); }));
        QVERIFY(opened.first().startsWith(QLatin1String("https://")));
        // The member registers the card on the page; the home shows it two reads later.
        CardBrowser browser(*_rig->service);
        browser.visit(QUrl(opened.first()));
        QVERIFY(LessonRig::waitFor([&] { return _rig->service->lobby().cardRegistered(_rig->memberId); }));
        // The timer is waited for before the clock is moved: a tick passed earlier would be lost
        // and the counts below would be one short.
        QVERIFY(LessonRig::waitFor([&] { return _rig->st()._cardTimer.isActive(); }));
        const int homeReads = _rig->faults().count(LessonRig::kHomePath);
        // Two reads still show no card: the dialog is drawn again from each and keeps its
        // warning. The third shows the card, and the open dialog follows it.
        for (int tick = 1; tick <= 2; ++tick) {
            // A QPointer turns null when its widget is deleted. With a plain pointer, a new
            // warning that happened to land at the same address would look like the old one.
            const QPointer<QWidget> before = cardWarning(dialog);
            QVERIFY(before);
            _clock->advance(LessonScreen227State::kCardPollMs);
            // Waits for a different warning and not for the count of reads alone, since the
            // request is counted before its answer has been drawn.
            QVERIFY(LessonRig::waitFor([&] {
                const QWidget* now = cardWarning(dialog);
                return now && now != before.data();
            }));
            QCOMPARE(_rig->faults().count(LessonRig::kHomePath), homeReads + tick);
        }
        _clock->advance(LessonScreen227State::kCardPollMs);
        QVERIFY(LessonRig::waitFor([&] { return !cardWarningShown(dialog); }));
        QCOMPARE(_rig->faults().count(LessonRig::kHomePath), homeReads + 3);
        QPushButton* gone = dialogButton(dialog, QStringLiteral("カードを登録する"));
        // The button may have been deleted or only hidden; both count as gone.
        QVERIFY(!gone || !gone->isVisibleTo(dialog));
        // The dialog is still open and must go on following later reads, so its hook is still set.
        QVERIFY(_rig->st()._dialogRepaint);
        // The first tick after the card is seen ends the poll.
        _clock->advance(LessonScreen227State::kCardPollMs);
        // The timer does not stop at the read that brings the card but at the next tick, which
        // sees it and makes no further read. Hence 4 ticks counted against 3 reads.
        QVERIFY(LessonRig::waitFor([&] { return !_rig->st()._cardTimer.isActive(); }));
        QCOMPARE(_rig->faults().count(LessonRig::kHomePath), homeReads + 3);
        QCOMPARE(_rig->st()._cardPolls, 4);
        if (qEnvironmentVariableIsSet("LESSON_SHOTS"))
            _rig->navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + "/reserve_dialog.png");
    }

    // `launched` is how often the browser is asked. Only an answer with a JSON true and an https
    // address gets that far; in the last row it does and the browser itself says no. The service's
    // own text is shown when it sends one, the general text otherwise.
    void cardPageRefusals_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("launched");
        QTest::newRow("empty address") << QByteArray("{\"ok\":true,\"url\":\"\"}") << kFailText << 0;
        QTest::newRow("plain http") << QByteArray("{\"ok\":true,\"url\":\"http://pay.example/card\"}") << kFailText << 0;
        QTest::newRow("a file") << QByteArray("{\"ok\":true,\"url\":\"file:///etc/passwd\"}") << kFailText << 0;
        QTest::newRow("refused with its text") << QByteArray("{\"ok\":false,\"error\":\"ただいま登録できません\"}")
                                               << "ただいま登録できません" << 0;
        QTest::newRow("ok not true") << QByteArray("{\"ok\":\"true\",\"url\":\"https://pay.example/card\"}") << kFailText << 0;
        QTest::newRow("no answer") << QByteArray() << kFailText << 0;
        QTest::newRow("the browser refuses") << QByteArray("{\"ok\":true,\"url\":\"https://pay.example/no\"}") << kFailText << 1;
    }
    void cardPageRefusals()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        QFETCH(int, launched);
        QVERIFY(memberWithSlots(false));
        int calls = 0;
        // Refuses each call. The rows that expect 0 calls are thus judged by the count, not by the
        // result.
        setBrowserLauncher([&calls](const QUrl&) {
            ++calls;
            return Pending<bool>::resolved(false);
        });
        const LessonCardPage page = cardPageAnswering(answer);
        QVERIFY(_rig->open(page));
        _rig->tapRow(2);
        QTest::mouseClick(_rig->button(QStringLiteral("申し込む")), Qt::LeftButton);
        spinEvents();
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog);
        // Collects the texts of the labels that show, to be taken once before the press and once
        // after the error.
        const auto shown = [dialog] {
            QStringList texts;
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisibleTo(dialog))
                    texts << label->text();
            return texts;
        };
        const QStringList texts = shown();
        // Kept together with the texts: an error written into the dialog, or a redraw that changed
        // its size, would show in one of the two.
        const QRect placed = dialog->geometry();
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("カードを登録する")));
        QVERIFY(LessonRig::waitFor([&] { return !_rig->st()._msg.isEmpty(); }));
        QCOMPARE(_rig->st()._msg, error);
        QCOMPARE(calls, launched);
        // No page was opened, so there is nothing to wait for and the poll must not run.
        QVERIFY(!_rig->st()._cardTimer.isActive());
        // The error goes to the message bar alone: the open dialog keeps its contents and
        // its size.
        spinEvents();
        QCOMPARE(_rig->dialog(), dialog);
        QCOMPARE(shown(), texts);
        QCOMPARE(dialog->geometry(), placed);
    }

    // Lets the poll make one read before the page closes. Without that proof that it was running,
    // the unchanged count afterwards would show nothing.
    void closingStopsThePoll()
    {
        QVERIFY(memberWithSlots(false));
        setBrowserLauncher([](const QUrl&) { return Pending<bool>::resolved(true); });
        const LessonCardPage page = cardPageAnswering("{\"ok\":true,\"url\":\"https://pay.example/card\"}");
        QVERIFY(_rig->open(page));
        // Calls the step straight on the state, as the dialog plays no part in this test.
        _rig->st()._openCardPage(page);
        QVERIFY(LessonRig::waitFor([&] { return _rig->st()._cardTimer.isActive(); }));
        const int before = _rig->faults().count(LessonRig::kHomePath);
        _clock->advance(LessonScreen227State::kCardPollMs);
        QVERIFY(LessonRig::waitFor([&] { return _rig->faults().count(LessonRig::kHomePath) == before + 1; }));
        const int homeReads = before + 1;
        _rig->navigator->pop();
        spinEvents();
        // Three intervals pass with the page gone. The count must stay where it was, and no timer
        // may be left on the clock, not even one that would fire and do nothing.
        for (int tick = 0; tick < 3; ++tick)
            _clock->advance(LessonScreen227State::kCardPollMs);
        spinEvents();
        QCOMPARE(_rig->faults().count(LessonRig::kHomePath), homeReads);
        QCOMPARE(_clock->pendingTimers(), 0);
    }

    // The third argument of signIn() leaves the teacher without conditions. The button to make a
    // slot is enabled all the same, and its press leads to a dialog that sends the teacher to tab
    // 2.
    void teacherWithoutConditions()
    {
        QVERIFY(_rig->signIn(QStringLiteral("星野"), true, false));
        QVERIFY(_rig->open());
        // Set beforehand to show that the change of tab through the dialog leaves an earlier
        // message standing.
        _rig->st()._say(QStringLiteral("前のお知らせ"), true);
        spinEvents();
        QVERIFY(_rig->enabled(QStringLiteral("指導枠をつくる")));
        QVERIFY(!_rig->enabled(QStringLiteral("本日の受付を終える")));
        QVERIFY(!_rig->enabled(QStringLiteral("取り消す")));
        QVERIFY(LessonRig::shows(_rig->page, QStringLiteral("［取り消す］は、一覧から指導枠をお選びになると押せます（行を押すと反転します）。")));
        QVERIFY(LessonRig::shows(_rig->page, QStringLiteral("★指導棋士の先生へ（お申し込みのお振り替えについて）")));
        // The notice's lines stand 1.45 of their type's size apart.
        QLabel* line = nullptr;
        // Found by a part of its text, as the notice consists of several labels. The null check
        // below covers the case that the wording has changed.
        for (QLabel* label : _rig->page->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("指導棋士へのお支払いはございません")))
                line = label;
        QVERIFY(line && linesSpacedBy(line, 1.45));
        QTest::mouseClick(_rig->button(QStringLiteral("指導枠をつくる")), Qt::LeftButton);
        spinEvents();
        QVERIFY(LessonRig::shows(_rig->dialog(), QStringLiteral("先に［指導対局の条件］をお決めください。")));
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("条件を決める")));
        spinEvents();
        QCOMPARE(_rig->st()._tab, 2);
        QCOMPARE(_rig->st()._msg, QStringLiteral("前のお知らせ"));
        QVERIFY(!_rig->st()._inFlow);
    }

    // Without a fee to choose from, the new-slot dialog could not be filled in, so the press must
    // end in the failure text with no dialog opened. The patch comes before open() so the first
    // home read already carries it.
    void teacherEmptyFeeLists()
    {
        QVERIFY(_rig->signIn(QStringLiteral("星野"), true));
        const Json noFees = kvjson::parse(QByteArrayView("{\"fee_10min_list\":[]}"));
        _rig->service->lessons().script().patchHome(_rig->memberId, noFees);
        QVERIFY(_rig->open());
        QTest::mouseClick(_rig->button(QStringLiteral("指導枠をつくる")), Qt::LeftButton);
        spinEvents();
        QVERIFY(!_rig->dialog());
        QCOMPARE(_rig->st()._msg, kFailText);
    }

    // The start time is taken over from an earlier slot when it is 19:30, but 19:45 falls back to
    // 05:00, as does a month without slots. The comment fee varies too, as it is sent either as a
    // number or as null.
    void newSlot_data()
    {
        QTest::addColumn<QString>("lastTime");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<bool>("comment");
        QTest::newRow("last slot at 19:30, no comment fee") << "19:30" << "19:30" << false;
        QTest::newRow("last slot at 19:45, a comment fee") << "19:45" << "05:00" << true;
        QTest::newRow("no slot this month") << "" << "05:00" << false;
    }
    void newSlot()
    {
        QFETCH(QString, lastTime);
        QFETCH(QString, startTime);
        QFETCH(bool, comment);
        StoreSandbox sandbox;
        LessonBook::Terms terms;
        terms.capacity = 3;
        terms.minutes = 60;
        terms.feeComment = comment ? std::optional<qint64>(550) : std::nullopt;
        terms.handiDownOk = false;
        QVERIFY(_rig->signIn(QStringLiteral("星野"), true, true, terms));
        // The 08:00 slot has the later date, yet the dialog starts from the one of 2 October,
        // which is added after it.
        if (!lastTime.isEmpty()) {
            _rig->slot(_rig->memberId, 20261003, QStringLiteral("08:00"));
            _rig->slot(_rig->memberId, 20261002, lastTime);
        }
        QVERIFY(_rig->open());
        QTest::mouseClick(_rig->button(QStringLiteral("指導枠をつくる")), Qt::LeftButton);
        spinEvents();
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog);
        // The terms set above come back as starting choices: 3 places and 60 minutes, on today's
        // date.
        QCOMPARE(comboTexts(dialog), (QStringList{"10月28日(水)", startTime, "3面", "60分"}));
        QVERIFY(LessonRig::shows(dialog, comment ? QStringLiteral("550円") : QStringLiteral("ー（解説なし）")));
        QComboBox* dates = comboNamed(dialog, QStringLiteral("slotDate"));
        // Today and the 90 days after it. Entry 4 is thus four days past 28 October, 1 November,
        // and entry 90 falls on 26 January after the 3 days left of October, 30 of November and 31
        // of December.
        QCOMPARE(dates->count(), 91);
        QCOMPARE(dates->itemText(4), QStringLiteral("11月1日(日)"));
        QCOMPARE(dates->itemText(90), QStringLiteral("1月26日(火)"));
        choose(dates, 4);
        if (qEnvironmentVariableIsSet("LESSON_SHOTS") && !comment && !lastTime.isEmpty())
            _rig->navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + "/slot_add_dialog.png");
        const int added = _rig->faults().count(QStringLiteral("/api/lesson/slots/add"));
        _rig->doubleClick(dialogButton(dialog, QStringLiteral("この指導枠を作る")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(QStringLiteral("/api/lesson/slots/add")), added + 1);
        // Compared byte for byte, so the order of the fields counts too. The date goes out as a
        // number and the time as text; a missing comment fee is the JSON null and not 0.
        const QByteArray sent = QByteArray("{\"date\":20261101,\"time\":\"") + startTime.toUtf8()
            + "\",\"capacity\":3,\"minutes\":60,\"fee_base\":1650,\"fee_per_10min\":330,\"fee_comment\":"
            + (comment ? "550" : "null") + ",\"handi_down_ok\":false}";
        QCOMPARE(_rig->lastBody(QStringLiteral("/api/lesson/slots/add")), sent);
        QVERIFY(_rig->st()._msgOk);
        // The teacher's answer on handicaps is kept for each member under a key ending in the id,
        // with "0" for no. This write is why the test needs the sandbox.
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_handi_down_pro_") + QString::number(_rig->memberId)),
                 QStringLiteral("0"));
    }

    // First closes a slot that has bookings, then cancels another one. Both steps ask first, and
    // both are pressed twice to show that one request goes out.
    void closeAndCancelSlots()
    {
        QVERIFY(_rig->signIn(QStringLiteral("星野"), true));
        const qint64 busy = _rig->slot(_rig->memberId, 20261030, QStringLiteral("19:00"), 4, 3);
        // Three places are taken and one of those games is done, so the dialog must speak of 3 − 1
        // = 2 bookings.
        _rig->book().slot(busy)->done = 1;
        QVERIFY(_rig->open());
        _rig->tapRow(0);
        QVERIFY(_rig->enabled(QStringLiteral("本日の受付を終える")));
        QTest::mouseClick(_rig->button(QStringLiteral("本日の受付を終える")), Qt::LeftButton);
        spinEvents();
        QVERIFY(shownTexts(_rig->dialog()).join('\n').contains(QStringLiteral("すでにお申し込みの2件は")));
        _rig->doubleClick(dialogButton(_rig->dialog(), QStringLiteral("はい")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(QStringLiteral("/api/lesson/slots/close")), 1);
        const QByteArray closed = QByteArray("{\"slot_id\":") + QByteArray::number(busy) + "}";
        QCOMPARE(_rig->lastBody(QStringLiteral("/api/lesson/slots/close")), closed);
        // A closed slot stays in the list and stays picked; only the buttons for an open slot go
        // off.
        QCOMPARE(_rig->st()._pickSlotId, busy);
        // Closed: the open-slot buttons wait for another slot.
        QVERIFY(!_rig->enabled(QStringLiteral("取り消す")));
        // Goes into the book behind the page's back, so a reload is needed before it shows. Being
        // a day later, it becomes row 1.
        const qint64 open = _rig->slot(_rig->memberId, 20261031, QStringLiteral("19:00"), 2, 1);
        _rig->st()._reload();
        QVERIFY(_rig->settle());
        _rig->tapRow(1);
        QCOMPARE(_rig->st()._pickSlotId, open);
        QTest::mouseClick(_rig->button(QStringLiteral("取り消す")), Qt::LeftButton);
        spinEvents();
        KvDialog* dialog = _rig->dialog();
        QVERIFY(LessonRig::shows(dialog, QStringLiteral("すでにお申し込みが1件あります。それでも取り消しますか？")));
        QPushButton* yes = dialogButton(dialog, QStringLiteral("はい"));
        // No reason is chosen at the start, and without one the cancelling cannot be confirmed.
        QVERIFY(!yes->isEnabled());
        choose(comboNamed(dialog, QStringLiteral("cancelReason")), 2);
        QLineEdit* note = dialog->findChild<QLineEdit*>(QStringLiteral("cancelNote"));
        QVERIFY(note && note->isVisibleTo(dialog));
        QCOMPARE(note->maxLength(), 100);
        // The spaces at both ends are there to be cut off: the body below carries the bare text.
        note->setText(QStringLiteral("  急な来客  "));
        // The other reason hides the note field, but what was typed is kept and still sent as
        // `reason_note` beside the new reason.
        choose(comboNamed(dialog, QStringLiteral("cancelReason")), 1);
        QVERIFY(!dialog->findChild<QLineEdit*>(QStringLiteral("cancelNote")) ||
                !dialog->findChild<QLineEdit*>(QStringLiteral("cancelNote"))->isVisibleTo(dialog));
        QVERIFY(yes->isEnabled());
        _rig->doubleClick(yes);
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(QStringLiteral("/api/lesson/slots/cancel")), 1);
        const QByteArray cancelled = QByteArray("{\"slot_id\":") + QByteArray::number(open)
            + ",\"reason\":\"急な用事のため\",\"reason_note\":\"急な来客\"}";
        QCOMPARE(_rig->lastBody(QStringLiteral("/api/lesson/slots/cancel")), cancelled);
        if (qEnvironmentVariableIsSet("LESSON_SHOTS"))
            _rig->navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + "/schedule_pro.png");
    }

    // A reason that is blank or null is no reason: both entries of the patched list are dropped,
    // the box stays empty, and はい can never be enabled. The only way out is いいえ, which sends
    // nothing and leaves the slot picked.
    void cancelWithoutReasons()
    {
        QVERIFY(_rig->signIn(QStringLiteral("星野"), true));
        const Json noReasons = kvjson::parse(QByteArrayView("{\"cancel_reason_list\":[\" \",null]}"));
        _rig->service->lessons().script().patchHome(_rig->memberId, noReasons);
        _rig->slot(_rig->memberId, 20261030, QStringLiteral("19:00"));
        QVERIFY(_rig->open());
        _rig->tapRow(0);
        QTest::mouseClick(_rig->button(QStringLiteral("取り消す")), Qt::LeftButton);
        spinEvents();
        KvDialog* dialog = _rig->dialog();
        QVERIFY(LessonRig::shows(dialog, QStringLiteral("この指導枠には、まだお申し込みがございません。\nお知らせは1通も出ません。台帳の行は消えません（状態が「取消」に変わります）。")));
        QCOMPARE(comboNamed(dialog, QStringLiteral("cancelReason"))->count(), 0);
        QVERIFY(!dialogButton(dialog, QStringLiteral("はい"))->isEnabled());
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("いいえ")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(QStringLiteral("/api/lesson/slots/cancel")), 0);
        QVERIFY(_rig->enabled(QStringLiteral("取り消す")));
    }

    // The table fills the rest of the tab under the buttons, the picked line and the
    // teacher's notice, which stands at its own height; the buttons wrap in a narrow
    // window, and the sideways bar of a narrow table comes under its last line.
    void theTableFillsTheRest_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<int>("width");
        // Two roles at three widths make six rows. The narrow ones force the buttons to wrap and
        // the table to scroll sideways.
        for (const bool teacher : {false, true})
            for (const int width : {1280, 700, 600})
                QTest::addRow("%s %d", teacher ? "teacher" : "member", width) << teacher << width;
    }
    void theTableFillsTheRest()
    {
        QFETCH(bool, teacher);
        QFETCH(int, width);
        QVERIFY(_rig->signIn(QStringLiteral("星野"), teacher));
        // A teacher sees their own slots, while a member needs somebody else's to book.
        const qint64 pro = teacher ? _rig->memberId
                                   : _rig->book().addResidentTeacher(QStringLiteral("山田"), QStringLiteral("七段"),
                                                                      LessonBook::Terms{});
        // Gives the nine times from 10:00 to 18:00, all with free places, so both roles see nine
        // rows.
        for (int day = 0; day < 9; ++day)
            _rig->slot(pro, kToday, QStringLiteral("1%1:00").arg(day));
        QVERIFY(_rig->open());
        _rig->navigator->resize(width, 760);
        // A message is put up so that the bar takes its share of the height as well.
        _rig->st()._say(QStringLiteral("お申し込みを承りました。"), true);
        spinEvents();
        QCOMPARE(_rig->rows(), 9);
        QWidget* area = tableArea(*_rig);
        QVERIFY(area);
        // Both sides are in the parent's coordinates: the area must end exactly where its parent
        // does, with no strip left below.
        QCOMPARE(area->geometry().bottom(), area->parentWidget()->rect().bottom());
        if (teacher) {
            QWidget* notice = shownNamed(*_rig, QStringLiteral("proNotice"));
            QVERIFY(notice && notice->isVisible());
            QCOMPARE(notice->height(), naturalHeight(notice));
            QVERIFY(notice->geometry().bottom() < area->geometry().top());
        }
        // A widget in a QScrollArea has the viewport as its parent, and the area is one step
        // further up. This is the inner, sideways area that tableArea() skips.
        auto* box = qobject_cast<QScrollArea*>(_rig->table()->parentWidget()->parentWidget());
        QVERIFY(box);
        // The sideways bar takes its height from the area, not from the rows: if the viewport were
        // lower than the table, the bar would cover the last line.
        QVERIFY2(box->viewport()->height() >= _rig->table()->height(), qPrintable(QString::number(box->viewport()->height())));
        const QRect window(QPoint(), _rig->navigator->size());
        for (const QString& label : teacher ? QStringList{"◀ 前の月", "次の月 ▶", "指導枠をつくる", "本日の受付を終える", "取り消す"}
                                            : QStringList{"◀ 前の月", "次の月 ▶", "申し込む"}) {
            QPushButton* b = _rig->button(label);
            // The button's corner is mapped to the navigator first, as its own geometry is
            // relative to its parent and could not be compared with the window.
            QVERIFY2(b && window.contains(QRect(b->mapTo(_rig->navigator.get(), QPoint()), b->size())), qPrintable(label));
        }
        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            _rig->navigator->grab().save(
                QStringLiteral("%1/lesson_%2_%3.png").arg(shot, teacher ? "teacher" : "member").arg(width));
    }

    // An empty message bar is nothing at all: a message puts the bar under the tab strip
    // and the table moves down by it; the tap on a row that empties it takes it away.
    void anEmptyBarTakesNoHeight_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("600") << 600;
    }
    void anEmptyBarTakesNoHeight()
    {
        QFETCH(int, width);
        QVERIFY(memberWithSlots());
        QVERIFY(_rig->open());
        _rig->navigator->resize(width, 760);
        spinEvents();
        // Measured anew at each call, because the table can be moved or replaced between the
        // steps.
        const auto top = [this] { return _rig->table()->mapTo(_rig->navigator.get(), QPoint()).y(); };
        const auto bar = [this] { return shownNamed(*_rig, QStringLiteral("lessonMsgBar")); };
        QVERIFY(!bar());
        // A row is picked before the first measurement so the line for the picked slot is already
        // there; otherwise its appearance would be mixed up with the bar's height.
        _rig->tapRow(1);
        const int bare = top();
        _rig->st()._say(QStringLiteral("お申し込みを承りました。"), true);
        spinEvents();
        QVERIFY(bar() && bar()->isVisible());
        // The bar and the 6 pixels above it.
        QCOMPARE(top(), bare + bar()->height() + 6);
        // Another row of the same kind picked: the picked line as long as before.
        _rig->tapRow(2);
        // The tap does two things at once: it clears the message and picks the new row. With the
        // bar gone the table must return to the very pixel it started from.
        QVERIFY(_rig->st()._msg.isEmpty());
        QVERIFY(_rig->st()._pickSlotId);
        QVERIFY(!bar());
        QCOMPARE(top(), bare);
    }

    // The teacher's notice keeps its own height through slot after slot made: the table
    // under it stays where it is.
    void theNoticeKeepsItsHeightAcrossNewSlots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("980") << 980;
        QTest::newRow("700") << 700;
    }
    void theNoticeKeepsItsHeightAcrossNewSlots()
    {
        QFETCH(int, width);
        QVERIFY(_rig->signIn(QStringLiteral("星野"), true));
        QVERIFY(_rig->open());
        _rig->navigator->resize(width, 760);
        spinEvents();
        // Gives the notice's height, the height it asks for, and the table area's top in the
        // window. The list is empty when either widget is missing, so its size must be checked
        // before it is indexed.
        const auto placed = [this] {
            QWidget* notice = shownNamed(*_rig, QStringLiteral("proNotice"));
            QWidget* area = tableArea(*_rig);
            if (!notice || !area)
                return QList<int>();
            return QList<int>{notice->height(), naturalHeight(notice), area->mapTo(_rig->navigator.get(), QPoint()).y()};
        };
        const QList<int> before = placed();
        QCOMPARE(before.size(), 3);
        QCOMPARE(before[0], before[1]);
        // Two different dates, 1 and 2 November, so that the second slot does not fall on the
        // first one's time.
        for (const int date : {4, 5}) {
            QTest::mouseClick(_rig->button(QStringLiteral("指導枠をつくる")), Qt::LeftButton);
            spinEvents();
            KvDialog* dialog = _rig->dialog();
            QVERIFY(dialog);
            choose(comboNamed(dialog, QStringLiteral("slotDate")), date);
            QTest::mouseClick(dialogButton(dialog, QStringLiteral("この指導枠を作る")), Qt::LeftButton);
            QVERIFY(_rig->settle());
            QVERIFY(_rig->st()._msgOk);
            spinEvents();
            const QList<int> now = placed();
            QCOMPARE(now.size(), 3);
            // Checked after each slot made, since a height lost a little at a time would show only
            // by the second round.
            QCOMPARE(now[0], now[1]);
            // The bar of the answer's message stands above; the rest holds still.
            QCOMPARE(now[2] - before[2], shownNamed(*_rig, QStringLiteral("lessonMsgBar"))->height() + 6);
        }
    }
};

// Comes after the closing brace of the class, as does the moc include, which needs the full
// definition above it.
KORVANE_TEST(TestLessonScheduleTab)
#include "test_lesson_schedule_tab.moc"
