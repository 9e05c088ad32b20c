#pragma once

#include <QList>
#include <QtGlobal>

// Where the records of a roster or games list come from, as the link read them: which
// of them it took over from the last list of the kind, and from where. A holder of rows
// made from that last list can then take those records as the ones it holds without
// comparing them, provided it holds that very list (its serial matches `basis`).
struct LobbyListOrigin {
    quint64 serial = 0;  // this list; 0 when unknown
    quint64 basis = 0;   // the list `from` refers to; 0 when none
    // Per record: its place in the list `basis`, whose record there it is as it stood,
    // or -1 when it was read anew.
    QList<qint32> from;
};
