#pragma once

#include "util/json/json.h"

#include <QHash>

// What a test changes in the lesson service's answers beyond its records: how late the
// home shows a card registered on the lobby's card page, and keys that replace those of
// a member's home or of a reservation's move targets (empty fee lists, no cancel reasons,
// a service that offers cancelling with or without its text).
class LessonScript {
public:
    // After the card is registered, the home still shows none for this many reads.
    void setCardLag(int homeReads) { _cardLag = homeReads; }
    // Keys of `keys` replace those of the member's home answer.
    void patchHome(qint64 memberId, const Json& keys) { _home.insert(memberId, keys); }
    // Keys of `keys` replace those of the reservation's move-target answer.
    void patchMoveTargets(qint64 reserveId, const Json& keys) { _move.insert(reserveId, keys); }

    // For the service: whether one home read shows the card, counting the reads since it
    // was registered.
    bool cardShown(qint64 memberId, bool registered);
    void applyHome(qint64 memberId, Json& reply) const;
    void applyMoveTargets(qint64 reserveId, Json& reply) const;

private:
    static void apply(const Json& keys, Json& reply);

    int _cardLag = 0;
    QHash<qint64, int> _readsSinceCard;
    QHash<qint64, Json> _home;
    QHash<qint64, Json> _move;
};
