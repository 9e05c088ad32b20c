#pragma once

#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/await_outcome.h"
#include "util/async/manual_clock.h"

#include <QString>

#include <memory>

// Logs `client` in as `name`; the local service takes any password.
inline bool mailLogIn(MailAnticipationClient& client, const QString& name)
{
    const auto outcome = awaitOutcome(client.login(name, QStringLiteral("pw")));
    return outcome && outcome->ok();
}

// The local service on 127.0.0.1 under a manual clock, with a member logged in to its
// correspondence API and, when named, an opponent too. A test's own objects that hold a
// client go before stop(); stop() drops the clients before the service they talk to and
// the service before the clock its timers run on, then forgets the shared re-login.
struct MailClientsFixture {
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<LocalService> service;
    std::unique_ptr<MailAnticipationClient> me;
    std::unique_ptr<MailAnticipationClient> them;  // null unless an opponent was named

    MailClientsFixture() = default;
    MailClientsFixture(const MailClientsFixture&) = delete;
    MailClientsFixture& operator=(const MailClientsFixture&) = delete;
    ~MailClientsFixture() { stop(); }

    // False when the service cannot listen or a login fails.
    bool start(const QString& myName, const QString& theirName = {})
    {
        stop();
        clock = std::make_unique<ManualClock>();
        service = std::make_unique<LocalService>();
        if (!service->listen(QHostAddress::LocalHost, 0, 0))
            return false;
        me = std::make_unique<MailAnticipationClient>(service->mailBase());
        if (!mailLogIn(*me, myName))
            return false;
        if (theirName.isEmpty())
            return true;
        them = std::make_unique<MailAnticipationClient>(service->mailBase());
        return mailLogIn(*them, theirName);
    }
    void stop()
    {
        them.reset();
        me.reset();
        service.reset();
        clock.reset();
        KvRelogin::end();
    }
};
