#pragma once

#include "engine/kentou_sgf.h"
#include "net/mail/mail_snapshot.h"
#include "ui/replay/replay_screen_args.h"
#include "ui/study/review_screen_args.h"

#include <QList>
#include <QString>

#include <optional>

// One correspondence game as the mail room hands it to the replay and the study: read
// from the server for a sent mail's game or a finished game.
struct MailGameOpening {
    qint64 gameId = 0;
    MailSnapshot snapshot;
    QString roomLabel;
    kentou_sgf::KtKifuHeader header;
    bool finished = false;
    bool whiteView = false;
    int blackRank = 0;
    int whiteRank = 0;
    QString blackLabel;
    QString whiteLabel;
};

// What the mail room's member, API base and login token add to every opening.
struct MailOpenerOf {
    QString memberName;
    QString apiBase;
    std::optional<QString> token;
};

// The replay of the game: a finished game may be transferred and handed to the AI board,
// with the API base and token; a game under way neither.
ReplayScreenArgs mailReplayArgs(const MailGameOpening& game, const MailOpenerOf& opener);
// The local study of the game (no study room). A game of the finished box shows
// 参考図を送る (`refsButton`), which acts with the reference diagrams' link.
ReviewScreenArgs mailReviewArgs(const MailGameOpening& game, const MailOpenerOf& opener,
                                std::optional<MailRefsLink> refs, bool refsButton);
