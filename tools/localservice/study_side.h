#pragma once

#include "localservice/member_book.h"
#include "localservice/study_table.h"
#include "util/json/json.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWebSocketServer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class GameSide;
class QWebSocket;

// How the study room of one game is to go wrong, as tests script it.
struct StudyFaults {
    int silentJoins = 0;            // the next joins get no answer at all
    int needLoginJoins = 0;         // the next joins are refused for want of a login
    std::optional<Json> denial;     // every join is refused with this "join_denied"
    int silentAiPro = 0;            // the next joint-AI requests get no reply
    qint64 aiProLateMs = 0;         // joint-AI replies go out this late (program clock)
    std::optional<Json> aiProRefusal;  // {"status", "error"}: the next joint-AI reply refuses so
};

// The study rooms of the local service: members join a game's room with a WebSocket token
// that the general API issued, on the game server's path "/kentou" (handed over by the
// game side) or on a port of its own (any path). A room opens at its first join from the
// game the game side serves, or as a test opens it; it follows that game's moves. Rooms
// also hold members that no line stands for, played by the service itself (StudyMember).
class StudySide : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageBytes = 4 << 20;

    StudySide(MemberBook& members, GameSide& games, QObject* parent = nullptr);
    ~StudySide() override;

    // The AI book that answers the rooms' joint AI requests; each room hears of its joint
    // jobs' changes as an "ai_pro" list.
    void setAiBook(AiBook* book);

    // A port of its own; 0 when listening failed.
    quint16 listen(const QHostAddress& address, quint16 port);
    // "ws://host:port/kentou" of that port; empty without one.
    QString url() const { return _url; }
    // A connection that came in on another server's port.
    void adopt(QWebSocket* socket);

    // A room for the game {"size", "setup_black", "setup_white", "moves"}; the open one
    // when there is one.
    StudyTable& openRoom(const QString& gameId, const Json& game);
    StudyTable* table(const QString& gameId);
    StudyFaults& faults(const QString& gameId) { return _faults[gameId]; }
    // What the member of that name is granted at its next join (the defaults otherwise).
    void setGrants(const QString& gameId, const QString& name, const StudyGrants& grants);
    // The same, and the lines of that name in the room join anew at once, as a room that
    // changed a member's role tells it: each hears a fresh "joined".
    void regrant(const QString& gameId, const QString& name, const StudyGrants& grants);
    // Joins with this token are refused for want of a login from now on.
    void expireToken(const QString& token) { _expired.insert(token); }

    // Sends a text frame as it is to every line that joined the room.
    void sendRaw(const QString& gameId, const QString& text);
    // Ends every line that joined the room, as a failing network would.
    void dropLines(const QString& gameId);

    // A member without a line: the room's messages go to `receive`. Answers its handle,
    // or 0 when no room of that game is open.
    int enter(const QString& gameId, const QString& name, std::function<void(const Json&)> receive);
    // A request of that member, handled as a line's would be (and not recorded).
    void actFor(int member, const Json& message);
    void leave(int member);

    // The frames received for a room (its joins included), the newest last.
    QStringList received(const QString& gameId) const { return _received.value(gameId); }
    int joins(const QString& gameId) const { return _joins.value(gameId); }
    // Open lines that joined the room.
    int lines(const QString& gameId) const;

private:
    struct Line {
        QString game;
        int member = 0;  // the handle in the room once joined
        QString name;    // the member it joined as
    };
    struct Scripted {
        QString game;
        std::function<void(const Json&)> receive;
    };

    void _accept();
    void _onFrame(QWebSocket* socket, const QString& text);
    void _onJoin(QWebSocket* socket, const Json& message);
    void _onGone(QWebSocket* socket);
    void _onGameUpdated(const QString& gameId);
    void _note(const QString& gameId, const QString& text);
    void _send(QWebSocket* socket, const Json& message);
    // A message of a room, as the room's faults let it go.
    void _deliver(const QString& gameId, int member, const Json& message);
    void _hand(int member, const Json& message);
    StudyTable* _roomFor(const QString& gameId);

    MemberBook& _members;
    GameSide& _games;
    QWebSocketServer _server;
    QString _url;
    std::map<QString, std::unique_ptr<StudyTable>> _tables;
    QHash<QString, StudyFaults> _faults;
    QHash<QString, QHash<QString, StudyGrants>> _grants;
    QHash<QWebSocket*, Line> _lines;
    QHash<int, QWebSocket*> _socketOf;
    QHash<int, Scripted> _scripted;
    QHash<QString, QStringList> _received;
    QHash<QString, int> _joins;
    QSet<QString> _expired;
    int _handles = 0;
    AiBook* _aiBook = nullptr;
};
