// Time the lobby's chat panel takes with a long chat, shown in a 1100 × 800 window with
// the repaint included, for chats of 10,000 and 100,000 lines: the lines arrive one by one (the time of each of the last 500
// is measured: the line taken in, laid out, the list scrolled to it and painted), then the
// window is made narrower and wider again, the list laid out with every height known, the
// type size changed, the tab switched to and fro, and the whole chat saved. Prints elapsed
// time and the processor time of the program's thread.

#include "net/lobby/chat_event.h"
#include "ui/chat/chat_line_view.h"
#include "ui/chat/chat_panel.h"
#include "ui/frame/kv_theme.h"
#include "util/chat/chat_font_349.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kBenchMeasured = 500;

// Counts only while this thread runs: waiting, and work done by other threads, shows up in the
// wall time alone.
double benchCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

struct BenchTime {
    double wallMs;
    double cpuMs;
};

// The processor clock is read first and last, around the wall timer, so its figure also holds the
// small cost of starting and reading that timer.
BenchTime benchTimed(const std::function<void()>& work)
{
    QElapsedTimer wall;
    const double cpu = benchCpuMs();
    wall.start();
    work();
    return {double(wall.nsecsElapsed()) / 1e6, benchCpuMs() - cpu};
}

// Pending events, such as a resize or a layout request, are handled first; repaint() then paints
// at once instead of queuing a paint, so the painting falls inside the caller's timing.
void benchSettle(QWidget* window)
{
    QCoreApplication::processEvents();
    window->repaint();
}

// The line depends on n alone, so every run gets the same chat. The uids run from u0 to u36 and
// never match the panel's own u999.
ChatEvent benchLine(int n)
{
    static const char* const names[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤"};
    ChatEvent e;
    e.kind = QStringLiteral("chat");
    e.name = QString::fromUtf8(names[n % 5]) + QString::number(n % 37);
    e.text = n % 7 == 0 ? QStringLiteral("長めの発言です。対局の感想などを書くと、このように一行に収まらず折り返して表示されます。%1")
                              .arg(n)
                        : QStringLiteral("よろしくお願いします %1").arg(n);
    e.scope = n % 50 == 0 ? QStringLiteral("designate") : QStringLiteral("all");
    e.uid = QStringLiteral("u") + QString::number(n % 37);
    return e;
}

// Wall and processor times are sorted separately, so the two figures printed side by side may come
// from different runs. `times` must hold at least one entry.
void benchReport(const char* what, std::vector<BenchTime> times)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const BenchTime& t : times) {
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    // The index is cut to a whole number and held to the last entry: of 500 values p90 is number
    // 450 counting from 0, of 6 values it is number 5, the largest.
    const auto at = [](const std::vector<double>& v, double q) { return v[std::min(v.size() - 1, size_t(q * v.size()))]; };
    std::printf("%-44s median %7.2f ms (cpu %7.2f)   p90 %7.2f ms (cpu %7.2f)   max %7.2f ms\n", what, at(wall, 0.5),
                at(cpu, 0.5), at(wall, 0.9), at(cpu, 0.9), wall.back());
}

void benchChat(int lineCount)
{
    QWidget window;
    window.resize(1100, 800);
    auto* column = new QVBoxLayout(&window);
    auto* panel = new ChatPanel;
    ChatPanelArgs args;
    args.myName = QStringLiteral("太郎");
    args.myUid = QStringLiteral("u999");
    args.room = QStringLiteral("公式対局室");
    panel->setArgs(args);
    column->addWidget(panel);
    window.show();
    // The first showing and painting of the window is done here, so that no measured line pays for
    // it.
    benchSettle(&window);

    std::vector<BenchTime> appends;
    for (int n = 0; n < lineCount; ++n) {
        // With 10,000 lines, these are n = 9,500 to 9,999.
        const bool measured = n >= lineCount - kBenchMeasured;
        const BenchTime t = benchTimed([&] {
            panel->incoming(benchLine(n));
            if (measured) {
                panel->shownList()->scrollToBottom();
                benchSettle(&window);
            }
        });
        if (measured)
            appends.push_back(t);
        // Works off what the unmeasured lines left pending, which would otherwise be charged to
        // the first measured one.
        if (n == lineCount - kBenchMeasured - 1)
            benchSettle(&window);
    }
    panel->chooseTab(false);
    benchSettle(&window);
    std::printf("%d lines kept, %lld in the room's tab\n", int(panel->entries().size()),
                qlonglong(panel->rowsOf(false).size()));
    benchReport("one more line (laid out, scrolled, painted)", appends);

    std::vector<BenchTime> widths;
    for (int i = 0; i < 6; ++i)
        widths.push_back(benchTimed([&] {
            // Starting from 1100, the width goes to 900 first, so each run really changes it and
            // the last leaves it at 1100.
            window.resize(i % 2 ? 1100 : 900, 800);
            benchSettle(&window);
            panel->shownList()->scrollToBottom();
            benchSettle(&window);
        }));
    benchReport("new width (lines that wrap laid out again)", widths);

    std::vector<BenchTime> relayouts;
    for (int i = 0; i < 6; ++i)
        relayouts.push_back(benchTimed([&] {
            // Nothing is settled here, so the figure covers the layout call without a repaint.
            panel->shownList()->doItemsLayout();
        }));
    benchReport("layout again, heights known", relayouts);

    std::vector<BenchTime> sizes;
    for (int i = 0; i < 6; ++i)
        sizes.push_back(benchTimed([&] {
            // The size is global and stays at 12 after the last run, so the next chat starts with
            // it.
            chat_font_349::gChatFont349().setValue(i % 2 ? 12 : 15);
            benchSettle(&window);
        }));
    benchReport("new type size (every line measured again)", sizes);

    std::vector<BenchTime> tabs;
    for (int i = 0; i < 20; ++i)
        tabs.push_back(benchTimed([&] {
            // The room's tab (false) was chosen above, so starting with true makes every run a
            // real switch.
            panel->chooseTab(i % 2 == 0);
            benchSettle(&window);
        }));
    benchReport("tab switched", tabs);

    std::vector<BenchTime> saves;
    for (int i = 0; i < 5; ++i)
        saves.push_back(benchTimed([&] { panel->onFunc(QStringLiteral("save")); }));
    benchReport("save every line to the clipboard", saves);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv_theme::apply();
    for (const int lines : {10'000, 100'000}) {
        benchChat(lines);
        // Shows the first chat's figures before the longer one starts, even when the output goes
        // to a pipe or a file.
        std::fflush(stdout);
    }
    return 0;
}
