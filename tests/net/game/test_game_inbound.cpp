/*
 * Checks that reading a game message in one pass gives the dispatcher the same as parsing the
 * whole tree and building the state from it. Both readings are rendered to bytes by the same
 * helpers, so a test compares two texts, not two object graphs. The messages come from a seeded
 * random writer and from hand-written rows. Where a SeenUpdate is passed along, it carries what
 * one reading saw into the next, so the order of the frames matters there. Each message is
 * rendered before its state is taken, because taking the state may empty that part of the message.
 */
#include "net/game/game_bounds.h"
#include "net/game/game_inbound.h"
#include "net/game/realtime_client.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/json/json_shallow.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both readers get the same depth, so they have to give up at the same nesting. The rows at the
// end of frames_data sit on this edge: the message and its state are two levels, so 62 nested
// lists make 64 and still stream, while 63 make 65 and do not.
constexpr int kInboundDepth = 64;

// Every field of a state record as JSON, so that two records compare by their text.
std::string inboundText(const QString& text)
{
    return kvjson::fromQString(text);
}

Json inboundInts(const QList<int>& list)
{
    // Starting from an array and not from a default Json keeps an empty list as [], where a
    // default value would print as null.
    Json out = Json::array();
    for (int v : list)
        out.push_back(v);
    return out;
}

template <class T>
Json inboundOptional(const std::optional<T>& v)
{
    if (!v)
        return "<none>";
    // The branches have to be constexpr: with a plain if, the last one would be compiled for
    // QString and QList<int> as well and would need a direct conversion for them.
    if constexpr (std::is_same_v<T, QString>)
        return inboundText(*v);
    else if constexpr (std::is_same_v<T, QList<int>>)
        return inboundInts(*v);
    else
        return Json(*v);
}

Json inboundPlayer(const PlayerInfo& p)
{
    // Records become lists by position, without keys. Json::array says outright that the braces
    // mean a list; a bare brace list can turn into an object when each entry is a pair that begins
    // with a text.
    return Json::array({inboundText(p.name), p.rank, inboundText(p.rankLabel)});
}

// Overload for the two seats, which may be empty. Observers are held as plain PlayerInfo values
// and go straight to the other one.
Json inboundPlayer(const std::optional<PlayerInfo>& p)
{
    return p ? inboundPlayer(*p) : Json("<none>");
}

Json inboundPresence(const std::optional<PresenceInfo>& p)
{
    if (!p)
        return "<none>";
    // lateMain is the one member here that can be absent by itself while the presence record
    // exists, so it alone goes through inboundOptional.
    return Json::array({p->disconnected, p->discRemaining, p->notArrived, inboundOptional(p->lateMain), p->lateMult,
                        p->lateWait});
}

Json inboundFigure(const std::optional<EndFigure>& f)
{
    if (!f)
        return "<none>";
    return Json::array({inboundInts(f->board), inboundInts(f->dead), inboundInts(f->inserted),
                        inboundOptional(f->winner), f->margin});
}

// Both readings pass through this one list, so a field left out of it is simply not compared. A
// new field of EndgameSnapshot has to be added here, or the tests stay green when the readers
// disagree about it.
Json inboundEndgame(const std::optional<EndgameSnapshot>& e)
{
    if (!e)
        return "<none>";
    return Json::array({inboundText(e->egState),
                        inboundText(e->scene),
                        inboundInts(e->dead),
                        inboundInts(e->inserted),
                        inboundOptional(e->proposer),
                        inboundOptional(e->proposal),
                        e->disagreements,
                        inboundInts(e->calcPressed),
                        inboundOptional(e->calc),
                        inboundOptional(e->calcBy),
                        e->calcCorrect,
                        inboundInts(e->calcBoard),
                        inboundInts(e->calcSeki),
                        inboundInts(e->calcDead),
                        e->calcDameLeft,
                        inboundInts(e->proposalBoard),
                        inboundInts(e->proposalSeki),
                        inboundInts(e->proposalDead),
                        e->proposalDameLeft,
                        inboundOptional(e->timeLimit),
                        e->canReopen,
                        inboundInts(e->declined),
                        e->assentRequired,
                        e->assented,
                        inboundOptional(e->endIfIdle),
                        e->correcting,
                        inboundText(e->windowKey),
                        inboundOptional(e->threeSetBlack),
                        inboundOptional(e->threeSetWhite),
                        inboundFigure(e->threeSetFigBlack),
                        inboundFigure(e->threeSetFigWhite),
                        inboundInts(e->soloOrder)});
}

// Gives one text for the whole record. A state that could not be read becomes "<unreadable>", and
// sameAsTheWholeTree looks for exactly that ending when it counts readable states, so the two
// places must change together.
QByteArray describedState(const std::optional<GameState>& state)
{
    if (!state)
        return "<unreadable>";
    const GameState& g = *state;
    Json observers = Json::array();
    for (const PlayerInfo& p : g.observers)
        observers.push_back(inboundPlayer(p));
    Json archive = Json::array();
    // The moves are fetched through toList(), so two archives compare by the moves they yield,
    // however each of them stores its entries.
    for (const Json& move : g.archiveMoves.toList())
        archive.push_back(move);
    // As in inboundEndgame, a field missing from this list goes uncompared. The last three entries
    // are answers computed by the record's own methods, so a reading that stored the right fields
    // but upset what those methods rely on would show here too.
    const Json fields = Json::array({inboundInts(g.board),
                                     g.size,
                                     g.turn,
                                     inboundText(g.status),
                                     g.capBlack,
                                     g.capWhite,
                                     inboundOptional(g.result),
                                     inboundEndgame(g.endgame),
                                     Json::array({g.blackMain, g.whiteMain, g.blackPeriods, g.whitePeriods, g.periodSec,
                                                  g.extraSec, g.blackUnlimited, g.whiteUnlimited}),
                                     g.moveNo,
                                     g.komi,
                                     g.handicap,
                                     inboundText(g.timeMethod),
                                     inboundOptional(g.room),
                                     inboundOptional(g.conds),
                                     inboundPlayer(g.blackPlayer),
                                     inboundPlayer(g.whitePlayer),
                                     inboundPresence(g.blackPresence),
                                     inboundPresence(g.whitePresence),
                                     observers,
                                     inboundInts(g.startPressed),
                                     inboundOptional(g.startRemain),
                                     inboundOptional(g.setupRemain),
                                     g.repeatCount,
                                     inboundOptional(g.noResultOffer),
                                     g.hasLate,
                                     inboundOptional(g.lateStartRemain),
                                     g.lateWaiting,
                                     inboundOptional(g.startEnabled),
                                     inboundOptional(g.startWhy),
                                     inboundOptional(g.startGraceRemain),
                                     inboundOptional(g.eventTitle),
                                     archive,
                                     g.isRelay,
                                     g.relayPaused,
                                     inboundOptional(g.relayTurnElapsed),
                                     g.relayRec,
                                     g.relayPeriodsMax,
                                     inboundInts(g.relayActors),
                                     inboundOptional(g.relayRecPending),
                                     g.relayRecChecking,
                                     g.relayReopens,
                                     inboundOptional(g.relayBlackMainMs),
                                     inboundOptional(g.relayWhiteMainMs),
                                     inboundOptional(g.relayPausedMs),
                                     g.relayStopUndo,
                                     inboundOptional(g.relayLastPass),
                                     g.isNhk(),
                                     inboundOptional(g.lessonPro()),
                                     inboundOptional(g.reviewStance())});
    return kvjson::dumpBytes(fields);
}

// What the dispatcher takes from a message: whether it is dropped, its members without
// the state, the move events with and without move sync, the no-show report and the
// state's record.
QByteArray dispatcherView(Json& message, const std::function<std::optional<GameState>()>& takeState)
{
    // A text that failed to parse and one whose top level is no object come out the same. Nothing
    // after this point has to cope with a message without members.
    if (message.is_discarded() || !message.is_object())
        return "<dropped>";
    // The state is taken out of a copy, since the readers may leave different things under that
    // key; it is compared through its record at the end instead. The original stays whole because
    // the move events and the no-show report below are still read from it.
    Json others = message;
    others.erase("state");
    QByteArray view = kvjson::dumpBytes(others);
    for (const bool sync : {false, true})
        for (const Json& event : RealtimeClient::realtimeMoveEvents(message, sync))
            view += "\nmove " + kvjson::dumpBytes(event);
    view += RealtimeClient::kvNoShowBothOf332(message) ? "\nnoshow both" : "";
    // takeState comes last on purpose. In wholeTreeView it moves the state out of the message, so
    // anything reading the message after this call could find that member hollowed out. Having the
    // state at the end also lets callers recognise an unreadable one by the ending of the view.
    return view + "\nstate " + describedState(takeState());
}

// The link reads frames as its socket hands them over, in UTF-16; the whole tree is read
// from their UTF-8.
QByteArray wholeTreeView(const QByteArray& text)
{
    // The trip through QString puts replacement characters where the bytes are not valid UTF-8,
    // just as the conversion in onePassView does, so both readers start from the same characters.
    const QByteArray utf8 = QString::fromUtf8(text).toUtf8();
    Json message = kvjson::parseShallow(QByteArrayView(utf8), kInboundDepth);
    return dispatcherView(message, [&]() -> std::optional<GameState> {
        const auto state = message.find("state");
        // A message without a state, or with one that is no object, yields no record here, which
        // the view shows as "<unreadable>". The one-pass reader has to answer nullopt in the same
        // cases.
        if (state == message.end() || !state->is_object())
            return std::nullopt;
        // Moving spares a copy of the tree but leaves the message's own state member in a
        // moved-from condition, so this callback is good for a single call.
        return GameState::fromJson(std::move(*state));
    });
}

QByteArray onePassView(const QByteArray& text, bool* streamed = nullptr)
{
    // The object stays alive as a named local because dispatcherView reads its message first and
    // asks it for the state afterwards.
    GameInbound inbound = GameInbound::read(QString::fromUtf8(text), kInboundDepth);
    if (streamed)
        *streamed = inbound.stateStreamed();
    return dispatcherView(inbound.message, [&] { return inbound.takeState(); });
}

// The text of an archive of `count` moves; the move at `changed` goes elsewhere, and
// `separator` stands between entries.
QByteArray archiveText(int count, int changed = -1, const QByteArray& separator = ",")
{
    QByteArray text = "[";
    // A move follows from its index alone: move 5 is "W" at 35 % 19 = 16 and 15 % 19 = 15. So
    // archiveText(5) without its closing bracket is the beginning of archiveText(6), the way an
    // archive grows by one move between two updates.
    for (int i = 0; i < count; ++i) {
        const int x = i == changed ? 18 - (i * 7) % 19 : (i * 7) % 19;
        text += (i ? separator : QByteArray()) + "[\"" + (i % 2 ? "W" : "B") + "\"," + QByteArray::number(x) + ","
            + QByteArray::number((i * 3) % 19) + "]";
    }
    return text + "]";
}

// Random texts of game messages, written member by member so that a key may come twice
// and the type may come before or after the state.
class InboundWriter {
public:
    // The seed fixes the sequence, so a failing message turns up again in the next run. Some calls
    // draw twice among their arguments, and compilers may evaluate those in different orders, so
    // another compiler can get other messages from the same seed.
    explicit InboundWriter(quint32 seed) : _rng(seed) {}

    QByteArray message()
    {
        // Repeated entries weigh the draw: five of the eight are "update" or "joined", the two
        // types that frames_data expects to be read in one pass. The remaining three keep messages
        // of other types in the mix.
        static const char* const types[] = {"update", "update", "update", "joined", "joined", "chat", "ai_live", "hold"};
        std::vector<std::pair<std::string, QByteArray>> members;
        const char* type = types[_rng.bounded(int(std::size(types)))];
        members.emplace_back("event", pick({"\"move\"", "\"pass\"", "\"noshow\"", "\"arbitration\"", "5", "null"}));
        members.emplace_back("by", pick({"1", "2", "\"1\"", "2.0", "18446744073709551615", "null"}));
        if (chance(2))
            members.emplace_back("detail", chance(3) ? pick({"[1,{\"event\":\"noshow\",\"both\":true}]", "7"})
                                                    : object({{"x", scalar()}, {"y", scalar()}, {"event", scalar()},
                                                              {"both", pick({"true", "false"})}}));
        if (chance(4))
            members.emplace_back("moves_since", movesSince());
        if (chance(5))
            members.emplace_back("honpu", chance(3) ? scalar() : object({{"moves", archive()}, {"size", scalar()}}));
        if (chance(4))
            members.emplace_back("both", pick({"true", "1"}));
        // The state is appended last here, and the choice of a place for the type relies on that.
        members.emplace_back("state", chance(12) ? anyValue(2) : state());
        // The type before the state mostly, after it at times, or twice.
        const auto at = chance(5) ? members.end() : members.begin() + _rng.bounded(int(members.size()));
        // An index drawn below the current size is at most that of the state, so inserting there
        // puts the type somewhere ahead of it. With end() the type lands behind the state, where a
        // single pass meets it too late.
        members.insert(at, {"type", "\"" + QByteArray(type) + "\""});
        // Key and value are drawn apart from each other, so besides a second type or a second
        // state this also yields a type that is an object and a state that is a text.
        if (chance(20))
            members.emplace_back(chance(2) ? "type" : "state", chance(2) ? "\"update\"" : state());
        // States keep their places while the members around them may trade theirs, so a type can
        // still cross from one side of the state to the other.
        shuffleSome(members, "state");
        return spaced(write(members));
    }

private:
    // bounded(n) gives 0 to n - 1, so chance(4) is true about once in four draws and chance(1)
    // each time.
    bool chance(int oneIn) { return _rng.bounded(oneIn) == 0; }

    // The entries are JSON source, quotes included: "1" is the number and "\"1\"" the text. An
    // entry without its quotes would break the whole message, not just the member.
    QByteArray pick(std::initializer_list<const char*> texts)
    {
        return QByteArray(texts.begin()[_rng.bounded(int(texts.size()))]);
    }

    // Every kind a lenient or strict reader meets: integers at the 64-bit edges, reals,
    // numeric and other texts, truth values, null.
    QByteArray scalar()
    {
        // Beyond 64 bits the text is left to the library's reading, so these stay rare.
        if (chance(400))
            return pick({"18446744073709551616", "-9223372036854775809", "1e-400"});
        return pick({"0", "1", "2", "3", "19", "-7", "42", "300", "9223372036854775807", "-9223372036854775808",
                     "18446744073709551615", "9223372036854775808", "2.9", "-0.0", "6.5",
                     "5.0", "1e300", "1E2", "\"13\"", "\" 42 \"", "\"6.5\"", "\"0x10\"", "\"x\"", "\"\"", "\"nhk\"",
                     "\"mochi\"", "\"black\"", "\"W\"", "\"B\"", "\"2\"", "\"\\u540d\\u4eba\"", "\"名人戦\"", "true",
                     "false", "null"});
    }

    // Values of the kinds that strict keys take (null counts as absent), now and then
    // another kind, which makes the whole state unreadable.
    QByteArray strict(const std::function<QByteArray()>& good) { return chance(60) ? anyValue(1) : good(); }
    // The pool holds numbers such as 1e300 that no integer type can take, so conversions have to
    // agree at their limits too. A state draws many strict values, so even one misfit in 60 spoils
    // a fair share of states; a higher rate would eat into the count of readable ones that
    // sameAsTheWholeTree demands.
    QByteArray number()
    {
        return strict([this] { return pick({"0", "30", "-4", "2.5", "120.9", "1e300", "9223372036854775808", "null"}); });
    }
    QByteArray text() { return strict([this] { return pick({"\"playing\"", "\"待機中\"", "\"\"", "null"}); }); }
    QByteArray truth() { return strict([this] { return pick({"true", "false", "null"}); }); }

    QByteArray anyValue(int depth)
    {
        // Ends the recursion: each level passes on depth - 1, so a value nests at most as many
        // containers as the depth it was asked for. Half of the draws stop early with a scalar.
        if (depth <= 0 || chance(2))
            return scalar();
        if (chance(2)) {
            std::vector<QByteArray> entries;
            // The upper end of bounded(0, 4) is excluded, so this gives zero to three entries, and
            // empty containers come up regularly.
            for (int n = _rng.bounded(0, 4); n > 0; --n)
                entries.push_back(anyValue(depth - 1));
            return list(entries);
        }
        // Several of these keys also mean something elsewhere in a state. A reader that matched a
        // key at the wrong level would pick up a value from here and differ from the whole tree.
        // Keys are drawn with repetition, so one object may hold the same key twice.
        static const char* const keys[] = {"a", "winner", "board", "time_method", "lesson_pro", "review_stance", "x"};
        std::vector<std::pair<std::string, QByteArray>> members;
        for (int n = _rng.bounded(0, 4); n > 0; --n)
            members.emplace_back(keys[_rng.bounded(int(std::size(keys)))], anyValue(depth - 1));
        return write(members);
    }

    // An object with some of the given members, in random order, a key now and then twice.
    QByteArray object(std::vector<std::pair<std::string, QByteArray>> members)
    {
        // The caller has already written every value, so a dropped member has used up its random
        // numbers all the same. Each member stays in about two cases out of three.
        std::vector<std::pair<std::string, QByteArray>> chosen;
        for (auto& member : members)
            if (!chance(3))
                chosen.push_back(std::move(member));
        // Repeats the key of a member already chosen with a fresh scalar, so that the readers have
        // to agree on which of the two counts. The empty check matters because there would be no
        // key to repeat.
        if (!chosen.empty() && chance(10))
            chosen.push_back({chosen[size_t(_rng.bounded(int(chosen.size())))].first, scalar()});
        shuffleSome(chosen, "");
        return write(chosen);
    }

    // A value meant to be an object of that shape, or now and then something else.
    QByteArray shaped(const std::function<QByteArray()>& shape) { return chance(8) ? anyValue(1) : shape(); }

    // Plain entries are 0, 1 or 2. With `wild` set, about one in 60 is a scalar of any kind
    // instead, so most lists stay usable and a few carry a single odd entry somewhere in the
    // middle.
    QByteArray ints(int n, bool wild)
    {
        std::vector<QByteArray> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back(wild && chance(60) ? scalar() : QByteArray::number(_rng.bounded(0, 3)));
        return list(entries);
    }

    QByteArray player()
    {
        // "extra" is not among the fields that inboundPlayer renders. It gives the readers a
        // value, at times a nested one, that they have to get past without losing their place.
        return shaped([this] {
            return object({{"name", chance(6) ? anyValue(1) : scalar()}, {"rank", scalar()}, {"rank_label", scalar()},
                           {"extra", anyValue(1)}});
        });
    }

    QByteArray archive()
    {
        std::vector<QByteArray> entries;
        // Draws 0 to 11 entries. The odd ones are values of any kind, of which those that are no
        // lists should be left out of the record, and lists holding just a colour; a few regular
        // moves have a nested value as their last entry.
        for (int n = _rng.bounded(0, 12); n > 0; --n) {
            if (chance(10))
                entries.push_back(anyValue(2));
            else if (chance(10))
                entries.push_back(list({"\"W\""}));
            else
                entries.push_back(list({pick({"\"B\"", "\"W\"", "\"w\"", "2"}), QByteArray::number(_rng.bounded(19)),
                                        chance(15) ? anyValue(2) : QByteArray::number(_rng.bounded(19))}));
        }
        return list(entries);
    }

    QByteArray movesSince()
    {
        std::vector<QByteArray> entries;
        for (int n = _rng.bounded(0, 4); n > 0; --n)
            entries.push_back(chance(5) ? scalar()
                                        : object({{"color", scalar()}, {"x", scalar()}, {"y", scalar()},
                                                  {"pass", pick({"true", "false"})}, {"no", scalar()}}));
        return list(entries);
    }

    QByteArray endgame()
    {
        // Strict applies to the list as a whole and `wild` to its entries, so a list can be wrong
        // either by its kind or by one element.
        const auto intList = [this] { return strict([this] { return ints(_rng.bounded(0, 4), true); }); };
        const auto view = [&] {
            return shaped([&] {
                return object({{"board", intList()}, {"seki", intList()}, {"dead", intList()},
                               {"dame_left", scalar()}, {"winner", scalar()}});
            });
        };
        // The keys follow the fields that inboundEndgame renders. object() then drops about a
        // third of them, so over many messages each field is met both present and absent.
        return object({{"eg_state", text()},
                       {"scene", strict([this] { return pick({"\"共同終局案作成\"", "null"}); })},
                       {"dead", intList()},
                       {"inserted", intList()},
                       {"proposer", scalar()},
                       {"proposal", strict([&] { return object({{"winner", scalar()}}); })},
                       {"disagreements", scalar()},
                       {"calc_pressed", intList()},
                       {"calc", view()},
                       {"calc_by", scalar()},
                       {"calc_correct", truth()},
                       {"proposal_view", view()},
                       {"time_limit", scalar()},
                       {"can_reopen", truth()},
                       {"declined", intList()},
                       {"assent_required", truth()},
                       {"assented", truth()},
                       {"end_if_idle", anyValue(2)},
                       {"correcting", truth()},
                       {"window_key", chance(2) ? list({scalar(), anyValue(1)}) : scalar()},
                       {"three_set", shaped([&] { return object({{"black", intList()}, {"white", intList()}}); })},
                       {"three_set_figs", shaped([&] {
                            // The board is neither strict nor wild here, while the list of dead
                            // points is both. The score is a further object whose two members may
                            // each be missing.
                            const auto figure = [&] {
                                return shaped([&] {
                                    return object({{"board", ints(_rng.bounded(0, 4), false)},
                                                   {"dead", intList()},
                                                   {"score", object({{"winner", scalar()}, {"margin", scalar()}})}});
                                });
                            };
                            return object({{"black", figure()}, {"white", figure()}});
                        })},
                       {"solo_order", list({scalar(), scalar(), scalar()})}});
    }

    QByteArray state()
    {
        // Pairs one value for black with one for white, drawn separately. Either side may be
        // dropped by object(), and the pair as a whole may be replaced by something else through
        // shaped().
        const auto side = [this](const std::function<QByteArray()>& one) {
            return shaped([&] { return object({{"black", one()}, {"white", one()}}); });
        };
        // The braces are evaluated from top to bottom, so moving a line changes which random
        // numbers each later member gets, and with them all the messages that follow.
        std::vector<std::pair<std::string, QByteArray>> members{
            {"board", chance(40) ? anyValue(1) : ints(_rng.bounded(0, 30), chance(4))},
            {"size", scalar()},
            {"turn", scalar()},
            {"status", text()},
            {"cap_black", scalar()},
            {"cap_white", scalar()},
            {"result", strict([&] { return object({{"winner", scalar()}, {"reason", scalar()}}); })},
            {"endgame", shaped([&] { return endgame(); })},
            {"clock", shaped([&] {
                 const auto one = [&] { return shaped([&] { return object({{"main", scalar()}, {"periods", scalar()}}); }); };
                 return object({{"black", one()}, {"white", one()}, {"period_sec", scalar()}, {"extra_sec", scalar()},
                                {"unlimited", side([&] { return scalar(); })}});
             })},
            {"move_no", chance(10) ? anyValue(1) : scalar()},
            {"komi", number()},
            {"handicap", scalar()},
            {"time_method", chance(10) ? anyValue(1) : scalar()},
            {"room", scalar()},
            {"conds", shaped([&] {
                 // These keys sit inside "conds", while "time_method" also stands directly in the
                 // state. The two are drawn separately, so a reading that confused the levels
                 // would give a different record.
                 return object({{"time_method", scalar()}, {"lesson_pro", scalar()}, {"review_stance", scalar()}});
             })},
            {"players", side([&] { return player(); })},
            {"presence", side([&] {
                 return shaped([&] {
                     return object({{"disconnected", scalar()}, {"disc_remaining", number()}, {"not_arrived", scalar()},
                                    {"late_main", number()}, {"late_mult", number()}, {"late_wait", number()}});
                 });
             })},
            {"observers", [&] {
                 // Built in a lambda called on the spot, since the loop needs statements inside
                 // the braces. The players are drawn even when the list is then replaced by
                 // another value.
                 std::vector<QByteArray> entries;
                 for (int n = _rng.bounded(0, 5); n > 0; --n)
                     entries.push_back(player());
                 return chance(10) ? anyValue(1) : list(entries);
             }()},
            {"start", shaped([&] {
                 return object({{"pressed", list({scalar(), scalar()})}, {"remain", number()}, {"enabled", truth()},
                                {"why", text()}, {"grace_remain", number()}});
             })},
            {"setup_remain", number()},
            {"repeat", shaped([&] { return object({{"count", number()}}); })},
            {"no_result_offer", scalar()},
            {"late", shaped([&] { return object({{"start_remain", number()}, {"waiting", scalar()}}); })},
            {"event_title", text()},
            {"archive_moves", chance(10) ? anyValue(1) : archive()},
            {"relay", shaped([&] {
                 return object({{"paused", scalar()},
                                {"turn_elapsed", scalar()},
                                {"rec", scalar()},
                                {"periods_max", scalar()},
                                {"actors", list({scalar(), scalar(), scalar()})},
                                {"rec_pending", anyValue(2)},
                                {"rec_checking", scalar()},
                                {"reopens", scalar()},
                                {"main_ms", side([&] { return scalar(); })},
                                {"paused_ms", scalar()},
                                {"stop_undo", scalar()},
                                {"last_pass", scalar()}});
             })},
            {"unknown", anyValue(2)},
        };
        // Most states are whole and well formed, as the server sends them; the rest
        // drop members, and a few hold a key twice.
        std::vector<std::pair<std::string, QByteArray>> chosen;
        // The board is lost once in 30 states and any other member once in four. Dropping it as
        // often as the rest would cost many readable states: the row "an unreadable state between"
        // further down is a state that lacks just its board.
        for (auto& member : members)
            if (member.first == "board" ? !chance(30) : !chance(4))
                chosen.push_back(std::move(member));
        if (chance(25))
            chosen.push_back({chosen[size_t(_rng.bounded(int(chosen.size())))].first, anyValue(1)});
        shuffleSome(chosen, "");
        return write(chosen);
    }

    void shuffleSome(std::vector<std::pair<std::string, QByteArray>>& members, const char* keep)
    {
        // Leaves the order alone in about two cases out of three, and whenever there is nothing to
        // swap.
        if (members.size() < 2 || !chance(3))
            return;
        for (int n = _rng.bounded(1, 4); n > 0; --n) {
            const size_t a = size_t(_rng.bounded(int(members.size())));
            const size_t b = size_t(_rng.bounded(int(members.size())));
            // A swap is skipped when either side holds the kept key, so such a member keeps its
            // index. The two indices may be equal, and then the swap changes nothing.
            if (members[a].first != keep && members[b].first != keep)
                std::swap(members[a], members[b]);
        }
    }

    static QByteArray list(const std::vector<QByteArray>& entries)
    {
        QByteArray text = "[";
        for (size_t i = 0; i < entries.size(); ++i)
            text += (i ? "," : "") + entries[i];
        return text + ']';
    }

    // Keys go in without escaping, so they must not contain quotes or backslashes; values are
    // already JSON text. A key listed twice is written twice, which a Json object could not
    // express and is why the messages are built as text.
    static QByteArray write(const std::vector<std::pair<std::string, QByteArray>>& members)
    {
        QByteArray text = "{";
        for (size_t i = 0; i < members.size(); ++i)
            text += (i ? ",\"" : "\"") + QByteArray::fromStdString(members[i].first) + "\":" + members[i].second;
        return text + '}';
    }

    // Now and then with spaces and line breaks between the tokens, as a pretty printer
    // writes them.
    QByteArray spaced(QByteArray text)
    {
        // The replacement works on the raw text and would also reach into string values. None of
        // the texts drawn above contains a colon or a comma before a quote, so the values stay as
        // they were.
        if (chance(4))
            text.replace(",\"", ",\n  \"").replace(":", ": ");
        return text;
    }

    // One generator serves all draws, so one more chance() anywhere shifts every message after it.
    QRandomGenerator _rng;
};

}  // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one with the
// same name plus _data, wherever it stands in the class. The class is defined in a .cpp, so the
// .moc include at the end is needed to bring in its meta-object code.
class TestGameInbound : public QObject {
    Q_OBJECT
private slots:
    // Seeded random messages of every kind: the one-pass reading, alone and after the
    // messages before, and the reading of the whole tree give the dispatcher the same
    // message, move events and state record.
    void sameAsTheWholeTree()
    {
        InboundWriter writer(20261214);
        // Declared outside the loop so that it passes from message to message. Whatever a reading
        // leaves in it, even after an odd or unreadable message, must not alter the next one.
        SeenUpdate seen;
        int streamed = 0;
        int readable = 0;
        const int rounds = 4000;
        for (int round = 0; round < rounds; ++round) {
            const QByteArray text = writer.message();
            bool wasStreamed = false;
            const QByteArray onePass = onePassView(text, &wasStreamed);
            GameInbound inTurn = GameInbound::read(QString::fromUtf8(text), kInboundDepth, &seen);
            const QByteArray afterOthers = dispatcherView(inTurn.message, [&] { return inTurn.takeState(); });
            const QByteArray whole = wholeTreeView(text);
            // QCOMPARE leaves the function on the first mismatch, so the message and the three
            // full views have to be printed before it.
            if (onePass != whole || afterOthers != whole)
                qWarning().noquote() << "text:" << text << "\none pass:" << onePass << "\nafter others:" << afterOthers
                                     << "\nwhole:" << whole;
            QCOMPARE(onePass, whole);
            QCOMPARE(afterOthers, whole);
            streamed += wasStreamed ? 1 : 0;
            // The record is the last part of the view, so an unreadable state shows in its ending.
            // Messages that were not streamed are left out even if their state reads.
            readable += wasStreamed && !whole.endsWith("<unreadable>") ? 1 : 0;
        }
        // Many messages take the single pass, and many of their states read.
        QVERIFY2(streamed > rounds / 3, qPrintable(QString::number(streamed)));
        // With 4000 rounds the floors are 1333 streamed messages and 400 with a readable state.
        // Without them a change to the writer could leave hardly anything for the single pass to
        // do, and the comparisons above would still succeed.
        QVERIFY2(readable > rounds / 10, qPrintable(QString::number(readable)));
        qInfo("%d of %d read in one pass, %d of those readable", streamed, rounds, readable);
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("streamed");
        // Fixes the type of both columns, which must match the addColumn calls in order and type.
        const auto row = [](const char* name, const QByteArray& text, bool streamed) {
            QTest::newRow(name) << text << streamed;
        };
        const QByteArray state = R"({"board":[0,1,2],"move_no":7,"archive_moves":[["B",1,2],"x",["W"]]})";
        row("update", R"({"type":"update","event":"pass","by":1,"state":)" + state + "}", true);
        row("joined", R"({"type":"joined","state":)" + state + "}", true);
        // When the state arrives the type is not known yet, so a single pass cannot tell whether
        // it wants the state. In the next row the type is known but a later one replaces it, which
        // comes to light only after the state has been read.
        row("type after the state", R"({"state":)" + state + R"(,"type":"update","event":"pass","by":1})", false);
        row("type again after the state", R"({"type":"update","state":)" + state + R"(,"type":"chat"})", false);
        row("state again", R"({"type":"update","state":)" + state + R"(,"state":{"board":[]}})", false);
        // The counterpart of the rows above: the first state stands under "chat" and is
        // superseded, while the last type and the last state come in the right order, so this one
        // does stream.
        row("state before the type again", R"({"type":"chat","state":{"board":[]},"type":"update","state":)" + state
                                               + "}",
            true);
        row("board twice", R"({"type":"update","state":{"board":[1],"board":[2]}})", false);
        row("board entry beyond 63 bits", R"({"type":"update","state":{"board":[9223372036854775808,0]}})", true);
        row("board entry beyond 64 bits", R"({"type":"update","state":{"board":[18446744073709551616]}})", true);
        row("board entry a real", R"({"type":"update","state":{"board":[1,2.0]}})", true);
        row("board entry a list", R"({"type":"update","state":{"board":[1,[2]]}})", true);
        // Covers spaces around a number, a negative zero, and 2147483648 and -2147483649, each one
        // step outside the 32-bit range. The long digit runs and 1e2 go on to test whether the
        // entries after an unusual one are still read in place.
        row("board entries spelt otherwise",
            R"({"type":"update","state":{"board":[ 0 , -0,-5,2147483648,-2147483649,123456789012345678,1234567890123456789,7,1e2,3]}})",
            true);
        // JSON allows no leading zero, so 01 makes the entire text invalid, not just this entry.
        row("board entry with a leading zero", R"({"type":"update","state":{"board":[1,01]}})", false);
        row("board not a list", R"({"type":"update","state":{"board":{"a":[1]}}})", true);
        row("no board", R"({"type":"update","state":{"size":19}})", true);
        row("move number a list", R"({"type":"update","event":"pass","by":1,"state":{"board":[],"move_no":[3]}})",
            true);
        row("archived moves nested", R"({"type":"update","state":{"board":[],"archive_moves":[["B",[1,{"a":[2]}],3],{"b":[1]},[]]}})",
            true);
        row("archived moves of every kind", R"({"type":"update","state":{"board":[],"archive_moves":[["W","B",[1]],["B",1,2],[null,true,false,1.5,-3,18446744073709551615,"\u00e9"]]}})",
            true);
        row("observers", R"({"type":"update","state":{"board":[],"observers":[{"name":"a","name":{"x":[1]},"rank":"3"},[{"name":"b"}],5,{}]}})",
            true);
        row("chat", R"({"type":"chat","state":{"board":[]}})", false);
        row("cut short", R"({"type":"update","state":{"board":[1,2)", false);
        row("state nested deep", R"({"type":"update","state":{"board":[],"conds":)" + QByteArray(62, '[')
                                     + QByteArray(62, ']') + "}}",
            true);
        row("state nested too deep", R"({"type":"update","state":{"board":[],"conds":)" + QByteArray(63, '[')
                                         + QByteArray(63, ']') + "}}",
            false);
    }
    void frames()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, streamed);
        bool wasStreamed = false;
        // The equality alone would not notice if a frame stopped being read in one pass, since the
        // result can be right either way. The flag is therefore compared by itself in the next
        // line.
        QCOMPARE(onePassView(text, &wasStreamed), wholeTreeView(text));
        QCOMPARE(wasStreamed, streamed);
    }

    // The archived moves read back as sent, the entries that are no lists left out, both
    // on the way and from the whole state.
    void archiveAsSent_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::newRow("moves and passes") << QByteArray(R"([["B",3,3],["W",15,15],["B"],["W",0,18]])");
        QTest::newRow("scalars of every kind")
            << QByteArray(R"([[null,true,false,1.5,-3,18446744073709551615,"\u00e9",""]])");
        QTest::newRow("nested after texts") << QByteArray(R"([["B","x",[1,{"a":"y"}],"z"],["W",1,2],"skip",{"o":1},[]])");
        QTest::newRow("none") << QByteArray("[]");
    }
    void archiveAsSent()
    {
        QFETCH(QByteArray, archive);
        // Compared as texts: the library's equality takes -1 and 2^64 - 1 as one number.
        const auto text = [](const QList<Json>& entries) {
            Json list = Json::array();
            for (const Json& entry : entries)
                list.push_back(entry);
            return QByteArray::fromStdString(list.dump());
        };
        Json expected = Json::array();
        // The expected list comes straight from the JSON library and owes nothing to either
        // reader, so a mistake that both of them share would still show.
        for (const Json& entry : Json::parse(archive.toStdString()))
            if (entry.is_array())
                expected.push_back(entry);
        const QByteArray state = R"({"board":[],"archive_moves":)" + archive + "}";
        GameInbound inbound =
            GameInbound::read(QString::fromUtf8(R"({"type":"update","state":)" + state + "}"), kInboundDepth);
        // If the state had not been streamed, the test would say nothing about moves archived on
        // the way.
        QVERIFY(inbound.stateStreamed());
        const std::optional<GameState> streamed = inbound.takeState();
        const std::optional<GameState> whole = GameState::fromJson(Json::parse(state.toStdString()));
        // QVERIFY returns from the test when it fails, so the two records are dereferenced below
        // only if both exist.
        QVERIFY(streamed && whole);
        QCOMPARE(text(streamed->archiveMoves.toList()), QByteArray::fromStdString(expected.dump()));
        QCOMPARE(text(whole->archiveMoves.toList()), QByteArray::fromStdString(expected.dump()));
    }

    // Updates read one after another, each taking over the archived moves that come again
    // as the last reading saw them, give the records of each update read alone; and the
    // records of earlier updates still hold their own moves once later ones are read.
    void updatesReadInTurnAsEachAlone_data()
    {
        QTest::addColumn<QList<QByteArray>>("frames");
        const auto update = [](int n, const QByteArray& archive) {
            return R"({"type":"update","event":"move","by":1,"detail":{"x":1,"y":2},"state":{"move_no":)"
                + QByteArray::number(n) + R"(,"board":[0,1,2],"archive_moves":)" + archive + "}}";
        };
        // Move numbers count from 1 in the order of the archives. Even a full resend therefore
        // differs from the frame before it, while its archive is the same text.
        const auto updates = [&](const QList<QByteArray>& archives) {
            QList<QByteArray> frames;
            for (const QByteArray& archive : archives)
                frames.append(update(int(frames.size()) + 1, archive));
            return frames;
        };
        QTest::newRow("a move at a time") << updates({archiveText(0), archiveText(1), archiveText(2), archiveText(3),
                                                      archiveText(4)});
        QTest::newRow("gaps") << updates({archiveText(3), archiveText(8), archiveText(9), archiveText(30)});
        // The archive shrinks and grows again: 8, 6, 7, 6 and 9 moves. Moves beyond the shorter
        // archive must not linger in the record.
        QTest::newRow("takebacks") << updates({archiveText(8), archiveText(6), archiveText(7), archiveText(6),
                                               archiveText(9)});
        QTest::newRow("taken back to none") << updates({archiveText(5), archiveText(0), archiveText(3)});
        QTest::newRow("a move changed") << updates({archiveText(8), archiveText(8, 4), archiveText(9)});
        // Move 7 has x = 49 % 19 = 11 and becomes 18 - 11 = 7, so the two archives agree up to
        // their last entry. The third frame keeps the changed move and adds one after it.
        QTest::newRow("the last move changed") << updates({archiveText(8), archiveText(8, 7), archiveText(9, 7)});
        // 3,4 is the beginning of 3,45, so comparing just the characters of the old move without
        // its end would take the new one for the same.
        QTest::newRow("a move written longer")
            << updates({R"([["B",1,2],["W",3,4]])", R"([["B",1,2],["W",3,45]])", R"([["B",1,2],["W",3,4],["B",5,6]])"});
        QTest::newRow("the first move changed") << updates({archiveText(5), archiveText(6, 0)});
        QTest::newRow("full resends") << updates({archiveText(8), archiveText(8), archiveText(8)});
        QTest::newRow("a new game") << updates({archiveText(8), R"([["W",9,9],["B",1,1]])", archiveText(3)});
        QTest::newRow("spaced otherwise") << updates({archiveText(5), archiveText(6, -1, ", "), archiveText(7),
                                                      " " + archiveText(8)});
        // The 5 takes up room in the text but is no move, so three entries here stand for two
        // moves. Positions in the text and in the list of moves must not be mixed up.
        QTest::newRow("entries of other kinds")
            << updates({R"([["B",1,1],5,["W",2,2]])", R"([["B",1,1],5,["W",2,2],["B",3,3]])",
                        R"([["B",1,1],5,["W",2,2],["B",3,3],{"x":1}])", R"([["B",1,1],5,["W",2,2],["B",3,3],{"x":1},[]])"});
        QTest::newRow("nested entries")
            << updates({R"([["B",[1,2]],["W",{"a":1}]])", R"([["B",[1,2]],["W",{"a":1}],["B","x",[3]]])",
                        R"([["B",[1,2]],["W",{"a":1}],["B","x",[3]],["W",4,4]])", R"([["B",[1,2]]])"});
        QTest::newRow("a long game") << updates({archiveText(300), archiveText(301), archiveText(299),
                                                 archiveText(300, 150), archiveText(302)});
        // The other members of the state, which mostly come again as they were.
        const auto withMembers = [&](const QList<QByteArray>& members) {
            QList<QByteArray> frames;
            for (const QByteArray& member : members)
                frames.append(update(int(frames.size()) + 1, archiveText(int(frames.size()) + 3))
                                  .replace("\"board\"", member + ",\"board\""));
            return frames;
        };
        const QByteArray players = R"("players":{"black":{"name":"黒","rank":30},"white":{"name":"白","rank_label":"二段"}})";
        QTest::newRow("members that come again")
            << withMembers({players, players, players + R"(,"conds":{"time_method":"nhk"})",
                            players + R"(,"conds":{"time_method":"nhk"})"});
        // The shorter text {"a":1} and the longer one begin alike up to the closing brace, so a
        // match has to include the end of the value, in both directions.
        QTest::newRow("a member that grows and shrinks")
            << withMembers({R"("conds":{"a":1})", R"("conds":{"a":1,"b":[2]})", R"("conds":{"a":1})",
                            R"("conds":{"a":1,"time_method":"nhk"})", R"("conds":{"a":1})"});
        QTest::newRow("observers who come and go")
            << withMembers({R"("observers":[{"name":"a"},{"name":"b"}])", R"("observers":[{"name":"a"},{"name":"b"},{"name":"c"}])",
                            R"("observers":[{"name":"a"}])", R"("observers":[{"name":"a"}])", R"("observers":[])",
                            R"("observers":[{"name":"a"}])"});
        QTest::newRow("a member of another kind")
            << withMembers({R"("observers":[{"name":"a"}])", R"("observers":{"name":"a"})", R"("observers":[{"name":"a"}])",
                            R"("clock":{"black":{"main":5}})", R"("clock":[{"black":{"main":5}}])", R"("clock":{"black":{"main":5}})"});
        // {1,2} is not JSON, so the middle frame must fail although what stands between the
        // brackets was accepted just before. The frame after it must read normally again.
        QTest::newRow("a list's entries between an object's brackets")
            << withMembers({R"("conds":[1,2])", R"("conds":{1,2})", R"("conds":[1,2])"});
        // The same value with a space moved from place to place: after it, before it, and inside
        // either bracket. The record must not depend on where the value's text was taken to begin
        // or end.
        QTest::newRow("members spaced otherwise")
            << withMembers({R"("clock":{"black":{"main":5}})", R"("clock":{"black":{"main":5}} )",
                            R"("clock": {"black":{"main":5}})", R"("clock":{ "black":{"main":5}})",
                            R"("clock":{"black":{"main":5} })", R"("clock":{"black":{"main":5}})"});
        QByteArray watchers;
        // The loop includes kWatchers itself and so writes one entry more than the bound, with a
        // comma before each but the first. The list then comes twice, so the excess has to be
        // treated alike when it is new and when it is repeated.
        for (qsizetype i = 0; i <= game_bounds::kWatchers; ++i)
            watchers += (i ? R"(,{"name":"a"})" : R"({"name":"a"})");
        QTest::newRow("more watchers than a game has, again")
            << withMembers({R"("observers":[)" + watchers + "]", R"("observers":[)" + watchers + "]",
                            R"("observers":[{"name":"a"}])"});
        // The broken value also comes twice running. A member that failed once must fail again
        // when it is met unchanged, and must not be taken over as if it had been read.
        QTest::newRow("a member that breaks the state")
            << withMembers({R"("presence":{"black":{"disconnected":false}})", R"("presence":{"black":{"disconnected":"x"}})",
                            R"("presence":{"black":{"disconnected":"x"}})", R"("presence":{"black":{"disconnected":false}})"});
        // One list serves several rows: newRow stores its own copy, so replacing element 1
        // afterwards leaves the rows already added as they are.
        QList<QByteArray> between = updates({archiveText(5), archiveText(6), archiveText(7), archiveText(8)});
        between[1] = R"({"type":"update","state":{"move_no":2}})";
        QTest::newRow("no archive between") << between;
        between[1] = R"({"type":"update","state":{"move_no":2,"archive_moves":)" + archiveText(7) + "}}";
        QTest::newRow("an unreadable state between") << between;
        // The type follows the state here, which frames_data lists as a message that is not
        // streamed, so a reading in one pass must go on correctly after one that took the other
        // way.
        between[1] = R"({"state":{"board":[],"archive_moves":)" + archiveText(7) + R"(},"type":"update"})";
        QTest::newRow("read whole between") << between;
        // The replacement depends on the exact text that update() writes for the board; if that
        // text changes, this row silently turns into an ordinary update.
        between[1] = update(2, archiveText(7)).replace("\"board\":[0,1,2]", "\"board\":[0,[1]]");
        QTest::newRow("a broken board between") << between;
    }
    void updatesReadInTurnAsEachAlone()
    {
        QFETCH(QList<QByteArray>, frames);
        SeenUpdate seen;
        std::vector<std::pair<QByteArray, std::optional<GameState>>> kept;
        for (const QByteArray& text : frames) {
            GameInbound inTurn = GameInbound::read(QString::fromUtf8(text), kInboundDepth, &seen);
            std::optional<GameState> state;
            const QByteArray view = dispatcherView(inTurn.message, [&] {
                // The state is kept outside the callback and a copy handed back, so the view and
                // the later check describe the same record.
                state = inTurn.takeState();
                return state;
            });
            QCOMPARE(view, wholeTreeView(text));
            // Moving here does not disturb the description: std::move only casts, and the pair is
            // built once both arguments have been evaluated.
            kept.emplace_back(describedState(state), std::move(state));
        }
        // Runs after the last frame has been read. If a later reading wrote into moves that an
        // earlier record still holds, that record would no longer match the text made when it was
        // fresh.
        for (const auto& [described, state] : kept)
            QCOMPARE(describedState(state), described);
    }

    // A board of as many points as a record can name and an archive of as many moves as a
    // game holds read alike, and nothing is reserved from a size the server sent. One
    // point more makes the state unreadable; one move more passes the archive over.
    void largeLists_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("archived");  // -1: the state is unreadable
        // The sizes come from game_bounds itself, so the rows stay at the edge if the bounds
        // change.
        const int points = int(game_bounds::kBoardPoints);
        const int moves = int(game_bounds::kGameMoves);
        QTest::newRow("at the bounds") << points << moves << moves;
        QTest::newRow("one point past") << points + 1 << moves << -1;
        // Unlike the row above, the state still exists here and only its archive is empty, hence 0
        // and not -1.
        QTest::newRow("one move past") << points << moves + 1 << 0;
    }
    // Values taken over from the last reading still count against the bound on a
    // message's values: an update past it is dropped read in turn as read alone, and the
    // next update is read as before.
    void valuesTakenOverCount_data()
    {
        QTest::addColumn<QByteArray>("kept");  // state members that come again
        QByteArray many = "[0";
        // Together with the leading zero this makes 60,000 values in one list.
        for (int i = 1; i < 60'000; ++i)
            many += ",0";
        many += "]";
        QByteArray moves = "[";
        // The first 120 characters of the long list are "[0" and 59 times ",0", so each move holds
        // a colour and a list of 60 zeros. A thousand such moves carry over 60,000 values, about
        // as many as the other row.
        for (int i = 0; i < 1'000; ++i)
            moves += QByteArray(i ? "," : "") + R"(["B",)" + QByteArray(many).left(120) + "]]";
        QTest::newRow("a member") << R"("conds":{"a":)" + many + R"(},"archive_moves":[])";
        QTest::newRow("archived moves") << R"("archive_moves":)" + moves + "]";
    }
    void valuesTakenOverCount()
    {
        QFETCH(QByteArray, kept);
        const auto update = [&](int n, int padding) {
            QByteArray pad = "[0";
            for (int i = 1; i < padding; ++i)
                pad += ",0";
            // The padding stands behind the state. Since the same state passes with little
            // padding, the bound is crossed only after the state has been read, and the message
            // must still be dropped as a whole.
            return R"({"type":"update","state":{"move_no":)" + QByteArray::number(n) + R"(,"board":[0],)" + kept
                + R"(},"pad":)" + pad + "]}";
        };
        const QByteArray within = update(1, 1);
        // With the repeated members the message has some 110,000 values. If those taken over did
        // not count, about 50,000 would remain, fewer than the first update has, and the message
        // would wrongly pass.
        const QByteArray past = update(2, 50'000);
        SeenUpdate seen;
        // The last update follows one that was dropped, so it shows whether the failed reading
        // left something in `seen` that spoils the next.
        for (const QByteArray& text : {within, past, within}) {
            GameInbound alone = GameInbound::read(QString::fromUtf8(text), kInboundDepth);
            GameInbound inTurn = GameInbound::read(QString::fromUtf8(text), kInboundDepth, &seen);
            QCOMPARE(inTurn.message.is_discarded(), text == past);
            QCOMPARE(dispatcherView(inTurn.message, [&] { return inTurn.takeState(); }),
                     dispatcherView(alone.message, [&] { return alone.takeState(); }));
        }
    }

    void largeLists()
    {
        QFETCH(int, points);
        QFETCH(int, moves);
        QFETCH(int, archived);
        QByteArray board;
        for (int i = 0; i < points; ++i)
            board += (i ? "," : "") + QByteArray::number(i % 3);
        QByteArray archive;
        for (int i = 0; i < moves; ++i)
            archive += (i ? ",[\"B\"," : "[\"B\",") + QByteArray::number(i % 19) + ",3]";
        // The size claims 2147483647, the largest 32-bit int, beside a far shorter board, so
        // memory set aside from that number would make itself felt.
        const QByteArray text = R"({"type":"update","state":{"size":2147483647,"board":[)" + board
            + R"(],"archive_moves":[)" + archive + "]}}";
        bool streamed = false;
        QCOMPARE(onePassView(text, &streamed), wholeTreeView(text));
        QVERIFY(streamed);
        // Read a second time because onePassView gives back just a text, and the sizes below need
        // the record itself.
        GameInbound inbound = GameInbound::read(QString::fromUtf8(text), kInboundDepth);
        const std::optional<GameState> state = inbound.takeState();
        // An `archived` of -1 stands for a state that cannot be read, so any count from 0 up
        // demands a record. The sizes are then checked only where there is one.
        QCOMPARE(state.has_value(), archived >= 0);
        if (state) {
            QCOMPARE(state->board.size(), points);
            QCOMPARE(state->archiveMoves.size(), archived);
        }
    }
};

KORVANE_TEST(TestGameInbound)
#include "test_game_inbound.moc"
