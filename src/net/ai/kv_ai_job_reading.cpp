#include "net/ai/kv_ai_job_reading.h"

#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_result.h"
#include "util/async/in_turns.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"
#include "util/json/json_scan.h"
#include "util/json/utf8_steps.h"

#include <QByteArrayView>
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

// The values of a JSON text in UTF-8 (lists, objects and scalars; a key is none), counted
// a piece after another without building any, as the stepped reader counts them against
// its limit. Exact for JSON; what a text that is not JSON counts does not matter.
class AiValueCount {
public:
    // Counts on through `utf8`, stopping once plainly past `stopAfter`.
    void feed(QByteArrayView utf8, qsizetype stopAfter)
    {
        // One past the limit may still be a key, discounted at its colon.
        for (qsizetype i = 0, n = utf8.size(); i < n && _values <= stopAfter + 1; ++i) {
            const char c = utf8[i];
            if (_inText) {
                if (_escaped)
                    _escaped = false;
                else if (c == '\\')
                    _escaped = true;
                else if (c == '"')
                    _inText = false;
                continue;
            }
            switch (c) {
            case ' ':
            case '\t':
            case '\n':
            case '\r':
                continue;
            case '"':
                _inText = true;
                ++_values;
                break;
            case ':':
                --_values;  // the text before it was a key
                break;
            case '[':
            case '{':
                ++_values;
                break;
            case ']':
            case '}':
            case ',':
                break;
            default:
                // Outside texts only a byte order mark is beyond ASCII, and it is no value.
                if (quint8(c) >= 0x80)
                    continue;
                // A number or a word starts after a separator; its other characters do not.
                if (_last == ',' || _last == ':' || _last == '[')
                    ++_values;
            }
            _last = c;
        }
    }
    qsizetype values() const { return _values; }

private:
    qsizetype _values = 0;
    bool _inText = false;
    bool _escaped = false;
    char _last = ',';  // the last character outside texts and spaces: the root starts as an entry
};

// Why the stepped reader refused a reply: its UTF-8 checked and its values counted a
// piece a share. The text must outlive it.
class AiRefusalCheck {
public:
    AiRefusalCheck(QByteArrayView utf8, qsizetype maxValues)
        : _maxValues(maxValues), _check(utf8, [this](QByteArrayView piece) {
              _count.feed(piece, _maxValues);
              return true;
          })
    {
    }
    AiRefusalCheck(const AiRefusalCheck&) = delete;
    AiRefusalCheck& operator=(const AiRefusalCheck&) = delete;

    // Checks on; true once the whole text is checked.
    bool step() { return _check.step(kAnswerShareUnits * 4); }
    // A text in UTF-8 that held more values than the limit; anything else was no answer.
    bool overValues() const { return _check.valid() && _count.values() > _maxValues; }

private:
    const qsizetype _maxValues;
    AiValueCount _count;
    Utf8Steps _check;
};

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
// records; a reply refused then checked for why.
class AiJobRun {
public:
    AiJobRun(QByteArray bytes, int status, const kvjson::JsonLimits& limits)
        : _utf8(std::move(bytes)),
          _status(status),
          _maxValues(limits.maxValues),
          _parse(std::make_unique<kvjson::BoundedParseSteps>(_utf8, limits))
    {
    }

    // Reads on one share; true once the reply is read.
    bool step()
    {
        if (_parse) {
            if (_parse->step(kAnswerShareUnits))
                read();
            return false;
        }
        if (!_refusal)
            return recordsStep();
        if (!_refusal->step())
            return false;
        _overValues = _refusal->overValues();
        return true;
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
        _refusal.reset();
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
        _parse.reset();
        if (_tree.is_discarded()) {
            _refusal = std::make_unique<AiRefusalCheck>(_utf8, _maxValues);
            return;
        }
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

    const QByteArray _utf8;
    const int _status;
    const qsizetype _maxValues;
    std::unique_ptr<kvjson::BoundedParseSteps> _parse;
    std::unique_ptr<AiRefusalCheck> _refusal;  // a refused reply's values counted
    bool _overValues = false;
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
