#pragma once

#include "localservice/local_service.h"
#include "support/signed_in.h"
#include "util/async/manual_clock.h"

#include <QString>

#include <memory>
#include <optional>

// The local service on free loopback ports under a manual clock, with a member signed in to
// its general API, for tests that run a client's time limits. stop() (or going out of scope)
// drops the service before the clock its timers run on.
struct SignedInRig {
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<LocalService> service;
    QString wsToken;

    // False when the service cannot listen or the login fails.
    bool start()
    {
        clock = std::make_unique<ManualClock>();
        service = std::make_unique<LocalService>();
        const std::optional<QString> token = startSignedIn(*service);
        if (!token)
            return false;
        wsToken = *token;
        return true;
    }
    void stop()
    {
        service.reset();
        clock.reset();
    }
};
