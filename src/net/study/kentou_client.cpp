/*
 * Keeps one web socket to a study room: it joins, sends the member's actions as JSON frames, and
 * turns what arrives into signals or into answers to waiting requests. connect comes first, and
 * close ends the object for good. Outgoing frames pass through _send and wait in _waiting until
 * the socket is open. Incoming frames queue in _inbox and are read a few per event-loop turn; the
 * end of the connection is reported after them. Joint-AI requests are matched to their replies by
 * number through _pending.
 */
#include "net/study/kentou_client.h"

#include "net/api/kv_relogin.h"
#include "net/api/relogin_322.h"
#include "net/game/held_frames.h"
#include "net/game/line_socket.h"
#include "net/study/study_bounds.h"
#include "util/json/json_bounded.h"
#include "util/text/net_error_text_322.h"

#include <QStringList>
#include <QUrl>
#include <QWebSocket>

#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What a joint-AI request answers without a reply.
Json studyNoReply()
{
    return Json{{"ok", false}, {"status", 0}};
}

// The value as received, null when absent.
Json studyTaken(Json& message, const char* key)
{
    // Moves the value out and leaves a null under the key, so a key can be taken only once and
    // must be read before it is taken.
    const auto it = message.find(key);
    return it == message.end() ? Json() : std::move(*it);
}

// A text the link shows the member: the text form of the value; none when absent, of
// another kind, or longer than such a text can be.
std::optional<QString> studyNotice(const Json& message, const char* key)
{
    const std::optional<QString> text = kvjson::textOrNone(message, key);
    return text && text->size() <= study_bounds::kMaxNoticeChars ? text : std::nullopt;
}

// The whole value of a number, cut toward zero; none for another kind or beyond 64 bits.
std::optional<qint64> studyWhole(const Json& value)
{
    // Asked first because an unsigned number also counts as an integer; above the signed 64-bit
    // limit the conversion would turn it negative.
    if (value.is_number_unsigned())
        return value.get<Json::number_unsigned_t>() <= Json::number_unsigned_t(std::numeric_limits<qint64>::max())
            ? std::optional(qint64(value.get<Json::number_unsigned_t>()))
            : std::nullopt;
    if (value.is_number_integer())
        return value.get<Json::number_integer_t>();
    if (!value.is_number_float())
        return std::nullopt;
    // 7.9 gives 7 and -7.9 gives -7. NaN fails the comparisons below and so gives none.
    const double whole = std::trunc(value.get<double>());
    // 2^63 is the first real beyond; the smallest 64-bit integer is itself a real.
    return whole >= -9223372036854775808.0 && whole < 9223372036854775808.0 ? std::optional(qint64(whole))
                                                                              : std::nullopt;
}

// Why the room's socket ended, in the member's words: the socket itself refuses a frame
// that is not UTF-8 (1007) or beyond the message limit (1009).
QString studyEndText(QWebSocketProtocol::CloseCode code)
{
    const QString again = u"検討を続けるには、画面を閉じて入り直してください。"_s;
    if (code == QWebSocketProtocol::CloseCodeWrongDatatype)
        return u"検討室から読めないデータが届いたため、接続が切れました。"_s + again;
    if (code == QWebSocketProtocol::CloseCodeTooMuchData)
        return u"検討室から大きすぎるデータが届いたため、接続が切れました。"_s + again;
    return u"検討室との接続が切れました。"_s + again;
}

bool studyIsText(const Json& message, const char* key, const char* text)
{
    const Json* v = kvjson::member(message, key);
    // The type check has to come first: get_ref throws on a value that is no string.
    return v && v->is_string() && v->get_ref<const Json::string_t&>() == text;
}

}  // namespace

KentouClient::KentouClient(const QString& url, QObject* parent) : QObject(parent), _url(url), _role(u"join"_s) {}

KentouClient::~KentouClient()
{
    close();
}

bool KentouClient::ktIsEventType(const QString& type)
{
    // Messages of these types go to events unchanged; joined is not among them because its event
    // is built anew.
    static const QStringList kEventTypes{u"variation_added"_s, u"variation_deleted"_s, u"comment_set"_s,
                                         u"ref_comment_set"_s, u"op"_s,                u"navigated"_s,
                                         u"moves"_s,           u"kaiwa"_s,             u"members"_s,
                                         u"ai_pro"_s};
    return kEventTypes.contains(type);
}

void KentouClient::connect(const QString& gameId, const QString& phase, const QString& loginToken,
                           const QString& memberName)
{
    // _joinMsg is never cleared, so a client connects once; another try needs a new object.
    if (_closed || _joinMsg)
        return;
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingFrameSize(study_bounds::kMaxFrameBytes);
    socket->setMaxAllowedIncomingMessageSize(study_bounds::kMaxFrameBytes);
    KvLineSlot322::Subscription subscription{
        QObject::connect(socket, &QWebSocket::connected, this, &KentouClient::_flushWaiting),
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, &KentouClient::_onFrame),
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                         &KentouClient::_onSocketError),
        QObject::connect(socket, &QWebSocket::disconnected, this, &KentouClient::_onSocketEnded),
    };
    // The handlers and the disposal are handed over together, and _dropLine lets go of both. The
    // QPointer turns null if the socket is deleted first.
    _lineSlot.put(std::move(subscription), [socket = QPointer<QWebSocket>(socket)] { line_socket::dispose(socket); });
    _channel = socket;
    _token = loginToken.isEmpty() ? std::nullopt : KvRelogin::current(loginToken);
    Json join{{"type", "join"}, {"gid", kvjson::fromQString(gameId)}, {"uid", kvjson::fromQString(memberName)}};
    // Without a token the join goes out without one, and a refusal is then final, as there is
    // nothing to renew.
    if (_token)
        join["token"] = kvjson::fromQString(*_token);
    if (!phase.isEmpty())
        join["phase"] = kvjson::fromQString(phase);
    _joinMsg = std::move(join);
    socket->open(QUrl(_url));
    // The socket is still opening here, so the join waits, ahead of everything else: a message
    // sent before connect found no channel and was dropped.
    _sendJoin();
}

void KentouClient::close()
{
    if (_closed)
        return;
    _closed = true;
    // _closed is set and the map emptied before any promise is resolved, so a handler that calls
    // back in finds a closed client and cannot change the map being walked.
    std::map<qint64, Waiting> pending = std::exchange(_pending, {});
    for (auto& [req, waiting] : pending)
        waiting.reply.resolve(studyNoReply());
    _dropLine();
}

void KentouClient::op(const Json& operation)
{
    _send(Json{{"type", "op"}, {"op", operation}});
}

void KentouClient::setComment(int moveNo, const QString& text)
{
    _send(Json{{"type", "set_comment"}, {"move_no", moveNo}, {"text", kvjson::fromQString(text)}});
}

void KentouClient::setRefComment(const QString& refId, const QString& text)
{
    _send(Json{{"type", "set_ref_comment"}, {"ref_id", kvjson::fromQString(refId)}, {"text", kvjson::fromQString(text)}});
}

void KentouClient::addVariation(const QString& parentId, const QList<Json>& moves, std::optional<int> fromMove,
                                const QString& comment)
{
    // Started as an array so that no moves give [] and not null.
    Json line = Json::array();
    for (const Json& move : moves)
        line.push_back(move);
    Json message{{"type", "add_variation"},
                 {"parent", kvjson::fromQString(parentId)},
                 {"moves", std::move(line)},
                 {"comment", kvjson::fromQString(comment)}};
    if (fromMove)
        message["from_move"] = *fromMove;
    _send(message);
}

void KentouClient::deleteVariation(const QString& refId, int keep)
{
    _send(Json{{"type", "delete_variation"}, {"id", kvjson::fromQString(refId)}, {"from_move", keep}});
}

void KentouClient::acquire()
{
    _send(Json{{"type", "acquire"}});
}

void KentouClient::touch()
{
    _send(Json{{"type", "touch"}});
}

void KentouClient::confirm()
{
    _send(Json{{"type", "confirm"}});
}

void KentouClient::kaiwa(const QString& text)
{
    _send(Json{{"type", "kaiwa"}, {"text", kvjson::fromQString(text)}});
}

Pending<Json> KentouClient::aiPro(const QString& type, const std::optional<Json>& body)
{
    if (_closed)
        return Pending<Json>::resolved(studyNoReply());
    const qint64 req = ++_reqSeq;
    // The entry and its time limit exist before the message goes out, so that the reply finds
    // them. When there is no channel the message is dropped and the limit gives the answer.
    Waiting& waiting = _pending[req];
    waiting.limit = Clock::current().singleShot(kAiProLimitMs, this, [this, req] { _answerAiPro(req, studyNoReply()); });
    const Pending<Json> reply = waiting.reply.pending();
    Json message{{"type", kvjson::fromQString(type)}, {"req", req}};
    if (body)
        message["body"] = *body;
    _send(message);
    return reply;
}

void KentouClient::_send(const Json& message)
{
    if (!_closed && _channel)
        _waiting.write(_channel, kvjson::toQString(kvjson::dump(message)));
}

void KentouClient::_sendJoin()
{
    _send(*_joinMsg);
}

void KentouClient::_flushWaiting()
{
    _opened = true;
    if (!_closed && _channel)
        _waiting.flush(_channel);
}

void KentouClient::_dropLine()
{
    _waiting.clear();
    _lineSlot.drop();
    _channel = nullptr;
}

void KentouClient::_onSocketError()
{
    if (_channel && _channel->state() != QAbstractSocket::ConnectedState) {
        _waiting.clear();
        // A socket that never opened has nothing to end: its failure is all there is to say.
        if (!_opened)
            _lineEnded = true;
    }
    emit errors(net_error_text_322::netErrorText(Failure::transport()));
}

void KentouClient::_onSocketEnded()
{
    // Whatever still waits would never go out.
    _waiting.clear();
    // At most one end is reported, and none after a failure to open or a flood.
    if (std::exchange(_lineEnded, true) || !_opened || !_channel)
        return;
    const QString text = studyEndText(_channel->closeCode());
    // What the room sent before it left is read first.
    if (_inbox.isEmpty())
        _emitEnded(text);
    else
        _endAfterInbox = text;
}

void KentouClient::_emitEnded(const QString& text)
{
    if (!_closed)
        emit ended(text);
}

void KentouClient::_endFlooded()
{
    _lineEnded = true;
    _waiting.clear();
    _inbox.clear();
    _inboxChars = 0;
    const QPointer<QWebSocket> socket = _channel;
    // The handlers go first, so that the end is not taken for the room's; aborting stops
    // the socket's reading at once, where closing would read on until the room answers.
    _dropLine();
    if (socket)
        socket->abort();
    _emitEnded(u"検討室から多すぎるデータが届いたため、接続を切りました。検討を続けるには、画面を閉じて入り直してください。"_s);
}

void KentouClient::_onFrame(const QString& frame)
{
    if (_closed || _lineEnded)
        return;
    // Measured before the frame is added, so neither the count nor the characters waiting go
    // beyond their limit.
    if (_inbox.size() >= study_bounds::kMaxWaitingFrames
        || _inboxChars + frame.size() > study_bounds::kMaxWaitingChars) {
        _endFlooded();
        return;
    }
    _inbox.append(frame);
    _inboxChars += frame.size();
    _postRead();
}

void KentouClient::_postRead()
{
    if (!std::exchange(_readPosted, true))
        QMetaObject::invokeMethod(this, &KentouClient::_readInbox, Qt::QueuedConnection);
}

void KentouClient::_readInbox()
{
    // Cleared before reading, so that a frame arriving or left over can post the next turn.
    _readPosted = false;
    int frames = 0;
    qsizetype chars = 0;
    // The first frame is read even when it alone exceeds kTurnChars; otherwise it would block the
    // inbox for good. _closed and the inbox are looked at again each round, because a handler may
    // have closed the client.
    while (!_closed && !_inbox.isEmpty() && frames < study_bounds::kTurnFrames
           && (frames == 0 || chars + _inbox.first().size() <= study_bounds::kTurnChars)) {
        const QString frame = _inbox.takeFirst();
        _inboxChars -= frame.size();
        chars += frame.size();
        ++frames;
        _readFrame(frame);
    }
    if (_closed)
        return;
    // The held-back end goes out when the inbox is empty, and only once.
    if (!_inbox.isEmpty())
        _postRead();
    else if (_endAfterInbox)
        _emitEnded(*std::exchange(_endAfterInbox, std::nullopt));
}

void KentouClient::_readFrame(const QString& frame)
{
    // Frames that give no object, or have no type or an unknown one, are ignored without a notice.
    Json message = kvjson::parseBounded(QStringView(frame), study_bounds::kFrameLimits);
    if (!message.is_object())
        return;
    const std::optional<QString> type = kvjson::textOrNone(message, "type");
    if (!type)
        return;
    if (*type == u"joined"_s) {
        _onJoined(message);
    } else if (*type == u"ai_pro_reply"_s) {
        _onAiProReply(message);
    } else if (*type == u"signal"_s) {
        emit editSignals(message);
    } else if (ktIsEventType(*type)) {
        emit events(message);
    } else if (*type == u"join_denied"_s) {
        _onJoinDenied(message);
    } else if (*type == u"error"_s) {
        emit errors(net_error_text_322::kvServerText(studyNotice(message, "error")));
    }
}

void KentouClient::_onJoined(Json& message)
{
    Json snapshot = studyTaken(message, "snapshot");
    // The signal goes out before the joined event, and has to be read before the snapshot is moved
    // into that event.
    if (const Json* signal = kvjson::member(snapshot, "signal"); signal && signal->is_object())
        emit editSignals(*signal);
    _role = kvjson::textOrNone(message, "role").value_or(u"join"_s);
    const Json* canText = kvjson::member(message, "can_text");
    // Only an explicit false takes the right away; a missing value or one of another kind counts
    // as true. It is read here because the loop below takes can_text out of the message.
    _canText = !(canText && canText->is_boolean() && !canText->get<bool>());
    KvRelogin::passed(_token);
    const Json* notice = kvjson::member(message, "notice");
    Json event{{"type", "joined"}, {"snapshot", std::move(snapshot)}, {"role", kvjson::fromQString(_role)}};
    // A key the room left out reaches the event as null, so receivers find each of these present.
    for (const char* key : {"members", "can_kaiwa", "kaiwa_why", "text_menu_only", "can_text", "ai_pro"})
        event[key] = studyTaken(message, key);
    event["notice"] = notice && !notice->is_null() ? *notice : Json("");
    emit events(event);
}

void KentouClient::_onAiProReply(const Json& message)
{
    const Json* req = kvjson::member(message, "req");
    // A req of 3.0 still matches request 3; one that is no number is dropped, and the request runs
    // to its limit.
    if (const std::optional<qint64> number = req ? studyWhole(*req) : std::nullopt)
        _answerAiPro(*number, message);
}

void KentouClient::_answerAiPro(qint64 req, const Json& reply)
{
    const auto it = _pending.find(req);
    if (it == _pending.end())
        return;  // answered already, or given up on
    // The promise is copied out and the entry erased before the answer, so a handler that sends
    // another request or closes the client meets no stale entry.
    const Promise<Json> promise = it->second.reply;
    _pending.erase(it);
    promise.resolve(reply);
}

void KentouClient::_onJoinDenied(const Json& message)
{
    // True means the refusal is already being dealt with, by a new join or a later denied.
    if (_rejoinFresh322(message))
        return;
    const std::optional<QString> text = studyNotice(message, "message");
    if (text && !text->isEmpty())
        emit denied(*text);
    else if (studyIsText(message, "reason", "observe_denied"))
        emit denied(u"この対局室の対局は観戦（検討）できません。"_s);
    else
        emit denied(u"検討に参加できません。"_s);
}

bool KentouClient::_rejoinFresh322(const Json& message)
{
    const bool needLogin = studyIsText(message, "reason", "no_identity") || relogin_322::kvNeedLoginCode(message);
    if (!needLogin || !_token || _token->isEmpty() || !_joinMsg)
        return false;
    // A renewed token goes in once; a refusal of it still asks the shared gate, which
    // then stops re-login, but the entry ends here whatever it answers.
    const bool again = std::exchange(_rejoined, true);
    // Kept to recognise a late answer: after a close or a dropped line it must not send anything.
    const QPointer<QWebSocket> line = _channel;
    const auto answer = [this, line, again](const std::optional<QString>& fresh) {
        if (_closed || !line || _channel != line)
            return;
        if (again || !fresh || fresh->isEmpty()) {
            emit denied(net_error_text_322::kvEntryExpiredText());
            return;
        }
        // Stored as well as put in the join, so that a success or a second refusal is reported
        // with the token actually used.
        _token = fresh;
        (*_joinMsg)["token"] = kvjson::fromQString(*fresh);
        _sendJoin();
    };
    // A failed renewal is treated as no token and ends in denied.
    KvRelogin::renewAfter(_token).then(this, answer, [answer](const Failure&) { answer(std::nullopt); });
    return true;
}
