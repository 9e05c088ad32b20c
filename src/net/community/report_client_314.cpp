/*
 * Decides which chat lines and mails may be reported and builds the report's JSON. Names are
 * compared with both sides trimmed, so stray spaces do not make the member's own line look like
 * someone else's. Trimming and cutting for the server happen last, in `kvReportPayload`, whatever
 * the source of the text.
 */
#include "net/community/report_client_314.h"

#include "util/json/json.h"
#include "util/text/code_points.h"

namespace report_client_314 {

namespace {

// Both limits count code points: a character that QString holds as a surrogate pair counts as one.
constexpr qsizetype kTextLimit = 2000;
constexpr qsizetype kNoteLimit = 200;

}  // namespace

bool kvReportPickable(const QString& myName, const QString& author, bool mine, bool system)
{
    if (mine || system)
        return false;
    const QString by = author.trimmed();
    return !by.isEmpty() && by != myName.trimmed();
}

std::optional<KvReportPick> kvSplitNamedLine(const QString& line)
{
    const qsizetype colon = line.indexOf(u'\uFF1A');
    // -1 means no colon, and 0 means nothing stands before it. Later colons stay in the text:
    // "A：b：c" gives "A" and "b：c".
    if (colon <= 0)
        return std::nullopt;
    KvReportPick pick{line.first(colon).trimmed(), line.sliced(colon + 1).trimmed()};
    if (pick.by.isEmpty() || pick.text.isEmpty())
        return std::nullopt;
    return pick;
}

bool kvMailReportable(const QString& sender, const QString& me, bool personal, bool received)
{
    if (!personal || !received)
        return false;
    const QString from = sender.trimmed();
    return !from.isEmpty() && from != me.trimmed();
}

QString kvMailReportText(const QString& title, const QString& body)
{
    QStringList parts;
    for (const QString& part : {title, body}) {
        if (!part.trimmed().isEmpty())
            parts << part;
    }
    return parts.join(u'\n');
}

Json kvReportPayload(const QString& note, const KvReportPick& pick, const QString& place, const QString& spot)
{
    Json payload = Json::object();
    payload["place"] = kvjson::fromQString(place);
    payload["spot"] = kvjson::fromQString(spot.trimmed());
    payload["target"] = kvjson::fromQString(pick.by.trimmed());
    // Trimmed before the cut, so that leading spaces use up none of the 2000 places.
    payload["text"] = kvjson::fromQString(code_points::cut(pick.text.trimmed(), kTextLimit));
    payload["note"] = kvjson::fromQString(code_points::cut(note.trimmed(), kNoteLimit));
    return payload;
}

}  // namespace report_client_314
