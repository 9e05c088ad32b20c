// A tap on the board of a local study of 250 moves on 19 lines, the board 760 px square: from the press
// reaching the board to the board repainted (the shown list, its board, the number map
// and the overlay). Each tap lands on a stone of the real game, so the taps pick ranges
// of move numbers that the board then writes. Prints the median and the 90th percentile.

#include "bench_wait.h"
#include "ui/frame/kv_navigator.h"
#include "ui/study/review_board_area.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 19;
constexpr int kMoves = 250;
constexpr int kTaps = 200;

// The point of the i-th move: every point once, in a scrambled order.
Pt benchPoint(int i)
{
    const int k = (i * 97) % (kSize * kSize);
    return Pt{k % kSize, k / kSize};
}

void benchPress(QWidget* widget, QPointF at, QEvent::Type type)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ReviewScreenArgs args;
    args.size = kSize;
    args.board = QList<int>(kSize * kSize, 0);
    args.uid = u"太郎"_s;
    for (int i = 0; i < kMoves; ++i)
        args.moves.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", benchPoint(i).x}, {"y", benchPoint(i).y}});
    KvNavigator navigator;
    // The wide body: the board area beside the 340 px column, at least 760 px each way.
    navigator.resize(1110, 820);
    navigator.push(new KvPage);
    auto* screen = new ReviewScreen(args);
    navigator.push(screen);
    navigator.show();
    if (!benchWait([&] { return !screen->loading(); }, 5000)) {
        std::fprintf(stderr, "the study did not load\n");
        return 1;
    }
    ReviewScreenState& state = screen->state();
    state._acquire();
    ReviewBoardArea* area = screen->boardArea();
    area->repaint();

    // Stones that still stand, to tap.
    const QList<int> board = state._sess.boardAt(state._seq());
    QList<Pt> stones;
    for (int i = 0; i < kMoves; ++i)
        if (board.value(benchPoint(i).x + kSize * benchPoint(i).y) != 0)
            stones.append(benchPoint(i));

    std::vector<double> ms;
    for (int t = 0; t < kTaps; ++t) {
        const QPointF at = area->centreOf(stones[(t * 37) % stones.size()]);
        QElapsedTimer timer;
        timer.start();
        benchPress(area, at, QEvent::MouseButtonPress);
        benchPress(area, at, QEvent::MouseButtonRelease);
        area->repaint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        QApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_review_board: tap to repainted board, %d moves, board %d px square: median %.3f ms, "
                "90th percentile %.3f ms over %d taps (%d numbers shown at the end)\n",
                kMoves, std::min(area->width(), area->height()), ms[ms.size() / 2], ms[ms.size() * 9 / 10], kTaps,
                int(area->scene().numbers.size()));
    return 0;
}
