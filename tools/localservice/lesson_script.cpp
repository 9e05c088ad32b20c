/*
 * Delays the sight of a newly registered card by counting home reads, and lays scripted keys over
 * finished replies.
 */
#include "localservice/lesson_script.h"

bool LessonScript::cardShown(qint64 memberId, bool registered)
{
    if (!registered) {
        _readsSinceCard.remove(memberId);
        return false;
    }
    // With a lag of 2 the first two reads answer false and the third true; removing the card
    // restarts the count.
    const int reads = ++_readsSinceCard[memberId];
    return reads > _cardLag;
}

void LessonScript::applyHome(qint64 memberId, Json& reply) const
{
    if (const auto it = _home.constFind(memberId); it != _home.cend())
        apply(*it, reply);
}

void LessonScript::applyMoveTargets(qint64 reserveId, Json& reply) const
{
    if (const auto it = _move.constFind(reserveId); it != _move.cend())
        apply(*it, reply);
}

void LessonScript::apply(const Json& keys, Json& reply)
{
    if (!keys.is_object())
        return;
    for (auto it = keys.begin(); it != keys.end(); ++it)
        reply[it.key()] = it.value();
}
