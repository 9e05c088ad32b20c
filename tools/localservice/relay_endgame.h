#pragma once

#include "localservice/endgame_table.h"
#include "util/json/json.h"

#include <QList>

#include <optional>

// What the endgame of a recorded game adds for its recorder: who the server names as
// acting ("relay"."actors"), whether the stop of play may still be taken back
// ("relay"."stop_undo": no endgame step taken since), and the agreement the recorder
// confirms before it is recorded.
class RelayEndgame {
public:
    // Play stopped, or the endgame went back to its start: nothing taken yet.
    void begin() { _touched = false; }
    // An endgame step was taken.
    void touch() { _touched = true; }
    bool stopUndo(bool negotiating) const { return negotiating && !_touched; }

    // The sides named as acting: as the test set them, else the ones the negotiation
    // waits for while it runs, else both.
    QList<int> actors(const EndgameTable& table, bool negotiating) const;
    // Tests name the acting sides themselves (none: as the negotiation goes).
    void setActors(std::optional<QList<int>> sides) { _actorsSet = std::move(sides); }

    // The result both sides agreed on, as the recorder confirms it.
    static Json agreed(const Json& result);

private:
    bool _touched = false;
    std::optional<QList<int>> _actorsSet;
};
