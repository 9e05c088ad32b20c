// Paints a busy 19 × 19 position on the plain board 200 times at 760 px and prints the
// median time of one frame. With a file name as argument it also saves the last frame.

#include "ui/board/board_painter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    constexpr int n = 19, side = 760, frames = 200, stones = 200, marks = 40;
    BoardPainter painter(QList<int>(n * n, 0), n);
    std::mt19937 random(20261028);
    std::vector<int> points(n * n);
    for (int i = 0; i < n * n; ++i)
        points[i] = i;
    std::shuffle(points.begin(), points.end(), random);
    for (int k = 0; k < stones; ++k)
        painter.board[points[k]] = k % 2 + 1;
    for (int k = 0; k < marks; ++k) {
        QSet<int>& set = k % 4 == 0 ? painter.inserted : k % 4 == 1 ? painter.seki : painter.dead;
        set.insert(points[k]);
    }
    painter.lastIndex = points[stones - 1];

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
        QElapsedTimer timer;
        timer.start();
        QPainter canvas(&image);
        painter.paint(canvas, QSizeF(side, side));
        canvas.end();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double first = ms.front();  // renders the wood and the pieces once
    std::sort(ms.begin(), ms.end());
    std::printf("bench_board_paint: %d stones, %d marks at %d px: median %.3f ms per frame over %d frames "
                "(first frame %.3f ms)\n",
                stones, marks, side, ms[ms.size() / 2], frames, first);
    if (argc > 1 && !image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
