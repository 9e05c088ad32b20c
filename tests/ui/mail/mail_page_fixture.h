#pragma once

#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/await_outcome.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "util/async/manual_clock.h"

#include <QDir>
#include <QSize>
#include <QString>

#include <memory>

// 太郎 logged in to the local service's correspondence API on free ports with one game
// against 次郎, and a navigator showing a page under the one a test opens.
class MailPageFixture {
public:
    static inline const QString kMe = QStringLiteral("太郎");
    static inline const QString kThem = QStringLiteral("次郎");

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<LocalService> service;
    std::unique_ptr<MailAnticipationClient> client;
    std::unique_ptr<KvNavigator> navigator;
    qint64 game = 0;

    // The game is of `boardSize` lines in a room of `kind`; the navigator is `window` big.
    bool start(int boardSize, const QString& kind, QSize window)
    {
        KvRelogin::end();
        clock = std::make_unique<ManualClock>();
        service = std::make_unique<LocalService>();
        if (!service->listen(QHostAddress::LocalHost, 0, 0))
            return false;
        client = std::make_unique<MailAnticipationClient>(service->mailBase());
        const auto login = awaitOutcome(client->login(kMe, QStringLiteral("pw")));
        if (!login || !login->ok())
            return false;
        game = service->mailGames().create(kMe, kThem, boardSize, 6.5, kind);
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(window);
        navigator->push(new KvPage);
        navigator->show();
        return true;
    }
    // The pages go first: they hold the client.
    void stop()
    {
        navigator.reset();
        client.reset();
        service.reset();
        clock.reset();
    }

    void shot(const char* name)
    {
        // Looked at by hand: KORVANE_SHOTS=<folder> keeps the pictures.
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (!folder.isEmpty())
            navigator->grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
    }
};
