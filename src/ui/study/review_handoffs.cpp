/*
 * Packs the study's state into argument structs and passes them to the hooks that open another
 * page or a save dialog. _openAi and _openAiPro share _aiBoardArgs, while the replay and the SGF
 * export put the real moves back into _sess and hand over a pointer to it. A path whose
 * permission, hook or required argument is absent ends without a notice.
 */
#include "ui/study/review_screen_state.h"

#include "engine/kentou_sgf.h"
#include "net/ai/kv_ai_pro_kentou.h"
#include "net/study/kentou_record_sgf.h"

using namespace Qt::StringLiterals;

// What the study screen hands the AI board, the replay and the SGF export. They are plain
// page pushes: the study screen waits for no result.

std::optional<AiBoardArgs> ReviewScreenState::_aiBoardArgs(const std::optional<KvAiGameRef>& game) const
{
    // Both are dereferenced below, so either one absent means no board.
    if (!game || !_args.apiBase)
        return std::nullopt;
    AiBoardArgs board;
    board.apiBase = *_args.apiBase;
    board.token = _args.loginToken;
    board.game = *game;
    board.title = _args.roomLabel;
    board.whiteView = _whiteView;
    // Only the real game has a cursor to start from: move 40 of 120 gives 40, while a reference
    // diagram gives -1.
    board.startMove = _themeIsJissen() ? int(std::clamp<qint64>(_cursor, 0, _realMoves.size())) : -1;
    return board;
}

void ReviewScreenState::_openAi()
{
    const std::optional<AiBoardArgs> board = _aiBoardArgs(_args.aiRef);
    if (board && _hooks.openAi)
        _hooks.openAi(*board);
}

void ReviewScreenState::_openAiPro()
{
    if (!_args.apiBase || !_client)
        return;
    KvAiGameRef game;
    if (_args.aiRef) {
        game = *_args.aiRef;
    } else {
        // Without a game reference, one is built from the study's own arguments. The id is the gid
        // up to its first "#", so "abc#2" becomes "abc".
        game.gameId = _args.gid.section(u'#', 0, 0);
        game.kind = u"net"_s;
        game.moves = _args.moves;
        game.size = _args.size;
    }
    std::optional<AiBoardArgs> board = _aiBoardArgs(game);
    if (!board || !_hooks.openAi)
        return;
    // Only this path fills joint. It gets a raw pointer while the state keeps ownership, and the
    // null check on _client above must stay ahead of it.
    board->joint = KvAiProKentou(_client.get());
    _hooks.openAi(*board);
}

ReplayScreenArgs ReviewScreenState::_replayArgs()
{
    // The replay shows the real game whatever the study screen shows.
    _sess.moves = _realMoves;
    ReplayScreenArgs replay;
    replay.size = _args.size;
    replay.setupBoard = std::nullopt;
    replay.comments = _sess.comments;
    // The session and the client are passed as pointers, not copies, so both must stay alive while
    // the replay uses them. The client is null outside a room.
    replay.session = &_sess;
    replay.client = _client.get();
    replay.myName = _args.uid;
    replay.title = _args.roomLabel;
    replay.canTransfer = _args.sgfAllowed && _args.webPostAllowed;
    replay.header = _args.header;
    replay.conds = _args.conds;
    replay.blackRankLabel = _args.blackRankLabel;
    replay.whiteRankLabel = _args.whiteRankLabel;
    replay.blackRank = _args.blackRank;
    replay.whiteRank = _args.whiteRank;
    replay.eventTitle = _args.header.eventTitle;
    replay.apiBase = _args.apiBase;
    replay.token = _args.loginToken;
    replay.stance = _args.stance;
    replay.whiteView = _whiteView;
    replay.aiRef = _args.aiRef;
    return replay;
}

void ReviewScreenState::_openReplay()
{
    if (_args.diagramPage || !_hooks.openReplay)
        return;
    _hooks.openReplay(_replayArgs());
}

QString ReviewScreenState::buildKentouSgf()
{
    // The record starts from the real game whatever line is on show. This overwrites _sess.moves,
    // so exporting is not a read-only call.
    _sess.moves = _realMoves;
    review_screen::KentouRecordInputs in;
    in.header = _args.header;
    in.roomLabel = _args.roomLabel;
    in.size = _args.size;
    in.session = &_sess;
    in.feedLines = _feedLines;
    in.layers = _layers;
    return review_screen::buildKentouSgf(in);
}

void ReviewScreenState::_saveKentouSgf()
{
    if (!_args.sgfAllowed)
        return;
    const QString text = buildKentouSgf();
    const QString name = kentou_sgf::kentouSgfName(Clock::current().now(), _args.roomLabel);
    if (!_gone() && _hooks.sgfDialog)
        _hooks.sgfDialog(name, text);
}
