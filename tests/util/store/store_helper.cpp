// A second copy of the program, as far as the local store sees one: the store tests start
// it to hold the lock file, to write beside the test, and to remember saved records in a
// fresh process.
//
//   store_helper hold <lock file> <ms>        takes the lock, prints "locked", keeps it ms
//   store_helper probe <lock file>            prints "free" or "busy"
//   store_helper set <prefix> <count> <ms> [<hold>]
//                                             sets prefix0 … one key every ms, each change
//                                             taking hold ms longer (a slow disk), and
//                                             writes what waits for the lock on leaving
//   store_helper gate <key> <gate file>       sets key in one change that, once it has read
//                                             the store, prints "holding" and waits for the
//                                             gate file before it writes
//   store_helper kifu (markIfFirst|saved|mark) <key> …   prints true, false or "-" per call

#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/kifu_save_once.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <sys/file.h>

#include <cstdio>
#include <functional>

namespace {

int lockMode(const QStringList& args, bool hold)
{
    QFile lock(args.value(2));
    if (!lock.open(QIODevice::Append))
        return 2;
    if (hold) {
        if (::flock(lock.handle(), LOCK_EX) != 0)
            return 2;
        std::puts("locked");
        std::fflush(stdout);
        QThread::msleep(args.value(3).toULong());
        return 0;
    }
    std::puts(::flock(lock.handle(), LOCK_EX | LOCK_NB) == 0 ? "free" : "busy");
    return 0;
}

// Makes the changes as the program does: each in a turn of the event loop, what waits for
// the lock tried again on the clock, and what still waits written on leaving.
int setMode(QCoreApplication& app, const QStringList& args)
{
    const QString prefix = args.value(2);
    const int count = args.value(3).toInt();
    const qint64 pauseMs = args.value(4).toLongLong();
    const unsigned long hold = args.value(5).toULong();
    int made = 0;
    Timer next;
    std::function<void()> change = [&] {
        if (made == count) {
            app.quit();
            return;
        }
        const QString key = prefix + QString::number(made++);
        if (hold == 0) {
            DesktopLocalStorage::setValue(key, QStringLiteral("v"));
        } else {
            desktop_store_3093::_update([name = kvjson::fromQString(key), hold](Json& map) {
                map[name] = "v";
                QThread::msleep(hold);
            });
        }
        next = Clock::current().singleShot(pauseMs, &app, change);
    };
    next = Clock::current().singleShot(0, &app, change);
    app.exec();
    desktop_store_3093::_writePending();
    return 0;
}

int gateMode(const QStringList& args)
{
    desktop_store_3093::_update([name = kvjson::fromQString(args.value(2)), gate = args.value(3)](Json& map) {
        map[name] = "v";
        std::puts("holding");
        std::fflush(stdout);
        for (int waited = 0; !QFile::exists(gate) && waited < 60000; waited += 5)
            QThread::msleep(5);
    });
    return 0;
}

int kifuMode(const QStringList& args)
{
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        const QString& op = args[i];
        const QString& key = args[i + 1];
        if (op == u"markIfFirst")
            std::puts(KifuSaveOnce::markIfFirst(key) ? "true" : "false");
        else if (op == u"saved")
            std::puts(KifuSaveOnce::saved(key) ? "true" : "false");
        else if (op == u"mark") {
            KifuSaveOnce::mark(key);
            std::puts("-");
        } else
            return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == u"hold" || mode == u"probe")
        return lockMode(args, mode == u"hold");
    if (mode == u"set")
        return setMode(app, args);
    if (mode == u"gate")
        return gateMode(args);
    if (mode == u"kifu")
        return kifuMode(args);
    return 2;
}
