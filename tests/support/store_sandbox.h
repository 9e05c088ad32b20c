#pragma once

#include "util/json/json.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/kifu_save_once.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

// For as long as it lives, the store and download folders of this process, and of the
// processes it starts, lie in a fresh temporary folder, and the test runner's switch is
// off so that the store and the download folder are on. The environment is restored
// when it goes. The record of automatically saved games is read again from each store.
class StoreSandbox {
public:
    StoreSandbox()
    {
        set("KORVANE_TEST_RUNNER", std::nullopt);
        set("LOCALAPPDATA", path("local").toLocal8Bit());
        set("APPDATA", path("roaming").toLocal8Bit());
        set("USERPROFILE", path("profile").toLocal8Bit());
        set("HOME", path("home").toLocal8Bit());
        set("XDG_DATA_HOME", path("data").toLocal8Bit());
        set("XDG_CONFIG_HOME", path("config").toLocal8Bit());
        QDir(_dir.path()).mkpath(QStringLiteral("profile"));
        QDir(_dir.path()).mkpath(QStringLiteral("home"));
        // What the process remembers of saved games came from the store it had before.
        KifuSaveOnce::resetForTests();
    }
    ~StoreSandbox()
    {
        // Changes that still wait for a lock belong to this store, as on leaving the program.
        desktop_store_3093::_writePending();
        for (auto it = _saved.crbegin(); it != _saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
        KifuSaveOnce::resetForTests();
    }
    StoreSandbox(const StoreSandbox&) = delete;
    StoreSandbox& operator=(const StoreSandbox&) = delete;

    bool isValid() const { return _dir.isValid(); }
    QString path(const QString& relative) const { return QDir(_dir.path()).filePath(relative); }
    QString storeDir() const { return path(QStringLiteral("local/KorVane")); }
    QString storeFile() const { return QDir(storeDir()).filePath(QStringLiteral("korvane_store.json")); }
    QString downloads() const { return path(QStringLiteral("profile/Downloads")); }

    // Sets (or with nullopt unsets) a variable until the sandbox goes.
    void set(const char* name, const std::optional<QByteArray>& value)
    {
        _saved.append({QByteArray(name), qEnvironmentVariableIsSet(name)
                                              ? std::optional<QByteArray>(qgetenv(name))
                                              : std::nullopt});
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    // The helper program built beside the test executable (tests/util/store/store_helper.cpp).
    static QString helper() { return QCoreApplication::applicationDirPath() + QStringLiteral("/store_helper"); }

    bool writeStore(const QByteArray& bytes) const
    {
        QDir().mkpath(storeDir());
        QFile file(storeFile());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    // The store file as it is.
    QByteArray readStoreFile() const
    {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The store file without the times the store keeps of its changes ("kv_store_times"),
    // which follow the clock: the values as the program wrote them.
    QByteArray readStore() const
    {
        const QByteArray bytes = readStoreFile();
        Json map = kvjson::parse(QByteArrayView(bytes));
        if (!map.is_object() || !map.contains("kv_store_times"))
            return bytes;
        map.erase("kv_store_times");
        return kvjson::dumpBytes(map);
    }

    // The store file cannot be read while a folder stands in its place; its content waits
    // aside. Tests run as root, whom no access rights keep from reading a file.
    bool blockStore() const
    {
        return QFile::rename(storeFile(), path(QStringLiteral("aside"))) && QDir().mkdir(storeFile());
    }
    bool unblockStore() const
    {
        return QDir().rmdir(storeFile()) && QFile::rename(path(QStringLiteral("aside")), storeFile());
    }

private:
    QTemporaryDir _dir;
    QList<QPair<QByteArray, std::optional<QByteArray>>> _saved;
};

// Another copy of the program, in the middle of a change of `key`: it holds the store's
// lock until its gate is made.
class StoreOtherCopy {
public:
    StoreOtherCopy(const StoreSandbox& box, const QString& key) : _gate(box.path(QStringLiteral("gate")))
    {
        _process.start(StoreSandbox::helper(), {QStringLiteral("gate"), key, _gate});
    }
    ~StoreOtherCopy()
    {
        _process.kill();
        _process.waitForFinished();
    }
    StoreOtherCopy(const StoreOtherCopy&) = delete;
    StoreOtherCopy& operator=(const StoreOtherCopy&) = delete;

    // Whether it took the lock.
    bool holding()
    {
        return _process.waitForReadyRead(10000) && _process.readLine().trimmed() == QByteArray("holding");
    }
    // Makes its change and lets go of the lock.
    bool letGo() const
    {
        QFile opened(_gate);
        return opened.open(QIODevice::WriteOnly);
    }
    bool finished() { return _process.state() == QProcess::NotRunning || _process.waitForFinished(10000); }

private:
    const QString _gate;
    QProcess _process;
};
