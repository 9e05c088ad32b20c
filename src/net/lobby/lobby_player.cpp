#include "net/lobby/lobby_player.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"
#include "util/text/pro_class_329.h"

LobbyPlayer LobbyPlayer::fromJson(const Json& element)
{
    const LobbyFields f(element);
    LobbyPlayer p;
    p.uid = f.text("uid");
    p.name = f.text("name");
    p.status = f.text("status");
    p.klass = f.integerOr("klass", 10);
    p.rankLabel = f.textOr("rank_label", {});
    p.state = f.textOr("state", {});
    p.cond = f.textOr("cond", {});
    p.member = f.textOr("member", {});
    p.region = f.textOr("region", {});
    p.seeking = f.flag("seeking");
    p.canChat = f.flagUnlessFalse("can_chat");
    const Json* pick = f.value("can_pick");
    p.canPick = pick && pick->is_boolean() ? pick->get<bool>() : p.canChat;
    p.capacity = f.integerOr("capacity", -1);
    p.free = f.integerOr("free", -1);
    p.pro = f.flag("pro");
    p.kaikyu = f.optionalInteger("kaikyu");
    p.kaikyuP = f.flag("kaikyu_p");
    return p;
}

QString LobbyPlayer::shownKaikyuText() const
{
    const qint64 number = kaikyu.value_or(lobby_fields::plus(klass, 1));
    return pro_class_329::kaikyuWithP(QString::number(number), kaikyuP);
}
