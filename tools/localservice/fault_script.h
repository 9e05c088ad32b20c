#pragma once

#include "localservice/local_exchange.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

// How one request is to go wrong.
struct Fault {
    enum class Kind { late, never, answer };
    Kind kind = Kind::answer;
    qint64 delayMs = 0;  // late: the usual answer after this long on the program's clock
    LocalAnswer answer;  // answer: this instead of the usual answer

    static Fault late(qint64 ms);
    static Fault never();
    static Fault answerWith(int status, const QByteArray& body,
                            const QByteArray& contentType = "application/json; charset=utf-8");
};

// What tests script and read per endpoint path: faults to apply to the next requests,
// tokens that answer 401 once, request counts and the last request of each path.
class FaultScript {
public:
    // The next `times` requests to `path` go wrong so; a negative count means every
    // request until clear().
    void script(const QString& path, const Fault& fault, int times = 1);
    // The same for the requests of one method only (a save, not a read, of one path); these
    // come before the path's own.
    void scriptFor(const QByteArray& method, const QString& path, const Fault& fault, int times = 1);
    void clear();
    // The next request that carries this bearer token answers 401, once.
    void expireToken(const QString& token);

    int count(const QString& path) const;
    std::optional<LocalRequest> last(const QString& path) const;
    // The paths of the requests received (the latest 10 000), in the order they came.
    const QStringList& order() const { return _order; }

    // For the service's sides: note a request, and take what applies to it.
    void record(const LocalRequest& request);
    std::optional<Fault> take(const QString& path, const QByteArray& method = {});
    bool takeExpired(const std::optional<QString>& bearer);

private:
    struct Scripted {
        Fault fault;
        int times;
    };
    QHash<QString, std::deque<Scripted>> _scripts;
    QSet<QString> _expired;
    QHash<QString, int> _counts;
    QHash<QString, LocalRequest> _last;
    QStringList _order;
};
