#pragma once

#include "net/mail/mail_anticipation_client.h"
#include "support/await_outcome.h"

#include "mail_service_fixture.h"

#include <QSize>
#include <QString>

#include <memory>

// 太郎 logged in to the local service's correspondence API with one game against 次郎, and
// the navigator showing a page under the one a test opens.
class MailPageFixture : public MailServiceFixture {
public:
    std::unique_ptr<MailAnticipationClient> client;
    qint64 game = 0;

    // The game is of `boardSize` lines in a room of `kind`; the navigator is `window` big.
    bool start(int boardSize, const QString& kind, QSize window)
    {
        if (!MailServiceFixture::start())
            return false;
        client = std::make_unique<MailAnticipationClient>(service->mailBase());
        const auto login = awaitOutcome(client->login(kMe, QStringLiteral("pw")));
        if (!login || !login->ok())
            return false;
        game = service->mailGames().create(kMe, kThem, boardSize, 6.5, kind);
        showNavigator(window);
        return true;
    }
    // The pages go first: they hold the client.
    void stop()
    {
        navigator.reset();
        client.reset();
        MailServiceFixture::stop();
    }
};
