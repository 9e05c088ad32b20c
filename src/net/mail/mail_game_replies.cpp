/*
 * Reads the server's answers to the board's requests from JSON into plain structs, or gives none
 * when a part has the wrong shape. Each reader hands its `readable` flag to StateFields by
 * reference, and the strict reads clear it; a reader that depends on them tests it before
 * returning.
 */
#include "net/mail/mail_game_replies.h"

#include "net/game/state_fields.h"

std::optional<MailPlayResult> MailPlayResult::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    MailPlayResult r;
    r.hit = s.flag("hit");
    r.result = s.objectOrNone("result");
    // A missing snapshot is accepted and leaves the field empty; one that is present but
    // unreadable spoils the whole answer.
    if (const Json* snapshot = s.value("snapshot")) {
        r.snapshot = MailSnapshot::fromJson(*snapshot);
        readable = readable && r.snapshot.has_value();
    }
    // The events are parsed only to test their shape; this answer has no field for them.
    if (!MailMove::listOf(object, "events"))
        readable = false;
    if (!readable)
        return std::nullopt;
    return r;
}

std::optional<MailHitCheckResult> MailHitCheckResult::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    MailHitCheckResult r;
    r.committed = s.flag("committed");
    r.hit = s.flag("hit");
    r.result = s.objectOrNone("result");
    std::optional<QList<MailMove>> events = MailMove::listOf(object, "events");
    if (!events)
        return std::nullopt;
    r.events = std::move(*events);
    return r;
}

std::optional<MailAntCheck> MailAntCheck::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    MailAntCheck r{s.lenientInt("lines", 0), s.lenientInt("max_depth", 0)};
    // Only the shape of "nodes" matters here; its contents are not kept.
    if (const Json* nodes = s.value("nodes"); nodes && !nodes->is_array())
        return std::nullopt;
    return r;
}

std::optional<MailEgOpenResult> MailEgOpenResult::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    MailEgOpenResult r{s.lenientIntOrNone("remaining")};
    // Called for its effect on `readable`; the value itself is not used.
    s.strictBool("armed");
    if (!readable)
        return std::nullopt;
    return r;
}
