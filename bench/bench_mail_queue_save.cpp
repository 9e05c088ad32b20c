// One keystroke in the mail room's compose panel with 200 rows queued: the edit asks for
// a save, the 900 ms wait runs out, and the save builds the queue payload and compares it
// with the one saved last (equal here, so nothing goes out). Microseconds a keystroke,
// the best of seven rounds of 200 keystrokes; and the same after a row was replaced, when
// the rows' part of the document is written anew.

#include "bench_best.h"
#include "bench_wait.h"
#include "localservice/local_service.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "util/async/manual_clock.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kQueued = 200;
constexpr int kRounds = 7;
constexpr int kKeys = 200;

MailQueueItem benchRow(int i)
{
    if (i % 2)
        return mail_room_screen::queueItem(
            MailDraft{QStringLiteral("会員%1").arg(i % 40), QStringLiteral("第%1手のご挨拶").arg(i),
                      QStringLiteral("よろしくお願いいたします。次の一手を打ちました。\nご検討ください。").repeated(4), i % 3 ? 500 + i : 0});
    MailLines lines;
    for (int l = 0; l < 8; ++l) {
        QList<Pt> line;
        for (int p = 0; p < 8; ++p)
            line.append(Pt{(l + p) % 19, (l * 3 + p) % 19});
        lines.append(line);
    }
    return mail_room_screen::queueItem(
        MailMoveDraft{500 + i, 1 + i % 2, i % 19, (i * 7) % 19, 30, false, false, lines, QStringLiteral("会員%1").arg(i % 40)});
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ManualClock clock;
    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0))
        return 1;
    MailAnticipationClient client(service.mailBase());
    bool in = false;
    client.login(QStringLiteral("太郎"), QStringLiteral("pw")).onDone(&app, [&](const Outcome<MailMember>&) { in = true; });
    if (!benchWait([&] { return in; }, 5000))
        return 1;
    MailRoomState state(&client, QStringLiteral("太郎"), QStringLiteral("自由メール対局"),
                        {QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")});
    state.initState();
    bool loaded = false;
    state.startLoading().onDone(&app, [&](const Outcome<std::monostate>&) { loaded = true; });
    if (!benchWait([&] { return loaded && state._queueLoaded; }, 5000))
        return 1;
    for (int i = 0; i < kQueued; ++i)
        state._queue.append(benchRow(i));
    state.setComposeBody(QStringLiteral("下書きの本文です。").repeated(20));
    bool saved = false;
    state._saveQueueNow().onDone(&app, [&](const Outcome<std::monostate>&) { saved = true; });
    if (!benchWait([&] { return saved; }, 5000))
        return 1;
    const auto rev = [&] { return service.mailQueue().stored(QStringLiteral("太郎")).value("rev", qint64(0)); };
    // The title itself is one change, saved once before the keys are timed.
    const QString title = QStringLiteral("お返事");
    const qint64 first = rev() + 1;
    state.setComposeTitle(title);
    clock.advance(900);
    if (!benchWait([&] { return rev() == first; }, 5000))
        return 1;
    const double us = benchBestMicroseconds(kRounds, kKeys, [&] {
        state.setComposeTitle(title);
        clock.advance(900);
    });
    // A row replaced by an equal new one: the rows' text is written again, and still
    // found equal, so nothing goes out either.
    int swapped = 0;
    const double rowsUs = benchBestMicroseconds(kRounds, kKeys / 4, [&] {
        const int at = swapped++ % kQueued;
        state._queue[at] = mail_room_screen::queueItem(MailQueueValue(*state._queue.at(at)));
        state.setComposeTitle(title);
        clock.advance(900);
    });
    QCoreApplication::processEvents();
    std::printf("mail queue save, %d rows: %.1f us a keystroke (goal under 2000 us); %.1f us when the rows are written "
                "again; saves during the keys: %lld\n",
                kQueued, us, rowsUs, static_cast<long long>(rev() - first));
    return 0;
}
