#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Remembers, across runs, which finished games were saved already, so that each game is
// saved automatically once only. Keys are "net:" + game id or "mail:" + game id; the
// newest 300 are kept in the local store. Loaded from the store at the first use.
class KifuSaveOnce {
public:
    static QString netKey(const QString& gameId);
    static QString mailKey(qint64 gameId);

    // True and remembered (and stored) the first time; false for a known key.
    static bool markIfFirst(const QString& key);
    static bool saved(const QString& key);
    // Remembers and stores the key when it is new.
    static void mark(const QString& key);
    // Forgets what this process remembered, so that the next use loads the store again:
    // tests that sandbox the store start from it.
    static void resetForTests();

private:
    static void _ensureLoaded();
    static void _add(const QString& key);
    // Stores the key beside those the store holds; true when it was stored already.
    static bool _persist(const QString& key);

    static QStringList _keys;  // oldest first
    static QSet<QString> _set;
    static bool _loaded;
};
