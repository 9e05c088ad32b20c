#pragma once

#include "net/ai/kv_ai_client.h"
#include "util/async/pending.h"

// Whether the AI service is on, asked once per API base and token for the whole run:
// callers that ask while a question runs share it; a true answer is kept, anything else
// is forgotten so that the next caller asks again.
class KvAiState {
public:
    static Pending<bool> enabledFor(const KvAiClient& client);
    // Forgets every answer and question; for tests, which each start from a fresh run.
    static void reset();
};
