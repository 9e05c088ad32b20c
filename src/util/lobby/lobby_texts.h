#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The room lobby's texts that come from plain values: the information bar, the roster's
// state and condition columns, the games' komi and time columns.
namespace room_lobby_screen {

// "入室数：n　対局数：m　対局待ち数：k".
QString infoCountsText(qint64 entries, qint64 ongoing, qint64 waiting);

// The other rooms' counts, in the order of `names` without `current`, joined by "　":
// the name, "：" and its count (0 when the counts lack its id) when counts are given and
// the name has an id; else the name and "：－".
QString otherRoomsText(const QStringList& names, const QHash<QString, int>& ids, const QString& current,
                       const std::optional<QHash<qint64, qint64>>& counts);

// The roster's state column: `state`, else `status` when `state` is empty, in words.
QString rosterStateLabel(const QString& state, const QString& status);
// The roster's condition column: "適合", "不合" or "－"; the two words gain "※" for a
// seeking member in a room that is not rated.
QString rosterCondLabel(const QString& cond, bool roomRated, bool seeking);

// Komi as the games list shows it: "－" when absent, a whole number without a point,
// else its decimal text.
QString komiText(std::optional<double> komi);
// "持ち" for "mochi", "NHK" for "nhk", "－" for anything else.
QString timeText(const QString& timeMethod);
// The days of paid membership left; "－" when unknown.
QString feeDaysText(std::optional<qint64> days);

}  // namespace room_lobby_screen
