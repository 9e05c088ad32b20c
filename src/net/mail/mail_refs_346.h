#pragma once

#include "net/mail/mail_ref_send.h"

#include <QList>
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

// The wire format of the reference diagrams that the players of a finished game send each
// other, and the turning of loaded sendings into additions to a study's tree.
namespace mail_refs_346 {

// What every wire id must match: 1 to 40 ASCII letters, digits and underscores.
const QRegularExpression& kRefsIdRe();

// The diagrams of the sendings that the tree can take, sendings by their number, lowest
// first, diagrams in their order: each one whose id is new and well formed and whose
// parent is known by then ("R", the tree's ids, or a diagram added before it). A diagram
// that comes before its parent is passed over.
QList<RefsLoadOp> refsLoadOps(const QList<MailRefSend>& sends, const QSet<QString>& treeIds);

// "3月7日" of a date that begins "2025-03-07"; empty for any other text.
QString refsDateShort(const QString& date);

}  // namespace mail_refs_346
