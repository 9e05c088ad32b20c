#include "net/mail/mail_box_data.h"

#include "net/mail/mail_bounds.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

namespace {

bool mailBoxFlag(const Json& map, const char* key)
{
    const Json* v = kvjson::member(map, key);
    return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

MailMessage MailMessage::fromJson(const Json& map)
{
    MailMessage m;
    m.from = kvjson::textOrNone(map, "from").value_or(QString());
    m.unread = mailBoxFlag(map, "unread");
    m.personal = mailBoxFlag(map, "personal");
    return m;
}

std::optional<MailBoxData> MailBoxData::fromJson(const Json& map)
{
    MailBoxData box;
    const Json* messages = kvjson::member(map, "messages");
    if (messages && !messages->is_null()) {
        if (!messages->is_array() || messages->size() > std::size_t(mail_bounds::kBoxMessages))
            return std::nullopt;
        for (const Json& item : *messages)
            if (item.is_object())
                box.messages.append(MailMessage::fromJson(item));
    }
    const Json* unread = kvjson::member(map, "unread");
    box.unread = unread ? num_read::asIntOr(*unread, 0) : 0;
    return box;
}
