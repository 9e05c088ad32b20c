/*
 * Reads the server's description of one correspondence game into a MailSnapshot, or into none when
 * the reply is not whole. The strict reads share one flag, readable, that goes by reference down
 * to the history and time checks: a failure turns it false and reading carries on, while lenient
 * reads fall back to a default. The flag decides the result once, after the last read, so a new
 * strict read has to come before that point.
 */
#include "net/mail/mail_snapshot.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"
#include "util/text/code_points.h"

namespace {

// A number the move needs; a missing one or one of another kind spoils the history.
int snapNumber(const StateFields& fields, const char* key, bool& readable)
{
    const Json* value = fields.value(key);
    const std::optional<int> n = value ? StateFields::truncatedInt(*value) : std::nullopt;
    if (!n)
        readable = false;
    // The 0 only fills the move: by now the flag is false, so a snapshot holding it is not handed
    // out.
    return n.value_or(0);
}

// A reply without a history gives an empty list and stays readable.
QList<SgfMove> snapHistory(const StateFields& s, bool& readable)
{
    QList<SgfMove> history;
    const Json* list = s.value("history");
    if (!list)
        return history;
    // The length is checked before the reserve, so an oversized list costs no memory here.
    if (!list->is_array() || list->size() > std::size_t(mail_bounds::kMaxMoves)) {
        readable = false;
        return history;
    }
    history.reserve(qsizetype(list->size()));
    for (const Json& entry : *list) {
        // An entry that is no object is skipped without spoiling the reply, so the list can come
        // out shorter than the one sent.
        if (!entry.is_object())
            continue;
        const StateFields e(entry, readable);
        SgfMove move;
        // A pass has no point: x and y keep SgfMove's own defaults, and a missing colour is let
        // through as 0.
        if (e.flag("pass")) {
            move.color = e.lenientInt("color", 0);
        } else {
            move.color = snapNumber(e, "color", readable);
            move.x = snapNumber(e, "x", readable);
            move.y = snapNumber(e, "y", readable);
        }
        history.append(move);
    }
    return history;
}

// "time": an object of integers, read only to make sure the reply is whole.
void snapCheckTime(const StateFields& s, bool& readable)
{
    const Json* time = mail_fields::required(s, "time", readable);
    if (!time)
        return;
    // Iterating an object gives its values: 30 passes, while 30.5 or "30" spoils the reply.
    for (const Json& value : *time)
        if (!value.is_number_integer())
            readable = false;
}

}  // namespace

// The flag is local and not handed back, so a side without a readable number gets 0 there and does
// not spoil the snapshot.
MailClockSide MailClockSide::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    return {s.lenientInt("main", 0), s.lenientInt("periods", 0)};
}

std::optional<MailSnapshot> MailSnapshot::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    MailSnapshot snap;
    snap.size = s.lenientInt("size", 0);
    const Json* komi = s.value("komi");
    if (komi && komi->is_number()) {
        snap.komi = *StateFields::truncatedInt(*komi);
        snap.komiExact = *komi;
    } else {
        readable = false;
    }
    snap.turn = s.lenientInt("turn", 0);
    // Read as an optional first, so that a stated 0 can be told from a missing count through
    // movesGiven.
    const std::optional<int> moves = s.lenientIntOrNone("moves");
    snap.moves = moves.value_or(0);
    snap.movesGiven = moves.has_value();
    const std::optional<QList<int>> board = mail_fields::intList(s, "board", mail_bounds::kMaxPoints, readable);
    if (board)
        snap.board = *board;
    else
        readable = false;
    const std::optional<QString> status = s.strictText("status");
    if (status)
        snap.status = code_points::cut(*status, mail_bounds::kMaxWordChars);
    else
        readable = false;
    snap.result = s.objectOrNone("result");
    // The result is dropped on purpose: the call is there for the flag, as the lenient reads below
    // would take missing captures for 0 and 0.
    mail_fields::required(s, "captures", readable);
    const StateFields captures = s.in("captures");
    // The keys are the colour numbers of the board: "1" black, "2" white.
    snap.capturesBlack = captures.lenientInt("1", 0);
    snap.capturesWhite = captures.lenientInt("2", 0);
    mail_fields::required(s, "clock", readable);
    const StateFields clock = s.in("clock");
    if (const Json* black = mail_fields::required(clock, "black", readable))
        snap.clockBlack = MailClockSide::fromJson(*black);
    if (const Json* white = mail_fields::required(clock, "white", readable))
        snap.clockWhite = MailClockSide::fromJson(*white);
    snap.considerSec = clock.lenientInt("consider_sec", 0);
    // An empty word leaves the default "mochi" in place.
    if (const QString method = mail_fields::word(clock, "time_method"); !method.isEmpty())
        snap.timeMethod = method;
    // Needs considerSec to be read already: with consider_sec 60 and no extra_sec, both become 60.
    snap.extraSec = clock.lenientIntOrNone("extra_sec").value_or(snap.considerSec);
    snap.thinkNumber = clock.lenientInt("think_number", 0);
    snap.awaitingStart = s.flag("awaiting_start");
    snap.stopPassBy = s.lenientIntOrNone("stop_pass_by");
    // An endgame that is absent or no object means none; an object that MailEndgame cannot read
    // spoils the reply.
    if (const Json* endgame = s.value("endgame"); endgame && endgame->is_object()) {
        snap.endgame = MailEndgame::fromJson(*endgame);
        if (!snap.endgame)
            readable = false;
    }
    snap.passStreak = s.lenientInt("pass_streak", 0);
    snap.unlimited = s.flag("unlimited");
    snap.egMailPending = s.lenientIntOrNone("eg_mail_pending");
    snap.egRemaining = s.lenientIntOrNone("eg_remaining");
    snap.repeatCount = mail_fields::wholeOr(s.in("repeat"), "count", 0);
    snap.ko = mail_fields::wholeOr(s, "ko", -1);
    const StateFields lineDrop = s.in("line_drop");
    snap.lineDropBlack = lineDrop.lenientIntOrNone("black");
    snap.lineDropWhite = lineDrop.lenientIntOrNone("white");
    snap.lineDropLimit = lineDrop.lenientIntOrNone("limit");
    snap.egReopenIntent = s.lenientIntOrNone("eg_reopen_intent");
    snap.history = snapHistory(s, readable);
    // Tells a game with an empty record from a reply without one, as history is empty in both. A
    // value that is no array has already turned the flag false.
    snap.historyGiven = s.value("history") != nullptr;
    snap.mainTimeAgreed = clock.lenientIntOrNone("main_time_agreed");
    snap.periodsAgreed = clock.lenientIntOrNone("periods_agreed");
    // Read and not kept: they only have to be what the server promises.
    snapCheckTime(s, readable);
    s.strictBool("clock_running");
    if (!readable)
        return std::nullopt;
    return snap;
}
