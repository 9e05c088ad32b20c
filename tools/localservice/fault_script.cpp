/*
 * Keeps queues of scripted faults, keyed by path or by method and path, and hands them out request
 * by request, beside a log of the requests received. script and scriptFor fill the same map, and
 * take uses it up from the front. clear leaves the counts, the last requests and their order as
 * they are.
 */
#include "localservice/fault_script.h"

Fault Fault::late(qint64 ms)
{
    return {Kind::late, ms, {}};
}

Fault Fault::never()
{
    return {Kind::never, 0, {}};
}

Fault Fault::answerWith(int status, const QByteArray& body, const QByteArray& contentType)
{
    return {Kind::answer, 0, {status, body, contentType}};
}

void FaultScript::script(const QString& path, const Fault& fault, int times)
{
    if (times != 0)
        _scripts[path].push_back({fault, times});
}

void FaultScript::scriptFor(const QByteArray& method, const QString& path, const Fault& fault, int times)
{
    script(QString::fromLatin1(method) + u' ' + path, fault, times);
}

void FaultScript::clear()
{
    _scripts.clear();
    _expired.clear();
}

void FaultScript::expireToken(const QString& token)
{
    _expired.insert(token);
}

int FaultScript::count(const QString& path) const
{
    return _counts.value(path);
}

std::optional<LocalRequest> FaultScript::last(const QString& path) const
{
    const auto it = _last.constFind(path);
    return it == _last.constEnd() ? std::nullopt : std::optional(*it);
}

void FaultScript::record(const LocalRequest& request)
{
    ++_counts[request.path];
    // The latest requests only, so a long-running service stays small.
    if (_order.size() >= 10'000)
        _order.removeFirst();
    _order << request.path;
    _last.insert(request.path, request);
}

std::optional<Fault> FaultScript::take(const QString& path, const QByteArray& method)
{
    auto it = _scripts.find(QString::fromLatin1(method) + u' ' + path);
    if (method.isEmpty() || it == _scripts.end() || it->empty())
        it = _scripts.find(path);
    if (it == _scripts.end() || it->empty())
        return std::nullopt;
    Scripted& next = it->front();
    // Copied, because pop_front below destroys the entry that next refers to.
    const Fault fault = next.fault;
    // With times 2 the first take leaves 1 and the second removes the entry. A negative count
    // fails the first test, so its entry stays in front and those queued behind it wait.
    if (next.times > 0 && --next.times == 0)
        it->pop_front();
    return fault;
}

bool FaultScript::takeExpired(const std::optional<QString>& bearer)
{
    return bearer && _expired.remove(*bearer);
}
