#include "util/store/mail_unanswered_store.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace mail_unanswered_store {
namespace {

// Far beyond what kMaxRows entries take (under 100 characters each): a longer value is no
// list this program wrote.
constexpr qsizetype kMaxText = kMaxRows * 160;
constexpr qint64 kMaxMoves = 100'000;

QString keyOf(const QString& member)
{
    const QString name = member.trimmed();
    return QStringLiteral("kv_mail_unanswered:") + (name.isEmpty() ? QStringLiteral("_") : name);
}

bool isFingerprint(const QString& text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// The newest kMaxRows, each fingerprint once at its latest place.
QList<Row> bounded(const QList<Row>& rows)
{
    QList<Row> kept;
    QSet<QString> seen;
    for (auto it = rows.crbegin(); it != rows.crend() && kept.size() < kMaxRows; ++it) {
        if (seen.contains(it->row))
            continue;
        seen.insert(it->row);
        kept.prepend(*it);
    }
    return kept;
}

QList<Row> rowsOfText(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxText)
        return {};
    const Json list = kvjson::parse(text);
    if (!list.is_array())
        return {};
    QList<Row> rows;
    for (const Json& element : list) {
        const Json* row = kvjson::member(element, "row");
        const Json* moves = kvjson::member(element, "moves");
        if (!row || !row->is_string() || !moves || !moves->is_number_integer())
            continue;
        const QString fingerprint = kvjson::toQString(row->get_ref<const Json::string_t&>());
        // Read as unsigned first: a huge count must not wrap into range.
        const qint64 count = moves->is_number_unsigned()
                                 ? qint64(std::min<std::uint64_t>(moves->get<std::uint64_t>(), kMaxMoves + 1))
                                 : moves->get<qint64>();
        if (!isFingerprint(fingerprint) || count < -1 || count > kMaxMoves)
            continue;
        rows.append(Row{fingerprint, count});
    }
    return bounded(rows);
}

// The rows the store's map holds under `name`.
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
        list.push_back(Json{{"row", kvjson::fromQString(row.row)}, {"moves", row.moves}});
    map[name] = kvjson::dump(list);
}

// The arguments of both kinds: the store key and a fingerprint, and for a remembered row
// its count.
bool rowArgsValid(const Json& args, bool withMoves)
{
    const Json* key = kvjson::member(args, "key");
    const Json* row = kvjson::member(args, "row");
    const Json* moves = kvjson::member(args, "moves");
    if (!key || !key->is_string() || !row || !row->is_string()
        || !isFingerprint(kvjson::toQString(row->get_ref<const Json::string_t&>())))
        return false;
    if (!withMoves)
        return !moves;
    return moves && moves->is_number_integer()
           && (!moves->is_number_unsigned()
               || moves->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()));
}

const std::string& keyArg(const Json& args)
{
    return args["key"].get_ref<const Json::string_t&>();
}

QString rowArg(const Json& args)
{
    return kvjson::toQString(args["row"].get_ref<const Json::string_t&>());
}

void makeRemember(Json& map, const Json& args)
{
    const Row row{rowArg(args), args["moves"].get<qint64>()};
    QList<Row> rows = rowsAt(map, keyArg(args));
    rows.removeIf([&](const Row& r) { return r.row == row.row; });
    rows.append(row);
    putRows(map, keyArg(args), bounded(rows));
}

void makeForget(Json& map, const Json& args)
{
    if (map.find(keyArg(args)) == map.end())
        return;
    const QString fingerprint = rowArg(args);
    QList<Row> rows = rowsAt(map, keyArg(args));
    rows.removeIf([&](const Row& r) { return r.row == fingerprint; });
    putRows(map, keyArg(args), rows);
}

// The row's entry: its count, or null when the list holds none.
Json rowEntry(const Json& map, const Json& args)
{
    const QString fingerprint = rowArg(args);
    for (const Row& r : rowsAt(map, keyArg(args)))
        if (r.row == fingerprint)
            return r.moves;
    return Json();
}

// The row's entry is its place: the key, and the fingerprint within it.
std::string rowPlace(const Json& args)
{
    return keyArg(args) + '\n' + args["row"].get_ref<const Json::string_t&>();
}

constexpr desktop_store_3093::StoreChangeKind kRemember{
    "mail_unanswered_remember", [](const Json& args) { return rowArgsValid(args, true); }, &makeRemember, &rowEntry,
    &rowPlace};
constexpr desktop_store_3093::StoreChangeKind kForget{
    "mail_unanswered_forget", [](const Json& args) { return rowArgsValid(args, false); }, &makeForget, &rowEntry,
    &rowPlace};

Json rowArgs(const QString& member, const QString& fingerprint)
{
    Json args = Json::object();
    args["key"] = kvjson::fromQString(keyOf(member));
    args["row"] = kvjson::fromQString(fingerprint);
    return args;
}

}  // namespace

QList<Row> load(const QString& member)
{
    return rowsOfText(DesktopLocalStorage::value(keyOf(member)).value_or(QString()));
}

bool remember(const QString& member, const Row& row)
{
    if (!isFingerprint(row.row))
        return false;
    Json args = rowArgs(member, row.row);
    args["moves"] = row.moves;
    return desktop_store_3093::_update(kRemember, args);
}

bool forget(const QString& member, const QString& fingerprint)
{
    if (!isFingerprint(fingerprint))
        return false;
    return desktop_store_3093::_update(kForget, rowArgs(member, fingerprint));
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
