#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A written line that a member picked to report to the service's office: its author as
// the screen shows it, and the line.
struct KvReportPick {
    QString by;
    QString text;
    friend bool operator==(const KvReportPick&, const KvReportPick&) = default;
};

// Which lines may be reported, and the report that goes to the server. Reports go to
// "/api/community/report" of the general API's origin, with the member's WebSocket token
// as bearer token; texts are cut by code points, as the server counts them.
namespace report_client_314 {

// A chat line may be picked unless it is the member's own or a system line, and only when
// its author, trimmed, is not blank and differs from the member's trimmed name.
bool kvReportPickable(const QString& myName, const QString& author, bool mine = false, bool system = false);

// Splits "name：text" at its first full-width colon; none when there is no colon before
// the text, or when the name or the text is blank. Both parts come back trimmed.
std::optional<KvReportPick> kvSplitNamedLine(const QString& line);

// The items with their positions from 0, in order, so that a picked line is known by
// where it stands.
template <typename T>
QList<std::pair<qsizetype, T>> kvNumbered(const QList<T>& items)
{
    QList<std::pair<qsizetype, T>> numbered;
    numbered.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        numbered.append({i, items.at(i)});
    return numbered;
}

// A correspondence message may be reported when it is personal, came to the inbox (also
// when it went from there to the trash), and its sender is someone else.
bool kvMailReportable(const QString& sender, const QString& me, bool personal, bool received);

// Title and body as one line to report: joined by "\n", each as it is, a blank one left
// out; empty when both are blank.
QString kvMailReportText(const QString& title, const QString& body);

// The report's JSON body {"place", "spot", "target", "text", "note"}. The place ("lobby",
// "game", "watch", "mail", "kentou", "kentou_text") goes as it is; the rest is trimmed, the
// line cut to 2000 code points and the member's note to 200.
Json kvReportPayload(const QString& note, const KvReportPick& pick, const QString& place, const QString& spot);

}  // namespace report_client_314
