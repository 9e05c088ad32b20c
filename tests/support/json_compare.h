#pragma once

#include "util/json/json.h"

#include <QByteArray>
#include <QTest>

// Compares two JSON values by their compact text, so key order and the kind of each
// number (6 and 6.0) count, and a failure shows both texts. QCOMPARE itself cannot take
// JSON values: their implicit conversions make every overload of Qt's compare viable.
#define KV_COMPARE_JSON(actual, expected) \
    QCOMPARE(kvjson::dumpBytes(actual), kvjson::dumpBytes(expected))
