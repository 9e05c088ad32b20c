// The mail room's designated-game dialog with 500 contacts and 200 received designations:
// the dialog built, opened over a 960×820 window and painted whole (offscreen); then one
// edit of the name field (the button and hint follow the name). In milliseconds of the UI
// thread's processor time and of the wall clock, over 15 runs after one warm-up: median
// and best. The goal is under 50 ms for the dialog.

#include "bench_time.h"
#include "net/mail/mail_anticipation_client.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/mail_designate_dialog.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kContacts = 500;
constexpr int kReceived = 200;
constexpr int kRuns = 15;

std::shared_ptr<DesignateBook> fullBook()
{
    auto book = std::make_shared<DesignateBook>();
    for (int i = 0; i < kContacts; ++i)
        book->contacts.append(Json{{"name", kvjson::fromQString(QStringLiteral("対局者%1").arg(i))},
                                   {"rank_label", i % 3 ? "三段" : "5級"},
                                   {"region", i % 2 ? "東京都" : ""}});
    for (int i = 0; i < kReceived; ++i)
        book->received.append(Json{{"designate_id", 1000 + i},
                                   {"opponent", kvjson::fromQString(QStringLiteral("申込者%1").arg(i))},
                                   {"opponent_profile", {{"rank_label", "初段"}}},
                                   {"conds", {{"size", 19}, {"time_method", "mochi"}}},
                                   {"my_turn", true},
                                   {"created_at", "2026-12-01 10:00:00"}});
    return book;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KvNavigator navigator;
    navigator.resize(960, 820);
    navigator.show();
    MailAnticipationClient client(QStringLiteral("http://127.0.0.1:9"));
    const std::shared_ptr<DesignateBook> book = fullBook();
    std::vector<double> cpu, wall, editCpu;
    qint64 sink = 0;
    for (int run = 0; run <= kRuns; ++run) {
        const qint64 cpuStart = benchThreadNs();
        QElapsedTimer timer;
        timer.start();
        auto* dialog = new DesignateDialog(&navigator, &client, QStringLiteral("太郎"), book,
                                           QStringLiteral("申込者0"));
        (void)dialog->open(&navigator);
        const QImage painted = navigator.grab().toImage();
        sink += painted.pixel(480, 410);
        // Looked at by hand: KORVANE_SHOTS=<folder> keeps the first picture.
        if (run == 0 && qEnvironmentVariableIsSet("KORVANE_SHOTS"))
            painted.save(qEnvironmentVariable("KORVANE_SHOTS") + QStringLiteral("/bench_mail_designate.png"));
        const double cpuMs = double(benchThreadNs() - cpuStart) / 1e6;
        const double wallMs = double(timer.nsecsElapsed()) / 1e6;
        const qint64 editStart = benchThreadNs();
        dialog->nameField()->setText(QStringLiteral("申込者199"));
        sink += navigator.grab().toImage().pixel(480, 410);
        const double editMs = double(benchThreadNs() - editStart) / 1e6;
        dialog->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (run > 0) {
            cpu.push_back(cpuMs);
            wall.push_back(wallMs);
            editCpu.push_back(editMs);
        }
    }
    std::printf("designated-game dialog, %d contacts and %d received, built to painted (ms): processor median %.2f"
                " best %.2f; wall median %.2f best %.2f; goal < 50. One edit of the name, repainted: processor"
                " median %.2f (sink %lld)\n",
                kContacts, kReceived, benchMedian(cpu), *std::min_element(cpu.begin(), cpu.end()), benchMedian(wall),
                *std::min_element(wall.begin(), wall.end()), benchMedian(editCpu), static_cast<long long>(sink));
    return 0;
}
