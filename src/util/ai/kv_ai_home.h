#pragma once

#include "util/ai/kv_ai_game.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One AI mode on offer: its number, name, the AI minutes a job uses, the fee in yen (0:
// free of charge) and the service's sentence on waiting. "pv" and "prep_sec" are ignored.
struct KvAiMode {
    int mode = 1;
    QString name;
    int minutes = 1;
    qint64 fee = 0;
    QString waitText;

    static KvAiMode fromJson(const Json& object);
};

// One job of a game as the service lists it; its texts are shown as they come.
struct KvAiJobBrief {
    qint64 id = 0;
    QString type;
    QString typeName;
    QString modeName;
    QString status;
    QString charge;
    QString createdAt;
    QString error;
    std::optional<qint64> leftSec;  // seconds of reading left while running

    bool failed() const { return status == u"failed"; }
    static KvAiJobBrief fromJson(const Json& object);
};

// A game's AI home: whether the member may order, the AI record's id, the member's mode
// and the modes on offer, the side preset, the service's notice, the saved jobs, the
// stages of type "C" ([from, to] each), the limits of "Q" and "B" jobs, and the game as
// the service holds it (none when it sent none, or a size outside 2 … 25).
struct KvAiHome {
    bool enabled = false;
    qint64 infoId = 0;
    int mode = 1;
    QString side;
    QString notice;
    bool isPlayer = false;
    QList<KvAiMode> modes;
    QList<KvAiJobBrief> saved;
    QList<std::pair<int, int>> stages;
    int questionMax = 5;
    int maxTurns = 5;
    std::optional<KvAiGame> game;

    // The entry of the modes that is the member's, else the first, else none.
    std::optional<KvAiMode> myMode() const;
    static KvAiHome fromJson(const Json& object);
};
