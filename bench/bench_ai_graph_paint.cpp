// Repaints the AI board's balance graph of a 300-move game 200 times at the right panel's
// width (350 × 96): 301 win rates and leads, worst and good moves, the position line.
// Prints the median time of one frame.

#include "ui/ai/ai_graph_painter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    constexpr int moves = 300, width = 350, height = 96, frames = 200;
    KvAiResult result;
    for (int t = 0; t <= moves; ++t) {
        result.graphWr.append(0.5 + 0.4 * ((t * 37) % 100 - 50) / 50.0);
        result.graphLead.append(((t * 13) % 400 - 200) / 10.0);
    }
    result.bad = {45, 112, 201, 240, 288};
    result.good = {30, 150, 170, 260, 299};

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
        image.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        QPainter canvas(&image);
        AiGraphPainter(result, f % 2 ? QStringLiteral("W") : QStringLiteral("B"), f % (moves + 1))
            .paint(canvas, QSizeF(width, height));
        canvas.end();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::printf("bench_ai_graph_paint: %d points at %d x %d px: median %.3f ms per frame over %d frames "
                "(first frame %.3f ms)\n",
                moves + 1, width, height, ms[ms.size() / 2], frames, first);
    if (argc > 1 && !image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
