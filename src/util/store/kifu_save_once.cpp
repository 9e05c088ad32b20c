#include "util/store/kifu_save_once.h"

#include "util/store/kifu_saved_store_stub.h"

namespace {

constexpr qsizetype kKeptKeys = 300;

}  // namespace

QStringList KifuSaveOnce::_keys;
QSet<QString> KifuSaveOnce::_set;
bool KifuSaveOnce::_loaded = false;

QString KifuSaveOnce::netKey(const QString& gameId)
{
    return QStringLiteral("net:") + gameId;
}

QString KifuSaveOnce::mailKey(qint64 gameId)
{
    return QStringLiteral("mail:") + QString::number(gameId);
}

bool KifuSaveOnce::markIfFirst(const QString& key)
{
    _ensureLoaded();
    if (_set.contains(key))
        return false;
    _add(key);
    // Another running copy may have saved the game since this one loaded.
    return !_persist(key);
}

bool KifuSaveOnce::saved(const QString& key)
{
    _ensureLoaded();
    return _set.contains(key);
}

void KifuSaveOnce::mark(const QString& key)
{
    _ensureLoaded();
    if (_set.contains(key))
        return;
    _add(key);
    _persist(key);
}

void KifuSaveOnce::resetForTests()
{
    _keys.clear();
    _set.clear();
    _loaded = false;
}

void KifuSaveOnce::_ensureLoaded()
{
    if (_loaded)
        return;
    // Set first: a load that fails is not tried again while the program runs.
    _loaded = true;
    const QStringList stored = kifu_saved_store_stub::loadSavedKifuKeys();
    for (const QString& key : stored)
        if (!_set.contains(key))
            _add(key);
}

void KifuSaveOnce::_add(const QString& key)
{
    _keys.append(key);
    _set.insert(key);
    while (_keys.size() > kKeptKeys)
        _set.remove(_keys.takeFirst());
}

bool KifuSaveOnce::_persist(const QString& key)
{
    // The key is added to what the store holds now, not written with the list in memory:
    // another running copy keeps its own keys there, and this copy learns them.
    const std::optional<kifu_saved_store_stub::SavedKifuKeys> stored =
        kifu_saved_store_stub::addSavedKifuKey(key, kKeptKeys);
    if (!stored)
        return false;
    for (const QString& each : stored->keys)
        if (!_set.contains(each))
            _add(each);
    return stored->known;
}
