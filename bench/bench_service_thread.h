#pragma once

#include "localservice/local_service.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QThread>

#include <functional>
#include <memory>

// The local service on a thread of its own, as the servers are apart from the program:
// what a benchmark measures of the program's thread is then the program's alone. The
// service is made, prepared and ended on its thread; `run` hands it work there and waits.
class BenchServiceThread {
public:
    BenchServiceThread()
    {
        _thread.start();
        _anchor = std::make_unique<QObject>();
        _anchor->moveToThread(&_thread);
    }
    ~BenchServiceThread()
    {
        run([this] { _service.reset(); });
        _anchor.release()->deleteLater();  // goes when the thread ends
        _thread.quit();
        _thread.wait();
    }
    BenchServiceThread(const BenchServiceThread&) = delete;
    BenchServiceThread& operator=(const BenchServiceThread&) = delete;

    // Listens on free ports; false when it cannot.
    bool listen()
    {
        bool ok = false;
        run([this, &ok] {
            _service = std::make_unique<LocalService>();
            ok = _service->listen(QHostAddress::LocalHost, 0, 0, 0, 0);
            generalBase = _service->generalBase();
            mailBase = _service->mailBase();
            lobbyUrl = _service->lobbyUrl();
            gameUrl = _service->gameUrl();
        });
        return ok;
    }

    // Runs `work` with the service on its thread and waits for it.
    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(_anchor.get(), work, Qt::BlockingQueuedConnection);
    }
    LocalService& service() { return *_service; }  // only inside run()

    QString generalBase;
    QString mailBase;
    QString lobbyUrl;
    QString gameUrl;

private:
    QThread _thread;
    std::unique_ptr<QObject> _anchor;
    std::unique_ptr<LocalService> _service;
};
