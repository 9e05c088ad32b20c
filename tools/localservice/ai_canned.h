#pragma once

#include "util/json/json.h"

// The local service's own AI answer for a game it holds: legal candidates and lines read
// with the rules of play, a win-rate and lead series, bad and good moves (of the whole game
// for "A", of the stage asked for "C"), averages for "A", and answers to the questions of
// "Q". Its figures tell one story: a move's loss is what the AI's first choice at its
// position is worth more, each candidate's difference is taken from the move played, and
// a good move is the AI's first choice. Deterministic, so tests can foresee it.
namespace ai_canned {

// `game` is {"size", "ab", "aw", "moves": [[colour, x, y], …], "stages": [[from, to], …]};
// `order` the job's start body; `parent` the result a "Q" job asks about (null otherwise).
Json answer(const Json& game, const Json& order, const Json& parent);

}  // namespace ai_canned
