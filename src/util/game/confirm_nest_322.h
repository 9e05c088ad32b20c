#pragma once

#include <QString>

#include <optional>

// The confirmations of a game room: one counter of open confirmations per room, and what
// to do with an opponent's offer of a game without result that arrives meanwhile.
class ConfirmNest322 {
public:
    int depth() const { return _depth; }
    // One more confirmation; true when it is the first.
    bool enter() { return _depth++ == 0; }
    // One confirmation closed; true when it was the last (never below none).
    bool leave()
    {
        if (_depth == 0)
            return false;
        return --_depth == 0;
    }

private:
    int _depth = 0;
};

// An incoming no-result offer: dropped, kept for later, or asked now.
enum class NoResultAsk322 { drop, wait, now };

namespace confirm_nest_322 {

// Whether to ask the opponent's no-result offer now: never once the game finished, the
// offer is gone or it is the member's own; not yet outside play, inside another
// confirmation or while the member's move is on its way.
NoResultAsk322 noResultAskLater322(int ownColour, std::optional<int> offer, bool moveSent, const QString& status,
                                   bool nested);

}  // namespace confirm_nest_322
