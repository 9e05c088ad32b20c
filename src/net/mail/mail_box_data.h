#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One mail of a correspondence box.
struct MailMessage {
    qint64 id = 0;
    qint64 gameId = 0;  // the game the mail belongs to, 0 for none
    QString from;
    QString to;
    QString title;
    QString body;
    QString createdAt;
    QString kind;  // "ranking", "friendly" or "free" for a game's mail, else empty
    bool hasKifu = false;  // a game record goes with the mail
    bool unread = false;
    bool personal = false;  // written by a member (or the office), not a game notice
    QString trashFrom;   // in the trash: the box it came from, "inbox" or "sent"
    QString gameStatus;  // the game's status, as the game's state words it
    qint64 refsNo = 0;   // the reference-diagram sending the mail carries, 0 for none
    bool bodyCut = false;  // the body was longer than a mail's (it holds the beginning)

    // Numbers are lenient and truth values true only for true; a text that is no text,
    // or a "my_turn" that is no truth value, makes the mail unreadable (none). Texts are
    // cut to their bounds.
    static std::optional<MailMessage> fromJson(const Json& map);

    friend bool operator==(const MailMessage&, const MailMessage&) = default;
};

// A member named in a box: rank, membership, region and class.
struct MailProfile {
    QString rankLabel;
    QString member;
    QString region;
    QString kaikyu;  // the class number as text, empty when unknown
    bool isPro = false;

    // The class with the professionals' mark.
    QString kaikyuText() const;

    friend bool operator==(const MailProfile&, const MailProfile&) = default;

    // Lenient: every entry is turned into text. "kaikyu", when present (even null), is the
    // class; otherwise it follows from "klass".
    static MailProfile fromJson(const Json& map);
    // "klass" + 1 in decimal; empty when "klass" is no number.
    static QString _kaikyuFromKlass(const Json* klass);
};

// One box of the correspondence service: its mails in the server's order, the unread
// count the server gives, and the profiles of the members it names, by name. A box holds
// at most mail_bounds::kBoxMessages mails: the first ones; those past them are counted
// (`dropped`) and not kept, so the room can tell the member.
struct MailBoxData {
    QList<MailMessage> messages;
    qint64 unread = 0;
    std::optional<qint64> unprocessed;
    QMap<QString, MailProfile> profiles;
    qsizetype dropped = 0;

    // None when "messages" is no list, or holds within the bound an entry that is no
    // readable mail; profile entries that are no objects are passed over, and those past
    // the bound too. mail_box_reader reads the same from a reply's text without a tree.
    static std::optional<MailBoxData> fromJson(const Json& map);
    // The profiles of a box reply, by name (shared with the finished games).
    static QMap<QString, MailProfile> profilesOf(const Json& reply);
};
