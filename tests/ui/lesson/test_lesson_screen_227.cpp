/*
 * Runs the lesson screen against an in-process service and checks what its widgets show and what
 * the service holds after a save. open() starts the service, signs in, fetches the home answer,
 * builds the page from it and waits for the first reload; the test that compares saved values does
 * the same through a LessonRig. Tests then steer the page through its state object or by clicks
 * and let events run before they look at the widgets again. The last two tests need no service and
 * build the table widget alone.
 */
#include "localservice/fault_script.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/lesson/kv_lesson_client.h"
#include "support/await_outcome.h"
#include "support/lesson_rig.h"
#include "support/settle.h"
#include "support/slow_build.h"
#include "support/test_registry.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_theme.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_screen_227.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// Requests counted on this path tell the tests how far a reload has come: the first belongs to
// open(), the second to the reload after a save.
const QString kScreenFeesPath = QStringLiteral("/api/lesson/fees");

// Whether some label of the page shows exactly `text`.
bool screenShows(const QWidget* page, const QString& text)
{
    // isVisibleTo(window) asks whether the label would show if the window did, so the answer
    // doesn't depend on the window being on screen.
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(page->window()) && label->text() == text)
            return true;
    return false;
}

// The table the shown tab draws (those of tabs left wait for their deletion).
lesson_kit::LessonTable* shownTable(const QWidget* page)
{
    for (lesson_kit::LessonTable* table : page->findChildren<lesson_kit::LessonTable*>())
        if (table->isVisibleTo(page->window()))
            return table;
    return nullptr;
}

// The visible drop-down of the page showing `text`, or null.
QComboBox* shownDropDown(const QWidget* page, const QString& text)
{
    for (QComboBox* box : page->findChildren<QComboBox*>())
        if (box->isVisibleTo(page->window()) && box->currentText() == text)
            return box;
    return nullptr;
}

// The member picks `to` in the drop-down that shows `from`.
bool pickIn(const QWidget* page, const QString& from, const QString& to)
{
    // A missing box and a missing entry both end as -1, so either one returns false with nothing
    // changed.
    QComboBox* box = shownDropDown(page, from);
    const int at = box ? box->findText(to) : -1;
    if (at < 0)
        return false;
    // setCurrentIndex doesn't emit activated, which Qt keeps for a choice made by the user, so the
    // signal is sent by hand to reach slots that listen for it. The events spun afterwards let
    // queued work finish before the caller looks for the next box.
    box->setCurrentIndex(at);
    emit box->activated(at);
    spinEvents();
    return true;
}

// Uses isVisible, which is stricter than the check in the label and drop-down helpers: the window
// itself must be shown, or the result is null.
QPushButton* screenButton(const QWidget* page, const QString& label)
{
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == label && button->isVisible())
            return button;
    return nullptr;
}

}  // namespace

class TestLessonScreen227 : public QObject {
    Q_OBJECT
private:
    // Time moves only when a test advances it, which is how the late answer in
    // conditionsFormPerRole is held back and then let go.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<KvLessonClient> _client;
    std::unique_ptr<KvNavigator> _navigator;
    // Becomes null by itself when the page is destroyed, so it can't dangle after the navigator is
    // gone.
    QPointer<LessonScreen227> _page;

    // The member (a teacher or not) signed in, with the page open on its home and the
    // first reload over.
    bool open(bool teacher)
    {
        _service = std::make_unique<LocalService>();
        if (!_service->listen(QHostAddress::LocalHost, 0, 0, 0, 0))
            return false;
        ApiClient api(_service->generalBase());
        const auto login = awaitOutcome(api.login(QStringLiteral("星野"), QStringLiteral("x")));
        // The order matters: each condition makes the next dereference valid, and the token is
        // dereferenced again when the client is built.
        if (!login || !login->ok() || !login->value().wsToken)
            return false;
        LessonBook& book = _service->lessons().book();
        // The role has to be in the book before home() is asked, because the page is built from
        // that answer.
        if (teacher)
            book.makeTeacher(1, QStringLiteral("星野"), LessonBook::Terms{});
        book.addResidentTeacher(QStringLiteral("山田"), QStringLiteral("七段"), LessonBook::Terms{});
        _client = std::make_unique<KvLessonClient>(_service->generalBase(), *login->value().wsToken);
        const auto home = awaitOutcome(_client->home());
        if (!home || !home->ok() || !home->value().ok())
            return false;
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(980, 760);
        _navigator->push(new KvPage);
        _navigator->show();
        _page = new LessonScreen227(_client.get(), home->value().body());
        _navigator->push(_page);
        // The first reads run in turn; a sanitizer build on a busy machine needs the longer cap.
        const QDeadlineTimer cap(5000 * kSlowBuildFactor);
        // Both halves are needed. The count rises when the request arrives, while its answer is
        // still to come, and _busy alone could be false before the reading has begun.
        const auto loaded = [&] { return _service->faults().count(kScreenFeesPath) >= 1 && !_page->state()._busy; };
        while (!loaded() && !cap.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The rows the last repaint added show on the loop's next turns.
        spinEvents();
        // Asked once more, so that running into the cap returns false while a load that ended just
        // at the cap still passes.
        return loaded();
    }

private slots:
    // QTest calls init and cleanup around each test function and again around each data row, so
    // every row starts with new objects.
    void init()
    {
        // The program's own style and palette, under which the page is seen.
        kv_theme::apply();
        _clock = std::make_unique<ManualClock>();
    }
    void cleanup()
    {
        // Users go before what they use: the page keeps a raw pointer to the client, and the
        // client talks to the service. Tests that never called open() reset null pointers here,
        // which does nothing.
        _navigator.reset();
        _client.reset();
        _service.reset();
        _clock.reset();
    }

    void opensReadsAndSwitchesTabs()
    {
        QVERIFY(open(true));
        QVERIFY(screenShows(_page, QStringLiteral("星野 様（指導棋士）")));
        // The title bar is purple from edge to edge, not only behind its title.
        auto* bar = _page->findChild<KvAppBar*>();
        QVERIFY(bar);
        // Widget coordinates are used directly as pixel positions in this image, which holds at a
        // device pixel ratio of 1.
        const QImage shot = _navigator->grab().toImage();
        const QRect barRect(bar->mapTo(_navigator.get(), QPoint(0, 0)), bar->size());
        for (const QPoint at : {QPoint(2, 2), QPoint(barRect.width() * 3 / 5, 2), QPoint(barRect.width() * 3 / 5, barRect.height() - 3)})
            QCOMPARE(shot.pixelColor(barRect.topLeft() + at).rgba(), QColor::fromRgba(0xFF5E35B1).rgba());
        auto* refresh = _page->findChild<QToolButton*>(QStringLiteral("lessonRefresh"));
        QVERIFY(refresh && refresh->isEnabled());
        // Its white arrow is drawn as large as the other bars' icons, flat on the purple.
        const QRect at(refresh->mapTo(_navigator.get(), QPoint(0, 0)), refresh->size());
        // The bounds start crossed, so a button without bright pixels fails: at a height of 40
        // they give 2 - 40 = -38. Bright rows 10 to 25 give 16, the smallest height that passes.
        int top = at.bottom(), bottom = at.top();
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                if (shot.pixelColor(x, y).lightnessF() > 0.85) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QVERIFY2(bottom - top + 1 >= 16, qPrintable(QString::number(bottom - top + 1)));
        QCOMPARE(shot.pixelColor(at.topLeft() + QPoint(1, 1)).rgba(), QColor::fromRgba(0xFF5E35B1).rgba());
        LessonScreen227State& st = _page->state();
        st._reload();
        // No events have run since _reload(), so the button must be disabled within the call
        // itself. It is looked up anew each time, so the check holds even if the bar was rebuilt.
        QVERIFY(!_page->findChild<QToolButton*>(QStringLiteral("lessonRefresh"))->isEnabled());
        QTRY_VERIFY(!st._busy);
        QVERIFY(_page->findChild<QToolButton*>(QStringLiteral("lessonRefresh"))->isEnabled());

        st._say(QStringLiteral("合計3,190円です"), true, {QStringLiteral("3,190円")});
        auto* msg = _page->findChild<QLabel*>(QStringLiteral("lessonMsg"));
        QVERIFY(msg);
        // The part named in the list must come out inside a span of its own, so the label's text
        // is markup and not the plain sentence.
        QVERIFY(msg->text().contains(QStringLiteral(">3,190円</span>")));
        spinEvents();
        QTest::mouseClick(screenButton(_page, QStringLiteral("指導対局の条件")), Qt::LeftButton);
        QCOMPARE(st._tab, 2);
        // The state is cleared within the click. The labels are checked only after events have
        // run, and for visibility rather than absence, since an old label may still wait for its
        // deletion.
        QVERIFY(st._msg.isEmpty());
        spinEvents();
        for (const QLabel* label : _page->findChildren<QLabel*>(QStringLiteral("lessonMsg")))
            QVERIFY(!label->isVisible());
    }

    // Each row gives the role, the warning shown while no conditions are decided, and how many
    // drop-downs the form has for that role.
    void conditionsFormPerRole_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("dropDowns");
        QTest::newRow("teacher") << true << "まだお決めでいらっしゃいません。お決めになるまで、指導枠はお作りいただけません。" << 5;
        QTest::newRow("member")
            << false
            << "まだお決めでいらっしゃいません。お決めにならなくても、いままでどおりお申し込みいただけます（前回のお申し込みが初期値になります）。"
            << 3;
    }
    void conditionsFormPerRole()
    {
        QFETCH(bool, teacher);
        QFETCH(QString, warning);
        QFETCH(int, dropDowns);
        QVERIFY(open(teacher));
        _page->state().showTab(2);
        spinEvents();
        QVERIFY(screenShows(_page, warning));
        // findChildren counts hidden boxes too, so drop-downs left over from another tab would
        // break this number.
        QCOMPARE(_page->findChildren<QComboBox*>().size(), dropDowns);
        QPushButton* save = screenButton(_page, QStringLiteral("この内容で決める"));
        QVERIFY(save && save->isEnabled());
        const QString conditions = QStringLiteral("/api/lesson/conditions");
        // Taken before the click, so the later wait for sent + 1 doesn't depend on how often the
        // path was asked before.
        const int sent = _service->faults().count(conditions);
        // Scripted before the click, so that the save stays unanswered until the clock is advanced
        // and the disabled button can be observed without a race.
        _service->faults().script(conditions, Fault::late(1000));
        QTest::mouseClick(save, Qt::LeftButton);
        spinEvents();
        QVERIFY(!screenButton(_page, QStringLiteral("この内容で決める"))->isEnabled());
        // The late answer's time starts when the service has the request.
        QTRY_COMPARE_WITH_TIMEOUT(_service->faults().count(conditions), sent + 1, 5000 * kSlowBuildFactor);
        _clock->advance(1000);
        // One fees read came from open(), so a count of 2 means the save was answered and the
        // reload it started has reached the fees. _busy is still waited for, as that answer has
        // yet to be handled.
        QTRY_COMPARE_WITH_TIMEOUT(_service->faults().count(kScreenFeesPath), 2, 5000 * kSlowBuildFactor);
        QTRY_VERIFY(!_page->state()._busy);
        QVERIFY(_page->state()._msgOk);
        QVERIFY(!screenShows(_page, warning));
        spinEvents();
        // Pictures are written only when the variable names a folder; the checks don't depend on
        // them.
        if (qEnvironmentVariableIsSet("LESSON_SHOTS"))
            _navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + (teacher ? "/cond_pro.png" : "/cond_mem.png"));
        _page->state().showTab(3);
        spinEvents();
        if (qEnvironmentVariableIsSet("LESSON_SHOTS"))
            _navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + (teacher ? "/fees_pro.png" : "/fees_mem.png"));
    }

    // After a save the form shows what was saved, and saving again keeps it.
    void conditionsFormShowsWhatWasSaved_data()
    {
        QTest::addColumn<bool>("teacher");
        // Picks are pairs of the text a box shows and the text to choose. The held value is
        // written as heldNow formats it, so 3面 and 1,100円 become "3,1100".
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<QString>("held");
        QTest::newRow("teacher") << true << QStringList{"1面", "3面", "0円", "1,100円"} << "3,1100";
        QTest::newRow("member") << false << QStringList{"30分", "50分", "無", "有"} << "50,1";
    }
    void conditionsFormShowsWhatWasSaved()
    {
        QFETCH(bool, teacher);
        QFETCH(QStringList, picks);
        QFETCH(QString, held);
        LessonRig rig;
        LessonBook::Terms terms;
        // pickIn finds a box by its current text, so these values must agree with the teacher row:
        // capacity 1 shows as 1面 and a base fee of 0 as 0円.
        terms.capacity = 1;
        terms.minutes = 30;
        terms.feeBase = 0;
        terms.feePer10 = 220;
        terms.feeComment = std::nullopt;
        QVERIFY(rig.signIn(QStringLiteral("星野"), teacher, true, terms));
        // What the service holds of the two values picked below.
        const auto heldNow = [&] {
            const LessonBook::User& u = rig.book().user(rig.memberId, QStringLiteral("星野"));
            // A teacher's choices are kept in the terms, a member's in separate optional fields.
            // Minutes never set read as 0, so a member who saved 50分 and 有 gives "50,1".
            return teacher ? QStringLiteral("%1,%2").arg(u.terms.capacity).arg(u.terms.feeBase)
                           : QStringLiteral("%1,%2").arg(u.memberMinutes.value_or(0)).arg(u.memberComment ? 1 : 0);
        };
        QVERIFY(rig.open());
        rig.st().showTab(2);
        QVERIFY(rig.settle());
        for (int i = 0; i + 1 < picks.size(); i += 2)
            QVERIFY2(pickIn(rig.page, picks[i], picks[i + 1]), qPrintable(picks[i]));
        QTest::mouseClick(rig.button(QStringLiteral("この内容で決める")), Qt::LeftButton);
        QVERIFY(rig.settle());
        QVERIFY(rig.st()._msgOk);
        QCOMPARE(heldNow(), held);
        // Odd positions hold the chosen texts, which must still be shown after the reload that
        // follows the save.
        for (int i = 1; i < picks.size(); i += 2)
            QVERIFY2(shownDropDown(rig.page, picks[i]), qPrintable(picks[i]));
        QVERIFY(!shownDropDown(rig.page, picks[0]));
        // A later reload leaves the form as it is, and a second save keeps what was saved.
        rig.st()._reload();
        QVERIFY(rig.settle());
        QVERIFY(shownDropDown(rig.page, picks[1]));
        // Nothing is picked before this save, so it sends what the form shows; an unchanged held
        // value proves the reload filled the form with the saved values.
        QTest::mouseClick(rig.button(QStringLiteral("この内容で決める")), Qt::LeftButton);
        QVERIFY(rig.settle());
        QVERIFY(rig.st()._msgOk);
        QCOMPARE(heldNow(), held);
    }

    void feeTable()
    {
        QVERIFY(open(false));
        LessonScreen227State& st = _page->state();
        // The rows are put straight into the state and mix JSON types on purpose: minutes is a
        // string while capacity is a number, and mine is a boolean in two rows and the string "1"
        // in the third, which must earn the star as well.
        st._fees = {kvjson::parse(QByteArrayView(R"({"name":"星野","mine":true,"fee_comment":null,"handi_down_ok":1,)"
                                                 R"("minutes":"60","capacity":2,"fee_base":1650})")),
                    kvjson::parse(QByteArrayView(R"({"name":"山田","mine":false,"fee_comment":550})")),
                    kvjson::parse(QByteArrayView(R"({"name":"森","mine":"1"})"))};
        st._feesNotice.clear();
        st.showTab(3);
        spinEvents();
        auto* table = shownTable(_page);
        QVERIFY(table);
        const QStringList first = {table->cell(0, 0), table->cell(0, 2), table->cell(0, 4), table->cell(0, 5),
                                   table->cell(0, 6), table->cell(0, 7)};
        QCOMPARE(first, (QStringList{"★星野", "1,650円", "－", "お受けする", "60分", "2"}));
        QCOMPARE(table->cell(1, 0), QStringLiteral("山田"));
        QCOMPARE(table->cell(1, 4), QStringLiteral("550円"));
        QCOMPARE(table->cell(2, 0), QStringLiteral("★森"));
        // findChild also finds hidden widgets, so an empty notice must create no widget at all.
        // Showing the same tab again below has to redraw it with the new text.
        QVERIFY(!_page->findChild<QWidget*>(QStringLiteral("feesNotice")));
        st._feesNotice = QStringLiteral("料金が変わります");
        st.showTab(3);
        spinEvents();
        QVERIFY(_page->findChild<QWidget*>(QStringLiteral("feesNotice")));
    }

    // The table has two columns: a row of three cells loses its last, and a row of one is filled
    // up with an empty text.
    void tableCells_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("more cells than columns") << QStringList{"a", "b", "c"} << QStringList{"a", "b"};
        QTest::newRow("fewer cells") << QStringList{"a"} << QStringList{"a", ""};
    }
    void tableCells()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, shown);
        qint64 tapped = -1;
        // The id function returns text, and the tap handler receives it as a number: "12" arrives
        // as 12. The start value of -1 shows that no tap has come.
        std::unique_ptr<QWidget> box(lesson_kit::table<QStringList>(
            [](const QStringList& row) { return row; }, {{"一", 50}, {"二", 60}}, QStringLiteral("なし"),
            [](const QStringList&) { return QStringLiteral("12"); }, [&](qint64 id) { tapped = id; }, {given}, 12));
        auto* table = box->findChild<lesson_kit::LessonTable*>();
        QCOMPARE((QStringList{table->cell(0, 0), table->cell(0, 1)}), shown);
        // 50 + 60 + 12 = 122. The added 12 isn't the last argument of table(), since the test
        // below passes none and expects the same addition.
        QCOMPARE(table->sizeHint().width(), 50 + 60 + 12);
        box->show();
        // Five pixels above the bottom edge lies in the last row, which here is the only one.
        const int y = table->sizeHint().height() - 5;
        QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(5, y));
        QCOMPARE(tapped, qint64(12));
    }

    // Each column keeps the width it is given however wide its texts (a date with its
    // weekday, a long name): the table's content is the sum of the widths plus 12.
    void tableColumnsKeepTheirWidths()
    {
        const QStringList row{QStringLiteral("12月10日(水)"), QStringLiteral("19:00"), QString(300, QChar(0x9577))};
        std::unique_ptr<QWidget> box(lesson_kit::table<QStringList>(
            [](const QStringList& r) { return r; }, {{"日", 60}, {"時刻", 66}, {"指導棋士", 130}}, QStringLiteral("なし"),
            [](const QStringList&) { return QStringLiteral("1"); }, [](qint64) {}, {row}, std::nullopt));
        auto* table = box->findChild<lesson_kit::LessonTable*>();
        // 60 + 66 + 130 + 12 = 268, although the last cell holds 300 characters. The cell text
        // checked next must stay whole too.
        QCOMPARE(table->sizeHint().width(), 60 + 66 + 130 + 12);
        QCOMPARE(table->cell(0, 0), row[0]);
    }
};

KORVANE_TEST(TestLessonScreen227)
#include "test_lesson_screen_227.moc"
