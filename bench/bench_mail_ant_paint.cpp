// Repaints the correspondence board's 19 × 19 plain board at 760 px 200 times with a
// ghost stone and an anticipation line of eight numbered items over it (one selected).
// Prints the median time of one frame; with a file name, saves the last frame.

#include "ui/board/board_painter.h"
#include "ui/mail/ant_number_painter.h"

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
    QList<int> board(n * n, 0);
    // A game under way: sixty stones.
    for (int i = 0; i < 60; ++i)
        board[(i * 37) % (n * n)] = i % 2 + 1;
    AntNumberPainter numbers;
    numbers.size = n;
    numbers.selectedIndex = 2;
    for (int i = 0; i < 8; ++i) {
        const Pt p{9 + (i % 4), 9 + i / 4};
        board[p.x + n * p.y] = i % 2 == 0 ? 2 : 1;  // the opponent's predictions, the member's answers
        numbers.line.append(p);
    }
    numbers.board = board;
    BoardPainter plain(board, n);
    plain.ghost = Pt{3, 3};
    plain.ghostColor = 1;
    plain.ghostOpacity = 50;

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
        QElapsedTimer timer;
        timer.start();
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing);
        plain.paint(canvas, QSizeF(side, side));
        numbers.paint(canvas, QSizeF(side, side));
        canvas.end();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::printf("bench_mail_ant_paint: 19 x 19 at %d px with a ghost stone and 8 numbered items: median %.3f ms per "
                "frame over %d frames (first frame %.3f ms)\n",
                side, ms[ms.size() / 2], frames, first);
    if (argc > 1 && !image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
