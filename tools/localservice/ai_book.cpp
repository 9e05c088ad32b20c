/*
 * Keeps AI reviews of games in memory and plays the service that works on them. Each game has a
 * book, found by kind and gid or by its info id, and each order becomes a job listed in its book.
 * Orders pass _check() before _add() stores them, and from then on a job moves only when poll() is
 * called, one step a call, until it fails or gets its result. start() finds only books that exist
 * already, so home() or one of the setters must come first. Changes to jobs are announced with
 * jobsChanged.
 */
#include "localservice/ai_book.h"

#include "localservice/ai_canned.h"
#include "util/async/clock.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Moves the service holds of one game, with room to spare.
constexpr size_t kBookMoves = 1000;

// The kind is part of the key, so net:5 and mail:5 are separate books.
QString bookKey(const QString& gid, const QString& kind)
{
    return kind + u':' + gid;
}

// When a job is ordered, on the program's clock, as the saved list shows it.
QString bookNow()
{
    return Clock::current().now().toString(u"yyyy-MM-dd HH:mm"_s);
}

// True for signed and unsigned integers, false for reals such as 3.0 and for texts. The checks
// call it before get<qint64>(), which would throw on a text and cut a real.
bool bookInt(const Json& v)
{
    return v.is_number_integer();
}

}  // namespace

AiBook::AiBook(QObject* parent) : QObject(parent) {}

// Finds the book or creates it, so every caller gets a usable one. The info id and the facts from
// the lookup are set only on creation: a later change of the game does not reach the book by this
// path. Without a lookup, or if it knows no such game, the size and setup stones keep their
// defaults.
AiBook::Book& AiBook::_book(const QString& gid, const QString& kind)
{
    auto [it, added] = _books.try_emplace(bookKey(gid, kind));
    if (added) {
        it->second.gid = gid;
        it->second.kind = kind;
        it->second.infoId = _nextInfo++;
        if (const std::optional<GameFacts> game = _lookup ? _lookup(gid, kind) : std::nullopt) {
            it->second.size = game->size;
            it->second.ab = game->ab;
            it->second.aw = game->aw;
        }
    }
    return it->second;
}

// Searches all books, since they are keyed by game. At most one can match, because each new book
// takes the next info id. Null if there is none.
AiBook::Book* AiBook::_bookOfInfo(qint64 infoId)
{
    for (auto& [key, book] : _books) {
        if (book.infoId == infoId)
            return &book;
    }
    return nullptr;
}

Json AiBook::_stages(const Book& book) const
{
    // Ranges set by setStages() replace the computed ones and all get the same name.
    if (book.stages) {
        Json stages = Json::array();
        for (const Json& range : *book.stages)
            stages.push_back(Json{{"name", "段階"}, {"range", range}});
        return stages;
    }
    // Three stages of the moves played, as the averages divide them.
    const int n = int(book.moves.size());
    // Move numbers start at 1 and the last stage takes the remainder: 10 moves give third = 3 and
    // the ranges 1-3, 4-6 and 7-10. With fewer than three moves third is held at 1 and later
    // ranges come out empty, with from above to: 2 moves give 1-1, 2-2 and 3-2.
    const int third = std::max(1, n / 3);
    Json stages = Json::array();
    for (int s = 0; s < 3; ++s) {
        const int from = s * third + 1;
        const int to = s == 2 ? n : std::min(n, (s + 1) * third);
        stages.push_back(Json{{"name", s == 0 ? "序盤" : s == 1 ? "中盤" : "終盤"}, {"range", Json::array({from, to})}});
    }
    return stages;
}

// Builds the reply for both kinds of home. With joint set it lists only the joint jobs and leaves
// out info_id, which startJoint() refuses in an order.
Json AiBook::_homeOf(const Book& book, const QString& member, bool joint) const
{
    // Newest first, as the service lists them.
    Json saved = Json::array();
    for (auto it = book.jobs.crbegin(); it != book.jobs.crend(); ++it) {
        const qint64 id = *it;
        if (!joint || _joint.contains(id)) {
            // The job is copied first, so that dropping the order and the result does not touch
            // the stored one. The list stays short; the result is read with poll().
            Json brief = _jobs.at(id);
            brief.erase("order");
            brief.erase("result");
            saved.push_back(std::move(brief));
        }
    }
    Json home{{"ok", true}, {"enabled", _enabled}};
    if (!joint)
        home["info_id"] = book.infoId;
    home["mode"] = _mode;
    home["mode_name"] = _mode == 2 ? "じっくり" : "さっと";
    home["side"] = "";
    home["notice"] = kvjson::fromQString(_notice);
    home["is_player"] = book.players.contains(member);
    home["modes"] = Json::array(
        {Json{{"mode", 1}, {"name", "さっと"}, {"minutes", 3}, {"fee", 0}, {"pv", 10}, {"wait_text", "3分ほどで読み終えます。"}},
         Json{{"mode", 2},
              {"name", "じっくり"},
              {"minutes", 20},
              {"fee", 550},
              {"pv", 20},
              {"prep_sec", 30},
              {"wait_text", "20分ほどかかります。"}}});
    home["saved"] = saved;
    home["stages"] = _stages(book);
    // These are the same limits that _check() enforces, so what the client is told and what is
    // accepted stay in step.
    home["question_max"] = kQuestionMax;
    home["max_turns"] = kMaxTurns;
    home["n"] = book.moves.size();
    home["game"] = Json{{"size", book.size}, {"komi", 6.5}, {"ab", book.ab}, {"aw", book.aw}, {"moves", book.moves}};
    return home;
}

Json AiBook::home(const QString& gid, const QString& kind, const Json& moves, const QString& member)
{
    Book& book = _book(gid, kind);
    // Null, another type or more than 1000 moves leaves the earlier moves in place. An empty list
    // is a list and does replace them.
    if (moves.is_array() && moves.size() <= kBookMoves)
        book.moves = moves;
    return _homeOf(book, member, false);
}

Json AiBook::jointHome(const QString& gid, const QString& member)
{
    return _homeOf(_book(gid, u"net"_s), member, true);
}

// Returns the text of the first refusal, or nothing if the order is good, and changes no state.
// The steps depend on their order: value() throws on anything but an object, so that is tested
// first, and the checks for each type read keys whose presence was checked before.
std::optional<QString> AiBook::_check(const Book& book, const Json& body) const
{
    if (!body.is_object())
        return u"注文が読めません。"_s;
    const QString type = kvjson::stringOr(body, "type");
    const Json side = body.value("side", Json());
    // A missing side is null here and equals neither letter, so it is refused like a wrong one.
    if (side != "B" && side != "W")
        return u"side が読めません。"_s;
    // The keys special to the type. The list is used twice: other keys are refused, and each key
    // in it must be there.
    QStringList wanted;
    if (type == u"A")
        wanted = {};
    else if (type == u"B")
        wanted = {u"turns"_s};
    else if (type == u"C")
        wanted = {u"stage"_s};
    else if (type == u"Q")
        wanted = {u"parent"_s, u"questions"_s};
    else
        return u"type が読めません。"_s;
    // info_id is allowed through but not required, because start() has already used it and
    // startJoint() has already refused it.
    for (const auto& [key, value] : body.items()) {
        const QString k = QString::fromStdString(key);
        if (k != u"info_id" && k != u"type" && k != u"side" && !wanted.contains(k))
            return k + u" はこの種類には使えません。"_s;
    }
    for (const QString& k : wanted) {
        if (!body.contains(k.toStdString()))
            return k + u" がありません。"_s;
    }
    const int n = int(book.moves.size());
    if (type == u"B") {
        const Json& turns = body["turns"];
        if (!turns.is_array() || turns.empty() || int(turns.size()) > kMaxTurns)
            return u"局面を1から%1まで選んでください。"_s.arg(kMaxTurns);
        // Starting at -1 lets the first turn be 0. Turns must rise strictly and stay below the
        // number of moves: with 10 moves [0, 4, 9] passes, while [4, 4] and [10] are refused.
        qint64 last = -1;
        for (const Json& t : turns) {
            if (!bookInt(t) || t.get<qint64>() <= last || t.get<qint64>() >= n)
                return u"局面が読めません。"_s;
            last = t.get<qint64>();
        }
    } else if (type == u"C") {
        if (!bookInt(body["stage"]) || body["stage"].get<qint64>() < 1 || body["stage"].get<qint64>() > 3)
            return u"段階が読めません。"_s;
    } else if (type == u"Q") {
        const Json& parent = body["parent"];
        // The order of the tests matters: at() throws on an unknown id, so the job must first be
        // found in this book. It must also be done, since poll() hands the parent's result to the
        // new answer.
        if (!bookInt(parent) || !book.jobs.contains(parent.get<qint64>())
            || _jobs.at(parent.get<qint64>()).value("status", "") != "done")
            return u"質問する答えがありません。"_s;
        const Json& questions = body["questions"];
        if (!questions.is_array() || questions.empty() || int(questions.size()) > kQuestionMax)
            return u"質問は、1回に%1問まででございます。"_s.arg(kQuestionMax);
        for (const Json& q : questions) {
            // With exactly four entries and all four names present, no other key can be there. A
            // missing key reads as null and fails its test, so q["move"] is reached only when it
            // exists; on a const value a missing key would be undefined.
            const bool shaped = q.is_object() && q.size() == 4 && bookInt(q.value("t", Json()))
                                && bookInt(q.value("line", Json())) && bookInt(q.value("k", Json()))
                                && q.value("move", Json()).is_array() && q["move"].size() == 2
                                && bookInt(q["move"][0]) && bookInt(q["move"][1]);
            if (!shaped)
                return u"質問が読めません。"_s;
        }
    }
    return std::nullopt;
}

// Checks the order and, if it is good, stores it as a queued job. A refusal uses up no id and
// leaves jobId untouched; on success jobId is written, so it must not be null.
std::optional<QString> AiBook::_add(Book& book, const Json& body, bool joint, qint64* jobId)
{
    if (const std::optional<QString> refused = _check(book, body))
        return refused;
    const qint64 id = _nextJob++;
    const QString type = QString::fromStdString(body["type"].get<std::string>());
    const char* names[] = {"振り返り（おまかせ）", "お尋ね（自分で選ぶ）", "段階しぼり", "AI質問"};
    // After _check() the type can only be A, B, C or Q, so the last case is Q.
    const int which = type == u"A" ? 0 : type == u"B" ? 1 : type == u"C" ? 2 : 3;
    _jobs[id] = Json{{"id", id},
                     {"type", body["type"]},
                     {"type_name", names[which]},
                     {"mode", _mode},
                     {"mode_name", _mode == 2 ? "じっくり" : "さっと"},
                     {"side", body["side"]},
                     {"status", "queued"},
                     {"created_at", kvjson::fromQString(bookNow())}};
    // Copied out of the order so that it still shows in replies, from which the order is removed.
    if (body.contains("parent"))
        _jobs[id]["parent"] = body["parent"];
    // The whole order is kept because poll() needs it to build the answer.
    _jobs[id]["order"] = body;
    _jobBook.insert(id, bookKey(book.gid, book.kind));
    book.jobs.append(id);
    if (joint)
        _joint.insert(id);
    *jobId = id;
    // Sent last, when the job is in every table and jobId is set, so a directly connected slot can
    // already look it up.
    emit jobsChanged(book.gid, book.kind);
    return std::nullopt;
}

// Body must be an object, because value() throws on other types; AiApi checks this before calling.
// A missing or non-integer info_id is refused like an unknown one, and this comes before the test
// whether the service is on.
std::optional<QString> AiBook::start(const Json& body, const QString& member, bool joint, qint64* jobId)
{
    Q_UNUSED(member);
    const Json info = body.value("info_id", Json());
    Book* book = bookInt(info) ? _bookOfInfo(info.get<qint64>()) : nullptr;
    if (!book)
        return u"この棋譜の AI 検討は見つかりません。"_s;
    if (!_enabled)
        return u"いまは AI 検討をご利用になれません。"_s;
    return _add(*book, body, joint, jobId);
}

std::optional<QString> AiBook::startJoint(const QString& gid, const Json& body, const QString& member, qint64* jobId)
{
    Q_UNUSED(member);
    // Who may order is the room's business: it grants joint jobs to whom it will.
    Book& book = _book(gid, u"net"_s);
    // _check() would accept this key, so it has to be refused here. The game is given by gid
    // instead.
    if (body.contains("info_id"))
        return u"info_id はこの種類には使えません。"_s;
    return _add(book, body, true, jobId);
}

// Each call takes a job one step: queued, preparing, running, then done or failed. Three polls
// finish a new job, and the third already carries the outcome. Later polls return the same answer
// and send no signal. An unknown id gives nothing.
std::optional<Json> AiBook::poll(qint64 id)
{
    const auto it = _jobs.find(id);
    if (it == _jobs.end())
        return std::nullopt;
    Json& job = it->second;
    // This is a copy of the status from before the step. The branches go by it, while the test for
    // "done" further down reads the new one.
    const std::string status = job.value("status", "");
    if (status == "queued") {
        job["status"] = "preparing";
    } else if (status == "preparing") {
        job["status"] = "running";
        job["left_sec"] = 95;
    } else if (status == "running") {
        job.erase("left_sec");
        // The prepared failure is used up by the first job that reaches this point; the next one
        // succeeds.
        if (_failing) {
            job["status"] = "failed";
            if (_failing->error)
                job["error"] = kvjson::fromQString(*_failing->error);
            _failing.reset();
        } else {
            job["status"] = "done";
            // The exchange empties the charge as it is read, so it goes to one finished job only.
            if (!_charge.isEmpty())
                job["charge"] = kvjson::fromQString(std::exchange(_charge, QString()));
        }
    } else {
        // The order is for internal use and is removed from a copy; the stored job keeps it.
        Json answer = job;
        answer.erase("order");
        return answer;
    }
    const Book& book = _books.at(_jobBook.value(id));
    if (job["status"] == "done") {
        const Json& order = job["order"];
        Json parent;
        // Only a follow-up question has a parent. Other types pass null.
        if (order.contains("parent"))
            parent = _jobs.at(order["parent"].get<qint64>()).value("result", Json());
        Json stages = Json::array();
        // _stages() gives names with ranges, but the answer takes the ranges alone.
        for (const Json& stage : _stages(book))
            stages.push_back(stage["range"]);
        const Json game{{"size", book.size}, {"ab", book.ab}, {"aw", book.aw}, {"moves", book.moves}, {"stages", stages}};
        // A result set by setResult() wins whatever was ordered. The game is read at this moment,
        // so moves that arrived after the order count; once stored, the result no longer follows
        // the game.
        job["result"] = book.fixture ? *book.fixture : ai_canned::answer(game, order, parent);
    }
    emit jobsChanged(book.gid, book.kind);
    Json answer = job;
    answer.erase("order");
    return answer;
}

// Lists a game's joint jobs oldest first, unlike the home reply. It looks the book up with find()
// so that asking about an unknown game gives an empty list and creates nothing.
Json AiBook::jointJobs(const QString& gid) const
{
    Json list = Json::array();
    const auto it = _books.find(bookKey(gid, u"net"_s));
    if (it == _books.end())
        return list;
    for (const qint64 id : it->second.jobs) {
        if (_joint.contains(id)) {
            const Json& job = _jobs.at(id);
            list.push_back(Json{{"id", id}, {"type", job["type"]}, {"status", job["status"]}});
        }
    }
    return list;
}

// Overwrites what the lookup gave when the book was created. Like the other setters it creates the
// book if needed, so it may be called before home().
void AiBook::setSetup(const QString& gid, const QString& kind, int size, const Json& ab, const Json& aw)
{
    Book& book = _book(gid, kind);
    book.size = size;
    book.ab = ab;
    book.aw = aw;
}

// Affects jobs that finish from now on; a finished job keeps the result it has.
void AiBook::setResult(const QString& gid, const QString& kind, const Json& result)
{
    _book(gid, kind).fixture = result;
}

void AiBook::setPlayers(const QString& gid, const QString& kind, const QStringList& names)
{
    _book(gid, kind).players = names;
}

void AiBook::setStages(const QString& gid, const QString& kind, const Json& ranges)
{
    _book(gid, kind).stages = ranges;
}

// Adds a finished job without _check() or polling. It has no order, which is fine because poll()
// returns finished jobs before it reads one. Type and side come from the result, with A and B if
// they are missing. Being done, the job can be the parent of a question.
qint64 AiBook::addDone(const QString& gid, const QString& kind, const Json& result)
{
    Book& book = _book(gid, kind);
    const qint64 id = _nextJob++;
    const Json type = result.value("type", Json("A"));
    _jobs[id] = Json{{"id", id},
                     {"type", type},
                     {"type_name", type == "Q" ? "AI質問" : "振り返り（おまかせ）"},
                     {"mode", _mode},
                     {"mode_name", _mode == 2 ? "じっくり" : "さっと"},
                     {"side", result.value("side", Json("B"))},
                     {"status", "done"},
                     {"created_at", kvjson::fromQString(bookNow())},
                     {"result", result}};
    _jobBook.insert(id, bookKey(gid, kind));
    book.jobs.append(id);
    emit jobsChanged(gid, kind);
    return id;
}

// Gives the stored job itself, including the order that poll() removes, or null for an unknown id.
// Later polls change what the pointer shows.
const Json* AiBook::job(qint64 id) const
{
    const auto it = _jobs.find(id);
    return it == _jobs.end() ? nullptr : &it->second;
}
