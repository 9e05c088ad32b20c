#pragma once

#include "util/json/json.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

// The AI analyses of the local service: a book per game (gid and kind) with its info id,
// the game as posted (its size and setup stones as the service holds the game, or as a
// test scripts them), the saved jobs and the members who played it. A start adds a job
// after checking the keys of its type; each poll moves a job one status on (queued,
// preparing, running, then done or failed as scripted). A done job's result is the test's
// fixture for its game, else a canned answer built from the game. Jobs ordered through a
// study room are that room's joint jobs. The home lists the saved jobs newest first.
class AiBook : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuestionMax = 5;
    static constexpr int kMaxTurns = 5;

    // How the next job that ends is to fail: with this "error", or none at all.
    struct Failing {
        std::optional<QString> error;
    };

    explicit AiBook(QObject* parent = nullptr);

    // The size and setup stones ([x, y] pairs) of a game the service holds.
    struct GameFacts {
        int size = 19;
        Json ab = Json::array();
        Json aw = Json::array();
    };
    using GameLookup = std::function<std::optional<GameFacts>(const QString& gid, const QString& kind)>;
    // Where a new book finds its game; without it, or for a game it does not know, a book
    // is a 19-line game without setup stones.
    void setGameLookup(GameLookup lookup) { _lookup = std::move(lookup); }

    // The home for a member: posted moves replace the book's game.
    Json home(const QString& gid, const QString& kind, const Json& moves, const QString& member);
    // The joint home of a study room: no info id to send back, the book's own game.
    Json jointHome(const QString& gid, const QString& member);
    // Orders a job; an error text when the body is refused. `joint` orders for the room.
    std::optional<QString> start(const Json& body, const QString& member, bool joint, qint64* jobId);
    // A joint order of the study room of `gid`, its body without "info_id".
    std::optional<QString> startJoint(const QString& gid, const Json& body, const QString& member, qint64* jobId);
    // One poll: the job, one status further; none for an unknown id.
    std::optional<Json> poll(qint64 id);
    // The room's joint jobs, as its "ai_pro" event lists them.
    Json jointJobs(const QString& gid) const;

    // What tests script.
    void setSetup(const QString& gid, const QString& kind, int size, const Json& ab, const Json& aw);
    void setResult(const QString& gid, const QString& kind, const Json& result);
    void setPlayers(const QString& gid, const QString& kind, const QStringList& names);
    // The stages the home lists, in place of thirds of the game: [from, to] pairs.
    void setStages(const QString& gid, const QString& kind, const Json& ranges);
    // A saved job of the game that is already done with this answer; its id.
    qint64 addDone(const QString& gid, const QString& kind, const Json& result);
    void setNotice(const QString& notice) { _notice = notice; }
    void setEnabled(bool on) { _enabled = on; }
    // The member's mode: 1 the free one, 2 the paid one.
    void setMode(int mode) { _mode = mode; }
    void failNext(const Failing& how) { _failing = how; }
    // The "charge" the next done job carries.
    void chargeNext(const QString& charge) { _charge = charge; }
    // The job as the service holds it; nullptr for none.
    const Json* job(qint64 id) const;

signals:
    // The jobs of a game changed (one added, one moved on).
    void jobsChanged(const QString& gid, const QString& kind);

private:
    struct Book {
        QString gid;
        QString kind;
        qint64 infoId = 0;
        int size = 19;
        Json ab = Json::array();
        Json aw = Json::array();
        Json moves = Json::array();
        std::optional<Json> fixture;
        std::optional<Json> stages;
        QStringList players;
        QList<qint64> jobs;
    };

    Book& _book(const QString& gid, const QString& kind);
    Book* _bookOfInfo(qint64 infoId);
    Json _homeOf(const Book& book, const QString& member, bool joint) const;
    Json _stages(const Book& book) const;
    std::optional<QString> _check(const Book& book, const Json& body) const;
    std::optional<QString> _add(Book& book, const Json& body, bool joint, qint64* jobId);

    std::map<QString, Book> _books;  // "kind:gid"
    std::map<qint64, Json> _jobs;
    QHash<qint64, QString> _jobBook;
    QSet<qint64> _joint;
    qint64 _nextInfo = 100;
    qint64 _nextJob = 1;
    QString _notice;
    bool _enabled = true;
    int _mode = 1;
    GameLookup _lookup;
    std::optional<Failing> _failing;
    QString _charge;
};
