#include "util/store/mail_unanswered_store.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/store_json.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace mail_unanswered_store {
namespace {

// Far beyond what kMaxRows entries take (under 150 characters each): a longer value is no
// list this program wrote.
constexpr qsizetype kMaxText = kMaxRows * 200;
constexpr qint64 kMaxMoves = 100'000;

QString keyOf(const QString& member)
{
    const QString name = member.trimmed();
    return QStringLiteral("kv_mail_unanswered:") + (name.isEmpty() ? QStringLiteral("_") : name);
}

// Fingerprints and marks alike.
bool isHexName(const QString& text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

const char* answerText(Answer answer)
{
    return answer == Answer::taken ? "taken" : "refused";
}

std::optional<Answer> answerOf(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const Json::string_t&>();
    if (text == "taken")
        return Answer::taken;
    if (text == "refused")
        return Answer::refused;
    return std::nullopt;
}

std::optional<QString> hexNameOf(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    QString text = kvjson::toQString(value->get_ref<const Json::string_t&>());
    return isHexName(text) ? std::optional(std::move(text)) : std::nullopt;
}

// One entry; none when it is not one. An answer this program does not know reads as none:
// the request is then checked as one without an answer.
std::optional<Row> entryOf(const Json& element)
{
    const std::optional<QString> fingerprint = hexNameOf(kvjson::member(element, "row"));
    const Json* moves = kvjson::member(element, "moves");
    if (!fingerprint || !moves || !moves->is_number_integer())
        return std::nullopt;
    // Read as unsigned first: a huge count must not wrap into range.
    const qint64 count = moves->is_number_unsigned()
                             ? qint64(std::min<std::uint64_t>(moves->get<std::uint64_t>(), kMaxMoves + 1))
                             : moves->get<qint64>();
    if (count < -1 || count > kMaxMoves)
        return std::nullopt;
    Row row{*fingerprint, count};
    if (const Json* id = kvjson::member(element, "id")) {
        const std::optional<QString> mark = hexNameOf(id);
        if (!mark)
            return std::nullopt;
        row.id = *mark;
        if (const Json* answer = kvjson::member(element, "answer"))
            row.answer = answerOf(*answer).value_or(Answer::none);
    }
    return row;
}

Json jsonOf(const Row& row)
{
    Json entry{{"row", kvjson::fromQString(row.row)}, {"moves", row.moves}};
    if (!row.id.isEmpty()) {
        entry["id"] = kvjson::fromQString(row.id);
        if (row.answer != Answer::none)
            entry["answer"] = answerText(row.answer);
    }
    return entry;
}

// The newest kMaxRows, each name once at its latest place.
QList<Row> bounded(const QList<Row>& rows)
{
    QList<Row> kept;
    QSet<QString> seen;
    for (auto it = rows.crbegin(); it != rows.crend() && kept.size() < kMaxRows; ++it) {
        if (seen.contains(it->key()))
            continue;
        seen.insert(it->key());
        kept.append(*it);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

QList<Row> rowsOfText(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxText)
        return {};
    const Json list = store_json::parse(text);
    if (!list.is_array())
        return {};
    QList<Row> rows;
    for (const Json& element : list)
        if (std::optional<Row> row = entryOf(element))
            rows.append(std::move(*row));
    return bounded(rows);
}

// The entries the store's map holds under `name`.
QList<Row> rowsAt(const Json& map, const std::string& name)
{
    const auto it = map.find(name);
    if (it == map.end() || !it->is_string())
        return {};
    return rowsOfText(kvjson::toQString(it->get_ref<const Json::string_t&>()));
}

// Writes `rows` under `name` in the store's map, or removes the key when there are none.
void putRows(Json& map, const std::string& name, const QList<Row>& rows)
{
    if (rows.isEmpty()) {
        map.erase(name);
        return;
    }
    Json list = Json::array();
    for (const Row& row : rows)
        list.push_back(jsonOf(row));
    map[name] = kvjson::dump(list);
}

const std::string& keyArg(const Json& args)
{
    return args["key"].get_ref<const Json::string_t&>();
}

bool isList(const Json* value)
{
    return value && value->is_array();
}

// {"key", "put", "answers", "spent"}.
bool changeArgsValid(const Json& args)
{
    const Json* key = kvjson::member(args, "key");
    const Json* put = kvjson::member(args, "put");
    const Json* answers = kvjson::member(args, "answers");
    const Json* spent = kvjson::member(args, "spent");
    if (!key || !key->is_string() || !isList(put) || !isList(answers) || !isList(spent))
        return false;
    const auto isAnswer = [](const Json& a) {
        const Json* answer = kvjson::member(a, "answer");
        return hexNameOf(kvjson::member(a, "id")) && answer && answerOf(*answer);
    };
    return std::all_of(put->begin(), put->end(), [](const Json& p) { return entryOf(p).has_value(); })
           && std::all_of(answers->begin(), answers->end(), isAnswer)
           && std::all_of(spent->begin(), spent->end(), [](const Json& s) { return hexNameOf(&s).has_value(); });
}

void makeChange(Json& map, const Json& args)
{
    QList<Row> rows = rowsAt(map, keyArg(args));
    for (const Json& p : args["put"]) {
        const Row row = *entryOf(p);
        rows.removeIf([&](const Row& r) { return r.key() == row.key(); });
        rows.append(row);
    }
    for (const Json& a : args["answers"]) {
        const QString id = *hexNameOf(kvjson::member(a, "id"));
        const Answer answer = *answerOf(a["answer"]);
        for (Row& r : rows)
            if (r.id == id)
                r.answer = answer;
    }
    QSet<QString> spent;
    for (const Json& s : args["spent"])
        spent.insert(*hexNameOf(&s));
    rows.removeIf([&](const Row& r) { return spent.contains(r.key()); });
    putRows(map, keyArg(args), bounded(rows));
}

// One entry: {"key", "row", "moves"} and, for an entry with a mark, "id" and an "answer" when
// one came; one entry spent: {"key", "row": its name}. Earlier copies kept the first without
// "id".
bool rowArgsValid(const Json& args, bool withMoves)
{
    const Json* key = kvjson::member(args, "key");
    const Json* moves = kvjson::member(args, "moves");
    if (!key || !key->is_string() || !hexNameOf(kvjson::member(args, "row")))
        return false;
    if (!withMoves)
        return !moves && !kvjson::member(args, "id");
    return entryOf(args).has_value();
}

QString rowArg(const Json& args)
{
    return kvjson::toQString(args["row"].get_ref<const Json::string_t&>());
}

void makeRemember(Json& map, const Json& args)
{
    const Row row = *entryOf(args);
    QList<Row> rows = rowsAt(map, keyArg(args));
    rows.removeIf([&](const Row& r) { return r.key() == row.key(); });
    rows.append(row);
    putRows(map, keyArg(args), bounded(rows));
}

void makeForget(Json& map, const Json& args)
{
    if (map.find(keyArg(args)) == map.end())
        return;
    const QString name = rowArg(args);
    QList<Row> rows = rowsAt(map, keyArg(args));
    rows.removeIf([&](const Row& r) { return r.key() == name; });
    putRows(map, keyArg(args), rows);
}

// The entry one of these decides: null when the list holds none; else, for an entry named
// by its fingerprint, its count (as earlier copies kept it), for one with a mark the entry.
Json rowEntry(const Json& map, const Json& args)
{
    const Json* id = kvjson::member(args, "id");
    const QString name = id ? *hexNameOf(id) : rowArg(args);
    for (const Row& r : rowsAt(map, keyArg(args)))
        if (r.key() == name)
            return r.id.isEmpty() ? Json(r.moves) : jsonOf(r);
    return Json();
}

// The place one of these decides: the key, and the entry's name within it.
std::string rowPlace(const Json& args)
{
    const Json* id = kvjson::member(args, "id");
    return keyArg(args) + '\n' + (id ? *id : args["row"]).get_ref<const Json::string_t&>();
}

// A change of several entries is made whatever another copy wrote meanwhile: each of its
// parts names its own entries, and answers only those still held. One entry put or spent
// gives way where another copy changed that entry since.
constexpr desktop_store_3093::StoreChangeKind kChange{"mail_unanswered_change", &changeArgsValid, &makeChange,
                                                      nullptr, nullptr};
constexpr desktop_store_3093::StoreChangeKind kRemember{
    "mail_unanswered_remember", [](const Json& args) { return rowArgsValid(args, true); }, &makeRemember, &rowEntry,
    &rowPlace};
constexpr desktop_store_3093::StoreChangeKind kForget{
    "mail_unanswered_forget", [](const Json& args) { return rowArgsValid(args, false); }, &makeForget, &rowEntry,
    &rowPlace};

bool isEntry(const Row& row)
{
    return isHexName(row.row) && (row.id.isEmpty() || isHexName(row.id)) && row.moves >= -1 && row.moves <= kMaxMoves;
}

}  // namespace

QList<Row> load(const QString& member)
{
    return rowsOfText(DesktopLocalStorage::value(keyOf(member)).value_or(QString()));
}

bool change(const QString& member, const Change& change)
{
    if (!desktop_store_3093::desktopStoreEnabled())
        return false;
    Json put = Json::array();
    for (const Row& row : change.put) {
        if (!isEntry(row))
            return false;
        put.push_back(jsonOf(row));
    }
    Json answers = Json::array();
    for (const auto& [id, answer] : change.answers) {
        if (!isHexName(id) || answer == Answer::none)
            return false;
        answers.push_back(Json{{"id", kvjson::fromQString(id)}, {"answer", answerText(answer)}});
    }
    Json spent = Json::array();
    for (const QString& key : change.spent) {
        if (!isHexName(key))
            return false;
        spent.push_back(kvjson::fromQString(key));
    }
    Json args = Json::object();
    args["key"] = kvjson::fromQString(keyOf(member));
    args["put"] = std::move(put);
    args["answers"] = std::move(answers);
    args["spent"] = std::move(spent);
    return desktop_store_3093::_update(kChange, args);
}

QString newId()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
}

const desktop_store_3093::StoreChangeKind& changeKind()
{
    return kChange;
}

const desktop_store_3093::StoreChangeKind& rememberKind()
{
    return kRemember;
}

const desktop_store_3093::StoreChangeKind& forgetKind()
{
    return kForget;
}

}  // namespace mail_unanswered_store
