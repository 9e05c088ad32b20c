// Time of the study record of a whole study: a 300-move game on 19 lines with a comment
// on every tenth move, 500 reference lines of 1 to 12 moves hung all over the game and on
// each other, text feeds on 200 positions and 100 positions with marks and letters; and
// of the same study written through a plain generic SGF tree (goal: 5 times its speed).

#include "bench_best.h"
#include "bench_generic_sgf.h"
#include "net/study/kentou_record_sgf.h"
#include "net/study/kentou_session.h"
#include "engine/kifu_info.h"
#include "net/study/ref_tree.h"
#include "util/json/json.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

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

std::string benchUtf8(const QString& text)
{
    return text.toStdString();
}

// A move as a generic node's property: "B" or "W" and its point, none for a pass.
void benchGenericMove(GenericSgfNode& node, const Json& move)
{
    const bool white = move[0] == "W" || move[0] == "w" || move[0] == 2;
    const bool placed = move.size() >= 3 && move[1].is_number_integer() && move[2].is_number_integer();
    node.set(white ? "W" : "B", {placed ? generic_sgf::point(move[1].get<int>(), move[2].get<int>()) : std::string()});
}

// A position's marks and letters as generic properties.
void benchGenericMarks(GenericSgfNode& node, const review_screen::KtLayer& layer, int size)
{
    for (auto it = layer.cbegin(); it != layer.cend(); ++it) {
        const std::string point = generic_sgf::point(it.key() % size, it.key() / size);
        const QString& kind = it->kind;
        if (kind == u"CR" || kind == u"SQ" || kind == u"TR" || kind == u"MA")
            node.add(benchUtf8(kind), point);
        else if (kind == u"LB" && !it->label.isEmpty())
            node.add("LB", point + ':' + benchUtf8(it->label));
        else if (kind == u"ST")
            node.add("LB", point + ":※");
        else if (kind == u"SH")
            node.add("LB", point + ":#");
    }
}

// The same study through a generic SGF tree: the header, the game with its comments and
// marks as the main line, every reference line hung on its parent's node where it
// branches, its comment and marks on its last node.
std::string benchGenericStudy(const review_screen::KentouRecordInputs& in)
{
    const KentouSession& sess = *in.session;
    const kentou_sgf::KtKifuHeader& h = in.header;
    GenericSgfNode root;
    root.set("GM", {"1"});
    root.set("FF", {"4"});
    root.set("CA", {"UTF-8"});
    root.set("AP", {"KorVaneGo"});
    root.set("SZ", {std::to_string(in.size)});
    root.set("KM", {benchUtf8(QString::number(h.komi.get<double>()))});
    root.set("GN", {benchUtf8(in.roomLabel + u" 検討"_s)});
    root.set("PB", {benchUtf8(h.black.value_or(QString()))});
    root.set("PW", {benchUtf8(h.white.value_or(QString()))});
    root.set("C", {benchUtf8(KifuInfo::block(h.black.value_or(QString()), h.date, h.komi, h.moveCount, h.result,
                                             in.roomLabel, h.white.value_or(QString()), h.handicap))});
    const QMap<QString, QString> texts = review_screen::_kentouTexts(sess.comments, sess.tree, in.feedLines);
    const auto decorate = [&](GenericSgfNode& node, const QString& key) {
        if (const auto layer = in.layers.constFind(key); layer != in.layers.cend())
            benchGenericMarks(node, *layer, in.size);
        if (const auto text = texts.constFind(key); text != texts.cend())
            node.set("C", {benchUtf8(*text)});
    };
    decorate(root, u"R:0"_s);
    // Each line's nodes, the node before its first move first.
    QHash<QString, std::vector<GenericSgfNode*>> lines;
    std::vector<GenericSgfNode*>& game = lines[u"R"_s];
    game.push_back(&root);
    for (qsizetype i = 0; i < sess.moves.size(); ++i) {
        GenericSgfNode* node = game.back()->addChild();
        benchGenericMove(*node, sess.moves[i]);
        decorate(*node, u"R:"_s + QString::number(i + 1));
        game.push_back(node);
    }
    for (const RefNode* ref : sess.tree.nodes()) {
        if (!ref->parent())
            continue;
        const std::vector<GenericSgfNode*>& parent = lines[ref->parent()->id()];
        const qsizetype at = std::clamp<qsizetype>(ref->fromMove.value_or(int(parent.size()) - 1), 0,
                                                   qsizetype(parent.size()) - 1);
        GenericSgfNode* anchor = parent[size_t(at)];
        std::vector<GenericSgfNode*>& own = lines[ref->id()];
        own.push_back(anchor);
        for (const Json& move : ref->moves) {
            GenericSgfNode* node = own.back()->addChild();
            benchGenericMove(*node, move);
            own.push_back(node);
        }
        decorate(*own.back(), ref->id());
    }
    return generic_sgf::write(root);
}

}  // namespace

int main(int argc, char** argv)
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
    std::vector<double> ours;
    std::vector<double> generic;
    size_t genericBytes = 0;
    // Taken in turn, so that a change of the machine's pace falls on both.
    for (int round = 0; round < 7; ++round) {
        ours.push_back(benchBestMicroseconds(3, 10, [&] { bytes = review_screen::buildKentouSgf(in).size(); }));
        generic.push_back(benchBestMicroseconds(3, 10, [&] { genericBytes = benchGenericStudy(in).size(); }));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(generic.begin(), generic.end());
    const double us = ours[ours.size() / 2];
    const double genericUs = generic[generic.size() / 2];
    std::printf("buildKentouSgf: 300 moves, %d lines, %d marked positions: median %.3f ms per record (%.3f … %.3f), "
                "%lld characters\n",
                kLines, kMarked, us / 1000, ours.front() / 1000, ours.back() / 1000, static_cast<long long>(bytes));
    std::printf("generic SGF writer, the same record: median %.3f ms (%.3f … %.3f), %zu bytes\n", genericUs / 1000,
                generic.front() / 1000, generic.back() / 1000, genericBytes);
    std::printf("study writer against the generic writer: %.1f times its speed (goal: 5)\n", genericUs / us);
    // With a file name, the record is saved there too (to compare two builds' records).
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::WriteOnly) || file.write(review_screen::buildKentouSgf(in).toUtf8()) < 0)
            return 1;
    }
    return 0;
}
