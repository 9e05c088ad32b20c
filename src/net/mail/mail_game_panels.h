#pragma once

#include "net/mail/mail_snapshot.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The side panel's tables of the correspondence board, from the snapshot alone: the
// information rows of both sides, the condition rows, and the texts that go with them.
namespace mail_game_panels {

// One value row of the information panel: black's value, the label, white's value;
// `urgent` (per side) turns the clock cells red.
struct MailInfoRow {
    QString label;
    QString black;
    QString white;
    bool blackUrgent = false;
    bool whiteUrgent = false;
    friend bool operator==(const MailInfoRow&, const MailInfoRow&) = default;
};

// The labels of the value rows for the time method.
QList<QString> infoLabels(const QString& timeMethod);
// The value rows; `elapsed` is the think time to run a side's clock down by (none: the
// snapshot's values), `rankLabels` colour → rank label.
QList<MailInfoRow> infoRows(const MailSnapshot& snapshot, const QMap<int, QString>& rankLabels,
                            std::optional<int> blackElapsed, std::optional<int> whiteElapsed, bool timeless);

struct MailCondRow {
    QString label;
    QString value;
    friend bool operator==(const MailCondRow&, const MailCondRow&) = default;
};
// The condition panel's rows.
QList<MailCondRow> condRows(const MailSnapshot& snapshot, bool timeless);
// The komi as the server gave it (6.5 stays 6.5, a whole komi without a point).
QString komiText(const MailSnapshot& snapshot);

// "対局終了：投了　勝ち：黒（6.5目）" and the like, from a result record.
QString finishedText(const Json& result);
// mm:ss, minutes of two digits or more, negative seconds kept negative.
QString clockMmss(qint64 seconds);

}  // namespace mail_game_panels
