#pragma once

#include "net/mail/mail_snapshot.h"
#include "util/json/json_fwd.h"

#include <QMap>
#include <QString>

#include <optional>

// The players of a game by colour, and whose seat the reader holds.
struct MailGameSeat {
    QMap<int, QString> names;
    bool hasReaderColor = false;  // the reply names the reader's colour, even as null
    std::optional<int> readerColor;

    // None when "names" is not an object or one of its keys is not a number.
    static std::optional<MailGameSeat> fromJson(const Json& object);
    // The "names" object of a reply alone (see fromJson).
    static std::optional<QMap<int, QString>> namesOf(const Json& reply);
};

// A game as the mail room shows it: state, players, ranks, start and kind.
struct MailGameView {
    MailSnapshot snapshot;
    QMap<int, QString> names;
    int blackRank = 0;
    int whiteRank = 0;
    QString blackLabel;
    QString whiteLabel;
    QString sTime;  // when the game started, as the server words it
    QString kind;

    // None when "snapshot" is missing or unreadable, or "names" is unreadable.
    static std::optional<MailGameView> fromJson(const Json& object);
    // The rank labels of a reply: {1: black's, 2: white's}, each empty when absent.
    static QMap<int, QString> rankLabelsOf(const Json& reply);
};
