/*
 * Keeps one shared question per key in a cache for the whole process, so that callers share a
 * running or true answer. enabledFor() stores the pending answer before it is known, and a handler
 * removes it again if it turns out false or failed.
 */
#include "net/ai/kv_ai_state.h"

#include <QCoreApplication>
#include <QHash>

namespace {

struct AiStateEntry {
    Pending<bool> answer;
    // Tells a newer question under the same key from the one that is just ending.
    quint64 serial = 0;
};

QHash<QString, AiStateEntry>& aiStateCache()
{
    static QHash<QString, AiStateEntry> cache;
    return cache;
}

quint64 gAiStateSerial = 0;

}  // namespace

Pending<bool> KvAiState::enabledFor(const KvAiClient& client)
{
    // A missing token and an empty one share a key, just as they give the same headers.
    const QString key = client.baseUrl() + u'|' + client.token().value_or(QString());
    QHash<QString, AiStateEntry>& cache = aiStateCache();
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return found->answer;
    const quint64 serial = ++gAiStateSerial;
    const Pending<bool> answer = client.enabled();
    cache.insert(key, {answer, serial});
    // Attached first, so the entry is gone before any caller hears a false answer.
    answer.onDone(QCoreApplication::instance(), [key, serial](const Outcome<bool>& outcome) {
        // If question 1 is forgotten by reset() and question 2 takes its key, a late false answer
        // to 1 finds serial 2 and leaves that entry alone.
        QHash<QString, AiStateEntry>& entries = aiStateCache();
        const auto it = entries.find(key);
        if (it != entries.end() && it->serial == serial && !(outcome.ok() && outcome.value()))
            entries.erase(it);
    });
    return answer;
}

void KvAiState::reset()
{
    aiStateCache().clear();
}
