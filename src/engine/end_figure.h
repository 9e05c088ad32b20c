#pragma once

#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A side's end-of-game proposal figure, as the real-time and correspondence endgame
// records carry it, saved as a one-node SGF position.
struct EndFigure {
    QList<int> board;
    QList<int> dead;      // written as MA
    QList<int> inserted;  // written as SQ
    std::optional<QString> winner;
    Json margin;  // a number, or null

    // Null unless the value is a map whose "board" is a non-empty list.
    static std::optional<EndFigure> fromJson(const Json& value);

    QString resultText() const;
    QMap<QString, QList<int>> marks() const;

private:
    static QString _num(const Json& number);
};
