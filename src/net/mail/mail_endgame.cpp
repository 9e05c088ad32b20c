/*
 * Builds the endgame record from a snapshot's JSON, giving none when a part of it is unreadable. A
 * single `readable` flag is handed to the StateFields reader and to each egPoints call, and is
 * tested once after the last read, so a partly read record never leaves fromJson. The nested maps
 * are reached through further StateFields taken from the first.
 */
#include "net/mail/mail_endgame.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"
#include "util/text/code_points.h"
#include "util/text/dame_left_348.h"

#include <QStringList>

namespace {

// When intList yields nothing the list is empty, so `readable`, passed on by reference, is what
// carries a failure to fromJson.
QList<int> egPoints(const StateFields& fields, const char* key, bool& readable)
{
    return mail_fields::intList(fields, key, mail_bounds::kMaxPoints, readable).value_or(QList<int>());
}

int egDameLeft(const StateFields& fields, const char* key)
{
    const Json* value = fields.value(key);
    return value ? dame_left_348::egDameLeft348(*value) : 0;
}

// The step's identity: the list's entries as text joined by "/"; a step has a few parts.
QString egWindowKey(const StateFields& fields)
{
    // A key that is missing or no list gives an empty text. Both the number of parts and the
    // length of each are capped, so the key stays short whatever arrives.
    const Json* value = fields.value("window_key");
    if (!value || !value->is_array())
        return {};
    QStringList parts;
    for (std::size_t i = 0; i < value->size() && i < std::size_t(mail_bounds::kMaxKeyParts); ++i)
        parts.append(code_points::cut(kvjson::textForm((*value)[i]), mail_bounds::kMaxWordChars));
    return parts.join(u'/');
}

// EndFigure::fromJson is not given the flag: a figure it cannot parse is left out, and the rest of
// the record stands.
std::optional<EndFigure> egFigure(const StateFields& figures, const char* side)
{
    const Json* value = figures.value(side);
    return value ? EndFigure::fromJson(*value) : std::nullopt;
}

}  // namespace

std::optional<MailEndgame> MailEndgame::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    MailEndgame eg;
    eg.egState = mail_fields::word(s, "eg_state");
    eg.scene = mail_fields::word(s, "scene");
    eg.dead = egPoints(s, "dead", readable);
    eg.inserted = egPoints(s, "inserted", readable);
    eg.proposer = s.lenientIntOrNone("proposer");
    eg.proposal = s.objectOrNone("proposal");
    eg.disagreements = s.lenientInt("disagreements", 0);
    eg.canReopen = s.flag("can_reopen");
    // egPoints serves for any list of whole numbers; the entries here, as in "declined", are
    // colours and not board points.
    eg.calcPressed = egPoints(s, "calc_pressed", readable);
    eg.calc = s.objectOrNone("calc");
    eg.calcBy = s.lenientIntOrNone("calc_by");
    eg.calcCorrect = s.flag("calc_correct");
    const StateFields calc = s.in("calc");
    eg.calcBoard = egPoints(calc, "board", readable);
    eg.calcSeki = egPoints(calc, "seki", readable);
    eg.calcDead = egPoints(calc, "dead", readable);
    // Takes `s` rather than `calc`, because egDameLeft looks up the key itself and passes on the
    // whole map.
    eg.calcDameLeft = egDameLeft(s, "calc");
    const StateFields view = s.in("proposal_view");
    eg.proposalBoard = egPoints(view, "board", readable);
    eg.proposalSeki = egPoints(view, "seki", readable);
    eg.proposalDead = egPoints(view, "dead", readable);
    eg.proposalDameLeft = egDameLeft(s, "proposal_view");
    eg.assentRequired = s.flag("assent_required");
    eg.assented = s.flag("assented");
    eg.everConfirmed = s.flag("ever_confirmed");
    eg.endIfIdle = s.objectOrNone("end_if_idle");
    eg.declined = egPoints(s, "declined", readable);
    eg.correcting = s.flag("correcting");
    eg.windowKey = egWindowKey(s);
    const StateFields figures = s.in("three_set_figs");
    eg.figBlack = egFigure(figures, "black");
    eg.figWhite = egFigure(figures, "white");
    if (!readable)
        return std::nullopt;
    return eg;
}
