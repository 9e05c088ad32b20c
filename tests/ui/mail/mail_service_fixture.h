#pragma once

#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "util/async/manual_clock.h"

#include <QDir>
#include <QSize>
#include <QString>

#include <memory>

// What the mail page tests stand on: the local service on free ports and a manual clock,
// its members 太郎 (the tests' own) and 次郎, and the navigator their pages go on.
class MailServiceFixture {
public:
    static inline const QString kMe = QStringLiteral("太郎");
    static inline const QString kThem = QStringLiteral("次郎");

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<LocalService> service;
    std::unique_ptr<KvNavigator> navigator;

    bool start()
    {
        KvRelogin::end();
        clock = std::make_unique<ManualClock>();
        service = std::make_unique<LocalService>();
        return service->listen(QHostAddress::LocalHost, 0, 0);
    }
    void stop()
    {
        navigator.reset();
        service.reset();
        clock.reset();
    }

    // The navigator, `window` big, showing a page that the tested one can leave to.
    void showNavigator(QSize window)
    {
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(window);
        navigator->push(new KvPage);
        navigator->show();
    }

    void shot(const char* name)
    {
        // Looked at by hand: KORVANE_SHOTS=<folder> keeps the pictures.
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (!folder.isEmpty())
            navigator->grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
    }
};
