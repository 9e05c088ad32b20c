// Time of the study record of a whole study: a 300-move game on 19 lines with a comment
// on every tenth move, 500 reference lines of 1 to 12 moves hung all over the game and on
// each other, text feeds on 200 positions and 100 positions with marks and letters.

#include "bench_best.h"
#include "net/study/kentou_record_sgf.h"
#include "net/study/kentou_session.h"
#include "net/study/ref_tree.h"
#include "util/json/json.h"

#include <QRandomGenerator>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 19;
constexpr int kMoves = 300;
constexpr int kLines = 500;
constexpr int kMarked = 100;

Json benchMove(int i, int point)
{
    return Json::array({i % 2 ? "W" : "B", point % kSize, point / kSize});
}

}  // namespace

int main()
{
    QRandomGenerator random(20261028);
    QList<int> points(kSize * kSize);
    for (int i = 0; i < points.size(); ++i)
        points[i] = i;
    for (qsizetype i = points.size() - 1; i > 0; --i)
        std::swap(points[i], points[random.bounded(int(i + 1))]);

    QList<Json> moves;
    for (int i = 0; i < kMoves; ++i)
        moves.append(benchMove(i, points[i]));
    KentouSession sess(kSize, {}, {}, moves);
    for (int n = 0; n <= kMoves; n += 10)
        sess.comments.insert(n, u"ここは%1手目の検討です。黒の狙いは右辺の模様。"_s.arg(n));

    QStringList ids{u"R"_s};
    for (int l = 0; l < kLines; ++l) {
        const QString parent = ids[random.bounded(int(ids.size()))];
        QList<Json> own;
        const int count = 1 + random.bounded(12);
        for (int k = 0; k < count; ++k)
            own.append(benchMove(k, points[random.bounded(kSize * kSize)]));
        const std::optional<int> from =
            parent == u"R" ? std::optional<int>(random.bounded(kMoves + 1)) : std::optional<int>(random.bounded(3));
        const RefTreeAnswer added = sess.tree.addVariation(parent, own, from, l % 3 ? QString() : u"参考図の説明"_s);
        ids.append(added.id);
    }

    review_screen::KentouRecordInputs in;
    in.header.black = u"黒太郎"_s;
    in.header.white = u"白花子"_s;
    in.header.komi = 6.5;
    in.header.moveCount = kMoves;
    in.roomLabel = u"自由対局室"_s;
    in.size = kSize;
    in.session = &sess;
    for (int k = 0; k < 200; ++k)
        in.feedLines[k % 2 ? u"R:%1"_s.arg(k) : ids[1 + k]] = {u"黒番です。"_s, u"白の一手が厳しい。"_s};
    for (int m = 0; m < kMarked; ++m) {
        review_screen::KtLayer layer;
        for (int k = 0; k < 8; ++k) {
            static const QStringList kinds{u"CR"_s, u"SQ"_s, u"TR"_s, u"MA"_s, u"ST"_s, u"SH"_s};
            const int at = random.bounded(kSize * kSize);
            layer.insert(at, k < 2 ? KtMark{u"LB"_s, QString(QChar(u'A' + k))} : KtMark{kinds[k - 2], {}});
        }
        in.layers.insert(m % 2 ? u"R:%1"_s.arg(m * 3) : ids[1 + m * 4], layer);
    }

    qsizetype bytes = 0;
    const double us = benchBestMicroseconds(5, 10, [&] { bytes = review_screen::buildKentouSgf(in).size(); });
    std::printf("buildKentouSgf: 300 moves, %d lines, %d marked positions: %.2f ms per record (%lld characters)\n",
                kLines, kMarked, us / 1000, static_cast<long long>(bytes));
    return 0;
}
