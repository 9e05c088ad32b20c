/*
 * Reads the stored send queue and the pending endgame proposals from JSON. The field readers share
 * one readable flag, which each function checks before it returns a result. Queue rows are handed
 * on unread, whereas one unreadable pending entry refuses its whole list.
 */
#include "net/mail/mail_queue_data.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"

std::optional<MailQueueData> MailQueueData::fromJson(Json map)
{
    bool readable = true;
    const StateFields s(map, readable);
    MailQueueData queue;
    const Json* items = s.value("items");
    if (items && !items->is_array())
        return std::nullopt;
    queue.compose = s.strictObject("compose").value_or(Json::object());
    // The number is not kept; the read is there so that a wrong type clears the flag.
    s.realOrNone("rev");
    if (!readable)
        return std::nullopt;
    if (items) {
        // The map is this function's own copy, so its rows can be moved out without touching the
        // caller's.
        Json& list = map["items"];
        queue.items.reserve(qsizetype(list.size()));
        for (Json& item : list)
            queue.items.append(std::move(item));
    }
    return queue;
}

std::optional<MailEgPending> MailEgPending::fromJson(const Json& map)
{
    bool readable = true;
    const StateFields s(map, readable);
    MailEgPending pending;
    pending.gameId = mail_fields::whole64Or(s, "game_id", 0, readable);
    // Read as 64 bits and then clamped, so a huge number cannot wrap round into a valid colour.
    pending.color = StateFields::clampToInt(mail_fields::whole64Or(s, "color", 0, readable));
    pending.opponent = mail_fields::text(s, "opponent", mail_bounds::kMaxWordChars, readable);
    s.strictText("kind");
    if (!readable)
        return std::nullopt;
    return pending;
}

std::optional<QList<MailEgPending>> MailEgPending::listOf(const Json& reply)
{
    bool readable = true;
    const StateFields s(reply, readable);
    QList<MailEgPending> list;
    const Json* pending = mail_fields::objectList(s, "pending", int(mail_bounds::kMemberGames), readable);
    if (!readable)
        return std::nullopt;
    if (pending) {
        list.reserve(qsizetype(pending->size()));
        for (const Json& entry : *pending) {
            std::optional<MailEgPending> p = fromJson(entry);
            if (!p)
                return std::nullopt;
            list.append(std::move(*p));
        }
    }
    return list;
}
