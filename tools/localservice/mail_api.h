#pragma once

#include "localservice/http_side.h"
#include "localservice/member_book.h"
#include "util/json/json_fwd.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The correspondence API: "/api/mail/auth/login" lets in a member by any of its login
// names with its password (any non-empty one until it is changed); "/api/mail/room" (the
// kinds of game, and the text of the ranking contest's conditions) and "/api/mail/beat"
// want its token. Also the answers and checks that every correspondence path shares.
class MailApi {
public:
    MailApi(HttpSide& side, MemberBook& members);

    // The "401" of this API, also the side's answer to an expired token.
    static LocalAnswer needLogin();
    // {"ok": false, "reason"} with that status.
    static LocalAnswer refused(int status, const QString& reason);
    // {"ok": true} followed by the keys of `reply`.
    static LocalAnswer ok(const Json& reply);
    // A query item of the request as a form decodes it: "+" and "%20" are both a blank.
    static QString queryItem(const LocalRequest& request, const QString& key);

    // The member a request acts for: the holder of its correspondence token, whom `user`
    // must name (by the first name, or by the public name its session shows); no one may
    // read or change another's mail.
    struct Caller {
        const MemberBook::Member* member = nullptr;
        std::optional<LocalAnswer> refusal;  // 401 without a token, 403 for another's name
        QString user;  // the member's first name, which its mail and games are kept under
    };
    static Caller caller(const MemberBook& members, const LocalRequest& request, const QString& user);

    // The heartbeats each member sent ("/api/mail/beat" with the member's token).
    int beatsOf(const QString& member) const { return _beats.value(member); }
    // Told of each heartbeat of a game: its "game_id" and "color" (0 when missing).
    std::function<void(qint64 gameId, int colour)> onGameBeat;

    // The text of the ranking contest's conditions that the room shows, unless a test
    // sets another (an empty one too).
    static const QString kRankingCondsText;
    void setRankingCondsText(const QString& text) { _rankingCondsText = text; }

private:
    LocalAnswer _login(const LocalRequest& request);
    LocalAnswer _room(const LocalRequest& request) const;
    LocalAnswer _beat(const LocalRequest& request);

    MemberBook& _members;
    QHash<QString, int> _beats;
    QString _rankingCondsText = kRankingCondsText;
};
