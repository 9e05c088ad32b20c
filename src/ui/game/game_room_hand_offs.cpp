/*
 * Opens the pages and dialogs that lead out of the game room: saving the record, the replay, the
 * study and the community post. Each way out first asks whether the room is still shown, then
 * gathers the game through factsOf, and the helpers of game_room_records turn those facts into
 * files, titles and headers. The study also marks the room: the review counts as open from before
 * the push until its page has closed. The post waits twice, for the dialog and then for the
 * network, and asks again after each wait whether the room is shown.
 */
#include "ui/game/game_room_hand_offs.h"

#include "net/api/server_addresses.h"
#include "net/community/kv_community_client.h"
#include "net/community/web_goban_client.h"
#include "net/game/game_room.h"
#include "net/game/game_room_tools.h"
#include "net/game/game_session.h"
#include "ui/dialogs/community_post_285.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/kifu_save_dialog.h"
#include "ui/game/realtime_game_screen.h"
#include "ui/replay/replay_screen.h"
#include "ui/study/review_screen.h"
#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/store/kifu_save_once.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kHandOffNoticeMs = 2000;

// A missing player gives no label here, while rankOf turns the same absence into 0.
std::optional<QString> rankLabelOf(const std::optional<PlayerInfo>& player)
{
    return player ? std::optional<QString>(player->rankLabel) : std::nullopt;
}

int rankOf(const std::optional<PlayerInfo>& player)
{
    return player ? player->rank : 0;
}

}  // namespace

GameRoomHandOffs::GameRoomHandOffs(GameRoom& room, const RealtimeGameArgs& args, QWidget* context)
    : _room(room), _args(args), _context(context)
{
}

// The context is a guarded pointer that turns null when its widget is destroyed, so it is tested
// before the navigator is looked up from it.
bool GameRoomHandOffs::_shown() const
{
    return _context && _room.shown() && KvNavigator::of(_context) != nullptr;
}

game_room_records::GameFacts GameRoomHandOffs::factsOf(const GameState& state) const
{
    const GameSession& session = _room.session();
    game_room_records::GameFacts facts;
    // The facts hold the addresses of the state, the moves and the setup board, not copies. Use
    // them within the call that made them and keep none for a later callback.
    facts.state = &state;
    facts.moves = &session.moves();
    facts.setupBoard = &session.setupBoard();
    facts.startedAt = session.startedAt();
    facts.roomName = _args.roomName;
    facts.black = _room.nameFor(1);
    facts.white = _room.nameFor(2);
    facts.gameId = _args.gameId;
    facts.size = _room._size;
    facts.colour = _args.color;
    return facts;
}

void GameRoomHandOffs::_saveKifu(const GameState& state)
{
    if (!_shown())
        return;
    const QList<game_room_records::KifuFile> files =
        game_room_records::saveFiles(factsOf(state), Clock::current().now());
    // The key is built from the game id, not from the state or the time of the press.
    kifu_save_dialog::showKifuSave(_context, files, KifuSaveOnce::netKey(_args.gameId));
}

void GameRoomHandOffs::_openReplay(const GameState& state)
{
    KvNavigator* navigator = _shown() ? KvNavigator::of(_context) : nullptr;
    if (!navigator)
        return;
    const game_room_records::GameFacts facts = factsOf(state);
    ReplayScreenArgs a;
    a.size = _room._size;
    a.setupBoard = _room.session().setupBoard();
    // The session's moves and the state's archived moves go in together; the study below gets its
    // list from the same helper, so both pages show the same moves.
    a.moves = game_room_records::movesForReview(*facts.moves, state.archiveMoves);
    a.myName = u"me"_s;
    a.title = game_room_records::roomLabelOf(facts).value_or(QString());
    a.canTransfer = realtime_game_screen::canSaveTransferHere(_args.memberType, _room.isObserver(), &state);
    a.header = game_room_records::kifuHeaderOf(facts);
    a.conds = state.conds;
    a.blackRankLabel = rankLabelOf(state.blackPlayer);
    a.whiteRankLabel = rankLabelOf(state.whitePlayer);
    a.blackRank = rankOf(state.blackPlayer);
    a.whiteRank = rankOf(state.whitePlayer);
    a.eventTitle = state.eventTitle;
    a.apiBase = _args.apiBase;
    a.token = _args.token;
    a.stance = game_room_records::fixedStance(
        state, realtime_game_screen::gameRoomType(_args.roomName, &state), _args.color);
    // Colour 2 alone turns this on; black and every observer value leave it off.
    a.whiteView = _args.color == 2;
    a.aiRef = game_room_records::aiRef(facts);
    navigator->push(new ReplayScreen(std::move(a)));
}

void GameRoomHandOffs::_openReview(const GameState& state)
{
    // Two facts pick the way: whether the member observes, and whether the status reads finished.
    // The answer carries both the launch and the phase for _pushReview.
    const game_room_records::ReviewWay way =
        game_room_records::reviewWay(_room.isObserver(), state.status == u"finished"_s);
    _pushReview(state, way.launch, way.phase);
}

void GameRoomHandOffs::_pushReview(const GameState& state, ReviewLaunch launch, const QString& phase, bool asInvitee)
{
    KvNavigator* navigator = _shown() ? KvNavigator::of(_context) : nullptr;
    if (!navigator)
        return;
    const game_room_records::GameFacts facts = factsOf(state);
    ReviewScreenArgs a;
    a.launch = launch;
    a.asInvitee = asInvitee;
    a.board = state.board;
    a.size = _room._size;
    a.setupBoard = _room.session().setupBoard();
    a.moves = game_room_records::movesForReview(*facts.moves, state.archiveMoves);
    a.kentouUrl = server_addresses::kentouUrlFromGameUrl(_room.session().url());
    a.gid = _room.session().gameId();
    a.uid = _args.myName;
    a.roomLabel = game_room_records::roomLabelOf(facts).value_or(QString());
    // The study reads the running game through the room while both live.
    QPointer<GameRoom> room(&_room);
    // The study may ask when the room is destroyed, hidden or still without a state. All three
    // give an empty list, so an empty answer does not prove that the game has no moves.
    a.movesSource = [room] {
        if (!room || !room->shown() || !room->_state)
            return QList<Json>();
        return game_room_records::movesForReview(room->session().moves(), room->_state->archiveMoves);
    };
    // Unlike the moves, this does not ask whether the room is shown: a hidden room can still
    // report the end, while a destroyed one reports false.
    a.isFinished = [room] { return room && room->_state && room->_state->status == u"finished"_s; };
    a.header = game_room_records::kifuHeaderOf(facts);
    a.sgfAllowed = realtime_game_screen::canSaveTransferHere(_args.memberType, _room.isObserver(), &state);
    a.loginToken = _args.token;
    a.apiBase = _args.apiBase;
    a.phase = phase;
    a.conds = state.conds;
    a.blackRank = rankOf(state.blackPlayer);
    a.whiteRank = rankOf(state.whitePlayer);
    a.blackRankLabel = rankLabelOf(state.blackPlayer);
    a.whiteRankLabel = rankLabelOf(state.whitePlayer);
    a.inviteeObserver = asInvitee && _room.isObserver();
    a.stance = game_room_records::fixedStance(
        state, realtime_game_screen::gameRoomType(_args.roomName, &state), _args.color);
    a.whiteView = _args.color == 2;
    a.aiRef = game_room_records::aiRef(facts);

    // Set before the push, so the room already knows of the study when its page comes up. The
    // closed handler below is the counterpart and must undo both this and the activity.
    _room.setReviewOpen(true);
    if (_args.onActivity)
        _args.onActivity(u"kentou"_s);
    auto* page = new ReviewScreen(std::move(a));
    // Queued, so the handler runs from the event loop after the page's closing call has returned.
    // With `this` as the receiver, it is dropped if the hand-offs are destroyed first.
    connect(
        page, &KvPage::closed, this,
        [this] {
            _room.setReviewOpen(false);
            if (_args.onActivity)
                _args.onActivity(std::nullopt);
        },
        Qt::QueuedConnection);
    navigator->push(page);
}

void GameRoomHandOffs::_showWebPost(const GameState& state)
{
    if (!_shown())
        return;
    const std::optional<KvCommunityForm>& form = _room.communityForm();
    // Posting needs an API base, a loaded form, the right to post and at least one board. If one
    // is lacking, the form's own error is shown when it has one, else the general failure text.
    if (_args.apiBase.isEmpty() || !form || !form->canPost || form->boards.isEmpty()) {
        kvShowSnack(_context, form && form->error ? *form->error : KvCommunityClient::failureText(), kHandOffNoticeMs);
        return;
    }
    const game_room_records::GameFacts facts = factsOf(state);
    // The day the game started, or today when the start is unknown. Title and record info share
    // this one date, so they agree.
    const QString date =
        game_room_records::dateText(facts.startedAt.value_or(Clock::current().now()).date());
    const Json info = game_room_records::kifuInfo(facts, date);
    const QString title = web_goban_client::kvPostTitle(facts.black, facts.white, date);
    const QString record = game_room_records::tavloOfGame(facts);
    // The dialog fills in this answer and the callback reads it after the close; shared ownership
    // keeps it alive across the wait. The callback captures finished values rather than the facts,
    // whose pointers may be stale by then.
    auto answer = std::make_shared<community_post_285::PostAnswer>();
    community_post_285::postDialog(form->boards, title, web_goban_client::kvPostBody(info), answer)
        ->open(_context)
        .onDone(this, [this, info, record, answer](const Outcome<std::optional<bool>>& closed) {
            // Going on takes a dialog that closed with true. A failure, a close without a value
            // and false all end here with nothing sent.
            if (!(closed.ok() && closed.value() == true) || !_shown())
                return;
            // A client of its own for this post, which goes with the answer.
            auto* client = new KvCommunityClient(_args.apiBase, _args.token, this);
            // The body is built a second time because the note is known only now; the one given to
            // the dialog had none.
            client->post(answer->board, web_goban_client::kvPostBody(info, answer->note), record, answer->title)
                .onDone(this, [this, client](const Outcome<KvCommunityPostResult>& got) {
                    // Released before the shown test, so the client goes even when the result has
                    // nowhere to appear. The deletion is deferred because this runs inside the
                    // client's own answer.
                    client->deleteLater();
                    if (!_shown())
                        return;
                    const KvCommunityPostResult result =
                        got.ok() ? got.value()
                                 : KvCommunityPostResult{false, KvCommunityClient::failureText(), std::nullopt};
                    community_post_285::showPostResult(_context, result, _args.apiBase, kHandOffNoticeMs);
                });
        });
}
