/*
 * Holds one non-owning pointer to the platform's output; callers of current() must expect null
 * before installation.
 */
#include "util/app/attention_output.h"

#include <utility>

namespace {

AttentionOutput* installedAttention = nullptr;

}  // namespace

namespace attention_output {

AttentionOutput* install(AttentionOutput* output)
{
    return std::exchange(installedAttention, output);
}

AttentionOutput* current()
{
    return installedAttention;
}

}  // namespace attention_output
