#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Work that must not be lost by closing the window without a question, and the screens
// that want a window close to act as their own "back". Both registries live for the
// whole run and are used on the UI thread only.

enum class CloseReason { playing, review, mailDraft };

namespace CloseGuard {

// Answers the reason the owner's work is at stake now, or nullopt when it is not.
using Callback = std::function<std::optional<CloseReason>()>;

// Registers the owner's callback, or replaces the one it had; answers the callback.
Callback hold(const void* owner, Callback callback);
// Removes the owner; answers its callback, or an empty one when it held none.
Callback release(const void* owner);
// The distinct reasons of every holder, in the order playing, review, mailDraft.
QList<CloseReason> reasons();

}  // namespace CloseGuard

namespace CloseBack348 {

// A window close that acts as a screen's "back". It answers false when it could not act
// (its page is gone, say): that entry is dropped and the close goes on.
using BackAction = std::function<bool()>;

// Removes the owner's entries, then makes (owner, action) the newest.
void hold(const void* owner, BackAction action);
// Removes every entry of the owner.
void release(const void* owner);
// Runs the newest back action: true when it acted; false with an empty stack, or when
// the action failed (the entry is then removed).
bool tryBack();

}  // namespace CloseBack348

namespace close_guard_346 {

// The line of the close question that names the reason.
QString closeReasonLine(CloseReason reason);
// The body of the close question: one "・" line per reason, an empty line, the question.
QString closeConfirmBody(const QList<CloseReason>& reasons);
// The same body for the lobby's question before leaving a room.
QString leaveConfirmBody348(const QList<CloseReason>& reasons);
// Whether the correspondence room has something unsent: a queued item, or a message
// input that is not blank.
bool mailRoomDraft346(const QString& messageA, int queuedCount, const QString& messageB);

}  // namespace close_guard_346
