#pragma once

#include "util/json/json_fwd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <memory>

// Reading a text from a peer within fixed limits, so that what one message costs is held
// by what the line's messages can mean and not only by its bytes: a text of empty lists
// or objects would otherwise cost twenty times its size. A text beyond any limit reads as
// discarded, like a text that is not JSON.
namespace kvjson {

struct JsonLimits {
    int maxDepth = 64;              // lists and objects nested in one another
    qsizetype maxValues = 1 << 18;  // values of the whole text, lists and objects included
    qsizetype maxEntries = 1 << 13; // entries of one list or members of one object
    qsizetype maxTextBytes = 1 << 16;  // UTF-8 bytes of one text or key
};

// `text` as a WebSocket link receives it; `utf8` as a file or an HTTP body holds it.
// `overValues`, when given, tells whether a text was discarded unread because it holds
// more values than the limit (a UTF-8 text is counted before it is read).
Json parseBounded(QStringView text, const JsonLimits& limits);
Json parseBounded(QByteArrayView utf8, const JsonLimits& limits, bool* overValues = nullptr);

// The reading of parseBounded(utf8) in steps, for a text long enough to be read across
// turns of the loop: the same tree, each step reading on for about `units` code units.
class BoundedParseSteps {
public:
    BoundedParseSteps(QByteArray utf8, const JsonLimits& limits);
    ~BoundedParseSteps();
    BoundedParseSteps(const BoundedParseSteps&) = delete;
    BoundedParseSteps& operator=(const BoundedParseSteps&) = delete;

    // Reads on; true once the whole text is read.
    bool step(qsizetype units);
    // The tree once read, discarded when the text is unreadable.
    Json take();
    // Once read: whether the text was discarded unread because it holds more values than
    // the limit, as parseBounded tells it.
    bool overValues() const;

private:
    struct Reading;
    std::unique_ptr<Reading> _r;
};

// Counts the values a line's own one-pass reader builds against its limit.
class ValueBudget {
public:
    explicit ValueBudget(qsizetype max) : _left(max) {}
    // One more value; false once the limit is passed.
    bool take() { return --_left >= 0; }
    // `count` more values at once (those of a part taken over from an earlier text);
    // false, taking none, when they would pass the limit.
    bool take(qsizetype count)
    {
        if (count > _left)
            return false;
        _left -= count;
        return true;
    }
    qsizetype left() const { return _left; }

private:
    qsizetype _left;
};

}  // namespace kvjson
