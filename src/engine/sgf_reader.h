#pragma once

#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One move of a game: colour 1 black or 2 white, column x and row y from 0 at the top
// left. Any coordinate below 0 is a pass; a pass is written (-1, -1).
struct SgfMove {
    int color = 1;
    int x = -1;
    int y = -1;

    bool isPass() const { return x < 0 || y < 0; }
    friend bool operator==(const SgfMove&, const SgfMove&) = default;
};

// What the replay, study and search screens need of an SGF record.
struct SgfGame {
    int size = 19;
    Json komi;  // an integer or a real as written, null when missing or not a number
    std::optional<QString> black;
    std::optional<QString> white;
    std::optional<QString> reText;
    std::optional<QList<int>> setupStones;  // AB as 1, AW as 2; none without AB and AW
    QList<SgfMove> moves;
    QMap<QString, QList<int>> marks;  // "MA", "SQ", "TR", "CR" → sorted flat indices
    std::optional<QString> comment;   // the root node's comment, unescaped

    // The moves as {"color": "B"/"W", "x": column or null, "y": row or null}.
    QList<Json> toReplayMoves() const;
};

// A pattern reader, not a tree parser: it takes the properties it needs where they first
// stand and every move of the file in file order, so variations come out flattened.
// It never refuses a text, and reads any text in time linear in its length.
class SgfReader {
public:
    SgfReader() = delete;

    static SgfGame parse(const QString& text);

private:
    static std::optional<QString> _firstProp(const QString& text, QStringView identifier);
    static QStringList _multiProp(const QString& text, QStringView identifier);
    static std::optional<int> _index(QStringView value, int size);
    static std::optional<QString> _comment(const QString& text);
};
