#pragma once

#include "net/api/http_call.h"
#include "net/api/kv_relogin_gate.h"
#include "net/mail/mail_box_data.h"
#include "net/mail/mail_finished_data.h"
#include "net/mail/mail_game_replies.h"
#include "net/mail/mail_game_view.h"
#include "net/mail/mail_lines.h"
#include "net/mail/mail_member.h"
#include "net/mail/mail_move.h"
#include "net/mail/mail_queue_data.h"
#include "net/mail/mail_ref_send.h"
#include "net/mail/mail_snapshot.h"
#include "util/async/failure.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// The correspondence API's refusal: a Failure of kind mailApi whose text is already the
// member's text; its text form is "MailApi(status): text".
Failure MailApiException(int status, const QString& text);

// The one client of the correspondence-game API, one per login. Every call carries the
// bearer token; a 401 renews the token once through the client's own gate and repeats the
// call; a second 401 (or no way to renew) fails with the entry-expired text and halts
// re-login for the visit. Requests are limited to 60 s (a timeout failure).
class MailAnticipationClient : public QObject {
    Q_OBJECT
public:
    explicit MailAnticipationClient(const QString& baseUrl, QObject* parent = nullptr);

    QString baseUrl() const { return _baseUrl; }
    std::optional<QString> token() const { return _token; }
    const std::optional<MailMember>& member() const { return _member; }
    KvReloginGate& gate() { return _gate; }

    // Keeps the reply's token, the member and the credentials (in memory only) for
    // re-login. A refused login is never renewed.
    Pending<MailMember> login(const QString& loginId, const QString& password);
    // The kinds of game the member may use; ranking, friendly, free when none are given.
    Pending<QStringList> roomKinds(qint64 category);
    // Heartbeats; the reply is ignored.
    Pending<std::monostate> beat(qint64 gameId, qint64 colour);
    Pending<std::monostate> beatUser(const QString& user);

    // The mail room's boxes, queue, counts, designations and seeks. `user` is the
    // member's name in the correspondence service, sent percent-encoded as one query
    // component ("%20" for a blank). Every call passes every failure on, unless it says
    // otherwise; a reply its record cannot be read from fails like a refused request.
    Pending<MailBoxData> inboxData(const QString& user);
    Pending<MailBoxData> sentData(const QString& user);
    // The empty box (or no finished games) when the server answers 404.
    Pending<MailBoxData> trashData(const QString& user);
    Pending<MailFinishedData> finishedData(const QString& user);
    Pending<std::monostate> inboxRead(qint64 messageId, const QString& user);
    // `box` is "inbox" or "sent".
    Pending<std::monostate> moveToTrash(const QString& box, qint64 messageId, const QString& user);
    Pending<std::monostate> trashRestore(qint64 messageId, const QString& user);
    // A mail, never with a record; "game_id" only with a game.
    Pending<MailMessage> sendMessage(const QString& body, const QString& from, std::optional<qint64> gameId,
                                     const QString& title, const QString& to);
    // The queue and the pending endgame sends answer none on every failure, the
    // entry-expired one and unreadable replies included; the save answers the stored
    // revision (none when the reply gives none).
    Pending<std::optional<MailQueueData>> queueLoad(const QString& user);
    Pending<std::optional<qint64>> queueSave(const QString& user, const QList<Json>& items, const Json& compose);
    // The queue as queueLoad reads it, its failure passed on: the room that reads it again
    // before a send run says why it stopped.
    Pending<MailQueueData> queueRead(const QString& user);
    // queueSave of a body written already: its head, the list's text, its tail. The room
    // keeps its rows' texts and writes the list a share a turn, as a queue of a thousand
    // long mails is megabytes.
    static QByteArray queueSaveHead(const QString& user);
    static QByteArray queueSaveTail(const QByteArray& composeJson);
    Pending<std::optional<qint64>> queueSaveBody(const QByteArray& body);
    Pending<std::optional<QList<MailEgPending>>> pendingSends(const QString& user);
    // {"apply_count", "ongoing", "remaining"}, each a whole number, 0 when absent; the
    // counts of one kind when a kind is named.
    Pending<Json> mailApplyStatus(const QString& user, const QString& kind = {});
    // The reply maps as the server words them.
    Pending<Json> designateStatus(const QString& user);
    Pending<Json> designateApply(const Json& conds, const QString& from, const QString& kind, const QString& to);
    Pending<Json> designateConfirm(const Json& conds, qint64 designateId, const QString& user);
    Pending<Json> designateCancel(qint64 designateId, const QString& user);
    // The contacts as maps; after adding or removing one, the contacts' names.
    Pending<QList<Json>> designateContacts(const QString& user);
    Pending<QStringList> designateContactAdd(const QString& name, const QString& user);
    Pending<QStringList> designateContactRemove(const QString& name, const QString& user);
    // The open seeks as maps.
    Pending<QList<Json>> mailSeeks(const QString& user);
    // "max_games" goes along only when the conditions hold one.
    Pending<Json> mailSeek(int applyCount, const Json& conds, const QString& from, const QString& kind);
    // How many seeks were cancelled.
    Pending<qint64> mailSeekCancel(qint64 seekId, const QString& user);
    Pending<QString> rankingCondsText();

    // The reference diagrams of a finished game, sent by the player of `colour`: the
    // nodes and a covering text; how many diagrams the server took. And every sending of
    // the game, either player's.
    Pending<qint64> sendRefs(qint64 gameId, int colour, const QList<Json>& nodes, const QString& text);
    Pending<QList<MailRefSend>> refsOf(qint64 gameId, int colour);

    // One game, "/api/mail/games/<id>". Every call passes every failure on, and a reply
    // that lacks what its record needs fails like a refused request.
    Pending<MailSnapshot> snapshot(qint64 gameId, int viewer);
    Pending<QMap<int, QString>> gameRankLabels(qint64 gameId);
    Pending<QMap<int, QString>> gameNames(qint64 gameId);
    Pending<MailGameSeat> gameSeat(qint64 gameId);
    Pending<MailGameView> gameView(qint64 gameId, bool history = false, std::optional<int> viewer = std::nullopt);
    // The opponent's moves that became visible.
    Pending<QList<MailMove>> start(qint64 gameId, int colour);
    Pending<MailPlayResult> play(qint64 gameId, int colour, int x, int y, const MailLines& lines, qint64 seconds);
    Pending<MailPlayResult> pass(qint64 gameId, int colour, qint64 seconds, const MailLines& anticipation = {});
    Pending<MailPlayResult> resign(qint64 gameId, int colour, std::optional<qint64> seconds = std::nullopt);
    Pending<MailPlayResult> arbitrate(qint64 gameId, int colour, std::optional<qint64> seconds);
    Pending<MailPlayResult> reportTimeout(qint64 gameId, int colour, qint64 seconds);
    Pending<MailPlayResult> endgame(qint64 gameId, const QString& action, int colour,
                                    std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                                    std::optional<bool> own = std::nullopt);
    Pending<MailEgOpenResult> endgameOpen(qint64 gameId, int colour);
    Pending<std::monostate> endgameClose(qint64 gameId, int colour);
    // The state after the proposal went out; none when the reply carries none.
    Pending<std::optional<MailSnapshot>> endgameSend(qint64 gameId, int colour);
    // Moves that take effect now only when they meet the opponent's anticipation.
    Pending<MailHitCheckResult> playIfHit(qint64 gameId, int colour, int x, int y, qint64 seconds);
    Pending<MailHitCheckResult> passIfHit(qint64 gameId, int colour, qint64 seconds);
    // A message that goes with the game's last move; a blank title is left out.
    Pending<std::monostate> attachMessage(qint64 gameId, int colour, const QString& body, const QString& title);
    Pending<MailAntCheck> checkAnticipation(const MailLines& lines, bool rootAfterPass = false);

    // {"color"}, then "seconds" when given, a negative count sent as 0.
    static Json arbitrateBody322(int colour, std::optional<qint64> seconds);
    // {"userid", "rank", "category", "id"} of the logged-in member, empty without one:
    // the keys designations and seeks end with.
    Json _designateMemberBody() const;

    // The transport of every operation: baseUrl + path (a path under "/api/mail/", with
    // its query already encoded), renewed once on 401.
    Pending<Json> _getJson(const QString& path);
    Pending<Json> _post(const QString& path, const Json& body);
    // The same with the body written already.
    Pending<Json> _postBytes(const QString& path, const QByteArray& body);

private:
    Pending<Json> _gameGet(qint64 gameId, const QString& query);
    Pending<Json> _gamePost(qint64 gameId, const char* suffix, const Json& body);
    Pending<MailPlayResult> _played(const Pending<Json>& reply);
    Pending<MailHitCheckResult> _hitChecked(const Pending<Json>& reply);
    Pending<MailBoxData> _box(const char* path, const QString& user);
    Pending<QStringList> _contactNames(const char* path, const QString& name, const QString& user);

    http_call::Headers _h() const;
    Pending<Json> _getOnce(const QString& path);
    Pending<Json> _postOnce(const QString& path, const QByteArray& body);
    static Outcome<Json> _decode(const http_call::Reply& reply);
    // The failure that a reply of `status` whose body read as `map` (none: no JSON object)
    // stands for; none when it answers.
    static std::optional<Failure> _refusal(int status, const std::optional<Json>& map);
    Pending<Json> _decoded(const Pending<http_call::Reply>& sent);
    // `request` once, and once more after a renewed login when it failed with 401.
    template <class T>
    Pending<T> _retry401(const QString& path, const std::function<Pending<T>()>& request);
    // A box's (or the finished games') reply read straight into its record, without a
    // tree of the reply; a refusal and a broken reply fail as every reply's do.
    Pending<MailBoxData> _getBoxOnce(const QString& path);
    Pending<MailFinishedData> _getFinishedOnce(const QString& path);
    // The stored queue's reply read a share a turn into its record: a queue may be long.
    Pending<MailQueueData> _getQueueOnce(const QString& path);
    Pending<bool> _relogin(const std::optional<QString>& t0);
    void _reStop322();
    void _forgetCredentials();

    QString _baseUrl;
    std::optional<QString> _token;
    std::optional<MailMember> _member;
    std::optional<QString> _loginId;
    std::optional<QString> _password;
    KvReloginGate _gate;
    QNetworkAccessManager _nam;
};

namespace mail_anticipation_client {

// The query of a game view: "?viewer=<colour>&history=1", each part only when asked for;
// empty with neither.
QString mailGameViewQuery(bool history, std::optional<int> viewer);

}  // namespace mail_anticipation_client
