#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

// The room's message panel, from every "list" message.
struct RoomMessage {
    QString title;
    QStringList lines;
    QStringList redPhrases;               // shown in red wherever they occur
    QList<QStringList> redPhrasesByLine;  // a line's own phrases, in place of the general ones

    // `broken` is set when one of its lists is there but not a list.
    static RoomMessage fromList(const Json& message, bool* broken);
};
