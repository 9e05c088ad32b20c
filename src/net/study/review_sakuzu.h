#pragma once

#include "net/study/kt_mark.h"
#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class RefTree;

// The diagram page (作図画面) and the study screen's side of it: what the page hands back,
// where 変化 starts a line on the page, and where a drawing hangs in the study's tree.
namespace review_screen {

// What the diagram page answers when it closes with 投稿: the marks of its position
// (point index → mark), its trial moves [colour, x, y], and where they start in its main
// line (none without a trial line).
struct KtSakuzuResult {
    QMap<int, KtMark> marks;
    QList<Json> moves;
    std::optional<qint64> from;
};

// Where a drawing goes in the study: after `from` moves of the line `parent` (none: at its
// end), with these moves.
struct KtSakuzuAttach {
    std::optional<qint64> from;
    QList<Json> moves;
    QString parent;
    friend bool operator==(const KtSakuzuAttach&, const KtSakuzuAttach&) = default;
};

// Finds the line of the shown sequence `seq` (seqLength moves, the study screen's own
// `trial` moves at its end) in which the drawing that starts after `at` moves lies,
// walking up from the shown line `parent` (the walk starts after `from` of its moves,
// none: all of them). Trial moves of the study screen before the drawing's start stay in
// front of its moves. A line missing from the tree ends the walk at the root.
KtSakuzuAttach ktSakuzuAttach(const RefTree& tree, std::optional<qint64> from, qint64 at, const QString& parent,
                              const QList<Json>& trial, const QList<Json>& seq, qint64 seqLength,
                              const QList<Json>& moves);

// Where 変化 on the diagram page starts the new line: after `from` moves of the page's
// main line, with `trial` (the moves of the shown sequence between the old start and the
// selected move) already in it.
struct KtChangeStart {
    qint64 from = 0;
    QList<Json> trial;
    friend bool operator==(const KtChangeStart&, const KtChangeStart&) = default;
};

// `first` is the first selected number: a real move number when the page shows its real
// game without numbered moves (`jissen`), else a number of the numbered tail (`tail` last
// moves of `seq`). The old start is the open trial line's (`trialFrom`, `mainMoves` when
// none), else the cursor.
KtChangeStart _startChangeSakuzu(int first, const QList<Json>& seq, int tail, bool jissen, bool trialActive,
                                 std::optional<qint64> trialFrom, qint64 mainMoves, qint64 cursor);

}  // namespace review_screen
