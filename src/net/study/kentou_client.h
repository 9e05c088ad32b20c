#pragma once

#include "net/game/held_frames.h"
#include "net/game/kv_line_slot_322.h"
#include "util/async/clock.h"
#include "util/async/pending.h"
#include "util/json/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>

class QWebSocket;

// The study-room link of one game: one WebSocket carrying one JSON object per text frame,
// keyed by "type". It joins the room, sends the member's requests (board operations,
// comments, reference lines, the edit right, chat, joint-AI requests) and turns every
// frame that arrives into an item of one of its streams, or into the answer of a waiting
// joint-AI request. It keeps no study state of its own and never reconnects; a room that
// is slow to answer the join is waited for as long as the link lasts.
//
// The signals are the link's broadcast streams: listen with Qt::QueuedConnection. A
// "joined" answer posts its edit-right signal before its event. Nothing is written before
// connect or after close, and nothing is posted after close. Requests written while the
// socket still connects wait for it and go out in order when it opens; they are dropped
// when it fails or closes first. Once the socket has ended, requests go nowhere.
class KentouClient : public QObject {
    Q_OBJECT
public:
    // Requests waiting for a connecting socket beyond this count are dropped.
    static constexpr int kMaxWaiting = 64;
    // A joint-AI request answers {"ok": false, "status": 0} when no reply came by then.
    static constexpr qint64 kAiProLimitMs = 30'000;

    explicit KentouClient(const QString& url, QObject* parent = nullptr);
    ~KentouClient() override;

    // Opens the socket and joins: "gid", "uid", "token" when a login token is given (a
    // token renewed since the login in its place) and "phase" when not empty. Once; later
    // calls do nothing.
    void connect(const QString& gameId, const QString& phase, const QString& loginToken, const QString& memberName);
    // Answers every waiting joint-AI request {"ok": false, "status": 0} and ends the link.
    void close();

    QString url() const { return _url; }
    // "join" until a "joined" answer names the member's role.
    QString role() const { return _role; }
    // Whether the member may post texts: false only when the "joined" answer's "can_text"
    // was false. Kept for screens that open after the join (the replay of the study).
    bool canText() const { return _canText; }
    bool closed() const { return _closed; }
    // The socket has ended (or never opened): nothing sent reaches the room any more.
    bool lineEnded() const { return _lineEnded; }

    // {"type": "op", "op": operation}: a board operation mirrored to the room.
    void op(const Json& operation);
    // {"type": "set_comment", "move_no", "text"}: the whole comment on a move of the game.
    void setComment(int moveNo, const QString& text);
    // {"type": "set_ref_comment", "ref_id", "text"}: the whole comment on a reference line.
    void setRefComment(const QString& refId, const QString& text);
    // {"type": "add_variation", "parent", "moves", "comment", "from_move" when given}: a
    // new line after fromMove moves of the parent's line (all of them when none).
    void addVariation(const QString& parentId, const QList<Json>& moves, std::optional<int> fromMove,
                      const QString& comment = {});
    // {"type": "delete_variation", "id", "from_move"}: the line keeps its first `keep` moves.
    void deleteVariation(const QString& refId, int keep);
    // {"type": "acquire"}, {"type": "touch"}, {"type": "confirm"}: asks for, extends and
    // gives back the edit right; the room answers with signals.
    void acquire();
    void touch();
    void confirm();
    // {"type": "kaiwa", "text"}: a line of the room's talk.
    void kaiwa(const QString& text);
    // {"type": type, "req", "body" when given}: a joint-AI request ("ai_pro_home",
    // "ai_pro_start"). Completes with the room's whole "ai_pro_reply" of the same "req",
    // else {"ok": false, "status": 0}; it never fails.
    Pending<Json> aiPro(const QString& type, const std::optional<Json>& body = std::nullopt);

    // The ten room events passed on `events` as they come.
    static bool ktIsEventType(const QString& type);

signals:
    // Edit-right signals {"state", "holder", "remaining"}.
    void editSignals(const Json& signal);
    // Room events keyed by "type", and the rewritten "joined" answer.
    void events(const Json& event);
    // Texts of socket errors and of the room's "error" messages.
    void errors(const QString& text);
    // Texts that refuse the entry.
    void denied(const QString& text);
    // Once, when a socket that had opened ends, whatever ended it: why, in the member's words.
    void ended(const QString& text);

private:
    struct Waiting {
        Promise<Json> reply;
        Timer limit;
    };

    void _send(const Json& message);
    void _sendJoin();
    void _flushWaiting();
    void _dropLine();
    void _onSocketError();
    void _onSocketEnded();
    // More waits to be read than any room sends: the link ends at once.
    void _endFlooded();
    // A frame from the socket waits in the inbox, which is read a turn's worth at a time
    // (study_bounds::kTurnFrames, kTurnChars), so that no turn of the loop runs long.
    void _onFrame(const QString& frame);
    void _postRead();
    void _readInbox();
    void _readFrame(const QString& frame);
    void _emitEnded(const QString& text);
    void _onJoined(Json& message);
    void _onAiProReply(const Json& message);
    void _onJoinDenied(const Json& message);
    bool _rejoinFresh322(const Json& message);
    void _answerAiPro(qint64 req, const Json& reply);

    QString _url;
    QPointer<QWebSocket> _channel;
    KvLineSlot322 _lineSlot;
    HeldFrames _waiting{kMaxWaiting};  // written while the socket connects
    QString _role;
    std::map<qint64, Waiting> _pending;
    qint64 _reqSeq = 0;
    std::optional<QString> _token;
    std::optional<Json> _joinMsg;
    bool _canText = true;
    bool _rejoined = false;  // a renewed token went in once; another refusal ends the entry
    bool _closed = false;
    bool _opened = false;
    bool _lineEnded = false;
    // Frames the socket has handed over, read a turn's worth at a time, and the end of a
    // socket that ended while some still waited.
    QList<QString> _inbox;
    qsizetype _inboxChars = 0;
    bool _readPosted = false;
    std::optional<QString> _endAfterInbox;
};
