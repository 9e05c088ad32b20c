#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The text of a member's match conditions as the correspondence room and the lobby show
// it, and its cut into coloured runs.
namespace mail_room_screen {

// One run of a shown text; no colour means the text's own.
struct CondsSpan {
    QString text;
    std::optional<quint32> colour;

    friend bool operator==(const CondsSpan&, const CondsSpan&) = default;
};

inline constexpr quint32 kCondsHeadingRed = 0xFFE53935;
inline constexpr quint32 kCondsLabelBlue = 0xFF2E75B6;

// The conditions under the heading with `label`, several lines: sizes, time method,
// handicap, stones, interval, absences, and each board size's map. A null or empty map
// gives the heading and the note that nothing is saved. Values of the wrong type read as
// their defaults.
QString myCondsText(const QString& label, const Json& conds);

// Without styling one run of the whole text. With styling, line by line (each line keeps
// its line break): a line that begins with "【" one red run; else the part up to and
// including the first "：" a blue run and the rest a plain one; else one plain run.
QList<CondsSpan> msgViewSpans(const QString& text, bool styled);

// A conditions value as a whole number: an integer as it is, another number to the
// nearest (halves away from zero), saturating at the 64-bit bounds; anything else (a
// text, a truth value, a list) `fallback`.
qint64 _mci(const Json& value, qint64 fallback = 0);

// "（許容 lowest〜highest unit）".
QString _mcAllow(const QString& lowest, const QString& highest, const QString& unit);

}  // namespace mail_room_screen
