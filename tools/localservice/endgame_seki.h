#pragma once

#include <QList>

// The seki of a counted board as the service shows it in its endgame figures (the count's
// and the proposal's), real-time and correspondence alike. A group stands in seki when it
// still has liberties and every one of them is a dame, an empty point that touches both
// colours' regions.
namespace endgame_seki {

// The stones in seki on a counted board (n × n), as flat indices in board order.
QList<int> seki(const QList<int>& board, int size);

}  // namespace endgame_seki
