// Records per second of the SGF reader and writers on a 300-move game with Japanese
// comments: the saved game record and a study record with variations; the reader's time
// on crafted records of a megabyte; the study writer's time on long studies with a
// variation at every move; the game writer against a plain generic SGF tree writing the
// same game.

#include "bench_generic_sgf.h"
#include "engine/kentou_sgf.h"
#include "engine/kifu_info.h"
#include "engine/sgf_reader.h"
#include "engine/sgf_writer.h"
#include "util/json/json.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 19;
constexpr int kMoves = 300;

// The points are shuffled first and then taken in order, so no point comes twice: 300 moves fit
// into the 361 points of the board. Raising kMoves above 361 would read past the end of the list.
QList<SgfMove> gameMoves()
{
    QList<int> points(kSize * kSize);
    for (int i = 0; i < points.size(); ++i)
        points[i] = i;
    // A fixed seed gives the same game on every run, so rates from different runs are for the same
    // record.
    QRandomGenerator random(20261028);
    // Fisher-Yates shuffle from the last index down. The bound is exclusive, so i + 1 lets a point
    // also stay where it is.
    for (qsizetype i = points.size() - 1; i > 0; --i)
        std::swap(points[i], points[random.bounded(int(i + 1))]);
    QList<SgfMove> moves;
    // Colour 1 plays the even indexes and 2 the odd ones. Point 40 becomes x = 40 % 19 = 2 and y =
    // 40 / 19 = 2.
    for (int i = 0; i < kMoves; ++i)
        moves.append({i % 2 + 1, points[i] % kSize, points[i] / kSize});
    return moves;
}

Json studyMove(const SgfMove& m)
{
    return Json::array({m.color == 1 ? "B" : "W", m.x, m.y});
}

// Runs the work until about a second has passed and gives the rate per second.
double perSecond(const std::function<qsizetype()>& work)
{
    // Written through volatile so the compiler cannot drop the work.
    [[maybe_unused]] volatile qsizetype sink = 0;
    // Untimed runs first, so that cold caches and first allocations do not count in the rate.
    for (int i = 0; i < 20; ++i)
        sink = work();
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0;
    // The clock is checked once per 50 runs, which keeps its own cost out of the figure. The last
    // batch may overshoot the second, so the rate divides by the time that really passed: 50 runs
    // of 30 ms end after 1.5 s and give 33.3 per second.
    while (timer.nsecsElapsed() < 1'000'000'000) {
        for (int i = 0; i < 50; ++i)
            sink = work();
        runs += 50;
    }
    return double(runs) * 1e9 / double(timer.nsecsElapsed());
}

}  // namespace

int main()
{
    const QList<SgfMove> moves = gameMoves();
    const QDateTime when(QDate(2026, 10, 28), QTime(9, 5));
    Json result = Json::object();
    result["reason"] = "count";
    result["winner"] = "white";
    result["margin"] = 2.5;
    const QString review = u"\n序盤は黒が実利、白が厚みの構え。中盤の攻防で白が上辺を制し、ヨセで逃げ切った。"_s;
    const QString info = KifuInfo::block(u"黒川 一郎"_s, when, Json(6.5), kMoves, result,
                                         u"公式対局室"_s, u"白石 花子"_s)
        + review.repeated(8);

    // The title and the result text are made anew in every call and count in the rate, while
    // `info` is ready beforehand. The generic writer below does the same, which keeps the two
    // comparable.
    const auto writeGame = [&] {
        return SgfWriter::gameSgf(u"黒川 一郎"_s, u"2026-10-28"_s, KifuInfo::title(u"公式対局室"_s),
                                  info, Json(6.5), moves, SgfWriter::resultSgf(result), kSize,
                                  u"白石 花子"_s);
    };

    QList<Json> mainLine;
    for (const SgfMove& m : moves)
        mainLine.append(studyMove(m));
    QMap<int, QString> comments;
    for (int n = 0; n <= kMoves; n += 10)
        comments.insert(n, u"%1手目：ここは手抜きで大場に先行するのが本手。"_s.arg(n));
    QList<kentou_sgf::KtSgfNode> nodes;
    // Every third variation hangs on the one before it (v3 on v2, at move 4 of its ten), the
    // others on the game at v * 9, at most 261. A parent is therefore in the list before its
    // child. The moves are picked three apart, so their colours still alternate.
    for (int v = 1; v <= 30; ++v) {
        QList<Json> line;
        for (int k = 0; k < 10; ++k)
            line.append(studyMove(moves[(v * 7 + k * 3) % kMoves]));
        const QString parent = v % 3 == 0 ? u"v%1"_s.arg(v - 1) : u"R"_s;
        nodes.append({u"v%1"_s.arg(v), parent, line, v % 3 == 0 ? 4 : v * 9,
                      u"参考図%1：この変化なら黒も十分に戦える。"_s.arg(v)});
    }
    QMap<QString, kentou_sgf::KtSgfFigure> figures;
    // Thirteen figures, at moves 0, 25 and so on to 300. The largest number used is 300 + 40 =
    // 340, still below the 361 points of the board.
    for (int n = 0; n <= kMoves; n += 25) {
        figures[u"R:%1"_s.arg(n)].marks[u"TR"_s] = {n, n + 20};
        figures[u"R:%1"_s.arg(n)].labels[n + 40] = u"A"_s;
    }
    const auto writeStudy = [&] {
        return kentou_sgf::kentouSgf(u"黒川 一郎"_s, u"2026-10-28"_s,
                                     KifuInfo::title(u"公式対局室"_s), figures,
                                     u"公式対局室 検討"_s, info, Json(6.5), comments, mainLine,
                                     nodes, u"W+2.5"_s, {}, {}, kSize, u"白石 花子"_s);
    };

    const QString game = writeGame();
    const QString study = writeStudy();
    // Both records are read back once before timing, so the printed move counts show what the
    // reader gets out of the texts it is timed on.
    const SgfGame readGame = SgfReader::parse(game);
    const SgfGame readStudy = SgfReader::parse(study);
    std::printf("game record: %lld characters, %lld moves read back\n", qlonglong(game.size()),
                qlonglong(readGame.moves.size()));
    std::printf("study record: %lld characters, %lld moves read back (variations flattened)\n",
                qlonglong(study.size()), qlonglong(readStudy.moves.size()));

    std::printf("SgfReader::parse, game record:   %10.0f records/s\n",
                perSecond([&] { return SgfReader::parse(game).moves.size(); }));
    std::printf("SgfReader::parse, study record:  %10.0f records/s\n",
                perSecond([&] { return SgfReader::parse(study).moves.size(); }));
    std::printf("SgfWriter::gameSgf:              %10.0f records/s\n",
                perSecond([&] { return writeGame().size(); }));
    std::printf("kentou_sgf::kentouSgf:           %10.0f records/s\n",
                perSecond([&] { return writeStudy().size(); }));
    // The same game through a plain generic SGF tree, as a program using a general SGF
    // library writes it.
    const auto writeGenericGame = [&] {
        // The tree is built from nothing in each run, so its rate covers both building the nodes
        // and writing them out.
        GenericSgfNode root;
        root.set("GM", {"1"});
        root.set("FF", {"4"});
        root.set("CA", {"UTF-8"});
        root.set("AP", {"KorVaneGo"});
        root.set("SZ", {std::to_string(kSize)});
        root.set("KM", {"6.5"});
        root.set("EV", {KifuInfo::title(u"公式対局室"_s).toStdString()});
        root.set("PB", {"黒川 一郎"});
        root.set("PW", {"白石 花子"});
        root.set("DT", {"2026-10-28"});
        root.set("RE", {SgfWriter::resultSgf(result).toStdString()});
        root.set("C", {info.toStdString()});
        // `last` walks down the tree: each move becomes the child of the move before, which makes
        // one line without branches.
        GenericSgfNode* last = &root;
        for (const SgfMove& m : moves) {
            last = last->addChild();
            // An empty value is how SGF writes a pass.
            last->set(m.color == 1 ? "B" : "W", {m.isPass() ? std::string() : generic_sgf::point(m.x, m.y)});
        }
        return qsizetype(generic_sgf::write(root).size());
    };
    // The game writer is timed again right before the generic one, so that the ratio comes from
    // neighbouring measurements. 3,000 against 1,000 records per second prints as 3.0 times as
    // fast.
    const double gameRate = perSecond([&] { return writeGame().size(); });
    const double genericGameRate = perSecond(writeGenericGame);
    std::printf("generic tree, game record:       %10.0f records/s (the game writer %.1f times as fast)\n",
                genericGameRate, gameRate / genericGameRate);

    // Properties repeated to a megabyte without a closing bracket, and long value lists.
    std::printf("SgfReader::parse of crafted 1 MB records (slowest of 5 runs):\n");
    // Each pair is a head written once and a unit repeated after it. In the last pair the unit is
    // an escaped bracket, so the comment value opened by the head never closes.
    const QList<std::pair<QString, QString>> crafted{
        {u"(;GM[1]"_s, u"AB["_s}, {u"(;GM[1]"_s, u"AW["_s}, {u"(;GM[1]"_s, u"MA["_s}, {u"(;GM[1]"_s, u"SQ["_s},
        {u"(;GM[1]"_s, u"TR["_s}, {u"(;GM[1]"_s, u"CR["_s}, {u"(;GM[1]"_s, u"SZ["_s}, {u"(;GM[1]"_s, u"KM["_s},
        {u"(;GM[1]"_s, u"PB["_s}, {u"(;GM[1]"_s, u"PW["_s}, {u"(;GM[1]"_s, u"RE["_s}, {u"(;MA"_s, u"[aa][ab]"_s},
        {u"(;"_s, u";B[pd];W[dp]"_s}, {u"(;C["_s, uR"(\])"_s}};
    for (const auto& [head, unit] : crafted) {
        // The size is counted in QString characters: "AB[" has 3, so it is repeated 1,048,576 / 3
        // = 349,525 times. The text is built before the timer starts.
        const QString text = head + unit.repeated((1 << 20) / unit.size());
        qint64 slowest = 0;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            [[maybe_unused]] volatile qsizetype sink = SgfReader::parse(text).moves.size();
            // The slowest run is kept instead of an average, since the question here is how bad a
            // single record can get.
            slowest = std::max(slowest, timer.nsecsElapsed());
        }
        std::printf("  %-8s repeated: %8.2f ms\n", qPrintable(unit), double(slowest) / 1e6);
    }

    std::printf("kentou_sgf::kentouSgf with a variation at every move (slowest of 5 runs):\n");
    // The lengths show how the time grows: from 1,000 to 10,000 moves a linear writer takes about
    // 10 times as long, a quadratic one about 100 times.
    for (const int length : {1'000, 10'000, 30'000}) {
        QList<Json> line;
        QList<kentou_sgf::KtSgfNode> branches;
        for (int i = 0; i < length; ++i) {
            const char* colour = i % 2 ? "W" : "B";
            // The coordinates wrap to stay on the board: move 400 lands on x = 1, y = 21 % 19 = 2.
            // Points repeat after 361 moves.
            line.append(Json::array({colour, i % kSize, i / kSize % kSize}));
            branches.append({u"v%1"_s.arg(i), u"R"_s, {Json::array({colour, (i + 7) % kSize, (i + 3) % kSize})}, i, {}});
        }
        qint64 slowest = 0;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            // All other texts, comments and figures are empty, so the time is that of the main
            // line and its branches.
            [[maybe_unused]] volatile qsizetype sink =
                kentou_sgf::kentouSgf({}, {}, {}, {}, {}, {}, Json(6.5), {}, line, branches, {}, {}, {}, kSize, {}).size();
            slowest = std::max(slowest, timer.nsecsElapsed());
        }
        std::printf("  %6d moves: %8.2f ms\n", length, double(slowest) / 1e6);
    }
    return 0;
}
