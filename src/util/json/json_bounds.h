#pragma once

#include "util/json/json_fwd.h"

#include <QByteArrayView>
#include <QtGlobal>

// A JSON value costs a few dozen bytes however few bytes wrote it ("[]" is two), so a
// message's byte size alone does not bound what reading it costs: a server's megabyte of
// "{}," is hundreds of thousands of objects. Texts from peers are therefore read against
// a count of values as well, which each line names with its other bounds.
namespace kvjson {

struct Bounds {
    int maxDepth = 64;       // lists and objects nested in one another
    qint64 maxValues = 0;    // values of every kind, lists and objects included
};

// Counts the values a one-pass reader builds against a bound.
class ValueBudget {
public:
    explicit ValueBudget(qint64 max) : _left(max) {}
    // One more value; false once the bound is passed.
    bool take() { return --_left >= 0; }

private:
    qint64 _left;
};

// The text as kvjson::parse reads it, or a discarded value when it is no JSON or breaks a
// bound: reading stops at the first value past the bound, so a text costs at most about
// `maxValues` values whatever its length.
Json parseBounded(QByteArrayView utf8, const Bounds& bounds);

}  // namespace kvjson
