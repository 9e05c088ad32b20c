// The lesson screen on a month of 300 slots and 300 bookings, shown in a window 980 x 760
// (offscreen) against the local service:
// - the month: from the four reload answers (slots, bookings, conditions, fees) to the
//   schedule tab rebuilt, laid out and painted, for a member and for the teacher of the
//   slots; the bookings tab of the same answers beside it. Goal under 50 ms.
// - the booking dialog over that month: from a choice of its time drop-down to the dialog
//   rebuilt, laid out and painted. Goal under 16 ms.
// Each figure is taken in milliseconds of the UI thread's processor time and of the wall
// clock, over many runs after a warm-up (bench_frame.h).

#include "bench_await.h"
#include "bench_frame.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/lesson/kv_lesson_client.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lesson/lesson_screen_227.h"
#include "util/async/clock.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_picks.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace {

constexpr int kMonthSlots = 300;
constexpr int kMonthRuns = 21;
constexpr int kDialogRuns = 61;

KvLessonAnswer answerOf(const Pending<KvLessonAnswer>& pending)
{
    return benchAwait(pending).value_or(KvLessonAnswer::failure());
}

std::optional<QString> tokenOf(LocalService& service, const QString& name)
{
    ApiClient api(service.generalBase());
    const std::optional<ApiUser> user = benchAwait(api.login(name, QStringLiteral("x")));
    return user ? user->wsToken : std::nullopt;
}

// The teacher's 300 slots of this month, eleven a day from 09:00, each booked once by the
// member: slots in every state, with and without commentary.
void fillMonth(LessonBook& book, qint64 teacher, qint64 member)
{
    const qint64 month = LessonBook::thisMonth();
    for (int i = 0; i < kMonthSlots; ++i) {
        LessonBook::Slot s;
        s.pro = teacher;
        s.date = month * 100 + 1 + i / 11;
        s.time = QStringLiteral("%1:00").arg(9 + i % 11, 2, 10, QLatin1Char('0'));
        s.capacity = 1 + i % 4;
        s.used = std::min<qint64>(1, s.capacity);
        s.status = i % 7 == 0 ? 2 : i % 13 == 0 ? 3 : 1;
        s.feeBase = 1650;
        s.feePer10 = 330;
        if (i % 2 == 0)
            s.feeComment = 550;
        const qint64 slot = book.addSlot(s);
        LessonBook::Reserve r;
        r.slot = slot;
        r.member = member;
        r.minutes = 30 + 10 * (i % 4);
        r.withComment = i % 2 == 0;
        r.status = 1 + i % 11;
        r.amount = 2640;
        book.addReserve(r);
    }
}

QPushButton* buttonOf(QWidget* page, const QString& label)
{
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == label && b->isVisibleTo(page->window()))
            return b;
    return nullptr;
}

// One user's lesson screen on the month, its first reload over.
struct Screen {
    std::unique_ptr<KvLessonClient> client;
    std::unique_ptr<KvNavigator> navigator;
    LessonScreen227* page = nullptr;
    QList<KvLessonAnswer> answers;

    bool open(LocalService& service, const QString& token, LessonCardPage cardPage = {})
    {
        client = std::make_unique<KvLessonClient>(service.generalBase(), token);
        const KvLessonAnswer home = answerOf(client->home());
        if (!home.ok())
            return false;
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(980, 760);
        navigator->push(new KvPage);
        navigator->show();
        page = new LessonScreen227(client.get(), home.body(), std::move(cardPage));
        navigator->push(page);
        LessonScreen227State& st = page->state();
        if (!benchWait([&] { return !st._busy && !st._slots.isEmpty(); }, 10'000))
            return false;
        answers = {answerOf(client->slotsOf(st._ym)), answerOf(client->reserves()), answerOf(client->conditions()),
                   answerOf(client->fees())};
        benchSettleFrame();
        return true;
    }
    // The last step of a reload: its answers merged and the screen redrawn.
    void reloaded()
    {
        LessonScreen227State& st = page->state();
        st.mergeReload(answers.at(0), answers.at(1), answers.at(2), answers.at(3));
        st._changed();
    }
    ~Screen()
    {
        navigator.reset();
        benchSettleFrame();
    }
};

void monthFigures(Screen& screen, const char* who)
{
    LessonScreen227State& st = screen.page->state();
    std::printf(" %s: %lld slots, %lld bookings\n", who, qlonglong(st._slots.size()), qlonglong(st._reserves.size()));
    QWidget* page = screen.page;
    BenchFrames::time(kMonthRuns, [&](int) { screen.reloaded(); }, page).print("schedule tab, answers to painted:", 50);
    st.showTab(1);
    benchSettleFrame();
    BenchFrames::time(kMonthRuns, [&](int) { screen.reloaded(); }, page).print("bookings tab, answers to painted:", 50);
    st.showTab(0);
    benchSettleFrame();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const std::optional<QString> memberToken = tokenOf(service, QStringLiteral("花子"));
    const std::optional<QString> teacherToken = tokenOf(service, QStringLiteral("山田"));
    if (!memberToken || !teacherToken) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    const qint64 member = service.members().named(QStringLiteral("花子"))->id;
    const qint64 teacher = service.members().named(QStringLiteral("山田"))->id;
    LessonBook& book = service.lessons().book();
    book.makeTeacher(teacher, QStringLiteral("山田"), LessonBook::Terms{});
    book.user(teacher, QStringLiteral("山田")).termsSaved = true;
    fillMonth(book, teacher, member);

    std::printf("bench_lesson_schedule: lesson screen 980 x 760 on a month of %d slots and %d bookings\n", kMonthSlots,
                kMonthSlots);
    {
        Screen screen;
        // The card page answers nothing, so the booking dialog keeps its card button.
        const LessonCardPage noPage = [] { return Pending<std::optional<Json>>::resolved(std::nullopt); };
        if (!screen.open(service, *memberToken, noPage)) {
            std::fprintf(stderr, "the member's month did not load\n");
            return 1;
        }
        monthFigures(screen, "member");

        // The booking dialog of the first slot that can be booked, over the month.
        LessonScreen227State& st = screen.page->state();
        const QDateTime now = Clock::current().now();
        for (const Json& slot : st._slots)
            if (lesson_screen_227::lessonCanReserve(slot, now)) {
                st.tapSlot(lesson_screen_227::lessonNum(slot, "slot_id"));
                break;
            }
        benchSettleFrame();
        QPushButton* apply = buttonOf(screen.page, QStringLiteral("申し込む"));
        if (!apply || !apply->isEnabled()) {
            std::fprintf(stderr, "no slot to book\n");
            return 1;
        }
        apply->click();
        benchSettleFrame();
        QWidget* dialog = screen.page->window()->findChild<QWidget*>(QStringLiteral("reserveDialog"));
        if (!dialog || !st._dialogRepaint) {
            std::fprintf(stderr, "no booking dialog\n");
            return 1;
        }
        // Each run picks another time, so the total and its breakdown change.
        const auto choose = [dialog](int run) {
            for (QComboBox* box : dialog->findChildren<QComboBox*>())
                if (box->isVisibleTo(dialog)) {
                    const int index = run % box->count();
                    box->setCurrentIndex(index);
                    emit box->activated(index);
                    return;
                }
        };
        BenchFrames::time(kDialogRuns, choose, dialog).print("booking dialog, a choice to painted:", 16);
    }
    {
        Screen screen;
        if (!screen.open(service, *teacherToken)) {
            std::fprintf(stderr, "the teacher's month did not load\n");
            return 1;
        }
        monthFigures(screen, "teacher");
    }
    return 0;
}
