#include "util/store/mail_unanswered_store.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"

#include <algorithm>
#include <cstdint>

namespace mail_unanswered_store {
namespace {

// Far beyond what kMaxRows entries take: a longer value is no list this program wrote.
constexpr qsizetype kMaxText = 16 * 1024;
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
    for (auto it = rows.crbegin(); it != rows.crend() && kept.size() < kMaxRows; ++it) {
        const bool seen = std::any_of(kept.cbegin(), kept.cend(), [&](const Row& r) { return r.row == it->row; });
        if (!seen)
            kept.prepend(*it);
    }
    return kept;
}

}  // namespace

QList<Row> load(const QString& member)
{
    const QString text = DesktopLocalStorage::value(keyOf(member)).value_or(QString());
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

void save(const QString& member, const QList<Row>& rows)
{
    const QList<Row> kept = bounded(rows);
    if (kept.isEmpty()) {
        DesktopLocalStorage::remove(keyOf(member));
        return;
    }
    Json list = Json::array();
    for (const Row& row : kept)
        list.push_back(Json{{"row", kvjson::fromQString(row.row)}, {"moves", row.moves}});
    DesktopLocalStorage::setValue(keyOf(member), kvjson::toQString(kvjson::dump(list)));
}

}  // namespace mail_unanswered_store
