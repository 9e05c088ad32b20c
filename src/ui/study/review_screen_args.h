#pragma once

#include "engine/kentou_sgf.h"
#include "net/mail/mail_refs_link.h"
#include "net/study/review_launch.h"
#include "util/ai/kv_ai_game_ref.h"
#include "util/json/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the opener of a study screen hands it; the screen never changes it. A study with
// a study-room address is a room study, one without a local study, and the diagram page
// (作図画面) is neither.
struct ReviewScreenArgs {
    ReviewLaunch launch = ReviewLaunch::postgameSelf;
    // The member was invited and is asked before joining.
    bool asInvitee = false;
    // The final (or current) position, size × size ints (1 black, 2 white).
    QList<int> board;
    int size = 19;
    // The start position's stones in the same form; none without one.
    std::optional<QList<int>> setupBoard;
    // The real game's moves as maps {"color", "x", "y"}.
    QList<Json> moves;
    std::optional<QString> kentouUrl;
    QString gid = QStringLiteral("review");
    QString uid;
    QString roomLabel;
    // The moves of a running game so far, as maps like `moves`.
    std::function<QList<Json>()> movesSource;
    bool diagramPage = false;
    // Whether the running game has ended.
    std::function<bool()> isFinished;
    kentou_sgf::KtKifuHeader header;
    bool sgfAllowed = true;
    std::optional<QString> loginToken;
    std::optional<QString> apiBase;
    // The phase sent in the join.
    std::optional<QString> phase;
    std::optional<Json> conds;
    int blackRank = 0;
    int whiteRank = 0;
    std::optional<QString> blackRankLabel;
    std::optional<QString> whiteRankLabel;
    // An invited observer: the invitation may answer itself.
    bool inviteeObserver = false;
    // How many moves at the end of the real game are numbered on the diagram page.
    int diagramTail = 0;
    bool webPostAllowed = true;
    // A fixed text stance; none: the member's setting.
    std::optional<int> stance;
    bool whiteView = false;
    std::optional<KvAiGameRef> aiRef;
    std::optional<MailRefsLink> mailRefs;
    bool showRefsButton = false;
};
