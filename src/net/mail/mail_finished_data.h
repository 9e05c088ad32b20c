#pragma once

#include "net/mail/mail_box_data.h"
#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One finished game of the member, as the finished box lists it.
struct MailFinishedGame {
    qint64 gameId = 0;
    int size = 0;
    int myColor = 0;
    int moves = 0;
    QString kind;
    QString black;
    QString white;
    QString opponent;
    QString resultLabel;  // the result as the server words it
    QString sTime;
    QString eTime;
    QString timeLabel;  // the time limits as text
    Json result = Json::object();  // the result record; an empty map when none is given

    // None when a number is no number or a text no text.
    static std::optional<MailFinishedGame> fromJson(const Json& map);

    friend bool operator==(const MailFinishedGame&, const MailFinishedGame&) = default;
};

// The finished box: the member's finished games and the profiles of the members they name.
// It holds at most mail_bounds::kFinishedGames games: the first ones; those past them are
// counted (`dropped`) and not kept.
struct MailFinishedData {
    QList<MailFinishedGame> games;
    QMap<QString, MailProfile> profiles;
    qsizetype dropped = 0;

    // None when "games" is no list, or holds within the bound an entry that is no readable
    // game.
    static std::optional<MailFinishedData> fromJson(const Json& map);
};
