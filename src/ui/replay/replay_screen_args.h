#pragma once

#include "engine/kentou_sgf.h"
#include "util/ai/kv_ai_game_ref.h"
#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

class KentouClient;
class KentouSession;

// What the opener of the replay screen (再生画面) hands it, in this order; the screen
// never changes it. The study's session and client stay the opener's: it keeps them alive
// while the screen is shown, and the screen never closes the client.
struct ReplayScreenArgs {
    int size = 19;
    // The start position, size × size values (index x + size × y); read only without a session.
    std::optional<QList<int>> setupBoard;
    // Replay moves {"color": "B" or "W", "x", "y"}, x and y null for a pass; not read with a session.
    QList<Json> moves;
    // The comment of each position by the number of moves that lead to it. With a session
    // the session's own comments are read in its place, so that their changes show at once.
    QMap<int, QString> comments;
    KentouSession* session = nullptr;
    KentouClient* client = nullptr;
    QString myName;
    // The room label of the title strip.
    QString title;
    bool canTransfer = false;
    kentou_sgf::KtKifuHeader header;
    std::optional<Json> conds;
    std::optional<QString> blackRankLabel;
    std::optional<QString> whiteRankLabel;
    int blackRank = 0;
    int whiteRank = 0;
    std::optional<QString> eventTitle;
    std::optional<QString> apiBase;
    std::optional<QString> token;
    // The room's fixed study stance, for the diagram page.
    std::optional<int> stance;
    bool whiteView = false;
    // None hides the AI hand-off.
    std::optional<KvAiGameRef> aiRef;
    // Point indexes of the record's MA (dead stones) and SQ (inserted stones) marks,
    // painted at the final position only.
    QSet<int> maMarks;
    QSet<int> sqMarks;
};
