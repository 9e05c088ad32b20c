#pragma once

#include "engine/kentou_sgf.h"
#include "net/study/kt_mark.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class KentouSession;
class RefTree;

// The whole study as one SGF record: what the study screen gathers for the record writer
// (the real game as the main line, every reference line as a variation, the study's texts
// as comments, the marks and letters of every position as markup).
namespace review_screen {

// The marks of one position by point index.
using KtLayer = QMap<int, KtMark>;

// The study's texts by position key: the comments of the real game's moves ("R:<n>"),
// then the reference lines' comments (by id), then the text feed of each position (its
// non-empty lines), each replacing an earlier text of the same key.
QMap<QString, QString> _kentouTexts(const QMap<int, QString>& comments, const RefTree& tree,
                                    const QHash<QString, QStringList>& feedLines);

// The markup of one position: circles, squares, triangles and crosses by kind, letters as
// labels, ※ and # as the labels "※" and "#"; other kinds are left out.
kentou_sgf::KtSgfFigure _ktFigureOf(const KtLayer& layer);

// "YYYY-MM-DD" of the date; none without one.
std::optional<QString> _sgfDate(const std::optional<QDateTime>& date);

// What the study screen holds for the record.
struct KentouRecordInputs {
    kentou_sgf::KtKifuHeader header;
    // The screen's room label (the header's own goes first in the head label).
    QString roomLabel;
    int size = 19;
    const KentouSession* session = nullptr;
    QHash<QString, QStringList> feedLines;
    QHash<QString, KtLayer> layers;
};

// The SGF text of the study; empty without a session.
QString buildKentouSgf(const KentouRecordInputs& in);

}  // namespace review_screen
