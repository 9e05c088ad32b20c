/*
 * Reads the messages of a pairing under negotiation: the offer, a change to it and an extension of
 * its time. Each reading copies its fields through one LobbyFields, which remembers whether a read
 * failed, and asks broken() after the last of them. A message is therefore taken whole or not at
 * all, and a new field must be read before that question.
 */
#include "net/lobby/match_offer.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"
#include "util/text/pro_class_329.h"

std::optional<MatchOffer> MatchOffer::fromJson(const Json& message)
{
    LobbyFields f(message);
    MatchOffer o;
    o.oid = f.integerOr("oid", 0);
    o.game = f.integerOr("game", 0);
    o.yourColor = f.integerOr("your_color", 0);
    o.opponent = f.text("opponent");
    o.size = f.integerOr("size", 9);
    o.komi = f.realOr("komi", 6);
    o.handicap = f.integerOr("handicap", 0);
    o.timeMethod = f.textOr("time_method", QStringLiteral("mochi"));
    o.infoHidden = f.flag("info_hidden");
    o.opponentName = f.nameOr("opponent_name", {});
    o.opponentRankLabel = f.textOr("opponent_rank_label", {});
    o.adjustableHandicap = f.flag("adjustable_handicap");
    o.allEven = f.flag("all_even");
    o.conds = f.objectOrEmpty("conds");
    o.limits = f.objectOrEmpty("limits");
    o.canAdjust = f.flagUnlessFalse("can_adjust");
    o.canExtend = f.flagUnlessFalse("can_extend");
    o.extendLeft = f.numberOr("extend_left", 1);
    o.confirmSec = f.numberOr("confirm_sec", 60);
    o.handiDownOk = f.flag("handi_down_ok");
    o.handiDownMin = f.numberOr("handi_down_min", 1);
    o.handiDownMax = f.numberOr("handi_down_max", 3);
    o.hideExtras = f.flag("hide_extras");
    o.opponentKlass = f.integerOr("opponent_klass", 0);
    // Asking for the key first keeps "not sent" (no value) apart from "sent but unreadable" (-1),
    // which opponentKaikyuText() shows differently.
    if (kvjson::member(message, "opponent_kaikyu"))
        o.opponentKaikyu = f.integerOr("opponent_kaikyu", -1);
    o.opponentKaikyuP = f.flag("opponent_kaikyu_p");
    if (f.broken())
        return std::nullopt;
    return o;
}

QString MatchOffer::opponentKaikyuText() const
{
    // An opponentKlass of 4 gives "5" here, without the professional mark even when
    // opponentKaikyuP is set.
    if (!opponentKaikyu)
        return QString::number(lobby_fields::plus(opponentKlass, 1));
    if (*opponentKaikyu < 0)
        return QStringLiteral("－");
    return pro_class_329::kaikyuWithP(QString::number(*opponentKaikyu), opponentKaikyuP);
}

std::optional<OfferUpdate> OfferUpdate::fromJson(const Json& message)
{
    LobbyFields f(message);
    OfferUpdate u;
    // The default differs from the 0 of an offer, so an update without an oid does not match an
    // offer without one.
    u.oid = f.integerOr("oid", -1);
    u.conds = f.objectOrEmpty("conds");
    // An update without this count means no extensions left, whereas an offer without it starts
    // with 1.
    u.extendLeft = f.numberOr("extend_left", 0);
    u.confirmReset = f.flag("confirm_reset");
    if (f.broken())
        return std::nullopt;
    return u;
}

std::optional<OfferExtended> OfferExtended::fromJson(const Json& message)
{
    LobbyFields f(message);
    OfferExtended e;
    e.oid = f.integerOr("oid", -1);
    e.seconds = f.numberOr("seconds", 0);
    e.left = f.numberOr("left", 0);
    if (f.broken())
        return std::nullopt;
    return e;
}
