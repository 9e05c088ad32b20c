#pragma once

#include "engine/conds/board_conds_cfg.h"

#include <QList>
#include <QString>

// What the board-size tabs of the setup screen do to the record of their size: the
// choices each dropdown offers and the couplings of a choice. Every function changes the
// record in place.
namespace setup_screen {

// The stones the table allows for the record's range on the board: the handicap
// controls work only while this is above 0.
int tabStones(const BoardCondsCfg& cfg, int size);

// The handicap at the table's stones: stones, 1, stones; 0, 0, 0 without stones.
void resetHandi(BoardCondsCfg& cfg, int size);

// The opponent range. Choosing its upper end resets the handicap to the new stones.
QList<qint64> rangeMinChoices(const BoardCondsCfg& cfg);
QList<qint64> rangeChoices(const BoardCondsCfg& cfg);
void chooseRange(BoardCondsCfg& cfg, int size, qint64 range);
// The item's reset: the default's range, then its handicap.
void resetRangeItem(BoardCondsCfg& cfg, const BoardCondsCfg& defaults, int size);

// The handicap. Choosing the desired count pulls the lowest and highest onto it when
// they lie on its wrong side.
QList<qint64> handiDesiredChoices(int stones);
QList<qint64> handiMinChoices(const BoardCondsCfg& cfg);
QList<qint64> handiMaxChoices(const BoardCondsCfg& cfg, int stones);
void chooseHandiDesired(BoardCondsCfg& cfg, qint64 stones);
// The komi of a game that uses `stones` within the record's range, as the grey box
// under a handicap dropdown shows it: "-3.0 目".
QString komiBoxText(const BoardCondsCfg& cfg, int size, qint64 stones);

// The time controls: seconds 0 to 60 by 5, minutes 5 to 60 by 5, counts 0 to 10.
QList<qint64> secondsChoices();
QList<qint64> minutesChoices();
QList<qint64> countChoices();
// Sets one of the six time values, then widens its lowest and highest to enclose it.
void chooseTimeValue(BoardCondsCfg& cfg, qint64 BoardCondsCfg::*field, qint64 value);
// The items' resets: the nine fields of the NHK method, or of the main-time method,
// from the defaults.
void resetNhkItem(BoardCondsCfg& cfg, const BoardCondsCfg& defaults);
void resetMochiItem(BoardCondsCfg& cfg, const BoardCondsCfg& defaults);

}  // namespace setup_screen
