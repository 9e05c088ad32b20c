/*
 * Reads move events out of server replies: a single field falls back to its default, while a list
 * of the wrong shape fails as a whole.
 */
#include "net/mail/mail_move.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"
#include "util/json/json.h"

MailMove MailMove::fromJson(const Json& object)
{
    // StateFields takes this flag, but nothing here looks at it, so no field can reject the move.
    bool readable = true;
    const StateFields s(object, readable);
    MailMove move;
    move.color = s.lenientInt("color", 0);
    move.x = s.lenientIntOrNone("x");
    move.y = s.lenientIntOrNone("y");
    move.autoPlayed = s.flag("auto");
    return move;
}

std::optional<QList<MailMove>> MailMove::listOf(const Json& reply, const char* key)
{
    bool readable = true;
    const StateFields s(reply, readable);
    QList<MailMove> moves;
    if (const Json* list = mail_fields::objectList(s, key, mail_bounds::kMaxMoves, readable)) {
        moves.reserve(qsizetype(list->size()));
        for (const Json& entry : *list)
            moves.append(fromJson(entry));
    }
    if (!readable)
        return std::nullopt;
    return moves;
}
