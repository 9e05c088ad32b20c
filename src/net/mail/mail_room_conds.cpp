// The mail room's match conditions per kind: read for the kind of the shown tab, and kept
// for the visit and in the local store as soon as the member sets them.
#include "net/mail/mail_room_bar.h"
#include "net/mail/mail_room_state.h"
#include "util/json/json.h"
#include "util/store/conds_store_stub.h"

std::optional<Json> MailRoomState::_condsSaved() const
{
    const std::optional<QString> kind = mail_room_screen::condsKindOf(_kindTab, _allowed);
    if (!kind)
        return std::nullopt;
    const std::shared_ptr<const Json> saved = _conds.value(*kind);
    return saved ? std::optional<Json>(*saved) : std::nullopt;
}

void MailRoomState::_setCondsSaved(const QString& kind, const Json& map)
{
    _conds.insert(kind, std::make_shared<const Json>(map));
    conds_store_stub::saveMailConds(_condsOwner(), kind, map);
}
