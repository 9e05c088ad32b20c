// Steps the replay screen with ">" through a 300-move 19 × 19 record on a page 760 px
// wide: each step recomputes the position from the start and repaints the page at once.
// Prints the median and the slowest step, with move numbers off and on.

#include "ui/frame/kv_navigator.h"
#include "ui/replay/replay_screen.h"
#include "ui/replay/replay_screen_state.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int n = 19, count = 300, width = 760;
    QList<Json> moves;
    for (int i = 0; i < count; ++i) {
        // Spread over the board with a stride, so stones meet, take and are retaken.
        const int p = (i * 7) % (n * n);
        moves.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", p % n}, {"y", p / n}});
    }
    for (const bool numbers : {false, true}) {
        KvNavigator navigator;
        navigator.resize(width, 900);
        ReplayScreenArgs args;
        args.size = n;
        args.moves = moves;
        args.title = QStringLiteral("公式対局室");
        auto* screen = new ReplayScreen(args);
        navigator.push(screen);
        navigator.show();
        app.processEvents();
        screen->state()._showNumbers = numbers;
        screen->state()._go(0);
        navigator.repaint();
        std::vector<double> ms;
        for (int step = 0; step < count; ++step) {
            QElapsedTimer timer;
            timer.start();
            screen->state()._go(screen->state()._cursor + 1);
            navigator.repaint();
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("bench_replay_step: %d steps of \">\" at %d px, numbers %s: median %.3f ms, slowest %.3f ms\n",
                    count, width, numbers ? "on" : "off", ms[ms.size() / 2], ms.back());
    }
    return 0;
}
