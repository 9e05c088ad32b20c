#pragma once

// The confirmation state holds JSON maps by value.
#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Designated games: the conditions an offer starts from, the designations that wait for
// the member, and the confirmation dialog's switching between time methods.
namespace mail_room_screen {

// {"size": 19, "time_method": "mochi", "main_time": 2400, "byoyomi": 60, "byoyomi_periods": 3}.
Json defaultDesignateConds();
// One game's conditions from the member's saved conditions of a kind: the first wished
// size, that size's board map (else 19's), the wished times of the saved method.
Json designateCondsFrom(const std::optional<Json>& saved);
// The conditions with no time limit; every other key stays.
Json designateUnlimitedConds(const Json& conds);
// A value of a designation as a whole number: an integer as it is, another number to the
// nearest (halves away from zero), anything else `fallback`.
qint64 _dgi(const Json* value, qint64 fallback);

// The received designations (maps whose "my_turn" is true), oldest first.
QList<Json> incomingDesignates(const Json& items);
// "designate_id" with its fraction dropped; 0 when not a number.
qint64 _didOf(const Json& item);
// The oldest received designation from the trimmed name; none for a blank name.
std::optional<Json> incomingOf(const QString& text, const QList<Json>& received);
// The applicant of the oldest received designation; empty when none waits.
QString oldestIncomingName(const QList<Json>& received);
// The name field's button and hint follow the typed name.
QString designateFieldLabel(const QString& text, const QList<Json>& received);
QString designateFieldHint(const QString& text, const QList<Json>& received);

// One time row of the confirmation dialog: the present value (the key's entry with its
// fraction dropped, else the first choice) and the entries offered, the choices with the
// present value, ascending, without repeats.
struct DesTimeChoices {
    qint64 value = 0;
    QList<qint64> entries;
};
DesTimeChoices desTimeChoices(const Json& working, const char* key, const QList<qint64>& choices);
// An entry as shown: the value and its unit; seconds of the minute row as whole minutes.
QString desTimeEntryText(qint64 value, const QString& unit, bool minutes);

// The working conditions of one confirmation dialog. Each time method remembers the
// member's edits when left, so switching back finds them.
class DesignateConfirm {
public:
    // `saved` is the member's saved conditions of the shown kind: the starting times of a
    // method not yet visited.
    DesignateConfirm(const Json& conds, const std::optional<Json>& saved);

    const Json& working() const { return m_working; }
    // "time_method" of the working conditions, "mochi" when missing.
    QString method() const;
    void setMethod(const QString& method);
    Json fallbackFor(const QString& method) const;
    // A picked time; thinking-time units are the byo-yomi periods of the NHK method.
    void pick(const char* key, qint64 value);

private:
    Json m_working;
    Json m_base;
    QMap<QString, Json> m_memory;
};

}  // namespace mail_room_screen
