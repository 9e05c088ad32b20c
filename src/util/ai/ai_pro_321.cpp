/*
 * Walks a job list once, counting the unfinished jobs and finding the highest id among the
 * finished ones.
 */
#include "util/ai/ai_pro_321.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>

namespace ai_pro_321 {

KvAiProSummary kvAiProSummary(const Json& jobs)
{
    KvAiProSummary summary;
    if (!jobs.is_array())
        return summary;
    for (const Json& job : jobs) {
        if (!job.is_object())
            continue;
        // A job without a status gets an empty text, which matches none of the states and so adds
        // nothing.
        const QString status = kvjson::textOrNone(job, "status").value_or(QString());
        if (status == u"queued" || status == u"preparing" || status == u"running")
            ++summary.running;
        const Json* id = kvjson::member(job, "id");
        if (status != u"done" || !id || !id->is_number())
            continue;
        // Taking the maximum makes the result independent of the order of the list.
        if (const std::optional<qint64> whole = num_read::asIntOrNull(*id))
            summary.newestDoneId = summary.newestDoneId ? std::max(*summary.newestDoneId, *whole) : *whole;
    }
    return summary;
}

}  // namespace ai_pro_321
