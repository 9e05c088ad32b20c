#include "net/ai/kv_ai_job_reading.h"

#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_result.h"
#include "util/async/in_turns.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"
#include "util/json/json_scan.h"

#include <QCoreApplication>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The code units of the text read in one share. The reading builds a tree of some seven
// times the text's bytes, and where the heap must take fresh pages from the system each
// page can cost more than building what it holds: half the share of a reading that builds
// records keeps such a turn short (some 1 ms, up to 10 on a fresh heap).
constexpr qsizetype kAnswerShareUnits = kvjson::kScanShareUnits / 2;
// The points of records made in one share, a candidate and each point of its line
// counting one, and the values of their tree let go: as long as a share of the reading.
// A dense position is some 420 points and 1,400 values.
constexpr qsizetype kRecordPointsPerShare = 8'000;
constexpr qsizetype kReleasedValuesPerShare = 30'000;

// JSON trees let go some values at a time: a game's positions freed at once would hold the
// loop about as long as their reading did.
class AiTreeRelease {
public:
    void add(Json tree) { keep(tree); }
    // Lets go of about `values` more; true once nothing is held.
    bool step(qsizetype values)
    {
        while (values > 0 && !_held.empty()) {
            // What it holds moves on to the stack; itself goes holding scalars only.
            Json tree = std::move(_held.back());
            _held.pop_back();
            values -= 1 + qsizetype(tree.size());
            // Emptied first: the library lets go of a list or an object by moving its entries
            // to a stack of their own, an allocation each.
            if (tree.is_array()) {
                Json::array_t& entries = tree.get_ref<Json::array_t&>();
                for (Json& entry : entries)
                    keep(entry);
                entries.clear();
            } else {
                Json::object_t& members = tree.get_ref<Json::object_t&>();
                for (auto& member : members)
                    keep(member.second);
                members.clear();
            }
        }
        return _held.empty();
    }

private:
    void keep(Json& tree)
    {
        if (tree.is_structured() && !tree.empty())
            _held.push_back(std::move(tree));
    }
    std::vector<Json> _held;
};

// The points of a record as kRecordPointsPerShare counts them.
qsizetype aiRecordPoints(const KvAiPos& position)
{
    qsizetype points = 1;
    for (const KvAiCand& cand : position.cands)
        points += 1 + cand.pv.size();
    return points;
}

// The list at "job"."result"."pos" of `reply`, or null.
Json* aiPositionsOf(Json& reply)
{
    Json* at = &reply;
    for (const char* key : {"job", "result", "pos"}) {
        if (!at->is_object())
            return nullptr;
        const auto found = at->find(key);
        if (found == at->end())
            return nullptr;
        at = &*found;
    }
    return at->is_array() ? at : nullptr;
}

// One reply on its way to an answer: read by the stepped reader, then its positions made
// records; of a reply refused, the reader tells whether it held too many values.
class AiJobRun {
public:
    AiJobRun(QByteArray bytes, int status, const kvjson::JsonLimits& limits)
        : _status(status), _parse(std::make_unique<kvjson::BoundedParseSteps>(std::move(bytes), limits))
    {
    }

    // Reads on one share; true once the reply is read.
    bool step()
    {
        if (_parse) {
            if (!_parse->step(kAnswerShareUnits))
                return false;
            read();
            return _tree.is_discarded();
        }
        return recordsStep();
    }

    // The answer once read.
    KvAiAnswer answer()
    {
        _answered = true;
        if (_overValues)
            return KvAiAnswer::beyondGame();
        KvAiAnswer answer = KvAiAnswer::ofReply(_status, std::exchange(_tree, Json()));
        const Json* job = kvjson::member(answer.body, "job");
        const Json* result = job ? kvjson::member(*job, "result") : nullptr;
        if (result && result->is_object()) {
            answer.result = KvAiResult::fromJson(*result);
            answer.result->pos = std::move(_records);
        }
        return answer;
    }

    bool answered() const { return _answered; }

    // Lets go of what the run still holds, a share at a time, once its receiver has gone;
    // true once it holds nothing. What the stepped reader holds goes at once: it hands
    // out no part of a tree before its end.
    bool releaseStep()
    {
        _parse.reset();
        _release.add(std::exchange(_tree, Json()));
        for (; _next < _positions.size(); ++_next)
            _release.add(std::move(_positions[_next]));
        if (!_records.isEmpty()) {
            _records.clear();
            return false;
        }
        return _release.step(kReleasedValuesPerShare);
    }

private:
    // The text is read; its positions are taken out of its tree to be made records.
    void read()
    {
        _tree = _parse->take();
        _overValues = _parse->overValues();
        _parse.reset();
        if (_tree.is_discarded())
            return;
        // The body keeps an empty list there, as the records hold the positions.
        if (Json* list = aiPositionsOf(_tree)) {
            Json taken = std::exchange(*list, Json::array());
            _positions = std::move(taken.get_ref<Json::array_t&>());
        }
    }

    // Makes the records of the next positions and lets go of their tree; true once all are.
    bool recordsStep()
    {
        qsizetype points = 0;
        while (_next < _positions.size() && points < kRecordPointsPerShare) {
            Json& entry = _positions[_next++];
            ++points;
            if (entry.is_object() && _records.size() < kv_ai_bounds::kPoints) {
                _records.append(KvAiPos::fromJson(entry));
                points += aiRecordPoints(_records.constLast());
            }
            _release.add(std::move(entry));
        }
        const bool released = _release.step(kReleasedValuesPerShare);
        return _next >= _positions.size() && released;
    }

    const int _status;
    std::unique_ptr<kvjson::BoundedParseSteps> _parse;
    bool _overValues = false;  // the reply refused for holding more values than its game can mean
    bool _answered = false;
    Json _tree;
    Json::array_t _positions;
    std::size_t _next = 0;
    QList<KvAiPos> _records;
    AiTreeRelease _release;
};

// Lets go of a run. One whose receiver went before its answer is let go a share a turn on
// the application object: the tree of a game's answer freed at once would hold the loop
// about as long as its reading did.
void aiLetGo(AiJobRun* run)
{
    QObject* app = QCoreApplication::instance();
    if (run->answered() || !app) {
        delete run;
        return;
    }
    const std::shared_ptr<AiJobRun> left(run);
    ::inTurns(app, [left] { return left->releaseStep(); });
}

}  // namespace

namespace kv_ai_job_reading {

Pending<KvAiAnswer> inTurns(QByteArray utf8, int status, const kvjson::JsonLimits& limits, QObject* context)
{
    const std::shared_ptr<AiJobRun> run(new AiJobRun(std::move(utf8), status, limits), aiLetGo);
    Promise<KvAiAnswer> answer;
    ::inTurns(context, [run, answer] {
        if (!run->step())
            return false;
        answer.resolve(run->answer());
        return true;
    });
    return answer.pending();
}

}  // namespace kv_ai_job_reading
