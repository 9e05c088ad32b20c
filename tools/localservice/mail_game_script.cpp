/*
 * Holds what a test scripts for each game id until the service asks for it. Overlays and withheld
 * keys are standing settings that dress() applies again and again, while reveals, hitless commits
 * and time-out refusals are used up as they are taken. The record of calls runs the other way: the
 * service appends to it and tests read it.
 */
#include "localservice/mail_game_script.h"

#include "util/async/clock.h"

void MailGameScript::overlay(qint64 gameId, const Json& fields)
{
    // The first overlay of a game finds a null entry and makes it an object; later ones merge into
    // it, so the newest value of a key wins.
    Json& kept = _overlays[gameId];
    if (!kept.is_object())
        kept = Json::object();
    if (fields.is_object())
        for (const auto& [key, value] : fields.items())
            kept[key] = value;
}

void MailGameScript::withhold(qint64 gameId, const QStringList& keys)
{
    _withheld[gameId] += keys;
}

void MailGameScript::revealOnStart(qint64 gameId, const Json& events)
{
    _reveals[gameId] = events;
}

void MailGameScript::commitWithoutHit(qint64 gameId, int times)
{
    // A second call replaces what is left of the count; refuseTimeout, by contrast, appends to its
    // queue.
    _withoutHit[gameId] = times;
}

void MailGameScript::refuseTimeout(qint64 gameId, const QString& reason, int times, bool endOnTime)
{
    for (int i = 0; i < times; ++i)
        _timeoutRefusals[gameId].append({reason, endOnTime});
}

void MailGameScript::setEgRemaining(qint64 gameId, std::optional<int> seconds)
{
    _egRemaining[gameId] = seconds;
}

QList<MailGameScript::Call> MailGameScript::calls(qint64 gameId, const QString& op) const
{
    QList<Call> of;
    for (const Call& call : _calls.value(gameId))
        if (call.op == op)
            of.append(call);
    return of;
}

void MailGameScript::record(qint64 gameId, const QString& op, int colour)
{
    _calls[gameId].append({op, colour, Clock::current().monotonicMs()});
}

void MailGameScript::dress(qint64 gameId, Json& snapshot)
{
    if (const auto overlay = _overlays.constFind(gameId); overlay != _overlays.constEnd() && snapshot.is_object())
        for (const auto& [key, value] : overlay->items())
            snapshot[key] = value;
    // Withheld keys go last, so a key that is both overlaid and withheld ends up missing.
    if (snapshot.is_object())
        for (const QString& key : _withheld.value(gameId))
            snapshot.erase(kvjson::fromQString(key));
}

std::optional<Json> MailGameScript::takeReveal(qint64 gameId)
{
    const auto it = _reveals.constFind(gameId);
    if (it == _reveals.constEnd())
        return std::nullopt;
    // The events are copied out first, because erasing the entry ends the life of what the
    // iterator points to.
    Json events = *it;
    _reveals.erase(it);
    return events;
}

bool MailGameScript::takeCommitWithoutHit(qint64 gameId)
{
    int& left = _withoutHit[gameId];
    if (left <= 0)
        return false;
    --left;
    return true;
}

std::optional<MailGameScript::TimeoutRefusal> MailGameScript::takeTimeoutRefusal(qint64 gameId)
{
    QList<TimeoutRefusal>& refusals = _timeoutRefusals[gameId];
    if (refusals.isEmpty())
        return std::nullopt;
    return refusals.takeFirst();
}
