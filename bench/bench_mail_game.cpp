// The correspondence board: a 300-move 19 × 19 game reopened with a queued row of five
// 8-point lines, from the snapshot's reply text to the page's first paint (the best of
// seven runs, a fresh page each run, offscreen at 760 × 620), in milliseconds; and the
// processor time of one idle second of the member's turn (ten 100 ms ticks and the 1 s
// tick, the page repainting on each change), in milliseconds, the median of 50 seconds.

#include "bench_best.h"
#include "bench_mail_reply.h"
#include "bench_time.h"
#include "net/mail/mail_game_screen_state.h"
#include "net/mail/mail_snapshot.h"
#include "ui/mail/mail_game_screen.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr int kSize = 19;
constexpr int kMoves = 300;
constexpr int kIdleSeconds = 50;

std::size_t gGameSink = 0;

// Five lines of eight points on the empty lower rows, each with its own first prediction.
MailMoveDraft queuedRow()
{
    MailLines lines;
    for (int line = 0; line < 5; ++line) {
        QList<Pt> points;
        for (int i = 0; i < 8; ++i)
            points << Pt{line * 3 + i % 3, 18 - i / 3};
        lines << points;
    }
    return MailMoveDraft{7, 1, 18, 18, 30, false, false, lines, QStringLiteral("次郎")};
}

MailGameArgs gameArgs()
{
    MailGameArgs args;
    args.gameId = 7;
    args.myName = QStringLiteral("太郎");
    args.opponentName = QStringLiteral("次郎");
    args.roomKind = QStringLiteral("friendly");
    return args;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray reply = benchMailReply(kSize, kMoves, benchMailBoard(kSize, kMoves), "playing");

    const double paintUs = benchBestMicroseconds(kRuns, 1, [&] {
        MailGameArgs args = gameArgs();
        args.draft = queuedRow();
        MailGameScreen page(args);
        page.resize(760, 620);
        page.state().start();
        const Json parsed = kvjson::parse(QByteArrayView(reply));
        const std::optional<MailSnapshot> snapshot = MailSnapshot::fromJson(parsed["snapshot"]);
        if (!snapshot || !page.state()._takeSnapshot(*snapshot) || !page.state().data().pendingLines
            || page.state().data().pendingLines->size() != 5)
            std::abort();
        gGameSink += std::size_t(page.grab().width());
    });

    ManualClock clock;
    MailGameScreen page(gameArgs());
    page.resize(760, 620);
    page.state().start();
    const std::optional<MailSnapshot> snapshot =
        MailSnapshot::fromJson(kvjson::parse(QByteArrayView(reply))["snapshot"]);
    if (!snapshot || !page.state()._takeSnapshot(*snapshot) || !page.state().thinkClock().isRunning())
        std::abort();
    std::vector<double> seconds;
    for (int i = 0; i < kIdleSeconds; ++i) {
        const qint64 before = benchThreadNs();
        clock.advance(1000);
        seconds.push_back(double(benchThreadNs() - before) / 1e6);
    }
    gGameSink += std::size_t(page.state().data().secondCounter);

    std::printf("mail board, 300-move 19x19 snapshot with five queued lines to first paint: %.2f ms\n",
                paintUs / 1000);
    std::printf("mail board, one idle second of the turn (10 x 100 ms + 1 s tick), processor time: %.3f ms\n",
                benchMedian(seconds));
    return gGameSink == 0 ? 1 : 0;
}
