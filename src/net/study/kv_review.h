#pragma once

#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <variant>

// The phrase book of the study text composer: the built-in asset
// "assets/data/review_phrases.json", read once per run and kept for the whole program.
// Process-wide, like the screens that read it.
class KvReview {
public:
    KvReview() = delete;

    // Reads the book on the first call; every call answers once it is read. A book that
    // cannot be read, or is no JSON object, leaves it empty: the composer offers no
    // phrases then.
    static Pending<std::monostate> ensureLoaded();
    // The book, an object of sections; empty before it is read.
    static const Json& data();

    // Forgets the book, as at the start of a run (tests start from here).
    static void startOver();
};
