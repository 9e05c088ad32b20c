/*
 * Reads the server's JSON replies about a mail game into plain values. The snapshot and the names
 * decide whether a reply is accepted; ranks, labels, start time and kind do not cause a refusal
 * here. Both fromJson functions read the names through namesOf, so they share its limits and its
 * idea of an unreadable reply.
 */
#include "net/mail/mail_game_view.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"
#include "util/json/json.h"
#include "util/text/code_points.h"
#include "util/text/num_read.h"

std::optional<QMap<int, QString>> MailGameSeat::namesOf(const Json& reply)
{
    QMap<int, QString> names;
    const Json* object = kvjson::member(reply, "names");
    // Missing or null names give an empty map, which callers accept; nullopt is kept for a
    // malformed value.
    if (!object || object->is_null())
        return names;
    if (!object->is_object())
        return std::nullopt;
    int read = 0;
    // Reading stops after kMaxNames entries, which bounds the work and the map's size. A bad key
    // beyond that point is not looked at.
    for (auto it = object->begin(); it != object->end() && read < mail_bounds::kMaxNames; ++it, ++read) {
        // The key is a colour written as text; one that is no number spoils the reply.
        const std::optional<qint64> colour = num_read::asIntOrNull(Json(it.key()));
        if (!colour)
            return std::nullopt;
        // A value with no text form becomes an empty name and does not spoil the reply.
        const QString name = kvjson::textFormOrNone(it.value()).value_or(QString());
        names.insert(StateFields::clampToInt(*colour), code_points::cut(name, mail_bounds::kMaxWordChars));
    }
    return names;
}

std::optional<MailGameSeat> MailGameSeat::fromJson(const Json& object)
{
    std::optional<QMap<int, QString>> names = MailGameSeat::namesOf(object);
    if (!names)
        return std::nullopt;
    MailGameSeat seat;
    seat.names = std::move(*names);
    const Json* reader = kvjson::member(object, "reader_color");
    // Presence and value are kept apart: a null colour sets hasReaderColor but leaves readerColor
    // empty, as does one that is no number.
    seat.hasReaderColor = reader != nullptr;
    if (reader) {
        const std::optional<qint64> colour = num_read::asIntOrNull(*reader);
        seat.readerColor = colour ? std::optional(StateFields::clampToInt(*colour)) : std::nullopt;
    }
    return seat;
}

std::optional<MailGameView> MailGameView::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    const Json* snapshot = mail_fields::required(s, "snapshot", readable);
    std::optional<MailSnapshot> snap = snapshot ? MailSnapshot::fromJson(*snapshot) : std::nullopt;
    std::optional<QMap<int, QString>> names = MailGameSeat::namesOf(object);
    if (!snap || !names)
        return std::nullopt;
    MailGameView view;
    view.snapshot = std::move(*snap);
    view.names = std::move(*names);
    const StateFields ranks = s.in("ranks");
    view.blackRank = ranks.lenientInt("black", 0);
    view.whiteRank = ranks.lenientInt("white", 0);
    view.blackLabel = mail_fields::word(ranks, "black_label");
    view.whiteLabel = mail_fields::word(ranks, "white_label");
    view.sTime = mail_fields::word(s, "s_time");
    view.kind = mail_fields::word(s, "kind");
    return view;
}

QMap<int, QString> MailGameView::rankLabelsOf(const Json& reply)
{
    bool readable = true;
    const StateFields ranks = StateFields(reply, readable).in("ranks");
    // Both keys are present whatever the reply holds, so a lookup of 1 or 2 finds an entry.
    return {{1, mail_fields::word(ranks, "black_label")}, {2, mail_fields::word(ranks, "white_label")}};
}
