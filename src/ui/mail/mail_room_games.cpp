// The mail room's ways into its games: the board of a seated game, the read-only viewer
// of any other, the board again on a queued draft, and the replay and study of sent and
// finished games; and what the board hands back, which goes into the send queue.
#include "messages/mail_msg.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_refs_link.h"
#include "net/mail/mail_room_bar.h"
#include "net/mail/mail_room_open.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_room_texts.h"
#include "net/mail/mail_send_queue.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/mail_anticipation_screen.h"
#include "ui/mail/mail_game_opening.h"
#include "ui/mail/mail_game_screen.h"
#include "ui/mail/mail_room_screen.h"
#include "ui/replay/replay_screen.h"
#include "ui/study/review_screen.h"

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

const QString kPickKifu = u"棋譜付きのメールを選択してください"_s;

// The name of the other side: every entry under another colour, the last one winning.
QString opponentOf(const QMap<int, QString>& names, int colour, const QString& start)
{
    // The fallback stands when no other colour is listed: {1: A, 2: B} with colour 1 gives B,
    // while {1: A} alone gives the start value.
    QString name = start;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.key() != colour)
            name = it.value();
    return name;
}

// What the room tells of a draft the board handed back.
QString queuedNoticeOf(const MailMoveDraft& draft)
{
    if (draft.endgame)
        return u"終局案を送信箱の「未送信」の行に保存しました（［送信］ボタンで相手方に送られます）"_s;
    if (draft.pass)
        return u"パスを送信待ちに保存しました（[送信]ボタンで送信されます）"_s;
    return u"着手を送信待ちに保存しました（[送信]ボタンで送信されます）"_s;
}

// Completes when the page has closed.
Pending<std::monostate> closingOf(KvPage* page)
{
    // The caller has to ask for this before pushing the page, as _openLoaded does; a close
    // signalled before the connection exists would be missed and the pending would not resolve.
    Promise<std::monostate> done;
    QObject::connect(page, &KvPage::closed, page, [done] { done.resolve({}); });
    return done.pending();
}

}  // namespace

void MailRoomScreen::_setStatus(const QString& text)
{
    // Replies can come in late, so a room the member has left keeps its status untouched.
    if (!isShown())
        return;
    _st->_status = text;
    emit _st->changed();
}

// _openGameById opens a game in this set for viewing only, so that a second move is not queued on
// top of a waiting one.
QSet<qint64> MailRoomScreen::_pendingMoveGids() const
{
    return queuedBlockingGids(_st->_queue);
}

// The inbox is searched before the sent box and the first message with a kind decides; a game
// neither box knows gives an empty string.
QString MailRoomScreen::_kindOfGame(qint64 gameId) const
{
    for (const QList<MailMessage>* box : {&_st->_inbox, &_st->_sent})
        for (const MailMessage& m : *box)
            if (m.gameId == gameId && !m.kind.isEmpty())
                return m.kind;
    return {};
}

// What opens depends on the box and the selection, in this order: a finished game replays, a
// queued move goes back to the board, a sent game replays, and any other message with a record
// opens through _openGameById.
Pending<std::monostate> MailRoomScreen::_play()
{
    const auto none = Pending<std::monostate>::resolved({});
    if (_st->_box == MailBoxKind::finished) {
        const MailFinishedGame* game = _st->_selectedFin();
        if (!game) {
            _setStatus(kPickKifu);
            return none;
        }
        return _openFinishedReplay(*game);
    }
    if (const MailQueueItem draft = _st->_curDraft()) {
        const auto* move = std::get_if<MailMoveDraft>(draft.get());
        // get_if gives null for a row that is a written mail, which is turned away together with
        // endgame drafts: neither has an anticipation to resume.
        if (!move || move->endgame) {
            _setStatus(u"「終局案」の便は想定図を持ちません（［戻る］の対象外です）"_s);
            return none;
        }
        return _resumeDraft(draft);
    }
    const MailMessage* selected = _st->_selected();
    const bool sentBox = _st->_box == MailBoxKind::sent;
    if (!selected || !selected->hasKifu || selected->gameId < 1) {
        _setStatus(sentBox ? u"想定図を作り直す「未送信」の行を送信箱で選択してください"_s : kPickKifu);
        return none;
    }
    // Copied because the openings below finish later, when a refresh may have replaced the boxes
    // the pointer leads into.
    const MailMessage message = *selected;
    // Sent rows replay, except for those mailSentEndgameRow picks out, which go on to the board
    // like an inbox message.
    if (sentBox && !mailSentEndgameRow(_st->_box, nullptr, &message))
        return _openSentGame(message, false);
    return _openGameById(message.gameId, message.kind);
}

// The chain is: an optional note, the seat from the server, the board or the viewer, queuing of
// what came back, a silent refresh. The steps check isShown again because the member may have left
// during the wait, and the early exits resolve done, since _openAnswered opens its next game on
// that.
Pending<std::monostate> MailRoomScreen::_openGameById(qint64 gameId, const QString& kind, const QString& notice)
{
    // A queue at its bound could not take what the board hands back: the board only shows.
    const bool full = _st->_queueFull();
    const bool queued = _pendingMoveGids().contains(gameId) || full;
    Promise<std::monostate> done;
    // A full queue is tested first, so when the queue is full and the game also has a waiting
    // move, the note about the full queue is the one shown.
    const Pending<std::monostate> told =
        !queued ? Pending<std::monostate>::resolved({})
        : full  ? _info(mailQueueFullBoardNote())
                : _info(u"この対局の着手は送信待ちです（[送信]ボタンで送信されます）。盤面は閲覧のみできます"_s);
    told.onDone(this, [this, done, gameId, kind, notice, queued](const Outcome<std::monostate>&) {
        if (!isShown())
            return done.resolve({});
        _st->_client->gameSeat(gameId).onDone(this, [this, done, gameId, kind, notice,
                                                     queued](const Outcome<MailGameSeat>& seat) {
            if (!seat.ok()) {
                _statusOf(seat.failure());
                return done.resolve({});
            }
            if (!isShown() || !navigator())
                return done.resolve({});
            // No value means the member holds neither seat. Colour 1 then only serves to pick a
            // side for the view, and the missing value keeps the playable board closed.
            const std::optional<int> mine = mailMySeatOf(seat.value(), _st->_me);
            const int colour = mine.value_or(1);
            const QString opponent = opponentOf(seat.value().names, colour, u"相手"_s);
            const QString boardName = mailBoardMyName332(seat.value().names, mine, _st->_me);
            // Taken before the board opens, so that a row added while it was open can be told on
            // return from one already there.
            const QSet<qint64> egBefore = egQueuedGids(_st->_queue);

            Pending<std::optional<MailMoveDraft>> back;
            if (mine && !queued) {
                MailGameArgs args{_st->_client, gameId, colour, boardName, opponent, _args.kids, kind, notice,
                                  std::nullopt, _args.wsToken.value_or(QString())};
                back = navigator()->push(new MailGameScreen(std::move(args)));
            } else {
                MailAnticipationArgs args{_st->_client, gameId, colour, boardName, opponent, _args.kids, true};
                // The viewer hands back nothing, so its result is mapped to an empty draft and
                // both branches share the return path below.
                back = navigator()
                           ->push(new MailAnticipationScreen(std::move(args)))
                           .map(this, [](const std::optional<std::monostate>&) {
                               return std::optional<MailMoveDraft>();
                           });
            }
            back.onDone(this, [this, done, gameId, egBefore](const Outcome<std::optional<MailMoveDraft>>& o) {
                const std::optional<MailMoveDraft> draft = o.ok() ? o.value() : std::nullopt;
                const Pending<std::monostate> queuedShown = draft && isShown() ? _queueReturned(*draft)
                                                                               : Pending<std::monostate>::resolved({});
                queuedShown.onDone(this, [this, done, gameId, egBefore, draft](const Outcome<std::monostate>&) {
                    if (!isShown())
                        return done.resolve({});
                    _st->_refreshSilent().onDone(this, [this, done, gameId, egBefore,
                                                        draft](const Outcome<std::monostate>&) {
                        // A returned draft has already had its notice in _queueReturned; only
                        // without one is the queue searched for a row that appeared meanwhile.
                        if (draft || !isShown())
                            return done.resolve({});
                        const MailQueueItem row = egQueuedOnReturn(_st->_queue, egBefore, gameId);
                        if (!row)
                            return done.resolve({});
                        const QString text =
                            u"知らせの便を送信箱の「未送信」の行に保存しました（[送信]ボタンで相手方に送られます）"_s;
                        _showQueued(row, text);
                        _info(text).onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
                    });
                });
            });
        });
    });
    return done.pending();
}

// Just one of message, finished game and draft stays selected, so the other two are cleared. The
// change is signalled once, after the fields are set, so that listeners do not paint a
// half-changed state.
void MailRoomScreen::_showQueued(const MailQueueItem& row, const QString& text)
{
    _st->_box = MailBoxKind::sent;
    _st->_selId.reset();
    _st->_selFinGid.reset();
    _st->_selDraft = row;
    _st->_viewText.clear();
    _st->_status = text;
    emit _st->changed();
}

// On success the row is selected in the sent box first and then _queueDirty is called; a null row
// means the queue did not take the draft, and the selection is left alone.
Pending<std::monostate> MailRoomScreen::_queueReturned(const MailMoveDraft& draft)
{
    const MailQueueItem row = _st->_queueDraft(draft);
    if (!row) {
        // The queue filled while the board was open: the member is told what was not kept.
        const QString text = mailQueueFullReturned(draft);
        _setStatus(text);
        return _info(text);
    }
    const QString text = queuedNoticeOf(draft);
    _showQueued(row, text);
    _st->_queueDirty();
    return _info(text);
}

Pending<std::monostate> MailRoomScreen::_resumeDraft(const MailQueueItem& item)
{
    const auto* held = item ? std::get_if<MailMoveDraft>(item.get()) : nullptr;
    if (!held)
        return Pending<std::monostate>::resolved({});
    const MailMoveDraft draft = *held;
    Promise<std::monostate> done;
    _st->_client->gameNames(draft.gameId).onDone(this, [this, done, item,
                                                         draft](const Outcome<QMap<int, QString>>& names) {
        if (!names.ok()) {
            _statusOf(names.failure());
            return done.resolve({});
        }
        if (!isShown() || !navigator())
            return done.resolve({});
        // The server's names win, then the name kept in the draft, then the plain word for the
        // other side.
        const QString opponent =
            opponentOf(names.value(), draft.color, draft.opponent.isEmpty() ? u"相手"_s : draft.opponent);
        MailGameArgs args{_st->_client, draft.gameId, draft.color, _st->_me, opponent, _args.kids,
                          _kindOfGame(draft.gameId), QString(), draft, _args.wsToken.value_or(QString())};
        navigator()
            ->push(new MailGameScreen(std::move(args)))
            .onDone(this, [this, done, item, draft](const Outcome<std::optional<MailMoveDraft>>& back) {
                if (!isShown())
                    return done.resolve({});
                if (back.ok() && back.value()) {
                    // Only the anticipation of the returned draft is read; the rest of what came
                    // back is not used.
                    const MailMoveDraft copy =
                        mail_game_core::draftWithAnticipation(draft, back.value()->anticipation);
                    // The copy takes the row's place with its request, answered or not.
                    if (const MailQueueItem row = queueItem(copy); _st->_replaceDraft(item, row)) {
                        // The list marks a row by comparing it with _selDraft, so the selection
                        // has to move to the new item or the row would lose its highlight.
                        _st->_selDraft = row;
                        _st->_selId.reset();
                    }
                    _st->_status = MailMsg::backSavedNote(copy.anticipation ? copy.anticipation->size() : 0);
                    emit _st->changed();
                    _st->_queueDirty();
                }
                _st->_refreshSilent().onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
            });
    });
    return done.pending();
}

// An inbox row that mailInboxRefsRow accepts is studied as its finished game, a sent one as the
// game it belongs to, and after these a selected finished game. If none fits, the member is asked
// to choose a message with a record.
Pending<std::monostate> MailRoomScreen::_review()
{
    const auto none = Pending<std::monostate>::resolved({});
    const MailQueueItem draft = _st->_curDraft();
    const MailMessage* selected = _st->_selected();
    if (selected && mailInboxRefsRow(_st->_box, draft.get(), selected)) {
        const qint64 gameId = selected->gameId;
        if (const std::optional<MailFinishedGame> game = mailFinishedOf(_st->_finished, gameId))
            return _reviewFinished(*game);
        Promise<std::monostate> done;
        _st->_client->finishedData(_st->_me).onDone(this, [this, done, gameId](const Outcome<MailFinishedData>& o) {
            if (!isShown())
                return done.resolve({});
            // A good reply replaces the whole finished list, and the listeners are told, before
            // the game is looked up again.
            if (o.ok()) {
                _st->_finished = o.value().games;
                emit _st->changed();
            }
            const std::optional<MailFinishedGame> game = mailFinishedOf(_st->_finished, gameId);
            if (!game) {
                _setStatus(u"完了箱にこの対局が見当たりません（完了箱を開いてから、もう一度お試しください）"_s);
                return done.resolve({});
            }
            _reviewFinished(*game).onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
        });
        return done.pending();
    }
    if (selected && mailSentGameRow(_st->_box, draft.get(), selected))
        return _openSentGame(*selected, true);
    if (const MailFinishedGame* game = _st->_selectedFin())
        return _reviewFinished(*game);
    _setStatus(kPickKifu);
    return none;
}

Pending<MailGameOpening> MailRoomScreen::_loadSentView(const MailMessage& message)
{
    const qint64 gameId = message.gameId;
    const QString messageKind = message.kind;
    // Shared between the two steps: the seat reply fills it in, and the map after the view request
    // reads it to choose the side.
    auto colour = std::make_shared<std::optional<int>>();
    return _st->_client->gameSeat(gameId)
        .flatMap(this,
                 [this, gameId, colour](const MailGameSeat& seat) {
                     *colour = mailMySeatOf(seat, _st->_me);
                     return _st->_client->gameView(gameId, true, *colour);
                 })
        .map(this, [gameId, colour, messageKind](const MailGameView& view) {
            MailGameOpening game;
            game.gameId = gameId;
            game.snapshot = view.snapshot;
            // A view without a kind falls back on that of the message, so the label still has a
            // kind to work from.
            game.roomLabel = mail_game_core::mailRoomCenterLabel(view.kind.isEmpty() ? messageKind : view.kind);
            game.header = mailReplayHeaderOf(view.names.value(1), game.roomLabel, view.snapshot, view.sTime,
                                             view.names.value(2));
            game.finished = view.snapshot.status == u"finished"_s;
            // Without a seat the optional is empty and compares unequal to 2, so the game is not
            // turned to White's side.
            game.whiteView = *colour == 2;
            game.blackRank = view.blackRank;
            game.whiteRank = view.whiteRank;
            game.blackLabel = view.blackLabel;
            game.whiteLabel = view.whiteLabel;
            return game;
        });
}

// Needs no seat request, unlike _loadSentView: kind and colour come from the finished record,
// which the lambda holds by value since the reply comes later.
Pending<MailGameOpening> MailRoomScreen::_loadFinishedView(const MailFinishedGame& finished)
{
    return _st->_client->gameView(finished.gameId).map(this, [finished](const MailGameView& view) {
        MailGameOpening game;
        game.gameId = finished.gameId;
        game.snapshot = view.snapshot;
        game.roomLabel = mail_game_core::mailRoomCenterLabel(finished.kind);
        game.header = mailReplayHeader(finished, view.snapshot, game.roomLabel);
        game.finished = true;
        game.whiteView = finished.myColor == 2;
        game.blackRank = view.blackRank;
        game.whiteRank = view.whiteRank;
        game.blackLabel = view.blackLabel;
        game.whiteLabel = view.whiteLabel;
        return game;
    });
}

MailOpenerOf MailRoomScreen::_opener() const
{
    return {_st->_me, _args.apiBase, _args.wsToken};
}

// Common ending of the replays and studies here: wait for the game, let the callback build the
// page, push it, and resolve when that page closes. The callback runs only while the room can
// still push, so no page is made without a navigator to take it.
Pending<std::monostate> MailRoomScreen::_openLoaded(const Pending<MailGameOpening>& loading,
                                                    std::function<KvPage*(const MailGameOpening&)> page)
{
    Promise<std::monostate> done;
    loading.onDone(this, [this, done, page = std::move(page)](const Outcome<MailGameOpening>& game) {
        if (!game.ok()) {
            _statusOf(game.failure());
            return done.resolve({});
        }
        if (!isShown() || !navigator())
            return done.resolve({});
        KvPage* opened = page(game.value());
        closingOf(opened).onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
        navigator()->push(opened);
    });
    return done.pending();
}

Pending<std::monostate> MailRoomScreen::_openSentGame(const MailMessage& message, bool asReview)
{
    return _openLoaded(_loadSentView(message), [this, asReview](const MailGameOpening& game) -> KvPage* {
        if (asReview)
            return new ReviewScreen(mailReviewArgs(game, _opener(), std::nullopt, false));
        return new ReplayScreen(mailReplayArgs(game, _opener()));
    });
}

Pending<std::monostate> MailRoomScreen::_reviewFinished(const MailFinishedGame& finished)
{
    const int colour = finished.myColor;
    return _openLoaded(_loadFinishedView(finished), [this, colour](const MailGameOpening& game) -> KvPage* {
        std::optional<MailRefsLink> refs;
        // The refs link is made only for a known seat, 1 or 2, and an existing client; a game
        // recorded with colour 0 opens without it.
        if ((colour == 1 || colour == 2) && _st->_client)
            refs = mailRefsLinkFor(*_st->_client, game.gameId, colour);
        return new ReviewScreen(mailReviewArgs(game, _opener(), std::move(refs), true));
    });
}

Pending<std::monostate> MailRoomScreen::_openFinishedReplay(const MailFinishedGame& finished)
{
    return _openLoaded(_loadFinishedView(finished), [this](const MailGameOpening& game) -> KvPage* {
        return new ReplayScreen(mailReplayArgs(game, _opener()));
    });
}
