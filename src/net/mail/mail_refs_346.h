#pragma once

#include "net/mail/mail_ref_send.h"
#include "net/study/ref_tree.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One loaded reference diagram to add to a study's tree, in the order to add them: under
// its wire id, with the caption and the text's lines to show beside it.
struct RefsLoadOp {
    QString id;
    QString parent;
    std::optional<int> fromMove;
    QList<Json> moves;
    QString text;
    QStringList lines;  // "〔sender・date〕", then the text's non-empty lines
    QList<MailRefMark> marks;
};

// The diagrams of a study to send: the node objects in the tree's order, the new wire id
// of each local id among them, how many of them have content of their own, and the
// reason they may not be sent (none when they may).
struct RefsPayload {
    QList<Json> nodes;
    QMap<QString, QString> idMap;
    int count = 0;
    std::optional<QString> error;
};

// The wire format of the reference diagrams that the players of a finished game send each
// other, and the turning of loaded sendings into additions to a study's tree.
namespace mail_refs_346 {

// The longest label a diagram's mark carries.
inline constexpr qsizetype kRefsLabelChars = 3;

// What every wire id must match: 1 to 40 ASCII letters, digits and underscores.
const QRegularExpression& kRefsIdRe();

// The member's own diagrams not sent yet that have content (moves, a text or marks), with
// the ancestors without content that they hang from, each under the wire id
// "c<colour>_<now>_<local id>". A parent sent before, or loaded, is named by its wire id.
// Texts are the screen's text of a node, else its comment, trimmed and cut to 1000 code
// points; labels are cut to 3; marks of kinds other than the seven are left out. The
// nodes are written even when the payload carries a refusal.
RefsPayload buildRefsPayload(int colour, const QSet<QString>& loadedIds,
                             const QHash<QString, QList<MailRefMark>>& marksById,
                             const QHash<QString, QString>& sentWireIds, qint64 nowMs,
                             const QHash<QString, QString>& textsById, const RefTree& tree);

// The diagrams of the sendings that the tree can take, sendings by their number, lowest
// first, diagrams in their order: each one whose id is new and well formed and whose
// parent is known by then ("R", the tree's ids, or a diagram added before it). A diagram
// that comes before its parent is passed over.
QList<RefsLoadOp> refsLoadOps(const QList<MailRefSend>& sends, const QSet<QString>& treeIds);

// "3月7日" of a date that begins "2025-03-07"; empty for any other text.
QString refsDateShort(const QString& date);

}  // namespace mail_refs_346
