// Paints the study overlay of a full 19 × 19 board at 760 px 200 times: 361 move numbers
// (the last hundreds printed smaller), a mark of every kind on a third of the points, red
// selections and the range rectangle. Prints the median time of one frame.

#include "ui/study/kt_overlay_painter.h"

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

    constexpr int n = 19, side = 760, frames = 200;
    const QStringList kinds = {QStringLiteral("CR"), QStringLiteral("SQ"), QStringLiteral("TR"), QStringLiteral("MA"),
                               QStringLiteral("ST"), QStringLiteral("SH"), QStringLiteral("LB")};
    KtOverlayPainter overlay;
    overlay.size = n;
    overlay.board = QList<int>(n * n, 0);
    int marks = 0;
    for (int i = 0; i < n * n; ++i) {
        overlay.board[i] = i % 2 + 1;
        overlay.numbers[i] = i + 1;
        if (i % 3 == 0) {
            overlay.marks[i] = KtMark{kinds[marks % kinds.size()], QStringLiteral("A")};
            ++marks;
        }
        if (i % 10 == 0) {
            overlay.redNumbers.insert(i);
            overlay.redMarks.insert(i);
        }
    }
    overlay.rect = {2, 2, 8, 6};

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
        image.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        QPainter canvas(&image);
        overlay.paint(canvas, QSizeF(side, side));
        canvas.end();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::printf("bench_overlay_paint: %d numbers, %d marks at %d px: median %.3f ms per frame over %d frames "
                "(first frame %.3f ms)\n",
                int(overlay.numbers.size()), marks, side, ms[ms.size() / 2], frames, first);
    if (argc > 1 && !image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
