#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// The numbers of the mail room's seek and offer dialogs.
namespace mail_room_screen {

// The games one may apply for at once, in the order offered.
const QList<int>& applyCountChoices();

// The count a seek starts from: the first choice above the games under way, the largest
// choice when none is.
int initialApplyCount(qint64 ongoing);

// The notice after a seek of `asked` games, from the server's answer ("remaining",
// "count", "ongoing", each possibly missing) and the games under way as last known: no new
// game possible, the seek waiting, or games made at once.
QString seekNotice(const Json& answer, int asked, qint64 applyOngoing);

// The size of a dialog's body in a window: the asked width, narrowed to the window (never
// below 220); a fixed height only when asked, fitted between 160 and 420.
struct DialogBodySize {
    qreal width = 0;
    std::optional<qreal> height;

    friend bool operator==(const DialogBodySize&, const DialogBodySize&) = default;
};
DialogBodySize kvDialogBodySize(QSizeF window, qreal width, std::optional<qreal> height = std::nullopt);

}  // namespace mail_room_screen
