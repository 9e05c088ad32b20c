#pragma once

#include <QDateTime>
#include <QString>

// Base names of the record files of a finished game and of its end-of-game proposal
// figures; the callers pass white's name first and add ".sgf".
class KifuNaming {
public:
    KifuNaming() = delete;

    // first_second_YYYY_MMDD_HHMM
    static QString baseName(const QString& first, const QString& second, const QDateTime& time);
    static QString blackEndName(const QString& first, const QString& second, const QDateTime& time);
    static QString whiteEndName(const QString& first, const QString& second, const QDateTime& time);

    // n in decimal, padded with "0" to at least two characters.
    static QString _2(int n);
};
