/*
 * Gathers the arguments for kentou_sgf::kentouSgf, which returns the record's text. buildKentouSgf
 * first merges move comments, line comments and feed lines into one table of texts by position
 * key, then draws from it both the text of each reference line and the comments of the main line.
 * Marks take a separate path, layer by layer through _ktFigureOf. The session is only read,
 * through a pointer that has to stay valid for the call.
 */
#include "net/study/kentou_record_sgf.h"

#include "engine/kifu_info.h"
#include "net/study/kentou_session.h"
#include "net/study/ref_tree.h"
#include "util/record/kifu_event_322.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace review_screen {
namespace {

// Each point becomes a two-element JSON array, so (3, 15) gives [3,15], in the order of the list.
QList<Json> recordPoints(const QList<Pt>& points)
{
    QList<Json> out;
    out.reserve(points.size());
    for (const Pt& p : points)
        out.append(Json::array({p.x, p.y}));
    return out;
}

// n of a key "R:<n>"; none for any other key.
std::optional<int> recordMainMove(const QString& key)
{
    // "R:12" gives 12 and "R:05" gives 5. A key such as "R:-1" is refused for its sign, so a text
    // under it never becomes a main-line comment.
    if (!key.startsWith(u"R:"))
        return std::nullopt;
    const QStringView digits = QStringView(key).sliced(2);
    // The empty check is needed because all_of holds for an empty range. isDigit also accepts
    // digits of other scripts, which the limit of 128 keeps out.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const int n = digits.toInt(&ok);
    // A run of digits too large for an int fails the conversion and gives none instead of a wrong
    // move number.
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

namespace {

// The texts of `_kentouTexts` into a map of either kind.
template <class Texts>
void recordTexts(Texts& texts, const QMap<int, QString>& comments, const RefTree& tree,
                 const QHash<QString, QStringList>& feedLines)
{
    for (auto it = comments.cbegin(); it != comments.cend(); ++it)
        if (!it.value().isEmpty())
            texts.insert(u"R:"_s + QString::number(it.key()), it.value());
    // The node without a parent stands for the real game, whose texts come from `comments`, so it
    // is passed over here.
    for (const RefNode* node : tree.nodes())
        if (node->parent() && !node->comment.isEmpty())
            texts.insert(node->id(), node->comment);
    for (auto it = feedLines.cbegin(); it != feedLines.cend(); ++it) {
        QStringList lines;
        for (const QString& line : it.value())
            if (!line.isEmpty())
                lines.append(line);
        // A feed holding nothing but empty lines inserts nothing, so a comment already stored
        // under that key stays.
        if (const QString text = lines.join(u'\n'); !text.isEmpty())
            texts.insert(it.key(), text);
    }
}

}  // namespace

QMap<QString, QString> _kentouTexts(const QMap<int, QString>& comments, const RefTree& tree,
                                    const QHash<QString, QStringList>& feedLines)
{
    // The map sorts its keys as text, so "R:10" comes before "R:2".
    QMap<QString, QString> texts;
    recordTexts(texts, comments, tree, feedLines);
    return texts;
}

kentou_sgf::KtSgfFigure _ktFigureOf(const KtLayer& layer)
{
    kentou_sgf::KtSgfFigure figure;
    // The points of each kind gathered first, then filed once per kind.
    static const QString kinds[] = {u"CR"_s, u"SQ"_s, u"TR"_s, u"MA"_s};
    // Slot k collects the points of kinds[k]: a "TR" mark is found at position 2 and goes to
    // points[2]. The layer is walked in key order, so each list comes out ascending.
    QList<int> points[std::size(kinds)];
    for (auto it = layer.cbegin(); it != layer.cend(); ++it) {
        const QString& kind = it->kind;
        const auto stoneMark = std::find(std::begin(kinds), std::end(kinds), kind);
        if (stoneMark != std::end(kinds))
            points[stoneMark - std::begin(kinds)].append(it.key());
        else if (kind == u"LB" && !it->label.isEmpty())
            figure.labels.insert(it.key(), it->label);
        else if (kind == u"ST")
            figure.labels.insert(it.key(), u"※"_s);
        else if (kind == u"SH")
            figure.labels.insert(it.key(), u"#"_s);
    }
    // Each of the four kinds has its list, empty or not.
    for (size_t k = 0; k < std::size(kinds); ++k)
        figure.marks.insert(kinds[k], std::move(points[k]));
    return figure;
}

std::optional<QString> _sgfDate(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return std::nullopt;
    const QDate day = date->date();
    // Month and day are padded to two digits and the year to four: 5 March 2024 gives
    // "2024-03-05".
    return u"%1-%2-%3"_s.arg(day.year(), 4, 10, QChar(u'0')).arg(day.month(), 2, 10, QChar(u'0')).arg(day.day(), 2, 10, QChar(u'0'));
}

QString buildKentouSgf(const KentouRecordInputs& in)
{
    if (!in.session)
        return {};
    const KentouSession& sess = *in.session;
    const kentou_sgf::KtKifuHeader& h = in.header;
    // The screen's label steps in only when the header has none at all. A header label that is
    // present but empty stays empty, and is then passed on as no room.
    const QString room = h.roomLabel.value_or(in.roomLabel);
    const QString headLabel =
        kifu_event_322::kifuHeadLabel(room.isEmpty() ? std::nullopt : std::optional<QString>(room), h.eventTitle)
            .value_or(QString());

    // Looked up once per line: a hash, where the order of `_kentouTexts` is not needed.
    QHash<QString, QString> texts;
    recordTexts(texts, sess.comments, sess.tree, in.feedLines);
    QList<kentou_sgf::KtSgfNode> nodes;
    nodes.reserve(sess.tree.nodes().size());
    for (const RefNode* node : sess.tree.nodes()) {
        if (!node->parent())
            continue;
        const RefNode* parent = node->parent();
        // A line that branches directly off the real game names its parent "R", whatever id the
        // root node carries. The text comes from the merged table, so a feed text takes the place
        // of the line's own comment.
        nodes.append({node->id(), parent->parent() ? parent->id() : u"R"_s, node->moves,
                      node->fromMove, texts.value(node->id(), node->comment)});
    }
    // Keys that name the same move ("R:5", "R:05") are taken in the order of their texts,
    // the last one winning, as `_kentouTexts` has them.
    std::vector<std::pair<const QString*, int>> onMoves;
    // The pairs point at keys inside `texts`, so the hash must not be changed until the last of
    // them has been read below.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (const std::optional<int> n = recordMainMove(it.key()))
            onMoves.emplace_back(&it.key(), *n);
    // The hash has no dependable order, so sorting makes the winner the same every time: "R:05"
    // sorts before "R:5", and the text of "R:5" is inserted last and stays.
    std::sort(onMoves.begin(), onMoves.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    QMap<int, QString> mainComments;
    for (const auto& [key, n] : onMoves)
        mainComments.insert(n, texts.value(*key));
    QMap<QString, kentou_sgf::KtSgfFigure> figures;
    for (auto it = in.layers.cbegin(); it != in.layers.cend(); ++it) {
        kentou_sgf::KtSgfFigure figure = _ktFigureOf(it.value());
        if (!figure.isEmpty())
            figures.insert(it.key(), std::move(figure));
    }
    // The game name uses the screen's label alone, even when the header's label went into the head
    // label.
    const QString gameName = in.roomLabel.isEmpty() ? u"検討"_s : in.roomLabel + u" 検討"_s;
    const QString black = h.black.value_or(QString());
    const QString white = h.white.value_or(QString());
    const QString info = KifuInfo::block(black, h.date, h.komi, h.moveCount, h.result, headLabel, white, h.handicap);
    // A komi that is not a number is written as 6.5, while the info block above received it
    // unchanged. A missing date, result or player name goes in as an empty text.
    return kentou_sgf::kentouSgf(black, _sgfDate(h.date).value_or(QString()), KifuInfo::title(headLabel), figures,
                                 gameName, info, h.komi.is_number() ? h.komi : Json(6.5), mainComments, sess.moves,
                                 nodes, h.reText.value_or(QString()), recordPoints(sess.setupBlack),
                                 recordPoints(sess.setupWhite), in.size, white);
}

}  // namespace review_screen
