#pragma once

#include "net/lobby/chat_event.h"
#include "net/lobby/kifu_entry.h"
#include "net/lobby/kv_fee_credit.h"
#include "net/lobby/kv_member_info.h"
#include "net/lobby/kv_withdraw.h"
#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_client_helpers.h"
#include "net/lobby/lobby_list_origin.h"
#include "net/lobby/lobby_player.h"
#include "net/lobby/lobby_self_info.h"
#include "net/lobby/match_info.h"
#include "net/lobby/match_offer.h"
#include "net/lobby/ongoing_game.h"
#include "net/lobby/rank_rung.h"
#include "net/lobby/room_info.h"
#include "net/lobby/room_message.h"
#include "net/lobby/t_user_identity.h"
#include "util/async/clock.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QWebSocket;
struct LobbyInbound;
struct LobbySeenLists;

// The client of the service's lobby: one WebSocket carrying one JSON object per text
// message each way, keyed by "type".
//
// It serves two uses. The lobby screen's online session announces the member in a room
// ("online") and receives the roster, games, offers, seats and chat on the signals
// below; when the socket drops, or the handshake and the answer to "online" take longer
// than their limit, it reconnects by itself (2 s, 3 s, then every 5 s, without end) and
// sends the remembered "online" again, with every room move, study span and renewed
// token put into it since. Member lines are short-lived clients for one-off
// account requests, which never reconnect.
//
// Requests that expect an answer are matched to answers by kind alone (the answer's type
// is the request's followed by "_ok"); at most one request of each kind is outstanding,
// and every request ends: with its answer, with null at its kind's time limit on the
// program's clock, or with null (or a failure map) when an error or the end of the
// socket ends it. A late answer is ignored.
//
// The signals are the client's broadcast streams; listeners connect with
// Qt::QueuedConnection, so each event reaches them after the handling that posted it.
class LobbyClient : public QObject {
    Q_OBJECT
public:
    // What the socket takes in at most as one message (lobby_bounds).
    static constexpr qint64 kMaxMessageBytes = lobby_bounds::kMessageBytes;
    // The opening handshake and the answer to "online" together, as the game link limits
    // its join; past it the line counts as lost.
    static constexpr qint64 kOnlineLimitMs = 10'000;

    explicit LobbyClient(const QString& address, QObject* parent = nullptr);
    ~LobbyClient() override;
    LobbyClient(const LobbyClient&) = delete;
    LobbyClient& operator=(const LobbyClient&) = delete;

    // The online session by member id: {"type": "online", "uid", "name", "klass": 10,
    // "member_type" (when given), "room" (when given), "review_span"}. Completes once the
    // message is handed to the socket; fails only when the address is not a ws or wss
    // URL. On an open link the new message goes out over the same socket (a room move).
    Pending<std::monostate> connect(const QString& uid, const QString& name, const std::optional<QString>& memberType,
                                    std::optional<qint64> room, qint64 reviewSpan);
    // The same by token: {"type": "online", "token", "room" (when given), "review_span"};
    // a token that the shared re-login gate renewed since takes the given one's place.
    Pending<std::monostate> connectWithToken(const QString& token, std::optional<qint64> room, qint64 reviewSpan);
    // A member line: no reconnection; opens the socket when none is open.
    Pending<std::monostate> openForMember();

    // Notices and queries without a pending answer; none of them opens the socket, and
    // one written while no socket is open is dropped.
    void requestList();
    void requestGames(std::optional<qint64> room = std::nullopt);
    void setConds(const Json& conds);
    void seek(const Json& conds);
    void cancel();
    void challenge(const QString& uid, const Json& conds);
    // A lesson request: `lesson` is the application map, e.g. {"kind": "walkin", …}.
    void challenge(const QString& uid, const Json& conds, const Json& lesson);
    void decline(qint64 oid);
    void confirm(qint64 oid);
    void extendOffer(qint64 oid);
    void adjustOffer(qint64 oid, const Json& changes);
    void setAway(bool away);
    // "kentou" while a game board holds a study session of its game, none after.
    void setActivity(const std::optional<QString>& state);
    // `to`: the members a designated line goes to; empty for the whole room.
    void sendChat(const QString& text, const QStringList& to);
    void leaveGame(const QString& gameId, bool byUser = true);
    // The server counts the member as an observer of the game from now on.
    void observeGame(qint64 gameId);
    void unobserveGame(qint64 gameId);
    // Also puts the span into the remembered online message, for the next reconnect.
    void setReviewSpan(qint64 span);
    void kifuSearch(const lobby_client::KifuSearchParams& params);
    void kifuView(const KifuEntry& entry, std::optional<bool> mailScope, const std::optional<QString>& memberType,
                  const std::optional<QString>& token);
    void requestRankLadder();

    // Requests with an answer. login, forgotPassword and forgotState open the socket
    // themselves (and fail only for an address that is not a ws or wss URL); the others
    // need an open one. Results: the answer's record or map, null, or a failure map
    // {"ok": false, "error": text}.
    Pending<std::optional<TUserIdentity>> login(const QString& loginId, const QString& password);
    Pending<std::optional<Json>> changeNames(const std::optional<QString>& token, qint64 slot, const QString& newId,
                                             const QString& newNickname);
    Pending<std::optional<KvMemberInfo>> memberInfo(const std::optional<QString>& token);
    Pending<std::optional<Json>> changePassword(const std::optional<QString>& token, const QString& current,
                                                const QString& next);
    Pending<std::optional<Json>> declareRank(const std::optional<QString>& token, qint64 normal);
    Pending<std::optional<Json>> forgotPassword(const QString& loginId, const QString& email);
    Pending<std::optional<bool>> forgotState();
    Pending<std::optional<KvFeeCredit>> feeCreditState(const std::optional<QString>& token);
    Pending<std::optional<Json>> feeCardPage(const std::optional<QString>& token);
    Pending<std::optional<Json>> feeCardRemove(const std::optional<QString>& token);
    Pending<std::optional<KvWithdraw>> withdrawState(const std::optional<QString>& token);
    Pending<std::optional<Json>> withdrawApply(const std::optional<QString>& token, const QString& password,
                                               const QString& reason);
    Pending<std::optional<Json>> withdrawCancel(const std::optional<QString>& token);
    Pending<std::optional<Json>> lessonExtend(const QString& gameId);

    // Whether a need-login error came since the last call; clears the mark.
    bool takeNeedLogin();

    // Ends the client for good: no reconnect, the socket closed (its end answers what is
    // outstanding with null), no further signals. Completes when the socket has ended.
    Pending<std::monostate> close();

    // The member's own user id, which marks the member's own chat lines.
    std::optional<QString> ownUid() const { return _ownUid; }

signals:
    void connection(const QString& state);  // "reconnecting", "online"
    void status(const QString& status);     // "online", "queued", "cancelled", the away status
    // `origin` tells which members were taken over from the last roster (see LobbyListOrigin).
    void players(const QList<LobbyPlayer>& roster, const LobbyListOrigin& origin);
    void selfInfo(const LobbySelfInfo& info);
    void roomMessages(const RoomMessage& message);
    void telops(const QString& text);
    void seekRooms(const QList<qint64>& rooms);
    void games(const QList<OngoingGame>& games, const LobbyListOrigin& origin);
    void movedRoom(qint64 room);
    void seatReady(const QString& game);
    void lessonSeatReady(const QString& game);
    void offer(const MatchOffer& offer);
    void offerUpdates(const OfferUpdate& update);
    void offerExtended(const OfferExtended& extended);
    void offerConfirmed(qint64 oid);
    void matched(const MatchInfo& match);
    void cancelled(const QString& reason);
    void rejoin(const RejoinInfo& game);
    void lessonNotice(const QString& text);
    void chat(const ChatEvent& event);
    void chatAllowed(bool allowed);
    void errors(const QString& text);
    void forcedLogout(const QString& reason);
    void loginRejected(const QString& text);
    void kifuResults(const KifuSearchResult& result);
    void kifuViewResults(const KifuViewResult& result);
    void rankLadder(const QList<RankRung>& ladder);
    void rooms(const QList<RoomInfo>& rooms);

private:
    // The request kinds, each with one pending slot.
    enum class RequestKind {
        login,
        changeNames,
        memberInfo,
        changePassword,
        declareRank,
        forgotPassword,
        forgotState,
        feeCreditState,
        feeCardPage,
        feeCardRemove,
        withdrawState,
        withdrawApply,
        withdrawCancel,
        lessonExtend,
    };
    static constexpr int kRequestKinds = 14;

    // The remembered "online" message, kept as its values so that room moves, study
    // spans and renewed tokens change it in place and its keys keep their order.
    struct Online {
        std::optional<QString> uid;  // the member-id form
        QString name;
        std::optional<QString> memberType;
        std::optional<QString> token;  // the token form
        std::optional<qint64> room;
        qint64 reviewSpan = 0;
        quint64 serial = 0;  // tells a newer connect from this one
    };
    // One request that has not ended; it keeps its time limit even after a newer
    // request of its kind took its slot.
    struct Outstanding {
        RequestKind kind;
        Timer limit;
        std::function<bool(const Json& answer)> answer;  // false: the answer breaks its kinds
        std::function<void()> none;
        std::function<void(const Json& failureMap)> refuse;  // empty: an error answers null
    };

    Pending<std::monostate> _connectOnline(Online online);
    void _challenge(const QString& uid, const Json& conds, const Json* lesson);
    bool _open();
    void _send(const Json& message);
    void _sendOnline();
    void _onOnlineUnanswered();
    Json _onlineMessage() const;
    void _onSocketConnected(QWebSocket* socket);
    void _onSocketError(QWebSocket* socket);
    void _onSocketEnded(QWebSocket* socket);
    // Puts the unreachable text on `errors` once for the current socket. Qt reports a
    // refused open after the socket's end, a broken line before it; the end tells it too
    // when the error has not come yet.
    void _tellLineError(const QString& detail);
    void _onSocketDone(QWebSocket* socket);
    void _scheduleReconnect();
    void _reconnectNow();
    bool _reloginOnline322();

    template <class T, class Read>
    Pending<std::optional<T>> _request(RequestKind kind, const Json& message, Read read);
    void _endRequest(RequestKind kind, const Json& answer);
    void _expire(quint64 serial);
    void _failPending();
    void _forget(quint64 serial);

    void _onMessage(const QString& text);
    void _moveRoom(const Json& message);
    void _onOnlineOk(const Json& message);
    void _onList(const LobbyInbound& inbound);
    void _onGames(const LobbyInbound& inbound);
    void _onError(const Json& message);
    void _dispatch(const std::string& type, const Json& message);

    const QString _address;
    QPointer<QWebSocket> _socket;
    QStringList _outbox;  // written before the socket's connection stood
    bool _lineErrorTold = false;  // the current socket's failure is on `errors`
    std::unique_ptr<LobbySeenLists> _seen;  // the last roster and games list read, for the next
    std::optional<QString> _ownUid;
    bool _closed = false;
    bool _autoReconnect = true;
    std::optional<Online> _online;
    quint64 _onlineSerial = 0;
    int _attempts = 0;
    Timer _reconnect;
    Timer _onlineLimit;
    bool _needLogin = false;
    std::map<quint64, Outstanding> _requests;
    std::array<quint64, kRequestKinds> _slots{};  // the serial holding each slot, 0 empty
    quint64 _requestSerial = 0;
    std::optional<Promise<std::monostate>> _closing;
    Timer _closeBound;
};
