/*
 * Reads a mail box reply into records. MailBoxData::fromJson drives the work: it passes each kept
 * message to MailMessage::fromJson and leaves the members' profiles to profilesOf. Messages are
 * strict, as one that cannot be read fails the whole box, while profiles are lenient and entries
 * of the wrong kind are skipped. Both lists are held to the limits in mail_bounds.
 */
#include "net/mail/mail_box_data.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"
#include "util/json/json.h"
#include "util/text/code_points.h"
#include "util/text/pro_class_329.h"

#include <algorithm>
#include <limits>

std::optional<MailMessage> MailMessage::fromJson(const Json& map)
{
    if (!map.is_object())
        return std::nullopt;
    using namespace mail_bounds;
    // Handed to the field readers, which report through it; it can be tested only after the last
    // of them has run.
    bool readable = true;
    const StateFields s(map, readable);
    MailMessage m;
    // A number that is absent or cannot be read becomes 0, so a gameId of 0 also covers a mail
    // that names no game.
    m.id = s.lenientInt64OrNone("id").value_or(0);
    m.gameId = s.lenientInt64OrNone("game_id").value_or(0);
    m.from = mail_fields::text(s, "from", kMaxWordChars, readable);
    m.to = mail_fields::text(s, "to", kMaxWordChars, readable);
    m.title = mail_fields::text(s, "title", kTitleChars, readable);
    m.body = mail_fields::text(s, "body", kBodyChars, readable);
    // Compares the kept body with the full text, so it must follow the reading of m.body above.
    if (const Json* body = s.value("body"); body && body->is_string())
        m.bodyCut = m.body.size() < kvjson::textForm(*body).size();
    m.createdAt = mail_fields::text(s, "created_at", kMaxWordChars, readable);
    m.kind = mail_fields::text(s, "kind", kMaxWordChars, readable);
    m.hasKifu = s.flag("has_kifu");
    m.unread = s.flag("unread");
    m.personal = s.flag("personal");
    m.trashFrom = mail_fields::text(s, "trash_from", kMaxWordChars, readable);
    m.gameStatus = mail_fields::text(s, "game_status", kMaxWordChars, readable);
    m.refsNo = s.lenientInt64OrNone("refs_no").value_or(0);
    // The value is discarded; the call matters only for what it reports through readable, so it
    // has to stay ahead of the test below.
    s.strictBool("my_turn");
    if (!readable)
        return std::nullopt;
    return m;
}

QString MailProfile::kaikyuText() const
{
    return pro_class_329::kaikyuWithP(kaikyu, isPro);
}

// The class number counts from 0 and the text from 1: 4 gives "5". A missing or non-whole value
// gives an empty text.
QString MailProfile::_kaikyuFromKlass(const Json* klass)
{
    const std::optional<qint64> n = klass ? mail_fields::whole64(*klass) : std::nullopt;
    // Held below the top so that adding one stays defined.
    return n ? QString::number(std::min<qint64>(*n, std::numeric_limits<qint64>::max() - 1) + 1) : QString();
}

// Has no failing result: a field that cannot be read does not reject the profile.
MailProfile MailProfile::fromJson(const Json& map)
{
    bool readable = true;
    const StateFields s(map, readable);
    MailProfile p;
    p.rankLabel = mail_fields::word(s, "rank_label");
    p.member = mail_fields::word(s, "member");
    p.region = mail_fields::word(s, "region");
    // A "kaikyu" of null still decides: the class is then unknown.
    if (kvjson::member(map, "kaikyu"))
        p.kaikyu = mail_fields::word(s, "kaikyu");
    else
        p.kaikyu = _kaikyuFromKlass(kvjson::member(map, "klass"));
    p.isPro = s.flag("kaikyu_p");
    return p;
}

QMap<QString, MailProfile> MailBoxData::profilesOf(const Json& reply)
{
    QMap<QString, MailProfile> profiles;
    const Json* object = kvjson::member(reply, "profiles");
    if (!object || !object->is_object())
        return profiles;
    qsizetype read = 0;
    for (auto it = object->begin(); it != object->end() && read < mail_bounds::kBoxProfiles; ++it) {
        if (!it.value().is_object())
            continue;
        // Counted after the kind test, so skipped entries do not use up the bound. Names that
        // become equal once cut share one key, and the later profile replaces the earlier.
        ++read;
        const QString name = code_points::cut(kvjson::toQString(it.key()), mail_bounds::kMaxWordChars);
        profiles.insert(name, MailProfile::fromJson(it.value()));
    }
    return profiles;
}

std::optional<MailBoxData> MailBoxData::fromJson(const Json& map)
{
    bool readable = true;
    const StateFields s(map, readable);
    MailBoxData box;
    const Json* messages = s.value("messages");
    // A missing list leaves the box empty; one of another kind fails the reply.
    if (messages && !messages->is_array())
        return std::nullopt;
    if (messages) {
        // Of 10,050 messages the first 10,000 are read and dropped becomes 50. Those past the
        // bound are never parsed, so a broken one there does not fail the box.
        const std::size_t kept = std::min<std::size_t>(messages->size(), std::size_t(mail_bounds::kBoxMessages));
        box.messages.reserve(qsizetype(kept));
        for (std::size_t i = 0; i < kept; ++i) {
            std::optional<MailMessage> m = MailMessage::fromJson((*messages)[i]);
            if (!m)
                return std::nullopt;
            box.messages.append(std::move(*m));
        }
        box.dropped = qsizetype(messages->size() - kept);
    }
    box.unread = s.lenientInt64OrNone("unread").value_or(0);
    // Stays optional, unlike unread, so that no count given can be told from a count of 0.
    box.unprocessed = s.lenientInt64OrNone("unprocessed");
    box.profiles = profilesOf(map);
    return box;
}
