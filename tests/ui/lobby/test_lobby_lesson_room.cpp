/*
 * Checks what the lobby offers in the 指導対局室 room: the lesson button with its figure, the home kept
 * in _lessonHome, and the way from a challenge to a notice, a reservation or the walk-in dialog.
 * Tests fill the service's LessonBook, mostly before the lobby opens, and the data reaches the
 * screen through the roster and the reads of /api/lesson/home. A challenge goes back as JSON,
 * which is compared as the service recorded it. The manual clock drives the polls, so it is
 * created before the rig and destroyed after it.
 */
#include "localservice/fault_script.h"
#include "localservice/lesson_book.h"
#include "net/lobby/lobby_client.h"
#include "support/card_browser.h"
#include "support/dialog_probe.h"
#include "support/local_post.h"
#include "support/test_registry.h"
#include "ui/lesson/lesson_screen_227.h"
#include "ui/lobby/lobby_lesson_room.h"
#include "ui/lobby/lobby_matches.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_room_moves.h"
#include "ui/lobby/lobby_sub_row.h"
#include "util/app/url_opener.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/lobby/lesson_room_rules.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

const QString kRoomHome = QStringLiteral("/api/lesson/home");
const QString kRoomLesson = QStringLiteral("指導対局室");
const QString kRoomButton = QStringLiteral("指導対局の設定");

// The lesson button of the sub row, or null when the row shows none.
QPushButton* roomButton(LobbyRig& rig)
{
    return rig.screen->subRow()->button(kRoomButton);
}

QString roomFigure(LobbyRig& rig)
{
    // The label is found by its object name. isVisibleTo asks whether it would show if the screen
    // did, so the window itself need not be visible. A hidden label and an absent one both give an
    // empty string.
    const auto* figure = rig.screen->subRow()->findChild<QLabel*>(QStringLiteral("lessonFigure"));
    return figure && figure->isVisibleTo(rig.screen) ? figure->text() : QString();
}

int roomHomeReads(LobbyRig& rig)
{
    return rig.service.faults().count(kRoomHome);
}

// A teacher of the lesson room that no connection stands for, with its roster entry.
qint64 roomTeacher(LobbyRig& rig, qint64 capacity = 2)
{
    // Terms other than the capacity keep their defaults. The returned id, written as a decimal
    // string, is also the teacher's uid in the roster, and challenge() is called with it.
    LessonBook::Terms terms;
    terms.capacity = capacity;
    return rig.service.lessons().book().addResidentTeacher(QStringLiteral("山田"), QStringLiteral("七段"), terms);
}

// The teacher's open slot today.
qint64 roomSlot(LobbyRig& rig, qint64 teacher, qint64 minutes, std::optional<qint64> feeComment)
{
    LessonBook::Slot slot;
    slot.pro = teacher;
    slot.date = LessonBook::today();
    // Late in the day, so that the slot still lies ahead at nearly whatever hour the tests run.
    slot.time = QStringLiteral("23:50");
    slot.capacity = 2;
    slot.minutes = minutes;
    // The price is the base plus 500 for each ten minutes, plus feeComment when commentary is
    // chosen: 30 minutes cost 3000 + 3 × 500 = 4500. An empty feeComment means that the slot
    // offers no commentary.
    slot.feeBase = 3000;
    slot.feePer10 = 500;
    slot.feeComment = feeComment;
    return rig.service.lessons().book().addSlot(slot);
}

LobbyPlayer roomPlayer(LobbyRig& rig, const QString& uid)
{
    for (const LobbyPlayer& p : rig.screen->state()._players)
        if (p.uid == uid)
            return p;
    // An unknown uid gives a default player with an empty uid, which a caller can test for.
    return {};
}

// The open dialog's shown widget of that name (a redrawn dialog's old rows may linger
// hidden until the loop deletes them).
template <class W>
W* roomShown(LobbyRig& rig, const char* name)
{
    // Searches afresh on each call and gives nullptr while no dialog is open, so it can be polled
    // with QTRY_VERIFY. Don't keep a result across roomChoose: the redraw may hide or delete that
    // widget.
    KvDialog* dialog = openDialog(rig.navigator.get());
    if (dialog)
        for (W* widget : dialog->findChildren<W*>(QLatin1String(name)))
            if (widget->isVisibleTo(dialog))
                return widget;
    return nullptr;
}

QComboBox* roomDrop(LobbyRig& rig, const char* name)
{
    return roomShown<QComboBox>(rig, name);
}

QString roomDialogText(LobbyRig& rig, const char* name)
{
    const QLabel* label = roomShown<QLabel>(rig, name);
    return label ? label->text() : QString();
}

QStringList roomItems(const QComboBox* box)
{
    QStringList items;
    // A null box ends the loop at once and gives an empty list, so a comparison fails instead of
    // crashing.
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The dialog's label of that text, or nullptr.
QLabel* roomLabel(QWidget* dialog, const QString& text)
{
    // The text must match exactly, and hidden labels are found too, so a caller that needs a
    // visible one has to check that itself.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

void roomChoose(QComboBox* box, int index)
{
    // Setting the index from code does not emit activated, which Qt sends only for a choice by the
    // user, so the signal is emitted by hand. Afterwards the events run, so that the dialog can
    // redraw before the caller looks again.
    box->setCurrentIndex(index);
    emit box->activated(index);
    spinEvents();
}

}  // namespace

class TestLobbyLessonRoom : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the rig goes before the clock its timers run on.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LobbyRig> _rig;

    // The member signed in, `setup` done on the service, the lobby open in the lesson
    // room with the roster and the home taken in.
    LobbyRig& enterLessonRoom(const std::function<void(LobbyRig&)>& setup = {})
    {
        _rig = std::make_unique<LobbyRig>();
        LobbyRig& rig = *_rig;
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // reference. A rig that fails to listen or sign in is handed back with no lobby opened.
        if (!rig.listen() || !rig.signIn())
            return rig;
        // Runs after the sign-in, so it can use r.user, and before the lobby opens, so the first
        // roster and the first home already contain what it adds.
        if (setup)
            setup(rig);
        rig.open(kRoomLesson);
        // The result of the wait is dropped on purpose: a home that does not come within the limit
        // has to show in the caller's own checks.
        if (rig.started())
            (void)QTest::qWaitFor([&] { return rig.screen->state()._lessonHome.has_value(); }, 5000 * kSlowBuildFactor);
        spinEvents();
        return rig;
    }

    // Challenges the roster member `uid` and waits until the lesson room has decided.
    void challenge(LobbyRig& rig, const QString& uid)
    {
        // The outcome shows later as a dialog or as a sent message, so callers follow up with a
        // QTRY_ macro or with receives().
        rig.screen->matches().challengeDialog(roomPlayer(rig, uid));
    }

private slots:
    void init() { _clock = std::make_unique<ManualClock>(); }
    void cleanup()
    {
        // Same order as the destructor would use: first the lobby with its timers, then the clock.
        _rig.reset();
        _clock.reset();
        // A launcher set by a test may hold references to that test's locals. Dropping it here
        // also covers a test that returned early on a failed check.
        setBrowserLauncher({});
    }

    void buttonAndFigure_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<bool>("rosterFull");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("byHand");
        // Members see free places, teachers see the number of their pupils today. The last two
        // rows expect the same figure from two ways of making the teacher.
        QTest::newRow("member: the roster's free places") << false << false << "空き2" << false;
        QTest::newRow("member: a roster sum of 0 wins over the home") << false << true << "空き0" << false;
        QTest::newRow("teacher: today's pupils") << true << false << "3名" << false;
        QTest::newRow("teacher made by hand: today's pupils") << true << false << "3名" << true;
    }
    void buttonAndFigure()
    {
        QFETCH(bool, teacher);
        QFETCH(bool, rosterFull);
        QFETCH(QString, figure);
        QFETCH(bool, byHand);
        LobbyRig& rig = enterLessonRoom([&](LobbyRig& r) {
            const qint64 id = roomTeacher(r);
            const qint64 slot = roomSlot(r, id, 60, 550);
            if (rosterFull) {
                // The teacher in the room is full while one who is not still has two places:
                // the roster says 0, the home counts 2.
                LessonBook& book = r.service.lessons().book();
                // Both places of the slot are taken, which leaves this teacher with none free.
                book.slot(slot)->used = 2;
                const qint64 away = r.service.members().enter(QStringLiteral("遠山")).id;
                // Unlike addResidentTeacher, makeTeacher gives no roster entry, so the two places
                // of this teacher count in the home but not in the roster.
                book.makeTeacher(away, QStringLiteral("遠山"), LessonBook::Terms{});
                roomSlot(r, away, 60, 550);
            }
            if (teacher && byHand) {
                const QString route = r.service.generalBase() + QStringLiteral("/local/teacher");
                // A blank member name is refused by the route. Note that a failing check in here
                // leaves only the lambda, and the test body goes on.
                QCOMPARE(postLocal(route, R"({"member":" "})").second.contains(R"("ok":false)"), true);
                // One slot with three pupils waiting, the same numbers that the next branch passes
                // to setTodaySlots, hence 3名 both times.
                const QByteArray body = R"({"member":")" + r.user.name.toUtf8() + R"(","slots":1,"waiting":3})";
                QCOMPARE(postLocal(route, body).first, 200);
                QCOMPARE(r.service.lessons().todaySlots(r.user.id), 1);
            } else if (teacher) {
                r.service.lessons().setTodaySlots(r.user.id, 1, 3, true);
            }
        });
        QVERIFY(rig.screen->state()._lessonHome);
        // The same total in all four rows. With the full teacher it is 0 + 2, the 2 coming from
        // the teacher outside the room, so a figure of 空き0 cannot have been taken from the home.
        QCOMPARE(room_lobby_screen::_lessonNum(rig.screen->state()._lessonHome, "free_total"), qint64(2));
        QPushButton* button = roomButton(rig);
        QVERIFY(button && button->isEnabled());
        QCOMPARE(roomFigure(rig), figure);
    }

    // The home is read at the start, by the 10 s poll while held, after a room switch and
    // after the lesson screen closes; another room drops it with the button.
    void homeFollowsRoomsPollAndLessonScreen()
    {
        _rig = std::make_unique<LobbyRig>();
        LobbyRig& rig = *_rig;
        // Enters by the plain way instead of enterLessonRoom, because the test has to begin in
        // another room, where no home is read and no lesson button is shown.
        QVERIFY(rig.enter());
        roomSlot(rig, roomTeacher(rig), 60, 550);
        QCOMPARE(roomHomeReads(rig), 0);
        QVERIFY(!roomButton(rig));
        QVERIFY(!rig.screen->state()._lessonHome);

        rig.screen->roomMoves()->_switchNetRoom(kRoomLesson);
        QTRY_VERIFY(rig.screen->state()._lessonHome.has_value());
        QCOMPARE(roomHomeReads(rig), 1);
        QTRY_COMPARE(roomFigure(rig), QStringLiteral("空き2"));
        QVERIFY(roomButton(rig)->isEnabled());

        // Ten seconds of manual time make one poll due: the count goes from 1 to 2.
        _clock->advance(10000);
        QTRY_COMPARE(roomHomeReads(rig), 2);

        QTest::mouseClick(roomButton(rig), Qt::LeftButton);
        spinEvents();
        auto* page = qobject_cast<LessonScreen227*>(rig.navigator->pages().last());
        QVERIFY(page);
        // The page opens on the lobby's home: the member's name, no teacher's mark.
        QCOMPARE(page->state()._homeText("name"), rig.user.name);
        // A failed read after the screen closed holds no home, and the button waits.
        rig.service.faults().script(kRoomHome, Fault::answerWith(500, "{}"));
        // Counted right before the page closes, so reads made while the lesson screen was open
        // play no part.
        const int before = roomHomeReads(rig);
        QVERIFY(rig.navigator->maybePop());
        QTRY_COMPARE(roomHomeReads(rig), before + 1);
        QTRY_VERIFY(!rig.screen->state()._lessonHome);
        // Inside the lesson room the button stays but is disabled while no home is held. In
        // another room there is no button at all.
        QVERIFY(!roomButton(rig)->isEnabled());
        QCOMPARE(roomFigure(rig), QString());

        // No home, no poll of it; a switch reads it again.
        _clock->advance(10000);
        spinEvents();
        QCOMPARE(roomHomeReads(rig), before + 1);
        // Entering the room is what starts a read, so the member has to go out and come back.
        rig.screen->roomMoves()->_switchNetRoom(QStringLiteral("公式対局室"));
        rig.screen->roomMoves()->_switchNetRoom(kRoomLesson);
        QTRY_VERIFY(rig.screen->state()._lessonHome.has_value());

        rig.screen->roomMoves()->_switchNetRoom(QStringLiteral("公式対局室"));
        QVERIFY(!rig.screen->state()._lessonHome);
        QVERIFY(!roomButton(rig));
        // Taken after leaving; a full poll interval then has to pass without one more read.
        const int away = roomHomeReads(rig);
        _clock->advance(10000);
        spinEvents();
        QCOMPARE(roomHomeReads(rig), away);
    }

    // A read still under way when the member leaves the room never brings the home back.
    void aLateHomeStaysDropped()
    {
        LobbyRig& rig = enterLessonRoom([](LobbyRig& r) { roomTeacher(r); });
        QVERIFY(rig.screen->state()._lessonHome);
        // Scripted before the clock moves, so it is the poll's read that gets the late answer, not
        // the first one made on entering.
        rig.service.faults().script(kRoomHome, Fault::late(3000));
        _clock->advance(10000);
        // The poll must have reached the service before the member leaves. Otherwise no answer
        // would be under way and the test would prove nothing.
        QTRY_COMPARE(roomHomeReads(rig), 2);
        rig.screen->roomMoves()->_switchNetRoom(QStringLiteral("公式対局室"));
        QVERIFY(!rig.screen->state()._lessonHome);
        // Lets the delay of the answer run out, then gives the reply real time to arrive in a room
        // that no longer wants it.
        _clock->advance(3000);
        QTest::qWait(100);
        spinEvents();
        QVERIFY(!rig.screen->state()._lessonHome);
    }

    // Challenges that end without a dialog: each shows its text (or sends the reservation)
    // and no walk-in dialog opens.
    void applicationsWithoutDialog_data()
    {
        // "kind" selects the setup below. An empty "window" means that no notice is expected and
        // the challenge goes out with the reservation.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("window");
        QTest::newRow("not a teacher") << "member" << "この対局室では、指導棋士にお申し込みください。";
        QTest::newRow("today's reservation") << "reserve" << "";
        QTest::newRow("slot closed today") << "closed" << "本日の指導枠の受付は終わりました。";
        QTest::newRow("no free places")
            << "full" << "ただいま指導棋士に空きがございません。少し時間をおいてお申し込みください。";
        QTest::newRow("no slot")
            << "noslot" << "この先生は、まだ指導枠をお作りになっておりません。その場のお申し込みはお受けできません。";
        QTest::newRow("slots failing")
            << "slotsfail" << "この先生は、まだ指導枠をお作りになっておりません。その場のお申し込みはお受けできません。";
    }
    void applicationsWithoutDialog()
    {
        QFETCH(QString, kind);
        QFETCH(QString, window);
        qint64 teacher = 0;
        qint64 reserve = 0;
        LobbyRig& rig = enterLessonRoom([&](LobbyRig& r) {
            LessonBook& book = r.service.lessons().book();
            // Capacity 0 leaves the room without a free place for the "full" row.
            teacher = roomTeacher(r, kind == u"full" ? 0 : 2);
            if (kind == u"reserve") {
                const qint64 slot = roomSlot(r, teacher, 60, 550);
                LessonBook::Reserve booked;
                booked.slot = slot;
                booked.member = r.user.id;
                booked.status = 2;
                reserve = book.addReserve(booked);
            } else if (kind == u"closed") {
                // The teacher's only slot of today closed: the roster shows no free count.
                QVERIFY(!book.closeSlot(teacher, roomSlot(r, teacher, 60, 550)));
            }
            // Keeps free places in the room, so the notice has to come from this teacher having no
            // slot and not from a full room.
            if (kind == u"noslot")
                roomSlot(r, roomTeacher(r), 60, 550);  // another teacher has places
            // The teacher does have a slot here, but the read of it fails. The member gets the
            // same notice as for a teacher without one.
            if (kind == u"slotsfail") {
                roomSlot(r, teacher, 60, 550);
                r.service.faults().script(QStringLiteral("/api/lesson/slots"), Fault::answerWith(500, "{}"));
            }
            if (kind == u"member")
                r.service.lobby().residents().addMember(6, Json{{"uid", "r6-x"}, {"name", "花子"}, {"status", "online"}});
        });
        QVERIFY(rig.screen->state()._lessonHome);
        const QString uid = kind == u"member" ? QStringLiteral("r6-x") : QString::number(teacher);
        // Makes sure the roster holds the player, since roomPlayer would otherwise hand an empty
        // one to the challenge.
        QVERIFY(!roomPlayer(rig, uid).uid.isEmpty());
        challenge(rig, uid);
        if (window.isEmpty()) {
            QVERIFY(rig.receives(QStringLiteral("challenge"), 1));
            // The lesson part names the reservation by the id that addReserve returned, along with
            // the date and time of the booked slot.
            QCOMPARE(kvjson::dump(rig.service.faults().last(QStringLiteral("/lobby/challenge"))->json()["lesson"]),
                     QStringLiteral(R"({"kind":"reserve","reserve_id":%1,"date":%2,"time":"23:50"})")
                         .arg(reserve)
                         .arg(LessonBook::today())
                         .toStdString());
            QVERIFY(!openDialog(rig.navigator.get()));
            return;
        }
        QTRY_VERIFY(openDialog(rig.navigator.get()));
        QVERIFY(shownTexts(openDialog(rig.navigator.get())).contains(window));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("了解")));
        // The notice is closed by now; the wait gives a wrongly sent challenge time to reach the
        // service before the count is read.
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("challenge")), 0);
    }

    // The walk-in dialog: its choices, the time it starts with, the price and its note
    // after each choice; the challenge carries what was chosen.
    void walkinDialog_data()
    {
        QTest::addColumn<std::optional<qint64>>("preferred");
        QTest::addColumn<bool>("prefersComment");
        QTest::addColumn<std::optional<qint64>>("feeComment");
        QTest::addColumn<QString>("startMinutes");
        QTest::addColumn<QString>("startTotal");
        QTest::addColumn<QStringList>("commentItems");
        QTest::addColumn<bool>("failing");
        const QStringList both{"なし", "あり（＋1,000円）"};
        // 25 minutes is not on offer and falls to 20, the choice below it. With commentary that
        // makes 3000 + 1000 + 2 × 500 = 5000.
        QTest::newRow("preferred 25 with commentary") << std::optional<qint64>(25) << true << std::optional<qint64>(1000)
                                                      << "20分" << "5,000円（税込み）" << both << false;
        // Without a preference the longest choice is taken: 3000 + 4 × 500 = 5000, the same amount
        // as in the row above by another sum.
        QTest::newRow("no conditions") << std::optional<qint64>() << false << std::optional<qint64>(1000) << "40分"
                                       << "5,000円（税込み）" << both << false;
        // The wish for commentary has no effect where the slot has no fee for it: 3000 + 3 × 500 =
        // 4500.
        QTest::newRow("no commentary fee") << std::optional<qint64>(30) << true << std::optional<qint64>() << "30分"
                                           << "4,500円（税込み）" << QStringList{"なし"} << false;
        // Failed reservations lead to the walk-in, failed conditions to the defaults.
        QTest::newRow("reservations and conditions failing") << std::optional<qint64>(25) << true
                                                             << std::optional<qint64>(1000) << "40分"
                                                             << "5,000円（税込み）" << both << true;
    }
    void walkinDialog()
    {
        QFETCH(std::optional<qint64>, preferred);
        QFETCH(bool, prefersComment);
        QFETCH(std::optional<qint64>, feeComment);
        QFETCH(QString, startMinutes);
        QFETCH(QString, startTotal);
        QFETCH(QStringList, commentItems);
        QFETCH(bool, failing);
        qint64 teacher = 0;
        LobbyRig& rig = enterLessonRoom([&](LobbyRig& r) {
            teacher = roomTeacher(r);
            // A slot of 45 minutes gives the choices 10 to 40, the full tens that fit into it.
            const qint64 slot = roomSlot(r, teacher, 45, feeComment);
            if (failing) {
                // The member has a booking in the book, but the read of the reservations fails, so
                // the challenge still has to end in the walk-in dialog.
                LessonBook::Reserve booked;
                booked.slot = slot;
                booked.member = r.user.id;
                r.service.lessons().book().addReserve(booked);
            }
            LessonBook::User& me = r.service.lessons().book().user(r.user.id, r.user.name);
            me.memberMinutes = preferred;
            me.memberComment = prefersComment;
        });
        // A registered card: the member visits the card page the lobby hands out.
        std::optional<Json> paged;
        // "paged" is set on either outcome: when no page comes back it holds an empty object, so
        // the wait below ends instead of running into its limit.
        rig.screen->lessonRoom()._feePayPageFor().then(rig.screen, [&paged](const std::optional<Json>& page) {
            paged = page.value_or(Json::object());
        });
        QTRY_VERIFY(paged);
        CardBrowser browser(rig.service);
        browser.visit(QUrl(kvjson::stringOr(*paged, "url")));
        QTRY_VERIFY(rig.service.lobby().cardRegistered(rig.user.id));
        // The lobby learns of the card through the home, so the home is read again here instead of
        // waiting for the next poll.
        rig.screen->lessonRoom()._refreshLessonHome();
        QTRY_COMPARE(room_lobby_screen::_lessonNum(rig.screen->state()._lessonHome, "credit_registered"), qint64(1));

        // Scripted after the home is in and right before the challenge, so that the challenge's
        // own reads are the ones that fail.
        if (failing)
            for (const char* path : {"/api/lesson/reserves", "/api/lesson/conditions"})
                rig.service.faults().script(QLatin1String(path), Fault::answerWith(500, "{}"));
        challenge(rig, QString::number(teacher));
        QTRY_VERIFY(roomDrop(rig, "walkinMinutes"));
        QComboBox* minutes = roomDrop(rig, "walkinMinutes");
        QCOMPARE(roomItems(minutes), (QStringList{"10分", "20分", "30分", "40分"}));
        QCOMPARE(minutes->currentText(), startMinutes);
        QCOMPARE(roomItems(roomDrop(rig, "walkinComment")), commentItems);
        // Commentary is preselected when three things hold: the member prefers it, the slot has a
        // fee for it, and the conditions could be read.
        const bool startsWithComment = prefersComment && feeComment && !failing;
        QCOMPARE(roomDrop(rig, "walkinComment")->currentIndex(), startsWithComment ? 1 : 0);
        QCOMPARE(roomDialogText(rig, "totalAmount"), startTotal + QString());
        KvDialog* dialog = openDialog(rig.navigator.get());
        // A row's label stands in a column 120 wide, and its field begins where it ends.
        QLabel* label = roomLabel(dialog, QStringLiteral("お支払いの方法"));
        QLabel* field = roomLabel(dialog, QStringLiteral("クレジット（その場対局はクレジットのみ）"));
        QVERIFY(label && field);
        // The field may become visible only after the dialog is laid out, and the positions
        // compared below mean nothing before that.
        QTRY_VERIFY(field->isVisible());
        QCOMPARE(label->width(), 120);
        QCOMPARE(field->mapTo(dialog, QPoint(0, 0)).x(), label->mapTo(dialog, QPoint(120, 0)).x());
        // With a card on file the dialog offers no registration, allows the application and leaves
        // out the notice about needing a card.
        QVERIFY(!dialogButton(dialog, QStringLiteral("カードを登録する")));
        QVERIFY(dialogButton(dialog, QStringLiteral("この内容で申し込む"))->isEnabled());
        QVERIFY(!shownTexts(dialog).contains(QStringLiteral(
            "その場の指導対局は、クレジットのみでございます。お申し込みには、カードのご登録が必要でございます。")));

        // 30 minutes, then commentary where the slot offers it: the price follows each.
        roomChoose(roomDrop(rig, "walkinMinutes"), 2);
        QCOMPARE(roomDrop(rig, "walkinMinutes")->currentText(), QStringLiteral("30分"));
        QCOMPARE(roomDialogText(rig, "totalAmount"),
                 startsWithComment ? QStringLiteral("5,500円（税込み）") : QStringLiteral("4,500円（税込み）"));
        // Index 0 is なし in each row, so the note shows the sum without a commentary fee whatever
        // the dialog started with.
        roomChoose(roomDrop(rig, "walkinComment"), 0);
        QCOMPARE(roomDialogText(rig, "totalNote"), QStringLiteral("基本料金 3,000円 ＋ 10分単価 500円 × 3（30分） ＝ 4,500円"));
        // The last entry is あり where commentary is offered. With なし as the sole entry it is index
        // 0 again, and the price must stay at 4500.
        roomChoose(roomDrop(rig, "walkinComment"), roomDrop(rig, "walkinComment")->count() - 1);
        const bool comment = feeComment.has_value();
        QCOMPARE(roomDialogText(rig, "totalAmount"),
                 comment ? QStringLiteral("5,500円（税込み）") : QStringLiteral("4,500円（税込み）"));
        QCOMPARE(roomDialogText(rig, "totalNote"),
                 comment ? QStringLiteral("基本料金 3,000円 ＋ 解説料 1,000円 ＋ 10分単価 500円 × 3（30分） ＝ 5,500円")
                         : QStringLiteral("基本料金 3,000円 ＋ 10分単価 500円 × 3（30分） ＝ 4,500円"));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("この内容で申し込む")));
        QVERIFY(rig.receives(QStringLiteral("challenge"), 1));
        QCOMPARE(kvjson::dump(rig.service.faults().last(QStringLiteral("/lobby/challenge"))->json()["lesson"]),
                 comment ? std::string(R"({"kind":"walkin","minutes":30,"with_comment":true})")
                         : std::string(R"({"kind":"walkin","minutes":30,"with_comment":false})"));
    }

    // Without a card the dialog cannot apply: its card button asks the lobby link for the
    // page and hands an https address to the browser; やめる sends nothing either.
    void withoutCard()
    {
        qint64 teacher = 0;
        LobbyRig& rig = enterLessonRoom([&](LobbyRig& r) {
            teacher = roomTeacher(r);
            roomSlot(r, teacher, 60, 550);
        });
        QList<QUrl> opened;
        // Records the address and reports success, so no real browser is started. The list is
        // captured by reference, which is why cleanup removes the launcher.
        setBrowserLauncher([&opened](const QUrl& url) {
            opened << url;
            return Pending<bool>::resolved(true);
        });
        // Both answers are tried in the same lobby, so the second pass also shows that the dialog
        // can be opened again after やめる.
        for (const QString& leave : {QStringLiteral("やめる"), QStringLiteral("カードを登録する")}) {
            challenge(rig, QString::number(teacher));
            QTRY_VERIFY(roomDrop(rig, "walkinMinutes"));
            KvDialog* dialog = openDialog(rig.navigator.get());
            QVERIFY(!dialogButton(dialog, QStringLiteral("この内容で申し込む"))->isEnabled());
            QVERIFY(shownTexts(dialog).contains(QStringLiteral(
                "その場の指導対局は、クレジットのみでございます。お申し込みには、カードのご登録が必要でございます。")));
            QVERIFY(pressDialogButton(rig.navigator.get(), leave));
            spinEvents();
            QVERIFY(!openDialog(rig.navigator.get()));
        }
        QVERIFY(rig.receives(QStringLiteral("fee_card_page"), 1));
        // One address after two dialogs: registering the card opened the browser, and やめる did not.
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("challenge")), 0);
    }
};

KORVANE_TEST(TestLobbyLessonRoom)
#include "test_lobby_lesson_room.moc"
