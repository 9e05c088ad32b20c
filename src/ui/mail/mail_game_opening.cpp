/*
 * Translates an opened correspondence game into the arguments of the replay screen and of the
 * review screen. Both functions take moves and conditions from the same snapshot helpers, so the
 * two screens agree on them. Whether the game is finished decides the rest: only then do the
 * arguments carry the token, the API base and the AI reference.
 */
#include "ui/mail/mail_game_opening.h"

#include "net/mail/mail_room_open.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<KvAiGameRef> aiRefOf(const MailGameOpening& game, const QList<Json>& moves)
{
    // A game still being played gets no AI reference, so neither screen receives one for it.
    if (!game.finished)
        return std::nullopt;
    return KvAiGameRef{QString::number(game.gameId), u"mail"_s, moves, game.snapshot.size};
}

}  // namespace

ReplayScreenArgs mailReplayArgs(const MailGameOpening& game, const MailOpenerOf& opener)
{
    ReplayScreenArgs a;
    a.size = game.snapshot.size;
    a.moves = mail_room_screen::mailReplayMoves(game.snapshot);
    a.myName = opener.memberName;
    a.title = game.roomLabel;
    a.canTransfer = game.finished;
    a.header = game.header;
    a.conds = mail_room_screen::mailReplayConds(game.snapshot);
    a.blackRankLabel = game.blackLabel;
    a.whiteRankLabel = game.whiteLabel;
    a.blackRank = game.blackRank;
    a.whiteRank = game.whiteRank;
    a.whiteView = game.whiteView;
    // Reads the moves stored above, so it has to stay after that assignment; earlier it would
    // carry an empty list.
    a.aiRef = aiRefOf(game, a.moves);
    // For a running game both fields keep their defaults.
    if (game.finished) {
        a.apiBase = opener.apiBase;
        a.token = opener.token;
    }
    return a;
}

ReviewScreenArgs mailReviewArgs(const MailGameOpening& game, const MailOpenerOf& opener,
                                std::optional<MailRefsLink> refs, bool refsButton)
{
    ReviewScreenArgs a;
    a.launch = ReviewLaunch::postgameSelf;
    a.board = game.snapshot.board;
    a.size = game.snapshot.size;
    a.moves = mail_room_screen::mailReplayMoves(game.snapshot);
    a.gid = u"review"_s;
    a.uid = opener.memberName;
    a.roomLabel = game.roomLabel;
    a.header = game.header;
    // Set regardless of the game's state, unlike `webPostAllowed` below, which needs a finished
    // game.
    a.sgfAllowed = true;
    if (game.finished) {
        a.loginToken = opener.token;
        a.apiBase = opener.apiBase;
    }
    a.conds = mail_room_screen::mailReplayConds(game.snapshot);
    a.blackRank = game.blackRank;
    a.whiteRank = game.whiteRank;
    a.blackRankLabel = game.blackLabel;
    a.whiteRankLabel = game.whiteLabel;
    a.diagramTail = 0;
    a.webPostAllowed = game.finished;
    a.whiteView = game.whiteView;
    a.aiRef = aiRefOf(game, a.moves);
    a.showRefsButton = refsButton;
    a.mailRefs = std::move(refs);
    return a;
}
