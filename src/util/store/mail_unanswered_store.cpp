#include "util/store/mail_unanswered_store.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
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

}  // namespace

QList<Row> load(const QString& member)
{
    return rowsOfText(DesktopLocalStorage::value(keyOf(member)).value_or(QString()));
}

void remember(const QString& member, const Row& row)
{
    if (!isFingerprint(row.row))
        return;
    desktop_store_3093::_update([name = kvjson::fromQString(keyOf(member)), row](Json& map) {
        QList<Row> rows = rowsAt(map, name);
        rows.removeIf([&](const Row& r) { return r.row == row.row; });
        rows.append(row);
        putRows(map, name, bounded(rows));
    });
}

void forget(const QString& member, const QString& fingerprint)
{
    desktop_store_3093::_update([name = kvjson::fromQString(keyOf(member)), fingerprint](Json& map) {
        if (map.find(name) == map.end())
            return;
        QList<Row> rows = rowsAt(map, name);
        rows.removeIf([&](const Row& r) { return r.row == fingerprint; });
        putRows(map, name, rows);
    });
}

}  // namespace mail_unanswered_store
