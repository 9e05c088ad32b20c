#pragma once

#include "net/api/server_addresses.h"
#include "net/study/kentou_client.h"
#include "support/game_link_rig.h"
#include "util/json/json.h"

#include <QObject>
#include <QStringList>

// The local service's study rooms as the game link of GameLinkRig reaches them: the
// game server's port, the path "/kentou".
inline QString studyUrl(const GameLinkRig& rig)
{
    return server_addresses::kentouUrlFromGameUrl(rig.url());
}

// Everything a study link posts on its streams, in order of arrival, listening as every
// listener does (queued): "signal:…", "event:…" (compact JSON), "error:…", "denied:…",
// "ended:…".
class StudyProbe : public QObject {
public:
    explicit StudyProbe(KentouClient& client)
    {
        const auto q = Qt::QueuedConnection;
        connect(&client, &KentouClient::editSignals, this, [this](const Json& s) { note("signal", s); }, q);
        connect(&client, &KentouClient::events, this, [this](const Json& e) { note("event", e); }, q);
        connect(&client, &KentouClient::errors, this, [this](const QString& t) { log << QStringLiteral("error:") + t; }, q);
        connect(&client, &KentouClient::denied, this, [this](const QString& t) { log << QStringLiteral("denied:") + t; }, q);
        connect(&client, &KentouClient::ended, this, [this](const QString& t) { log << QStringLiteral("ended:") + t; }, q);
    }

    // The entries of one stream ("signal", "event", "error", "denied", "ended").
    QStringList of(const char* stream) const { return streamEntries(log, stream); }

    // The events of one type, as compact JSON.
    QStringList events(const char* type) const
    {
        QStringList out;
        const QString marker = QStringLiteral(R"({"type":"%1")").arg(QLatin1String(type));
        for (const QString& event : of("event"))
            if (event.startsWith(marker))
                out << event;
        return out;
    }

    QStringList log;

private:
    void note(const char* stream, const Json& value)
    {
        log << QString::fromLatin1(stream) + u':' + kvjson::toQString(kvjson::dump(value));
    }
};
