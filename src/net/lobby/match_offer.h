#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <memory>
#include <optional>

// The server proposes a pairing ("match_offer"), which both sides confirm in time.
// conds and limits are JSON objects, never null (an empty object when not sent).
struct MatchOffer {
    qint64 oid = 0;
    qint64 game = 0;
    qint64 yourColor = 0;
    QString opponent;  // the opponent's user id
    qint64 size = 9;
    double komi = 6;
    qint64 handicap = 0;
    QString timeMethod = QStringLiteral("mochi");
    bool infoHidden = false;
    QString opponentName;
    QString opponentRankLabel;
    bool adjustableHandicap = false;
    bool allEven = false;
    std::shared_ptr<const Json> conds;
    std::shared_ptr<const Json> limits;
    bool canAdjust = true;
    bool canExtend = true;
    qint64 extendLeft = 1;
    qint64 confirmSec = 60;
    bool handiDownOk = false;
    qint64 handiDownMin = 1;
    qint64 handiDownMax = 3;
    bool hideExtras = false;
    qint64 opponentKlass = 0;
    std::optional<qint64> opponentKaikyu;  // -1 when sent but unreadable
    bool opponentKaikyuP = false;

    // None when a number field holds another kind.
    static std::optional<MatchOffer> fromJson(const Json& message);

    // opponent_klass + 1 when no rank number came, "－" for an unreadable or negative
    // one, else the number with the professional mark.
    QString opponentKaikyuText() const;
};

// The other side changed the offer ("offer_update").
struct OfferUpdate {
    qint64 oid = -1;
    std::shared_ptr<const Json> conds;  // the whole new conditions
    qint64 extendLeft = 0;
    bool confirmReset = false;  // the confirmation time starts again

    static std::optional<OfferUpdate> fromJson(const Json& message);
};

// One side extended the confirmation time ("offer_extended").
struct OfferExtended {
    qint64 oid = -1;
    qint64 seconds = 0;  // added
    qint64 left = 0;     // extensions left

    static std::optional<OfferExtended> fromJson(const Json& message);
};
