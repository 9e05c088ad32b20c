#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The match offer dialog's rules on plain values: its countdown, the choices of its
// adjustment rows and the handicap reduction that the server's conditions carry.
namespace room_lobby_screen {

// The countdown an offer starts with: its confirmation seconds when 1 or more, else 15.
qint64 offerStartSeconds(qint64 confirmSec);
// How often the member may ask for more time: the offer's count (none below 0) when it
// may be extended, else 0.
qint64 offerExtensionsLeft(bool canExtend, qint64 extendLeft);
// The countdown as shown: at least two digits.
QString offerSecondsText(qint64 seconds);
// The countdown turns red at 5 seconds.
bool offerSecondsUrgent(qint64 seconds);
// "制限時間延長(60秒)（残n回）".
QString offerExtendLabel(qint64 left);

// The value an adjustment row shows: the conditions' entry at `key` read as a number and
// truncated; none (the row is left out) without one.
std::optional<qint64> offerRowCurrent(const Json& conds, const char* key);
// The entries of an adjustment row: every choice within the offer's limits entry for the
// row (a list [lowest, highest]; one entry bounds only below; none or an empty list
// bounds nothing), and the current value, once each, in ascending order.
QList<qint64> offerRowOptions(qint64 current, const Json* limits, const QList<qint64>& choices);

// The komi entries: the fixed list and the value, once each, highest first.
QList<double> offerKomiOptions(double value);
// A whole komi with one decimal ("6.0", "-3.0"), any other in its shortest form ("6.5").
QString offerKomiText(double komi);

// The conditions' "handi_down" as an integer: an integer as it is, a real truncated,
// else its trimmed text read as an integer; 0 when that fails.
qint64 offerHandiDown(const Json& conds);

}  // namespace room_lobby_screen
