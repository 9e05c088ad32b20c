#pragma once

#include <QObject>

#include <algorithm>
#include <functional>
#include <memory>

// Work too long for one turn of the loop, done a share a turn: `share` runs in the next
// turn and again a turn after each run that answers false, until one answers true. The
// loop paints and takes input between shares. Nothing runs once `context` is gone; the
// share is let go then, and with it what it holds (a Promise then fails its waiters).
void inTurns(QObject* context, std::function<bool()> share);

// Lets go of a list or a map of thousands of entries `share` entries a turn: freeing them
// all at once would hold the loop as long as making them did. A container shared with
// another holder is only let go here (the last holder frees it); one left when `context`
// goes is freed then.
template <class Container>
void releaseInTurns(QObject* context, Container container, qsizetype share = 2'000)
{
    if (container.size() <= share || !container.isDetached())
        return;
    auto held = std::make_shared<Container>(std::move(container));
    inTurns(context, [held, share] {
        Container& c = *held;
        if constexpr (requires { c.resize(0); }) {
            c.resize(std::max<qsizetype>(0, c.size() - share));
        } else {
            auto end = c.begin();
            std::advance(end, std::min<qsizetype>(share, c.size()));
            c.erase(c.begin(), end);
        }
        return c.isEmpty();
    });
}
