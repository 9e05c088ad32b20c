#pragma once

#include "engine/kentou_sgf.h"
#include "engine/sgf_reader.h"
#include "net/lobby/kifu_entry.h"
#include "net/lobby/lobby_client_helpers.h"
#include "net/lobby/rank_rung.h"
#include "util/ai/kv_ai_game_ref.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the record search screen apart from its widgets: the request its form
// makes, and what an opened record hands to the replay.
namespace kifu_search_screen {

// The record kinds in their order, and each one's chip label.
QStringList allKinds();
QString kindLabel(const QString& kind);

// What the form holds.
struct SearchForm {
    QStringList kinds;  // in the order chosen
    QString start;
    QString end;
    QString name1;
    QString name2;
    std::optional<RankRung> upper;
    std::optional<RankRung> lower;
};

// The search's values: dates and names trimmed and sent when not empty, the kinds only
// when fewer than all three, the band only with both ranks (upper first, as chosen), the
// mail scope only for a mail member.
lobby_client::KifuSearchParams searchParams(const SearchForm& form, const QString& memberType, const QString& token,
                                            bool mailMember);

// What a searched record adds to the replay: comments by move number and the MA and SQ
// points (painted at the final position).
struct KifuFigureView {
    QMap<int, QString> comments;
    QSet<int> ma;
    QSet<int> sq;
};

// An end-of-game figure shows its root comment at move 0 with its marks; any other record
// shows the note on an automatic decision after the period ran out at its last move.
KifuFigureView kifuFigureView(const SgfGame& record, bool endFigure);

// The header of an opened record; `viewReason` and `viewByNoPlan` are those of the row
// last opened, standing in for what the record's entry lacks.
kentou_sgf::KtKifuHeader recordHeader(const SgfGame& record, const KifuEntry& entry, const QString& viewReason,
                                      bool viewByNoPlan);

// The AI board's reference: only for a regular record with a game id.
std::optional<KvAiGameRef> recordAiRef(const SgfGame& record, const KifuEntry& entry);

}  // namespace kifu_search_screen
