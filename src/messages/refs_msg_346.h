#pragma once

#include <QString>

// The study screen's sentences about the reference diagrams of a correspondence game, n
// in plain decimal.
class RefsMsg346 {
public:
    RefsMsg346() = delete;

    // Asks before sending the member's n unsent diagrams to the opponent.
    static QString confirmBody(qint64 n);
    static QString sent(qint64 n);
    static QString loaded(qint64 n);
};
