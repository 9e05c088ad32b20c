/*
 * Keeps two process-wide registries keyed by owner, one of callbacks that report work at stake and
 * one of back actions, and words the questions from the reasons found. Reasons are asked anew on
 * every call, while of the back actions only the newest is tried. Owners are compared by address
 * and never dereferenced, so an owner must release itself before it is destroyed, or its entry
 * stays behind.
 */
#include "util/close/close_guard_346.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace {

struct Holder {
    const void* owner;
    CloseGuard::Callback callback;
};

// In the order in which owners first registered.
std::vector<Holder>& holders()
{
    static std::vector<Holder> list;
    return list;
}

struct BackEntry {
    quint64 id;  // tells an entry apart from a later one of the same owner
    const void* owner;
    CloseBack348::BackAction action;
};

// Only counts up, so an id is not given to a second entry.
quint64 nextBackId = 1;

// The newest last.
std::vector<BackEntry>& backStack()
{
    static std::vector<BackEntry> stack;
    return stack;
}

QString confirmBody(const QList<CloseReason>& reasons, const QString& question)
{
    QStringList lines;
    for (CloseReason reason : reasons)
        lines << QStringLiteral("・") + close_guard_346::closeReasonLine(reason);
    lines << QString() << question;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

CloseGuard::Callback CloseGuard::hold(const void* owner, Callback callback)
{
    // Replacing in place keeps the owner's position and leaves it one entry at most, which is why
    // release() can stop at the first match.
    for (Holder& holder : holders()) {
        if (holder.owner == owner) {
            holder.callback = callback;
            return callback;
        }
    }
    holders().push_back({owner, callback});
    return callback;
}

CloseGuard::Callback CloseGuard::release(const void* owner)
{
    auto& list = holders();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->owner == owner) {
            // Moved out first, because erase() destroys the holder that contains it.
            Callback removed = std::move(it->callback);
            list.erase(it);
            return removed;
        }
    }
    return {};
}

QList<CloseReason> CloseGuard::reasons()
{
    // Indexed by the enum's value: a new reason needs a larger array and a place in the list
    // below. Holders answering mailDraft, playing, mailDraft give playing, mailDraft.
    bool found[3] = {false, false, false};
    // A copy: a callback may register or release while we ask.
    const std::vector<Holder> asked = holders();
    for (const Holder& holder : asked) {
        if (!holder.callback)
            continue;
        if (std::optional<CloseReason> reason = holder.callback())
            found[int(*reason)] = true;
    }
    QList<CloseReason> result;
    for (CloseReason reason : {CloseReason::playing, CloseReason::review, CloseReason::mailDraft})
        if (found[int(reason)])
            result << reason;
    return result;
}

void CloseBack348::hold(const void* owner, BackAction action)
{
    // Releasing first means that an owner registering again moves to the top with a new id instead
    // of keeping its old place.
    release(owner);
    backStack().push_back({nextBackId++, owner, std::move(action)});
}

void CloseBack348::release(const void* owner)
{
    std::erase_if(backStack(), [owner](const BackEntry& entry) { return entry.owner == owner; });
}

bool CloseBack348::tryBack()
{
    auto& stack = backStack();
    if (stack.empty())
        return false;
    // A copy: the action may register or release while it runs.
    const BackEntry newest = stack.back();
    // An empty action counts as one that could not act.
    if (newest.action && newest.action())
        return true;
    // Erased by id rather than by position or owner: the action may have pushed other entries or
    // registered its owner again, and those must stay.
    std::erase_if(stack, [id = newest.id](const BackEntry& entry) { return entry.id == id; });
    return false;
}

namespace close_guard_346 {

QString closeReasonLine(CloseReason reason)
{
    switch (reason) {
    case CloseReason::playing:
        return QStringLiteral("対局中の盤があります。");
    case CloseReason::review:
        return QStringLiteral("検討中の盤があります。");
    case CloseReason::mailDraft:
        return QStringLiteral("メール対局で、まだ送っていない便（送信待ち・書きかけ）があります。");
    }
    return {};
}

QString closeConfirmBody(const QList<CloseReason>& reasons)
{
    return confirmBody(reasons, QStringLiteral("閉じてもよろしいですか？"));
}

QString leaveConfirmBody348(const QList<CloseReason>& reasons)
{
    return confirmBody(reasons, QStringLiteral("退室してもよろしいですか？"));
}

bool mailRoomDraft346(const QString& messageA, int queuedCount, const QString& messageB)
{
    // Trimming makes an input of spaces or line breaks count as blank, so with nothing queued it
    // is no draft.
    return queuedCount > 0 || !messageA.trimmed().isEmpty() || !messageB.trimmed().isEmpty();
}

}  // namespace close_guard_346
