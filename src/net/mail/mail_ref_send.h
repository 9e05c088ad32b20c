#pragma once

#include "util/json/json.h"

#include <QList>
#include <QString>

#include <optional>

// One mark of a reference diagram: a board index, one of the kinds "CR", "SQ", "TR",
// "MA", "LB", "ST", "SH", and the label of an "LB".
struct MailRefMark {
    int point = 0;
    QString kind;
    QString label;

    friend bool operator==(const MailRefMark&, const MailRefMark&) = default;
};

// One reference diagram as the server gives it back.
struct MailRefNode {
    QString id;              // the wire id it was sent under
    QString parent = QStringLiteral("R");
    QString text;
    std::optional<int> fromMove;  // the parent's move it branches at; none: the parent's end
    QList<Json> moves;       // each [colour as text, x, y]
    QList<MailRefMark> marks;

    // Lenient: moves and marks that are no lists of three are passed over. None only when
    // the diagram holds more moves or marks than one can.
    static std::optional<MailRefNode> fromJson(const Json& map);
};

// One sending of reference diagrams of a game.
struct MailRefSend {
    qint64 no = 0;  // orders the sendings
    QString name;   // who sent it
    QString date;
    QList<MailRefNode> nodes;

    // Nodes that are no objects are passed over. None when the sending holds more
    // diagrams than one can.
    static std::optional<MailRefSend> fromJson(const Json& map);
    // The reply's "sends": empty when absent; entries that are no objects are passed over;
    // none when it is no list or longer than a game's sendings.
    static std::optional<QList<MailRefSend>> listOf(const Json& reply);
};
