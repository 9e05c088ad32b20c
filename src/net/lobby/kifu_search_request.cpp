/*
 * Holds the record search's rules without any widget: searchParams turns the form into a request,
 * and the other functions prepare an opened record for the replay. They keep no state between
 * calls. An end-of-game figure is treated apart from other records in its comments, its marks and
 * its handicap.
 */
#include "net/lobby/kifu_search_request.h"

#include "engine/review_275.h"
#include "util/ai/ai_logic_320.h"
#include "util/json/json.h"
#include "util/record/kifu_event_322.h"
#include "util/rooms/korvane_rooms.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace kifu_search_screen {

namespace {

const QString kEndFigureKind = u"終局案"_s;
const QString kExpiryNote = u"期間切れの勝敗（自動の決め）"_s;

QSet<int> pointSet(const QList<int>& points)
{
    return QSet<int>(points.cbegin(), points.cend());
}

}  // namespace

QStringList allKinds()
{
    return {u"正規"_s, kEndFigureKind, u"検討"_s};
}

QString kindLabel(const QString& kind)
{
    if (kind == u"正規"_s)
        return u"棋譜（正規）"_s;
    if (kind == kEndFigureKind)
        return u"終局案図"_s;
    if (kind == u"検討"_s)
        return u"検討棋譜"_s;
    // An unknown kind is shown under its own name.
    return kind;
}

lobby_client::KifuSearchParams searchParams(const SearchForm& form, const QString& memberType, const QString& token,
                                            bool mailMember)
{
    lobby_client::KifuSearchParams p;
    p.start = form.start.trimmed();
    p.end = form.end.trimmed();
    p.name1 = form.name1.trimmed();
    p.name2 = form.name2.trimmed();
    // Goes by the number of kinds: none, one or two are passed on as chosen, and three leave the
    // field unset.
    if (form.kinds.size() < allKinds().size())
        p.kinds = form.kinds;
    // One rank alone sets no band.
    if (form.upper && form.lower)
        p.rankBand = QList<qint64>{form.upper->rank, form.lower->rank};
    if (mailMember)
        p.mailScope = true;
    if (!memberType.isEmpty())
        p.memberType = memberType;
    if (!token.isEmpty())
        p.token = token;
    return p;
}

KifuFigureView kifuFigureView(const SgfGame& record, bool endFigure)
{
    KifuFigureView view;
    const QString root = record.comment.value_or(QString());
    if (endFigure) {
        if (!root.isEmpty())
            view.comments.insert(0, root);
        view.ma = pointSet(record.marks.value(u"MA"_s));
        view.sq = pointSet(record.marks.value(u"SQ"_s));
        return view;
    }
    // Comments are keyed by move number, so a record of 120 moves gets its note at key 120, the
    // final position.
    const int last = int(record.moves.size());
    if (root.startsWith(kExpiryNote)) {
        // The note may open the root comment or start a later line. In the second case only the
        // text from the note onward is kept: with the line break at index 3, the cut starts at 4.
        view.comments.insert(last, root);
    } else if (const qsizetype at = root.indexOf(u'\n' + kExpiryNote); at >= 0) {
        view.comments.insert(last, root.mid(at + 1));
    }
    return view;
}

kentou_sgf::KtKifuHeader recordHeader(const SgfGame& record, const KifuEntry& entry, const QString& viewReason,
                                      bool viewByNoPlan)
{
    kentou_sgf::KtKifuHeader h;
    // The room arrives as 64 bits and is looked up as an int; a number outside that range becomes
    // no room instead of wrapping into another room's id.
    const std::optional<int> room = entry.room >= std::numeric_limits<int>::min()
            && entry.room <= std::numeric_limits<int>::max()
        ? std::optional<int>(int(entry.room))
        : std::nullopt;
    const KvRoomSpec* spec = korvane_rooms::kvRoomById(room);
    if (spec)
        h.roomLabel = spec->name;
    // The record's own names win; the entry's stand in only when the record has none at all, so a
    // present but empty name stays empty.
    h.black = record.black.value_or(entry.black);
    h.white = record.white.value_or(entry.white);
    h.komi = record.komi;
    // An end figure's set-up stones are not counted as handicap. In other records the black ones,
    // marked 1, are: four give 4, while a single stone gives 0.
    if (entry.kind != kEndFigureKind && record.setupStones) {
        const int black = int(std::count(record.setupStones->cbegin(), record.setupStones->cend(), 1));
        h.handicap = black >= 2 ? black : 0;
    }
    h.date = review_275::ktWhenToDate(entry.when);
    // Passes are left out, so 100 moves with two passes count as 98.
    h.moveCount = int(std::count_if(record.moves.cbegin(), record.moves.cend(),
                                    [](const SgfMove& m) { return !m.isPass(); }));
    const bool byNoPlan = entry.byNoPlan || viewByNoPlan;
    const QString reason = entry.resultReason.isEmpty() ? viewReason : entry.resultReason;
    h.result = review_275::ktResultFromRe(record.reText, byNoPlan, reason);
    h.eventTitle = kifu_event_322::kifuEventTitle(entry.eventTitle, room);
    return h;
}

std::optional<KvAiGameRef> recordAiRef(const SgfGame& record, const KifuEntry& entry)
{
    // An empty game id counts as none.
    if (entry.kind != u"正規"_s || !entry.gid || entry.gid->isEmpty())
        return std::nullopt;
    return KvAiGameRef{*entry.gid, ai_logic_320::kvAiKindOfRoom(entry.room), record.toReplayMoves(), record.size};
}

}  // namespace kifu_search_screen
