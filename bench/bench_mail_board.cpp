// The correspondence board while a turn is under way: the 19 × 19 board at 760 px
// repainted with a ghost stone that moves each frame, bare and with eight numbered items
// drawn by an overlay of the size the anticipation editor paints (bold numbers half a
// line apart wide, on the stones), the median of 200 frames; and the 1 s tick of the
// member's turn on a shown page (the state's tick, the side panel's cells taking their
// texts, and the paint that follows), the median of 50 seconds. Processor time, in ms.

#include "bench_time.h"
#include "net/mail/mail_game_screen_state.h"
#include "net/mail/mail_snapshot.h"
#include "ui/game/game_room_board.h"
#include "ui/mail/mail_game_screen.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {

constexpr int kBoardLines = 19;
constexpr int kBoardSide = 760;
constexpr int kBoardFrames = 200;
constexpr int kTickSeconds = 50;

int gBoardSink = 0;

QList<int> busyBoard()
{
    QList<int> board(kBoardLines * kBoardLines, 0);
    for (int i = 0; i < 200; ++i)
        board[(i * 7) % board.size()] = 1 + i % 2;
    return board;
}

double boardFrames(bool numbered)
{
    GameRoomBoard board;
    board.resize(kBoardSide, kBoardSide);
    GameRoomBoard::Scene scene;
    scene.view.lines = kBoardLines;
    scene.view.board = busyBoard();
    scene.ghostColor = 1;
    board.setScene(scene);
    if (numbered) {
        // Eight items on stones, as the editor numbers a line.
        QList<Pt> items;
        for (int i = 0; i < 8; ++i)
            items << Pt{(i * 7) % kBoardLines, (i * 7) / kBoardLines};
        GameRoomBoard::Overlay overlay;
        overlay.paint = [items](QPainter& painter, const GameRoomBoard& on) {
            const QRectF r = on.boardRect();
            const qreal pitch = r.width() * 0.88 / (kBoardLines - 1);
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(int(pitch * 0.5));
            painter.setFont(font);
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QPointF c = on.centreOf(items[i]);
                painter.setPen(i % 2 ? Qt::black : Qt::white);
                painter.drawText(QRectF(c.x() - pitch / 2, c.y() - pitch / 2, pitch, pitch), Qt::AlignCenter,
                                 QString::number(i + 1));
            }
        };
        board.setOverlay(overlay);
    }
    board.show();
    QApplication::processEvents();
    std::vector<double> ms;
    for (int f = 0; f < kBoardFrames; ++f) {
        scene.ghost = Pt{f % kBoardLines, 18 - (f / kBoardLines) % 3};
        scene.ghostOpacity = f % 2 ? 90 : 50;
        const qint64 before = benchThreadNs();
        board.setScene(scene);
        board.repaint();
        ms.push_back(double(benchThreadNs() - before) / 1e6);
    }
    if (board.paints() < kBoardFrames)
        std::abort();  // every frame must have painted the board
    gBoardSink += board.paints();
    return benchMedian(ms);
}

QByteArray turnReply()
{
    Json board = Json::array();
    for (const int stone : busyBoard())
        board.push_back(stone);
    const Json side{{"main", 259'200}, {"periods", 3}};
    const Json snapshot{{"size", kBoardLines},
                        {"komi", 6.5},
                        {"turn", 1},
                        {"moves", 200},
                        {"board", board},
                        {"status", "playing"},
                        {"captures", Json{{"1", 3}, {"2", 4}}},
                        {"clock", Json{{"black", side}, {"white", side}, {"consider_sec", 60}, {"time_method", "mochi"}}},
                        {"time", Json{{"black", 259'200}, {"white", 259'200}}}};
    return kvjson::dumpBytes(Json{{"ok", true}, {"snapshot", snapshot}});
}

double tickSeconds()
{
    ManualClock clock;
    MailGameArgs args;
    args.gameId = 7;
    args.myName = QStringLiteral("太郎");
    args.opponentName = QStringLiteral("次郎");
    args.roomKind = QStringLiteral("friendly");
    MailGameScreen page(args);
    page.resize(1200, 820);
    page.show();
    page.state().start();
    const std::optional<MailSnapshot> snapshot =
        MailSnapshot::fromJson(kvjson::parse(QByteArrayView(turnReply()))["snapshot"]);
    if (!snapshot || !page.state()._takeSnapshot(*snapshot) || !page.state().thinkClock().isRunning())
        std::abort();
    QApplication::processEvents();
    std::vector<double> ms;
    for (int i = 0; i < kTickSeconds; ++i) {
        clock.advance(900);
        QApplication::processEvents();
        const qint64 before = benchThreadNs();
        clock.advance(100);
        QApplication::processEvents();
        ms.push_back(double(benchThreadNs() - before) / 1e6);
    }
    gBoardSink += int(page.state().data().secondCounter);
    return benchMedian(ms);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double bare = boardFrames(false);
    const double numbered = boardFrames(true);
    const double tick = tickSeconds();
    std::printf("mail board, 19x19 at %d px with a ghost stone: median %.3f ms per frame\n", kBoardSide, bare);
    std::printf("mail board, the same with eight numbered items over it: median %.3f ms per frame\n", numbered);
    std::printf("mail board, the 1 s tick of a turn with its side-panel paint: median %.3f ms\n", tick);
    return gBoardSink == 0 ? 1 : 0;
}
