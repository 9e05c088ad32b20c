/*
 * Reads the endgame part of a game state from JSON into one flat record. A root reader and the
 * nested readers taken from it fetch the keys; a strictly read key of the wrong kind leaves no
 * snapshot at all, while the other reads fall back to defaults. Values that need more than a plain
 * field read (the dame count, the window key, the three-set figures, the solo order) go through
 * small helpers that cope with a missing value.
 */
#include "net/game/endgame_snapshot.h"

#include "net/game/state_fields.h"
#include "util/text/dame_left_348.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

int egDameLeftOf(const Json* value)
{
    return value ? dame_left_348::egDameLeft348(*value) : 0;
}

// Joins the text forms of the entries with slashes, so entries a, b and c give a/b/c. A missing
// value, or one that is no array, gives an empty key.
QString windowKeyOf(const Json* value)
{
    if (!value || !value->is_array())
        return {};
    QStringList parts;
    parts.reserve(qsizetype(value->size()));
    for (const Json& entry : *value)
        parts.append(kvjson::textForm(entry));
    return parts.join(u'/');
}

std::optional<EndFigure> threeSetFigOf(const StateFields& figures, const char* side)
{
    const Json* value = figures.value(side);
    return value ? EndFigure::fromJson(*value) : std::nullopt;
}

}  // namespace

std::optional<EndgameSnapshot> EndgameSnapshot::fromJson(const Json& object)
{
    // The reader is handed this flag and it is tested after the last read, so the fallbacks below
    // may fill a snapshot that is then thrown away.
    bool readable = true;
    const StateFields s(object, readable);
    EndgameSnapshot eg;
    // Falls back to the field's own initial value, so the default step is written in one place,
    // the header.
    eg.egState = s.strictText("eg_state").value_or(eg.egState);
    eg.scene = s.strictText("scene").value_or(QString());
    eg.dead = s.strictIntList("dead").value_or(QList<int>());
    eg.inserted = s.strictIntList("inserted").value_or(QList<int>());
    eg.proposer = s.lenientIntOrNone("proposer");
    eg.proposal = s.strictObject("proposal");
    eg.disagreements = s.lenientInt("disagreements", 0);
    eg.calcPressed = s.strictIntList("calc_pressed").value_or(QList<int>());
    eg.calc = s.strictObject("calc");
    eg.calcBy = s.lenientIntOrNone("calc_by");
    eg.calcCorrect = s.strictBool("calc_correct").value_or(false);
    const StateFields calc = s.in("calc");
    eg.calcBoard = calc.strictIntList("board").value_or(QList<int>());
    eg.calcSeki = calc.strictIntList("seki").value_or(QList<int>());
    eg.calcDead = calc.strictIntList("dead").value_or(QList<int>());
    eg.calcDameLeft = egDameLeftOf(s.value("calc"));
    const StateFields view = s.in("proposal_view");
    eg.proposalBoard = view.strictIntList("board").value_or(QList<int>());
    eg.proposalSeki = view.strictIntList("seki").value_or(QList<int>());
    eg.proposalDead = view.strictIntList("dead").value_or(QList<int>());
    eg.proposalDameLeft = egDameLeftOf(s.value("proposal_view"));
    eg.timeLimit = s.lenientIntOrNone("time_limit");
    eg.canReopen = s.strictBool("can_reopen").value_or(false);
    eg.declined = s.strictIntList("declined").value_or(QList<int>());
    eg.assentRequired = s.strictBool("assent_required").value_or(false);
    eg.assented = s.strictBool("assented").value_or(false);
    eg.endIfIdle = s.objectOrNone("end_if_idle");
    eg.correcting = s.strictBool("correcting").value_or(false);
    eg.windowKey = windowKeyOf(s.value("window_key"));
    const StateFields threeSet = s.in("three_set");
    // Kept optional, unlike the lists above, so that a list not given differs from an empty one.
    eg.threeSetBlack = threeSet.strictIntList("black");
    eg.threeSetWhite = threeSet.strictIntList("white");
    const StateFields figures = s.in("three_set_figs");
    eg.threeSetFigBlack = threeSetFigOf(figures, "black");
    eg.threeSetFigWhite = threeSetFigOf(figures, "white");
    // A null value stands in for a missing key; being no array, it gives an empty order.
    eg.soloOrder = egSoloOrderOf332(s.value("solo_order") ? *s.value("solo_order") : Json());
    if (!readable)
        return std::nullopt;
    return eg;
}

// Entries with other spellings and repeated colours are passed over: "white", "B", "W" gives 2, 1,
// while "black", "1" yields a single colour and so an empty list.
QList<int> EndgameSnapshot::egSoloOrderOf332(const Json& value)
{
    if (!value.is_array())
        return {};
    QList<int> order;
    for (const Json& entry : value) {
        const QString side = kvjson::textForm(entry);
        int colour = 0;
        if (side == u"black"_s || side == u"B"_s || side == u"1"_s)
            colour = 1;
        else if (side == u"white"_s || side == u"W"_s || side == u"2"_s)
            colour = 2;
        if (colour != 0 && !order.contains(colour))
            order.append(colour);
    }
    return order.size() == 2 ? order : QList<int>();
}
