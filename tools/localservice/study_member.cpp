/*
 * Turns calls on a scripted member into the requests a line would write and passes them to the
 * StudySide under the handle that enter() gave. What the room sends back is appended to _received
 * by the callback handed over at the join.
 */
#include "localservice/study_member.h"

#include "localservice/study_side.h"

StudyMember::StudyMember(StudySide& side, const QString& gameId, const QString& name, QObject* parent)
    : QObject(parent), _side(&side), _name(name)
{
    // The "joined" message arrives inside enter(), before _member is set, so it is already
    // recorded when the constructor ends.
    _member = side.enter(gameId, name, [this](const Json& message) { _received.append(message); });
}

StudyMember::~StudyMember()
{
    leave();
}

void StudyMember::send(const Json& message)
{
    if (_side && _member != 0)
        _side->actFor(_member, message);
}

void StudyMember::hold()
{
    send(Json{{"type", "acquire"}});
    _keep = Clock::current().periodic(kKeepMs, this, [this] { send(Json{{"type", "touch"}}); });
}

void StudyMember::release()
{
    _keep.cancel();
    send(Json{{"type", "confirm"}});
}

void StudyMember::view(const Json& fields)
{
    Json op{{"act", "kt96"}, {"sub", "view"}, {"by", kvjson::fromQString(_name)}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        op[it.key()] = *it;
    send(Json{{"type", "op"}, {"op", std::move(op)}});
}

void StudyMember::leave()
{
    _keep.cancel();
    // _side reads null once the side is destroyed, so a member may outlive it.
    if (_side && _member != 0)
        _side->leave(_member);
    _member = 0;
}

QList<Json> StudyMember::receivedOf(const char* type) const
{
    QList<Json> of;
    for (const Json& message : _received)
        if (kvjson::stringOr(message, "type") == QLatin1String(type))
            of.append(message);
    return of;
}
