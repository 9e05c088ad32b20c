#pragma once

#include "util/async/clock.h"
#include "util/json/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class StudySide;

// A member of a study room played by the service itself, so that a test holds a second
// member without a second client: it joins at once, sends what it is told as a line's
// requests, can take the edit right and keep it, and records every message the room
// sends it. Leaving (or destroying the member) takes it out of the room.
class StudyMember : public QObject {
    Q_OBJECT
public:
    // Every touch that keeps a held right, well inside the room's 7 seconds.
    static constexpr qint64 kKeepMs = 5000;

    // The room must be open (or its game served); otherwise the member stays outside.
    StudyMember(StudySide& side, const QString& gameId, const QString& name, QObject* parent = nullptr);
    ~StudyMember() override;

    QString name() const { return _name; }
    bool inRoom() const { return _member != 0; }

    // Any request, as a line would write it.
    void send(const Json& message);
    // Takes the edit right and keeps it with a touch every kKeepMs until released.
    void hold();
    // Gives the right back.
    void release();
    // The view of the member as holder: {"act": "kt96", "sub": "view", "by", …fields}.
    void view(const Json& fields);
    void leave();

    // Everything the room sent the member, the newest last.
    const QList<Json>& received() const { return _received; }
    QList<Json> receivedOf(const char* type) const;

private:
    QPointer<StudySide> _side;
    QString _name;
    int _member = 0;
    Timer _keep;
    QList<Json> _received;
};
