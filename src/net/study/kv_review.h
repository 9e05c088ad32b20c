#pragma once

#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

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

    // The entries of a section; none for a missing section or an unread book.
    static QList<Json> entries(const QString& section);
    // Whether the book holds the section.
    static bool hasSection(const QString& section);
    // The particle after inserted moves under a phrase folder's leading sign: "が" for the
    // signs of good and plain moves, "は" for every other sign.
    static QString particleForMark(const QString& sign);

    // Forgets the book, as at the start of a run (tests start from here).
    static void startOver();
};
