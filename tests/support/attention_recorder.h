#pragma once

#include "util/app/attention_output.h"
#include "util/async/clock.h"

#include <QStringList>

// For as long as it lives, the program's attention output is this recorder: it notes
// each alert sound and haptic pulse with the clock's reading ("alert@0", "haptic@0"),
// and fails every pulse when told, as a desktop does.
class AttentionRecorder : public AttentionOutput {
public:
    AttentionRecorder() { _previous = attention_output::install(this); }
    ~AttentionRecorder() override { attention_output::install(_previous); }
    AttentionRecorder(const AttentionRecorder&) = delete;
    AttentionRecorder& operator=(const AttentionRecorder&) = delete;

    Pending<std::monostate> alert() override
    {
        events << QStringLiteral("alert@%1").arg(Clock::current().monotonicMs());
        return Pending<std::monostate>::resolved({});
    }
    Pending<std::monostate> haptic() override
    {
        events << QStringLiteral("haptic@%1").arg(Clock::current().monotonicMs());
        return failHaptic ? Pending<std::monostate>::failed(Failure::transport(QStringLiteral("no haptic")))
                          : Pending<std::monostate>::resolved({});
    }

    int alerts() const { return int(events.filter(QStringLiteral("alert@")).size()); }

    QStringList events;
    bool failHaptic = false;

private:
    AttentionOutput* _previous = nullptr;
};
