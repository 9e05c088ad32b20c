// The study screen (検討画面) as a busy room drives it, on the page itself (offscreen, a
// navigator of 1100 × 760), against a study room played by a peer on a thread of its own:
//   switch   switching the shown reference line (系図 tab shown), studies of 5,100, 15,900
//            and 48,300 nodes (a 300-move game and 400, 1,300 and 4,000 lines of 12 moves);
//   join     the room's "joined" answer of those studies, from the frame sent to the page
//            painted;
//   chain    chains of 100, 200 and 400 reference lines, each hung on the last, arriving as
//            events one after another: the time of each from its frame to the page painted,
//            and the memory they take;
//   snapshot one snapshot of 4,000 lines of one move each, chained and flat;
//   burst    200,000 small events (marks, talk lines, edit-right signals) in 10 s: the
//            longest turn of the page's thread, read by a 5 ms heartbeat;
//   memory   the resident memory before opening a 48,300-node study, with it open, after
//            closing it, and after giving the allocator's free pages back.
// Without an argument every part runs, each in a process of its own. Medians come with
// their spread (the lowest and highest run); the order of growth between two sizes is
// log(time ratio) / log(size ratio).

#include "bench_rss.h"
#include "bench_wait.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "ui/study/review_tabs.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 19;
constexpr int kGameMoves = 300;
constexpr int kLineMoves = 12;
constexpr int kCapMs = 120'000;

// ---- the studies ----

Json sbMove(int colour, int point)
{
    return Json::array({colour == 1 ? "B" : "W", point % kSize, point / kSize});
}

Json sbGameMoves()
{
    Json moves = Json::array();
    for (int i = 0; i < kGameMoves; ++i)
        moves.push_back(sbMove(i % 2 + 1, (i * 37 + 11) % (kSize * kSize)));
    return moves;
}

// A 300-move game with `lines` reference lines of 12 moves: three in four hang on the
// game, the others on an earlier line; each line has a comment, 100 moves of the game
// have comments and 100 positions carry marks.
Json sbStudy(int lines)
{
    QRandomGenerator random(20261028);
    Json nodes = Json::array();
    for (int i = 1; i <= lines; ++i) {
        Json own = Json::array();
        for (int m = 0; m < kLineMoves; ++m)
            own.push_back(sbMove(m % 2 + 1, random.bounded(kSize * kSize)));
        const bool onGame = i <= 10 || random.bounded(4) != 0;
        const std::string parent = onGame ? "R" : "v" + std::to_string(random.bounded(1, i));
        nodes.push_back(Json{{"id", "v" + std::to_string(i)}, {"parent", parent}, {"moves", own},
                             {"from_move", onGame ? random.bounded(kGameMoves) : random.bounded(kLineMoves)},
                             {"comment", "参考図の説明"}});
    }
    Json comments = Json::object();
    for (int n = 1; n <= 100; ++n)
        comments[std::to_string(n * 3)] = "この手について";
    Json positions = Json::object();
    for (int n = 0; n < 100; ++n) {
        Json marks = Json::object();
        for (int k = 0; k < 6; ++k)
            marks[std::to_string((n + k) % kSize) + "," + std::to_string(k * 3)] = Json{{"t", "TR"}};
        positions["R:" + std::to_string(n * 3)] = Json{{"symbols", marks}};
    }
    return Json{{"game", {{"size", kSize}, {"moves", sbGameMoves()}}},
                {"comments", comments},
                {"ref_tree", {{"nodes", nodes}}},
                {"symbols", {{"pos", positions}}},
                {"view", {{"by", "花子"}, {"theme", "v1"}, {"cursor", 0}}}};
}

// `lines` reference lines of one move each, every one hung on the last (chained) or all
// on the game (flat).
Json sbOneMoveLines(int lines, bool chained)
{
    Json nodes = Json::array();
    for (int i = 1; i <= lines; ++i) {
        const std::string parent = chained && i > 1 ? "v" + std::to_string(i - 1) : "R";
        nodes.push_back(Json{{"id", "v" + std::to_string(i)}, {"parent", parent},
                             {"moves", Json::array({sbMove(i % 2 + 1, i % (kSize * kSize))})}});
    }
    return Json{{"game", {{"size", kSize}, {"moves", Json::array()}}}, {"ref_tree", {{"nodes", nodes}}}};
}

QString sbJoined(const Json& snapshot)
{
    return QString::fromUtf8(kvjson::dumpBytes(
        Json{{"type", "joined"}, {"role", "join"}, {"snapshot", snapshot},
             {"members", Json::array({Json{{"name", "花子"}}, Json{{"name", "太郎"}}})}}));
}

// ---- the room ----

// A study room of one member beside the page's, on its own thread: it answers the page's
// join with the snapshot it holds and sends the frames it is handed, at once or spread
// over a time.
class SbRoom : public QObject {
public:
    SbRoom()
    {
        _thread.start();
        moveToThread(&_thread);
        run([this] {
            _server = new QWebSocketServer(u"bench"_s, QWebSocketServer::NonSecureMode, this);
            _server->listen(QHostAddress::LocalHost, 0);
            QObject::connect(_server, &QWebSocketServer::newConnection, this, [this] {
                QWebSocket* peer = _server->nextPendingConnection();
                _peer = peer;
                QObject::connect(peer, &QWebSocket::textMessageReceived, peer, [this, peer](const QString&) {
                    if (_joined.isEmpty())
                        return;
                    _sentAt.start();
                    peer->sendTextMessage(_joined);
                    _joined.clear();
                });
            });
        });
    }
    ~SbRoom() override
    {
        QThread* home = QCoreApplication::instance()->thread();
        run([this, home] {
            _paced.reset();
            delete _server;
            moveToThread(home);
        });
        _thread.quit();
        _thread.wait();
    }

    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
    }
    quint16 port()
    {
        quint16 p = 0;
        run([&] { p = _server->serverPort(); });
        return p;
    }
    void setJoined(const QString& frame)
    {
        run([&] { _joined = frame; });
    }
    // Nanoseconds since the joined answer left.
    qint64 sinceJoined()
    {
        qint64 ns = 0;
        run([&] { ns = _sentAt.nsecsElapsed(); });
        return ns;
    }
    void send(const QStringList& frames)
    {
        run([&] {
            for (const QString& frame : frames)
                if (_peer)
                    _peer->sendTextMessage(frame);
        });
    }
    // `count` frames made by `frame`, spread evenly over `ms` in steps of 5 ms.
    void sendPaced(int count, qint64 ms, std::function<QString(int)> frame)
    {
        run([this, count, ms, frame = std::move(frame)] {
            _paced = std::make_unique<QTimer>();
            _paced->setTimerType(Qt::PreciseTimer);
            auto next = std::make_shared<int>(0);
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            QObject::connect(_paced.get(), &QTimer::timeout, this, [this, count, ms, frame, next, clock] {
                const int due = int(std::min<qint64>(count, count * clock->elapsed() / ms + 1));
                for (; *next < due && _peer; ++*next)
                    _peer->sendTextMessage(frame(*next));
                if (*next >= count)
                    _paced->stop();
            });
            _paced->start(5);
        });
    }

private:
    QThread _thread;
    QWebSocketServer* _server = nullptr;
    QPointer<QWebSocket> _peer;
    QString _joined;
    QElapsedTimer _sentAt;
    std::unique_ptr<QTimer> _paced;
};

// ---- the page ----

struct SbPage {
    std::unique_ptr<KvNavigator> navigator;
    QPointer<ReviewScreen> screen;

    ReviewScreenState& state() { return screen->state(); }
};

ReviewScreenArgs sbArgs(quint16 port)
{
    ReviewScreenArgs args;
    args.launch = ReviewLaunch::observe;
    args.size = kSize;
    args.board = QList<int>(kSize * kSize, 0);
    args.uid = u"太郎"_s;
    args.gid = u"g1"_s;
    args.roomLabel = u"自由対局室"_s;
    args.kentouUrl = u"ws://127.0.0.1:%1/kentou"_s.arg(port);
    return args;
}

// The text of the 情報 tab's line that counts the reference lines, as the page shows it.
QString sbShownCount(ReviewScreen* screen)
{
    for (const QLabel* label : screen->tabs()->panel(0)->findChildren<QLabel*>())
        if (label->text().startsWith(u"参考図："))
            return label->text();
    return {};
}

// Whether the move counter shows the shown line's length: the page has followed a switch.
bool sbCounterFollows(SbPage& page)
{
    const QString counter = page.state()._counterText();
    for (const QLabel* label : page.screen->findChildren<QLabel*>())
        if (label->text() == counter && label->isVisibleTo(page.screen))
            return true;
    return false;
}

bool sbShows(ReviewScreen* screen, qsizetype lines)
{
    return sbShownCount(screen) == u"参考図：%1図"_s.arg(lines);
}

// Everything posted and due is done (objects let go with deleteLater() too, as in the
// program's own loop), and the page paints.
void sbPaint(SbPage& page)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    page.navigator->repaint();
}

// A navigator with an empty first page and the study pushed over it, joined to the room;
// the 系図 tab shown when `refsTab`. Answers the milliseconds from the joined frame to the
// page painted with every line, or -1.
double sbOpen(SbPage& page, SbRoom& room, const Json& snapshot, qsizetype lines, bool refsTab)
{
    room.setJoined(sbJoined(snapshot));
    page.navigator = std::make_unique<KvNavigator>();
    page.navigator->resize(1100, 760);
    page.navigator->push(new KvPage);
    page.navigator->show();
    page.screen = new ReviewScreen(sbArgs(room.port()));
    page.navigator->push(page.screen.data());
    if (!benchWait([&] { return page.screen && !page.screen->loading() && !page.state()._members.isEmpty()
                                && sbShows(page.screen, lines); }, kCapMs))
        return -1;
    page.navigator->repaint();
    const double ms = double(room.sinceJoined()) / 1e6;
    if (refsTab) {
        page.screen->tabs()->tab(3)->click();
        sbPaint(page);
    }
    return ms;
}

void sbClose(SbPage& page)
{
    page.navigator->pop();
    benchWait([&] { return !page.screen; }, 5000);
    page.navigator.reset();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- figures ----

struct SbSpread {
    double median;
    double low;
    double high;
};

SbSpread sbSpread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

double sbGrowth(double a, double b, double sizeA, double sizeB)
{
    return std::log(b / a) / std::log(sizeB / sizeA);
}

void sbRow(const char* what, int size, const SbSpread& s, const char* unit = "ms")
{
    std::printf("  %-34s %6d: median %8.2f %s (%.2f … %.2f)\n", what, size, s.median, unit, s.low, s.high);
}

void sbGrowthLine(const std::vector<double>& medians, const std::vector<int>& sizes)
{
    std::printf("    order of growth:");
    for (size_t i = 1; i < medians.size(); ++i)
        std::printf(" %d→%d %.2f", sizes[i - 1], sizes[i], sbGrowth(medians[i - 1], medians[i], sizes[i - 1], sizes[i]));
    std::printf("\n");
}

constexpr int kStudyLines[] = {400, 1300, 4000};

int sbNodes(int lines)
{
    return kGameMoves + lines * kLineMoves;
}

// ---- the parts ----

int sbSwitch()
{
    std::printf("switching the shown reference line, 系図 shown (goal < 16 ms at 5,000 nodes, < 50 ms at 50,000):\n");
    std::vector<double> medians;
    std::vector<int> sizes;
    for (const int lines : kStudyLines) {
        SbRoom room;
        SbPage page;
        if (sbOpen(page, room, sbStudy(lines), lines, true) < 0)
            return 1;
        std::vector<double> ms;
        QElapsedTimer timer;
        for (int i = 0; i < 11; ++i) {
            timer.start();
            page.state()._refNav(i % 2 ? u"first"_s : u"last"_s);
            sbPaint(page);
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!sbCounterFollows(page)) {
                std::fprintf(stderr, "the page did not follow the switch\n");
                return 1;
            }
        }
        const SbSpread s = sbSpread(ms);
        sbRow("switch to painted, nodes", sbNodes(lines), s);
        medians.push_back(s.median);
        sizes.push_back(sbNodes(lines));
        sbClose(page);
    }
    sbGrowthLine(medians, sizes);
    return 0;
}

int sbJoin()
{
    std::printf("join to painted (goal < 100 ms at 15,000 nodes, < 250 ms at 50,000):\n");
    std::vector<double> medians;
    std::vector<int> sizes;
    for (const int lines : kStudyLines) {
        const Json snapshot = sbStudy(lines);
        std::vector<double> ms;
        for (int run = 0; run < 7; ++run) {
            SbRoom room;
            SbPage page;
            const double took = sbOpen(page, room, snapshot, lines, false);
            if (took < 0)
                return 1;
            ms.push_back(took);
            sbClose(page);
        }
        const SbSpread s = sbSpread(ms);
        sbRow("joined frame to painted, nodes", sbNodes(lines), s);
        medians.push_back(s.median);
        sizes.push_back(sbNodes(lines));
    }
    sbGrowthLine(medians, sizes);
    return 0;
}

// The peak of resident memory starts again from what is resident now.
void sbResetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString sbChainFrame(int i)
{
    Json own = Json::array();
    for (int m = 0; m < 10; ++m)
        own.push_back(sbMove(m % 2 + 1, (i * 7 + m * 19) % (kSize * kSize)));
    return QString::fromUtf8(kvjson::dumpBytes(
        Json{{"type", "variation_added"}, {"id", "v" + std::to_string(i)},
             {"parent", i == 1 ? std::string("R") : "v" + std::to_string(i - 1)}, {"moves", own},
             {"comment", ""}, {"by", "花子"}}));
}

int sbChain()
{
    std::printf("a chain of reference lines arriving as events, 系図 shown (goal < 100 ms per event at 400, "
                "memory linear):\n");
    std::vector<double> medians;
    std::vector<int> sizes;
    for (const int lines : {100, 200, 400}) {
        // One after another, each painted before the next comes.
        SbRoom room;
        SbPage page;
        if (sbOpen(page, room, sbStudy(0), 0, true) < 0)
            return 1;
        sbResetPeak();
        const double before = benchMegabytes("VmRSS");
        std::vector<double> ms;
        QElapsedTimer total;
        total.start();
        for (int i = 1; i <= lines; ++i) {
            const QString frame = sbChainFrame(i);
            QElapsedTimer timer;
            timer.start();
            room.send({frame});
            if (!benchWait([&] { return sbShows(page.screen, i); }, kCapMs))
                return 1;
            page.navigator->repaint();
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double totalMs = double(total.nsecsElapsed()) / 1e6;
        const double after = benchMegabytes("VmHWM") - before;
        const SbSpread s = sbSpread(ms);
        std::printf("  chain of %4d one by one: per event median %.2f ms (%.2f … %.2f), all %.0f ms, +%.1f MB at the "
                    "peak\n",
                    lines, s.median, s.low, s.high, totalMs, after);
        medians.push_back(s.median);
        sizes.push_back(lines);
        sbClose(page);

        // All at once.
        SbPage burst;
        if (sbOpen(burst, room, sbStudy(0), 0, true) < 0)
            return 1;
        QStringList frames;
        for (int i = 1; i <= lines; ++i)
            frames << sbChainFrame(i);
        sbResetPeak();
        const double burstBefore = benchMegabytes("VmRSS");
        total.start();
        room.send(frames);
        if (!benchWait([&] { return sbShows(burst.screen, lines); }, kCapMs))
            return 1;
        burst.navigator->repaint();
        std::printf("  chain of %4d at once: all painted after %.0f ms, +%.1f MB at the peak\n", lines,
                    double(total.nsecsElapsed()) / 1e6, benchMegabytes("VmHWM") - burstBefore);
        sbClose(burst);
    }
    sbGrowthLine(medians, sizes);
    return 0;
}

int sbSnapshot()
{
    std::printf("one snapshot of 4,000 one-move lines, joined to painted (goal < 300 ms either shape):\n");
    for (const bool chained : {true, false}) {
        const Json snapshot = sbOneMoveLines(4000, chained);
        std::vector<double> ms;
        for (int run = 0; run < 5; ++run) {
            SbRoom room;
            SbPage page;
            const double took = sbOpen(page, room, snapshot, 4000, true);
            if (took < 0)
                return 1;
            ms.push_back(took);
            sbClose(page);
        }
        const SbSpread s = sbSpread(ms);
        std::printf("  %-8s %lld bytes: median %.1f ms (%.1f … %.1f)\n", chained ? "chained" : "flat",
                    qlonglong(sbJoined(snapshot).toUtf8().size()), s.median, s.low, s.high);
    }
    return 0;
}

int sbBurst()
{
    constexpr int kEvents = 200'000;
    constexpr qint64 kSpreadMs = 10'000;
    std::printf("%d small events in %lld s (goal: no turn over 100 ms):\n", kEvents, kSpreadMs / 1000);
    SbRoom room;
    SbPage page;
    if (sbOpen(page, room, sbStudy(400), 400, false) < 0)
        return 1;
    page.screen->tabs()->tab(5)->click();
    sbPaint(page);
    const auto frame = [](int i) {
        Json event;
        switch (i % 4) {
        case 0:
        case 1:
            event = Json{{"type", "op"},
                         {"op", {{"act", "mark"}, {"t", "TR"}, {"points", Json::array({Json::array({i % kSize, (i / kSize) % kSize})})},
                                 {"pos", "R:300"}, {"by", "花子"}}}};
            break;
        case 2:
            event = Json{{"type", "kaiwa"}, {"by", "花子"}, {"text", "よろしくお願いします " + std::to_string(i)}};
            break;
        default:
            event = Json{{"type", "signal"}, {"state", "busy"}, {"holder", "花子"}, {"remaining", 7}};
            break;
        }
        return QString::fromUtf8(kvjson::dumpBytes(event));
    };
    qint64 longest = 0;
    QElapsedTimer beat;
    beat.start();
    qint64 last = 0;
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heart, &QTimer::timeout, [&] {
        const qint64 now = beat.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    heart.start(5);
    sbResetPeak();
    const double before = benchMegabytes("VmRSS");
    QElapsedTimer all;
    all.start();
    room.sendPaced(kEvents, kSpreadMs, frame);
    const bool done = benchWait([&] { return page.state()._kaiwaLines.size() >= 2000 && all.elapsed() > kSpreadMs
                                             && page.state()._kaiwaLines.last().endsWith(QString::number(kEvents - 2)); },
                                kCapMs);
    sbPaint(page);
    heart.stop();
    std::printf("  all applied %s after %.1f s; longest turn %.1f ms; +%.1f MB at the peak\n", done ? "" : "(not all!)",
                double(all.elapsed()) / 1000, double(longest) / 1e6, benchMegabytes("VmHWM") - before);
    sbClose(page);
    return 0;
}

int sbMemory()
{
    std::printf("resident memory around a 48,300-node study (goal: within 10 MB of the level before opening):\n");
    SbRoom room;
    {
        // Once per run: fonts, the phrase book, the board's pictures.
        SbPage warm;
        if (sbOpen(warm, room, sbStudy(10), 10, true) < 0)
            return 1;
        sbClose(warm);
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    const double before = benchMegabytes("VmRSS");
    SbPage page;
    if (sbOpen(page, room, sbStudy(4000), 4000, true) < 0)
        return 1;
    for (int i = 0; i < 10; ++i) {
        page.state()._refNav(i % 2 ? u"first"_s : u"last"_s);
        sbPaint(page);
    }
    const double open = benchMegabytes("VmRSS");
    sbClose(page);
    const double closed = benchMegabytes("VmRSS");
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    const double trimmed = benchMegabytes("VmRSS");
    std::printf("  before %.1f MB, open %.1f MB, closed %.1f MB (%+.1f), closed and trimmed %.1f MB (%+.1f)\n", before,
                open, closed, closed - before, trimmed, trimmed - before);
    // What a page keeps past its close adds up over opens.
    for (int round = 0; round < 3; ++round) {
        SbPage again;
        if (sbOpen(again, room, sbStudy(4000), 4000, true) < 0)
            return 1;
        sbClose(again);
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    std::printf("  after three more opens and closes, trimmed: %.1f MB (%+.1f)\n", benchMegabytes("VmRSS"),
                benchMegabytes("VmRSS") - before);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const QList<std::pair<const char*, int (*)()>> parts{{"switch", sbSwitch},     {"join", sbJoin},
                                                         {"chain", sbChain},       {"snapshot", sbSnapshot},
                                                         {"burst", sbBurst},       {"memory", sbMemory}};
    if (argc > 1) {
        QApplication app(argc, argv);
        for (const auto& [name, part] : parts)
            if (qstrcmp(argv[1], name) == 0)
                return part();
        std::fprintf(stderr, "unknown part %s\n", argv[1]);
        return 2;
    }
    // Each part in a fresh process, so that one part's memory is not another's.
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (const auto& [name, part] : parts) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(name)});
        child.waitForFinished(-1);
        failed += child.exitCode() != 0;
        std::fflush(stdout);
    }
    return failed;
}
