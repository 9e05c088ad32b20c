#pragma once

#include "util/json/json.h"

// The local service's own AI answer for a game it holds, every figure seen from the side
// the order asks for ("side"): legal candidates and lines read with the rules of play, a
// win-rate and lead series (black's, which the board turns for white), each move's loss to
// the side that played it, the worst and good moves of the side asked (of the whole game
// for "A", of the stage asked for "C"), averages for "A", and answers to the questions of
// "Q". Its figures tell one story: the AI's first choice at a position keeps the lead, so a
// move's loss is what that choice is worth more; every candidate is at least as good as
// the move played for the side that played it, with its difference taken from that move;
// a good move is the AI's first choice. Deterministic, so tests can foresee it.
namespace ai_canned {

// `game` is {"size", "ab", "aw", "moves": [[colour, x, y], …], "stages": [[from, to], …]};
// `order` the job's start body; `parent` the result a "Q" job asks about (null otherwise).
Json answer(const Json& game, const Json& order, const Json& parent);

}  // namespace ai_canned
