#pragma once

#include "util/json/json.h"

#include <QList>

// The figures of the correspondence endgame as the service shows them: the count's and
// the proposal's boards with their seki. A group stands in seki when it still has
// liberties and every one of them is a dame, an empty point that touches both colours'
// regions.
namespace mail_eg_figure {

// The stones in seki on a counted board (n × n), as flat indices in board order.
QList<int> seki(const QList<int>& board, int size);
// Fills "seki" of the endgame record's "calc" and "proposal_view" from their boards.
void dress(Json& endgame, int size);

}  // namespace mail_eg_figure
