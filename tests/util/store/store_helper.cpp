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
//   store_helper leave <key> <value>          sets key to value in one change (another copy
//                                             holds the lock: it waits), prints "made", and
//                                             on a line read leaves as the program does,
//                                             printing how many changes were lost
//   store_helper start <member>               starts as the program does (the changes kept
//                                             beside the store written), and prints the
//                                             member's settings as read at login
//   store_helper kifu (markIfFirst|saved|mark) <key> …   prints true, false or "-" per call
//   store_helper export <name> <count>        prints "ready"; for each line read (a start
//                                             file's path) prints "armed", and once that file
//                                             exists saves count records named name into the
//                                             download folder and prints how many failed

#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/store/desktop_download.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/env_settings_global.h"
#include "util/store/kifu_save_once.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace {

// The helper's own changes set a key to "v", as a put of the program does, and do what
// their arguments say while they hold the store's lock.
Json keyValue(const Json& map, const Json& args)
{
    const auto it = map.find(args["key"].get_ref<const Json::string_t&>());
    return it == map.end() ? Json() : *it;
}

std::string keyPlace(const Json& args)
{
    return args["key"].get_ref<const Json::string_t&>();
}

bool keyed(const Json& args)
{
    const Json* key = kvjson::member(args, "key");
    return key && key->is_string();
}

// {"key", "hold": ms}: taking that long, as on a slow disk.
void makeSlow(Json& map, const Json& args)
{
    map[args["key"].get_ref<const Json::string_t&>()] = "v";
    QThread::msleep(args["hold"].get<unsigned long>());
}

// {"key", "gate": path}: once it has read the store, says "holding" and waits for the gate.
void makeGated(Json& map, const Json& args)
{
    map[args["key"].get_ref<const Json::string_t&>()] = "v";
    std::puts("holding");
    std::fflush(stdout);
    const QString gate = kvjson::toQString(args["gate"].get_ref<const Json::string_t&>());
    for (int waited = 0; !QFile::exists(gate) && waited < 60000; waited += 5)
        QThread::msleep(5);
}

constexpr desktop_store_3093::StoreChangeKind kSlow{"helper_slow", &keyed, &makeSlow, &keyValue, &keyPlace};
constexpr desktop_store_3093::StoreChangeKind kGated{"helper_gated", &keyed, &makeGated, &keyValue, &keyPlace};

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
            desktop_store_3093::_update(kSlow, Json{{"key", kvjson::fromQString(key)}, {"hold", hold}});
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
    desktop_store_3093::_update(kGated,
                                Json{{"key", kvjson::fromQString(args.value(2))}, {"gate", kvjson::fromQString(args.value(3))}});
    return 0;
}

int leaveMode(const QStringList& args)
{
    DesktopLocalStorage::setValue(args.value(2), args.value(3));
    std::puts("made");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    std::printf("%d\n", desktop_store_3093::_writePending());
    std::fflush(stdout);
    return 0;
}

int startMode(const QStringList& args)
{
    desktop_store_3093::_writeKept();
    bindEnvSettingsOwner(args.value(2));
    std::puts(kvjson::dump(envSettingsToSave(gEnvSettings())).c_str());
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

// Saves records as a finished game or an export does. Each line read names a start file:
// the copy says "armed" and starts its saves the moment that file appears, looking for it
// without pause, so that two copies armed beside each other save at the same moment.
int exportMode(const QStringList& args)
{
    const QString name = args.value(2);
    const int count = args.value(3).toInt();
    std::puts("ready");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        const QByteArray start = QByteArray::fromStdString(line);
        std::puts("armed");
        std::fflush(stdout);
        QElapsedTimer armed;
        armed.start();
        while (::access(start.constData(), F_OK) != 0)
            if (armed.elapsed() > 60000)
                return 2;
        int failed = 0;
        for (int i = 0; i < count; ++i)
            if (!desktop_store_3093::desktopWriteDownload(name, QStringLiteral("(;GM[1])")))
                ++failed;
        std::printf("%d\n", failed);
        std::fflush(stdout);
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
    if (mode == u"leave")
        return leaveMode(args);
    if (mode == u"start")
        return startMode(args);
    if (mode == u"kifu")
        return kifuMode(args);
    if (mode == u"export")
        return exportMode(args);
    return 2;
}
