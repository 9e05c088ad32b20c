// A month of the lesson screen's reads: a member's 300 slots, next month's on the service's
// clock so that the service lists every one, and 300 reservations, read from their reply
// texts and every state decided (slot states, list lines, minute choices, the handicap
// flag; reservation states, lines, payments, refunds; the walk-in picks). In
// milliseconds, the best of seven runs: alone in memory, and through the client and the
// local service on the loopback. The goal is under 10 ms.
// Then the lesson screen (a member's, 980 x 760) given a month of 10,000 slot rows, the
// most a month holds, of 1,000 beside it, and of 10,000 with one integer beyond 64 bits
// in its last row, each in a process of its own with the service on a thread of its own:
// the longest turn of the program's loop (its thread's processor time between 5 ms
// heartbeats) from the month's reload until its table is shown, and the growth of the
// resident memory at its peak, as medians of five processes with the lowest and highest.

#include "bench_await.h"
#include "bench_best.h"
#include "bench_page_host.h"
#include "bench_service_thread.h"
#include "bench_turns.h"
#include "bench_wait.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "support/busy_answers.h"
#include "net/lesson/kv_lesson_client.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_screen_227.h"
#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_reserve_texts.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lesson_logic_227;

namespace {

constexpr int kRuns = 7;
constexpr int kMonthRows = 300;

std::size_t gMonthSink = 0;

// Fills the service: ten teachers with 30 slots each in the month `ym`, on its first 28
// days, and one member with a reservation in each slot, in every state. The service lists
// to a member only the slots it may book now: each is open with a place left.
void fillMonth(LessonBook& book, qint64 member, qint64 ym)
{
    for (int t = 0; t < 10; ++t) {
        const qint64 teacher = book.addResidentTeacher(QStringLiteral("先生%1").arg(t), QStringLiteral("七段"), {});
        for (int d = 0; d < kMonthRows / 10; ++d) {
            LessonBook::Slot s;
            s.pro = teacher;
            s.date = ym * 100 + 1 + d % 28;
            s.time = QStringLiteral("%1:%2").arg(10 + t, 2, 10, QLatin1Char('0')).arg(d < 28 ? "00" : "30");
            s.capacity = 1 + d % 4;
            s.used = std::min(d % 3, d % 4);
            s.done = d % 2;
            s.feeBase = 1650;
            s.feePer10 = 330;
            if (d % 2 == 0)
                s.feeComment = 550;
            s.handiDownForm = LessonBook::Slot::Form(d % 3);
            const qint64 slot = book.addSlot(s);
            LessonBook::Reserve r;
            r.slot = slot;
            r.member = member;
            r.status = 1 + (t * 30 + d) % 11;
            r.source = 1 + d % 2;
            r.amount = 2640;
            r.payMethod = 1 + d % 5;
            if (r.status == 4)
                r.movedTo = 3000 + d;
            book.addReserve(r);
        }
    }
}

// Everything the screens decide about the month's rows, on the day `day` of it.
void decide(const KvLessonAnswer& slotAnswer, const KvLessonAnswer& reserves, const QDateTime& now, qint64 day)
{
    const QList<Json> slotRows = slotAnswer.rows("slots");
    const QList<Json> reserveRows = reserves.rows("reserves");
    const bool settled = reserves.intOf("payout_ready") == 1;
    for (const Json& slot : slotRows) {
        gMonthSink += std::size_t(slotStatusText(slot, now).size() + lessonSlotLine(slot).size());
        gMonthSink += std::size_t(slotMinuteChoices(slot).size()) + lesson_handi_235::slotHandiDownOk(slot);
        gMonthSink += std::size_t(slotPer10Text(slot).size() + lessonDayText(_numOrNull(slot, "date")).size());
    }
    for (const Json& r : reserveRows) {
        gMonthSink += std::size_t(reserveStatusText(r).size() + lesson_screen_227::lessonReserveLine(r).size());
        gMonthSink += std::size_t(reservePayText(r).size() + lessonPayoutText(r, settled).size());
        gMonthSink += std::size_t(reserveCommentText(r).size()) + lesson_handi_235::lessonCanRefund(r);
    }
    for (qint64 teacher = LessonBook::kFirstResident; teacher < LessonBook::kFirstResident + 10; ++teacher) {
        gMonthSink += lesson_handi_235::lessonMyReserveWith(reserveRows, teacher, day).has_value();
        gMonthSink += lesson_handi_235::lessonSlotForWalkin(slotRows, teacher, day).has_value();
    }
}

// Milliseconds of one run of `body`, the best of seven.
template <class Body>
double bestMs(Body body)
{
    return benchBestMicroseconds(kRuns, 1, body) / 1000;
}

KvLessonAnswer answerOf(const Pending<KvLessonAnswer>& pending)
{
    return benchAwait(pending).value_or(KvLessonAnswer::failure());
}

// One screen case in this process, the service on a thread of its own: the longest turn,
// the growth and the rows shown.
int screenRun(int rows, bool bigInteger)
{
    BenchServiceThread service;
    if (!benchServiceUp(service, "bench_lesson_month"))
        return 1;
    ApiClient api(service.generalBase);
    std::optional<ApiUser> user;
    QObject context;
    api.login(QStringLiteral("花子"), QStringLiteral("x")).then(&context, [&](const ApiUser& u) { user = u; });
    if (!benchWait([&] { return user.has_value(); }, 10'000))
        return 1;
    KvLessonClient client(service.generalBase, user->wsToken.value_or(QString()));
    const KvLessonAnswer home = answerOf(client.home());
    KvNavigator navigator;
    benchShowOverBase(navigator, QSize(980, 760));
    auto* page = new LessonScreen227(&client, home.body());
    navigator.push(page);
    LessonScreen227State& st = page->state();
    if (!benchWait([&] { return !st._busy; }, 10'000))
        return 1;
    service.run([&] {
        service.service().faults().script(QStringLiteral("/api/lesson/slots"),
                                          Fault::answerWith(200, busy_answers::lessonMonth(rows, bigInteger)), -1);
    });
    benchWait([] { return false; }, 300);
    const auto tableRows = [page] {
        for (lesson_kit::LessonTable* t : page->findChildren<lesson_kit::LessonTable*>())
            if (t->isVisibleTo(page->window()))
                return t->rowCount();
        return -1;
    };
    BenchTurns turns;
    (void)st._reload();
    const bool shown = benchWait([&] { return !st._busy && tableRows() == rows; }, 60'000);
    benchWait([] { return false; }, 500);
    std::printf("%s %.1f %.1f %d\n", shown ? "shown" : "unshown", turns.longestMs(), turns.growthMb(), tableRows());
    return shown ? 0 : 1;
}

// The months of the screen cases.
struct ScreenCase {
    int rows;
    bool bigInteger;
    const char* what;
};
constexpr ScreenCase kScreenCases[] = {
    {1'000, false, "1,000 rows"},
    {10'000, false, "10,000 rows"},
    {10'000, true, "10,000 rows, one integer beyond 64 bits in its last row"},
};

// Every case in processes of their own, with their medians.
void screenAll(const QString& program)
{
    std::printf("the lesson screen given a month of slot rows (each in a process of its own; medians of 5):\n");
    for (const ScreenCase& c : kScreenCases) {
        std::vector<double> turns, growths;
        for (int run = 0; run < 5; ++run) {
            QProcess p;
            p.start(program, {QStringLiteral("screen"), QString::number(c.rows), QString::number(int(c.bigInteger))});
            p.waitForFinished(120'000);
            const QStringList words = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
            if (p.exitCode() != 0 || words.size() != 4)
                break;
            turns.push_back(words.at(1).toDouble());
            growths.push_back(words.at(2).toDouble());
        }
        if (turns.size() < 5) {
            std::printf("  %-56s failed\n", c.what);
            continue;
        }
        std::printf("  %-56s longest turn %6.1f ms (%.1f … %.1f); %+5.0f MB resident at the peak (%+.0f … %+.0f)\n",
                    c.what, benchMedian(turns), *std::min_element(turns.begin(), turns.end()),
                    *std::max_element(turns.begin(), turns.end()), benchMedian(growths),
                    *std::min_element(growths.begin(), growths.end()),
                    *std::max_element(growths.begin(), growths.end()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchOffscreen();
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "screen")
        return screenRun(QByteArray(argv[2]).toInt(), QByteArray(argv[3]) == "1");
    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0)) {
        std::printf("cannot listen\n");
        return 1;
    }
    ApiClient api(service.generalBase());
    std::optional<ApiUser> user;
    QObject context;
    api.login(QStringLiteral("花子"), QStringLiteral("x")).then(&context, [&](const ApiUser& u) { user = u; });
    if (!benchWait([&] { return user.has_value(); }, 10'000)) {
        std::printf("no login\n");
        return 1;
    }
    // Next month on the service's clock: every slot of it still takes entries.
    const QDateTime now = Clock::current().now();
    const QDate next = now.date().addMonths(1);
    const qint64 ym = next.year() * 100 + next.month();
    const qint64 day = ym * 100 + 15;
    fillMonth(service.lessons().book(), 1, ym);
    KvLessonClient client(service.generalBase(), user->wsToken.value_or(QString()));

    // The reply texts as the service sends them, read and decided in memory.
    const KvLessonAnswer slotAnswer = answerOf(client.slotsOf(ym));
    const KvLessonAnswer reserves = answerOf(client.reserves());
    const QByteArray slotsText = kvjson::dumpBytes(slotAnswer.body());
    const QByteArray reservesText = kvjson::dumpBytes(reserves.body());
    if (slotAnswer.rows("slots").size() != kMonthRows || reserves.rows("reserves").size() != kMonthRows) {
        std::fprintf(stderr, "bench_lesson_month: the service listed %lld slots and %lld reservations of %d each\n",
                     qlonglong(slotAnswer.rows("slots").size()), qlonglong(reserves.rows("reserves").size()),
                     kMonthRows);
        return 1;
    }
    std::printf("a month of %lld slots (%lld bytes) and %lld reservations (%lld bytes):\n",
                qlonglong(slotAnswer.rows("slots").size()), qlonglong(slotsText.size()),
                qlonglong(reserves.rows("reserves").size()), qlonglong(reservesText.size()));
    std::printf("  read and decided in memory:        %6.2f ms\n", bestMs([&] {
                    const KvLessonAnswer s(true, QString(), kvjson::parse(QByteArrayView(slotsText)));
                    const KvLessonAnswer r(true, QString(), kvjson::parse(QByteArrayView(reservesText)));
                    decide(s, r, now, day);
                }));
    std::printf("  decided alone:                     %6.2f ms\n",
                bestMs([&] { decide(slotAnswer, reserves, now, day); }));
    std::printf("  both requests on the loopback too: %6.2f ms\n", bestMs([&] {
                    const Pending<KvLessonAnswer> s = client.slotsOf(ym);
                    const Pending<KvLessonAnswer> r = client.reserves();
                    decide(answerOf(s), answerOf(r), now, day);
                }));
    std::printf("(%zu)\n", gMonthSink);
    screenAll(QCoreApplication::applicationFilePath());
    return 0;
}
