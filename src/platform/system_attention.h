#pragma once

#include "util/app/attention_output.h"

// The attention output of a desktop: the window system's alert sound. A desktop gives no
// haptic pulse, so that part fails and the caller goes on without it.
class SystemAttention : public AttentionOutput {
public:
    Pending<std::monostate> alert() override;
    Pending<std::monostate> haptic() override;
};
