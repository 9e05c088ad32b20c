#pragma once

#include "util/async/pending.h"

#include <variant>

// What the platform gives to draw the member's attention: the system's alert sound and a
// haptic pulse. The platform installs its output at start-up; without one nothing rings.
class AttentionOutput {
public:
    virtual ~AttentionOutput() = default;
    // Plays the alert sound; completes when it has played.
    virtual Pending<std::monostate> alert() = 0;
    // Gives a medium haptic pulse; fails where the platform has none.
    virtual Pending<std::monostate> haptic() = 0;
};

namespace attention_output {

// Installs the output (null removes it); answers the one it replaces.
AttentionOutput* install(AttentionOutput* output);
AttentionOutput* current();

}  // namespace attention_output
