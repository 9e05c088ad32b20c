#pragma once

#include "util/ai/kv_ai_answer.h"
#include "util/async/pending.h"
#include "util/json/json_bounded.h"

#include <QByteArray>
#include <QObject>

// A reply to a job's poll read a share a turn, so that the answer of a long game,
// megabytes of positions, never holds the loop for long: the text is read by the stepped
// reader, then its positions are made records, and their tree let go, a share at a time.
// It answers what reading the reply whole answers.
namespace kv_ai_job_reading {

// The answer of the reply of HTTP status `status` whose body is `utf8`, read within
// `limits` (a job's answer is sized by its game) on `context`'s thread: "job"."result" read
// as records (KvAiAnswer::result), a reply of more values than the limit refused as beyond
// its game (KvAiAnswer::beyondGame). The reading stops when `context` goes, and the answer
// then fails.
Pending<KvAiAnswer> inTurns(QByteArray utf8, int status, const kvjson::JsonLimits& limits, QObject* context);

}  // namespace kv_ai_job_reading
