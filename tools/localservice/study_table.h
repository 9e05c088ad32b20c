#pragma once

#include "localservice/ai_book.h"
#include "net/study/ref_tree.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the study room grants a member when it joins.
struct StudyGrants {
    bool watchOnly = false;  // 検討見学: follows, chats, never edits
    bool canKaiwa = true;
    QString kaiwaWhy;  // why the talk is closed, when it is
    bool canText = true;
    bool textMenuOnly = false;
    bool aiPro = false;  // the room offers joint AI jobs
    QString notice;
};

// The study room of one game in the local service: the game, the comments on its moves,
// the tree of reference lines (ids "v<N>"), the marks of each position, the members and
// their talk, the joint AI jobs, and one edit right held for 7 seconds on the program's
// clock, extended by each "touch" and freed by "confirm", by leaving or by running out.
// Whoever holds the right edits; the room answers with signals and events to every
// member, the sender included.
class StudyTable {
public:
    // A message for the member of that handle.
    using Deliver = std::function<void(int member, const Json& message)>;

    static constexpr qint64 kLeaseMs = 7000;

    // `game` is {"size", "setup_black", "setup_white", "moves"}; the lease runs on timers
    // bound to `context`.
    StudyTable(const QString& gameId, const Json& game, QObject* context, Deliver deliver);

    QString gameId() const { return _gameId; }

    // A member enters under a handle of the caller's: "joined" to it, "members" to all.
    void join(int member, const QString& name, const StudyGrants& grants);
    void leave(int member);
    bool holds(int member) const { return _members.contains(member); }
    // A request of the member, as its message reads.
    void act(int member, const Json& message);

    // The game's moves changed: "moves" to all.
    void setMoves(const Json& moves);
    // To every member.
    void broadcast(const Json& message);
    // The AI book that answers the room's joint AI requests.
    void setAiBook(AiBook* book) { _aiBook = book; }

    std::optional<QString> holder() const;
    const RefTree& tree() const { return _tree; }
    const QMap<int, QString>& comments() const { return _comments; }
    // What a member who joins now finds.
    Json snapshot() const;

private:
    struct Member {
        QString name;
        StudyGrants grants;
    };
    using Layer = QMap<QString, Json>;  // "x,y" → {"t", "label"}

    void _error(int member, const QString& text);
    Json _signal() const;
    void _broadcastSignal();
    void _armLease();
    void _free();
    bool _editor(int member, const Member& who);
    void _op(int member, const Json& op);
    void _aiPro(int member, const Member& who, const QString& type, const Json& message);
    Json _membersList() const;
    // "x,y" of a point [x, y] on the board; none otherwise.
    std::optional<QString> _pointKey(const Json& point) const;

    QString _gameId;
    Json _game;
    QObject* _context;
    Deliver _deliver;
    QMap<int, Member> _members;
    QMap<int, QString> _comments;
    RefTree _tree;
    QMap<QString, Layer> _layers;  // position key → marks
    Json _kaiwa = Json::array();
    AiBook* _aiBook = nullptr;
    std::optional<int> _holder;
    Timer _lease;
    qint64 _leaseEndMs = 0;
    Json _view;  // the holder's last view, null when none
};
