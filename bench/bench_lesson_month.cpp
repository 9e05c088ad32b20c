// A month of the lesson screen's reads: 300 slots and 300 reservations read from their
// reply texts and every state decided (slot states, list lines, minute choices, the
// handicap flag; reservation states, lines, payments, refunds; the walk-in picks). In
// milliseconds, the best of seven runs: alone in memory, and through the client and the
// local service on the loopback. The goal is under 10 ms.

#include "bench_await.h"
#include "bench_best.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/lesson/kv_lesson_client.h"
#include "util/json/json.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_reserve_texts.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QCoreApplication>

#include <cstdio>

using namespace lesson_logic_227;

namespace {

constexpr int kRuns = 7;
constexpr int kMonthRows = 300;

std::size_t gMonthSink = 0;

// Fills the service: ten teachers with 30 slots each in October 2026, and one member
// with a reservation in each slot, in every state.
void fillMonth(LessonBook& book, qint64 member)
{
    for (int t = 0; t < 10; ++t) {
        const qint64 teacher = book.addResidentTeacher(QStringLiteral("先生%1").arg(t), QStringLiteral("七段"), {});
        for (int d = 0; d < kMonthRows / 10; ++d) {
            LessonBook::Slot s;
            s.pro = teacher;
            s.date = 20261001 + d;
            s.time = QStringLiteral("%1:00").arg(10 + t, 2, 10, QLatin1Char('0'));
            s.capacity = 1 + d % 4;
            s.used = d % 3;
            s.done = d % 2;
            s.status = 1 + d % 3;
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

// Everything the screens decide about the month's rows.
void decide(const KvLessonAnswer& slotAnswer, const KvLessonAnswer& reserves, const QDateTime& now)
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
        gMonthSink += lesson_handi_235::lessonMyReserveWith(reserveRows, teacher, 20261015).has_value();
        gMonthSink += lesson_handi_235::lessonSlotForWalkin(slotRows, teacher, 20261015).has_value();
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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    fillMonth(service.lessons().book(), 1);
    KvLessonClient client(service.generalBase(), user->wsToken.value_or(QString()));
    const QDateTime now(QDate(2026, 10, 15), QTime(12, 0));

    // The reply texts as the service sends them, read and decided in memory.
    const KvLessonAnswer slotAnswer = answerOf(client.slotsOf(202610));
    const KvLessonAnswer reserves = answerOf(client.reserves());
    const QByteArray slotsText = kvjson::dumpBytes(slotAnswer.body());
    const QByteArray reservesText = kvjson::dumpBytes(reserves.body());
    std::printf("a month of %lld slots (%lld bytes) and %lld reservations (%lld bytes):\n",
                qlonglong(slotAnswer.rows("slots").size()), qlonglong(slotsText.size()),
                qlonglong(reserves.rows("reserves").size()), qlonglong(reservesText.size()));
    std::printf("  read and decided in memory:        %6.2f ms\n", bestMs([&] {
                    const KvLessonAnswer s(true, QString(), kvjson::parse(QByteArrayView(slotsText)));
                    const KvLessonAnswer r(true, QString(), kvjson::parse(QByteArrayView(reservesText)));
                    decide(s, r, now);
                }));
    std::printf("  decided alone:                     %6.2f ms\n",
                bestMs([&] { decide(slotAnswer, reserves, now); }));
    std::printf("  both requests on the loopback too: %6.2f ms\n", bestMs([&] {
                    const Pending<KvLessonAnswer> s = client.slotsOf(202610);
                    const Pending<KvLessonAnswer> r = client.reserves();
                    decide(answerOf(s), answerOf(r), now);
                }));
    std::printf("(%zu)\n", gMonthSink);
    return 0;
}
