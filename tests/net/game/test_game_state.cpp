/*
 * Checks how a game state is read from JSON, mostly through one table of rows that each hold a
 * state, the key of a field and the text expected for it. The fixture parses the state, reads it,
 * turns the chosen field into text and compares the two strings, so fields of every type share one
 * comparison. A state that is refused as a whole is compared as a fixed marker text. Two further
 * tests call the point lookup and the last-pass reader directly, for limits that the table does
 * not reach.
 */
#include "net/game/game_bounds.h"
#include "net/game/game_state.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

namespace {

// The assert rules out malformed JSON, so an empty result means that a well-formed text was
// refused by fromJson for its content. Callers that dereference the result at once rely on their
// state being readable.
std::optional<GameState> stateOf(const QByteArray& text)
{
    const Json value = kvjson::parse(QByteArrayView(text));
    Q_ASSERT(!value.is_discarded());
    return GameState::fromJson(value);
}

// A field of a read state as text, "<unreadable>" when the state does not read; lists
// join with commas, none reads "-".
QString ints(const QList<int>& list)
{
    // An empty list joins to the empty text, not to "-". That is why some expected texts show two
    // separators in a row, or begin with a blank.
    QStringList parts;
    for (int v : list)
        parts << QString::number(v);
    return parts.join(u',');
}

// "-" stands for no value, which stays distinct from a held empty text. A bool is caught before
// the number branch so that it prints as true or false, while plain bools passed straight to arg()
// print as 1 or 0. With if constexpr the unused branches are dropped for each type, so
// QString::number need not accept a QString or a Json.
template <class T>
QString opt(const std::optional<T>& v)
{
    if (!v)
        return QStringLiteral("-");
    if constexpr (std::is_same_v<T, QString>)
        return *v;
    else if constexpr (std::is_same_v<T, bool>)
        return *v ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, Json>)
        return kvjson::toQString(kvjson::dump(*v));
    else
        return QString::number(*v);
}

// The table maps each key to a lambda, and only the chosen one runs. The lambdas capture the state
// and the two locals by reference, so they must not outlive this call.
QString fieldOf(const GameState& s, const QString& field)
{
    // A missing record is replaced by a default one, so "eg" alone cannot tell an absent endgame
    // from an empty object. The "endgame" key exists to show that difference.
    const EndgameSnapshot eg = s.endgame.value_or(EndgameSnapshot());
    const PresenceInfo black = s.blackPresence.value_or(PresenceInfo());
    const QHash<QString, std::function<QString()>> fields{
        {"board", [&] { return ints(s.board); }},
        {"size", [&] { return QString::number(s.size); }},
        {"turn", [&] { return QString::number(s.turn); }},
        {"status", [&] { return s.status; }},
        {"caps", [&] { return QStringLiteral("%1/%2").arg(s.capBlack).arg(s.capWhite); }},
        {"result", [&] { return opt(s.result); }},
        {"clock", [&] {
             // Order: main times, periods, the two shared seconds, then the unlimited flags, black
             // before white in each pair. In the "clock" row the text "600" reads as 600, 590.7 is
             // cut to 590, white's missing periods give 0, and white's unlimited value of 1 does
             // not count as true.
             return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                 .arg(s.blackMain).arg(s.whiteMain).arg(s.blackPeriods).arg(s.whitePeriods)
                 .arg(s.periodSec).arg(s.extraSec).arg(s.blackUnlimited).arg(s.whiteUnlimited);
         }},
        {"moveNo", [&] { return QString::number(s.moveNo); }},
        {"komi", [&] { return kvjson::toQString(kvjson::dump(s.komi)); }},
        {"handicap", [&] { return QString::number(s.handicap); }},
        {"timeMethod", [&] { return s.timeMethod; }},
        {"room", [&] { return opt(s.room); }},
        {"isNhk", [&] { return opt(std::optional(s.isNhk())); }},
        {"lessonPro", [&] { return opt(s.lessonPro()); }},
        {"reviewStance", [&] { return opt(s.reviewStance()); }},
        {"players", [&] {
             // Black shows name, rank and label, white only its name. The last observer is asked
             // for only when the list has one, since last() needs a non-empty list.
             return QStringLiteral("%1|%2|%3|%4")
                 .arg(s.blackPlayer ? s.blackPlayer->name + u':' + QString::number(s.blackPlayer->rank) + u':'
                              + s.blackPlayer->rankLabel
                                    : QStringLiteral("-"),
                      s.whitePlayer ? s.whitePlayer->name : QStringLiteral("-"))
                 .arg(s.observers.size())
                 .arg(s.observers.isEmpty() ? QStringLiteral("-") : s.observers.last().name);
         }},
        {"presence", [&] {
             // Six values come from black's record. The seventh says only whether white has a
             // record at all.
             return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                 .arg(black.disconnected).arg(black.discRemaining).arg(black.notArrived)
                 .arg(opt(black.lateMain)).arg(black.lateMult).arg(black.lateWait)
                 .arg(s.whitePresence.has_value());
         }},
        {"start", [&] {
             return QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(ints(s.startPressed), opt(s.startRemain), opt(s.startEnabled), opt(s.startWhy),
                      opt(s.startGraceRemain));
         }},
        {"late", [&] {
             return QStringLiteral("%1 %2 %3").arg(s.hasLate).arg(opt(s.lateStartRemain)).arg(s.lateWaiting);
         }},
        {"misc", [&] {
             // The archived moves are shown by their count alone, so a row here proves which
             // entries were kept in number, not their content.
             return QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(opt(s.setupRemain)).arg(s.repeatCount).arg(opt(s.noResultOffer)).arg(opt(s.eventTitle))
                 .arg(s.archiveMoves.size());
         }},
        {"relay", [&] {
             // Two templates are filled separately and then joined, because each numbers its
             // markers from %1. The member calls bind before the +, so the later arguments go to
             // the second template only. The brackets around the actors keep an empty list visible
             // as [].
             return QStringLiteral("%1 %2 %3 %4 %5 [%6] %7 %8 %9")
                 .arg(s.isRelay).arg(s.relayPaused).arg(opt(s.relayTurnElapsed)).arg(s.relayRec)
                 .arg(s.relayPeriodsMax).arg(ints(s.relayActors)).arg(opt(s.relayRecPending))
                 .arg(s.relayRecChecking).arg(s.relayReopens)
                 + QStringLiteral(" %1 %2 %3 %4 %5")
                       .arg(opt(s.relayBlackMainMs), opt(s.relayWhiteMainMs), opt(s.relayPausedMs))
                       .arg(s.relayStopUndo).arg(opt(s.relayLastPass));
         }},
        {"endgame", [&] { return s.endgame ? QStringLiteral("yes") : QStringLiteral("-"); }},
        {"eg", [&] {
             return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                 .arg(eg.egState, eg.scene, ints(eg.dead), ints(eg.inserted), opt(eg.proposer), opt(eg.proposal))
                 .arg(eg.disagreements).arg(ints(eg.calcPressed));
         }},
        {"egCalc", [&] {
             // The first part is the calculation as sent, and the later parts are the lists and
             // the count read out of it. A row therefore checks both that the raw object is kept
             // and that its pieces are read.
             return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                 .arg(opt(eg.calc), opt(eg.calcBy), opt(std::optional(eg.calcCorrect)), ints(eg.calcBoard),
                      ints(eg.calcSeki), ints(eg.calcDead))
                 .arg(eg.calcDameLeft);
         }},
        {"egView", [&] {
             return QStringLiteral("%1|%2|%3|%4")
                 .arg(ints(eg.proposalBoard), ints(eg.proposalSeki), ints(eg.proposalDead))
                 .arg(eg.proposalDameLeft);
         }},
        {"egFlags", [&] {
             return QStringLiteral("%1 %2 %3 %4 %5 %6 [%7] %8")
                 .arg(opt(eg.timeLimit)).arg(eg.canReopen).arg(ints(eg.declined)).arg(eg.assentRequired)
                 .arg(eg.assented).arg(eg.correcting).arg(eg.windowKey).arg(opt(eg.endIfIdle));
         }},
        {"egThree", [&] {
             // The two figures are shown differently on purpose of coverage: black's through its
             // result text, white's through its dead points.
             return QStringLiteral("%1|%2|%3|%4")
                 .arg(eg.threeSetBlack ? ints(*eg.threeSetBlack) : QStringLiteral("-"),
                      eg.threeSetWhite ? ints(*eg.threeSetWhite) : QStringLiteral("-"),
                      eg.threeSetFigBlack ? eg.threeSetFigBlack->resultText() : QStringLiteral("-"),
                      eg.threeSetFigWhite ? ints(eg.threeSetFigWhite->dead) : QStringLiteral("-"));
         }},
        {"soloOrder", [&] { return ints(eg.soloOrder); }},
    };
    // A mistyped key stops here. Without asserts the lookup would give an empty std::function, and
    // calling that throws std::bad_function_call.
    Q_ASSERT(fields.contains(field));
    return fields[field]();
}

}  // namespace

class TestGameState : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this by its _data suffix before fromJson, then calls fromJson once for each row
    // added here.
    void fromJson_data()
    {
        // The column names and types must match the QFETCH lines in fromJson, or the fetch fails
        // at run time and not at compile time.
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");  // "<unreadable>" when no record comes

        const QString unreadable = QStringLiteral("<unreadable>");
        // The state's bytes go in unchanged, so Japanese text in a literal reaches the parser as
        // it stands in the source. The field key is read as Latin-1, so keys must stay plain
        // ASCII.
        const auto row = [](const char* name, const char* state, const char* field, const QString& expected) {
            QTest::newRow(name) << QByteArray(state) << QString::fromLatin1(field) << expected;
        };

        // The bare state and its defaults.
        row("bare board", R"({"board":[]})", "board", "");
        row("bare size", R"({"board":[]})", "size", "9");
        row("bare turn", R"({"board":[]})", "turn", "1");
        row("bare status", R"({"board":[]})", "status", "playing");
        row("bare komi", R"({"board":[]})", "komi", "6");
        row("bare method", R"({"board":[]})", "timeMethod", "mochi");
        row("bare handicap", R"({"board":[]})", "handicap", "0");
        row("bare clock", R"({"board":[]})", "clock", "0 0 0 0 0 0 0 0");
        row("bare players", R"({"board":[]})", "players", "-|-|0|-");
        row("bare endgame", R"({"board":[]})", "endgame", "-");
        row("bare misc", R"({"board":[]})", "misc", "- 0 - - 0");
        // The first nine values are the first template's, ending in the reopens count. The last
        // five are the two main times, the paused time, the undo flag and the last pass.
        row("bare relay", R"({"board":[]})", "relay", "0 0 - 0 0 [] - 0 0 - - - 0 -");

        // The board is required and strict.
        row("no board", R"({"size":19})", "size", unreadable);
        row("board null", R"({"board":null})", "size", unreadable);
        row("board not a list", R"({"board":{}})", "size", unreadable);
        // 1.0 is refused although it equals a whole number, and one such entry makes the whole
        // state unreadable.
        row("board real entry", R"({"board":[0,1.0,2]})", "board", unreadable);
        row("board text entry", R"({"board":[0,"1"]})", "board", unreadable);
        row("board entries", R"({"board":[0,1,2,0]})", "board", "0,1,2,0");
        // An integer too large for an int is clamped to the largest int, not wrapped and not
        // refused.
        row("board huge entry", R"({"board":[99999999999]})", "board", "2147483647");
        // These are 2^64-1 and 2^63, which do not fit a signed 64-bit integer. Read as signed they
        // would turn negative, so the clamp has to see them as unsigned.
        row("board entries beyond 63 bits", R"({"board":[18446744073709551615,9223372036854775808]})", "board",
            "2147483647,2147483647");

        // Lenient ints.
        row("size text", R"({"board":[],"size":"13"})", "size", "13");
        // Reals are cut toward zero, not rounded: 19.9 gives 19.
        row("size real", R"({"board":[],"size":19.9})", "size", "19");
        row("size true", R"({"board":[],"size":true})", "size", "1");
        // Text that is no number falls back to the default of 9 and does not refuse the state.
        row("size word", R"({"board":[],"size":"big"})", "size", "9");
        // A real outside the 64-bit range has no integer to clamp and takes the default, whereas
        // the huge integer in the next row is clamped.
        row("size beyond 64 bits", R"({"board":[],"size":1e300})", "size", "9");
        row("size huge integer", R"({"board":[],"size":9223372036854775807})", "size", "2147483647");
        row("move number", R"({"board":[],"move_no":" 42 "})", "moveNo", "42");
        row("caps", R"({"board":[],"cap_black":3,"cap_white":"4"})", "caps", "3/4");

        // Strict texts and objects.
        row("status setup", R"({"board":[],"status":"setup"})", "status", "setup");
        row("status number", R"({"board":[],"status":3})", "status", unreadable);
        // Null counts as absent and gives the default, while a number in the same place refuses
        // the state.
        row("status null", R"({"board":[],"status":null})", "status", "playing");
        row("result object", R"({"board":[],"result":{"reason":"resign","winner":"black"}})", "result",
            R"({"reason":"resign","winner":"black"})");
        row("result text", R"({"board":[],"result":"B+R"})", "result", unreadable);
        row("event title", R"({"board":[],"event_title":"名人戦"})", "misc", "- 0 - 名人戦 0");
        row("event title number", R"({"board":[],"event_title":7})", "misc", unreadable);

        // Komi: a number kept as sent.
        row("komi real", R"({"board":[],"komi":6.5})", "komi", "6.5");
        row("komi integer", R"({"board":[],"komi":0})", "komi", "0");
        // Text is refused here even though the lenient ints accept it, because komi is kept as the
        // JSON number itself: 6.5 stays 6.5 and 0 stays 0.
        row("komi text", R"({"board":[],"komi":"6.5"})", "komi", unreadable);

        // Room: only a number counts.
        row("room text", R"({"board":[],"room":"5"})", "room", "-");
        // A whole real is accepted and prints as 5. The text in the row before reads as no room,
        // without refusing the state.
        row("room real", R"({"board":[],"room":5.0})", "room", "5");
        row("room int", R"({"board":[],"room":10})", "room", "10");

        // The clock.
        row("clock", R"({"board":[],"clock":{"black":{"main":"600","periods":3},"white":{"main":590.7},
                        "period_sec":30,"extra_sec":"60","unlimited":{"black":true,"white":1}}})",
            "clock", "600 590 3 0 30 60 1 0");
        // A container of the wrong kind is passed over and leaves the defaults.
        row("clock not an object", R"({"board":[],"clock":[1,2]})", "clock", "0 0 0 0 0 0 0 0");

        // Time method and the conditions.
        row("nhk by conditions", R"({"board":[],"time_method":"mochi","conds":{"time_method":"nhk"}})", "isNhk",
            "true");
        // The conditions win over the state's own method in both directions. The state's value
        // decides only when the conditions name none, as in the next row.
        row("mochi by conditions", R"({"board":[],"time_method":"nhk","conds":{"time_method":"mochi"}})", "isNhk",
            "false");
        row("nhk by state", R"({"board":[],"time_method":"nhk","conds":{}})", "isNhk", "true");
        row("lesson pro", R"({"board":[],"conds":{"lesson_pro":"white"}})", "lessonPro", "white");
        row("lesson pro empty", R"({"board":[],"conds":{"lesson_pro":""}})", "lessonPro", "-");
        // A value of the wrong kind in the conditions reads as none, as an empty text does, and
        // the rest of the state still reads.
        row("lesson pro number", R"({"board":[],"conds":{"lesson_pro":1}})", "lessonPro", "-");
        row("review stance", R"({"board":[],"conds":{"review_stance":"teach"}})", "reviewStance", "teach");
        row("conds not an object", R"({"board":[],"conds":"x","time_method":"nhk"})", "isNhk", "true");

        // Players, observers, presence.
        row("players", R"({"board":[],"players":{"black":{"name":"太郎","rank":"30","rank_label":"初段"},
                          "white":{"name":5}},"observers":[{"name":"a"},7,{"name":"花子"}]})",
            "players", "太郎:30:初段|5|2|花子");
        // A side that is not an object counts as absent. In the row before, the observer 7 is
        // skipped, so the count is 2, while white's name of 5 becomes the text "5".
        row("players not objects", R"({"board":[],"players":{"black":"x"}})", "players", "-|-|0|-");
        // An empty object still makes a record with its own defaults: 300 remaining, no late main
        // time, a multiplier of 3.
        row("presence defaults", R"({"board":[],"presence":{"black":{}}})", "presence", "0 300 0 - 3 0 0");
        // 120.9 is cut to 120, and a not_arrived of 1 reads as false because only a real true
        // counts. White's empty object is enough to make the last value 1.
        row("presence", R"({"board":[],"presence":{"black":{"disconnected":true,"disc_remaining":120.9,
                           "not_arrived":1,"late_main":300,"late_mult":2.5,"late_wait":60},"white":{}}})",
            "presence", "1 120 0 300 2.5 60 1");
        row("presence text number", R"({"board":[],"presence":{"black":{"disc_remaining":"120"}}})", "presence",
            unreadable);

        // Start, late, setup and repeat.
        row("start pressed", R"({"board":[],"start":{"pressed":[1,"2",2.0]}})", "start", "1 - - - -");
        // The list of pressed sides keeps only true integers: in the row before, "2" and 2.0 are
        // dropped and 1 stays. The remaining time takes a real and cuts 9.5 to 9.
        row("start", R"({"board":[],"start":{"pressed":[2],"remain":9.5,"enabled":true,"why":"待機中",
                        "grace_remain":30}})", "start", "2 9 true 待機中 30");
        // Text for a flag refuses the whole state here, unlike not_arrived in the presence, where
        // a wrong kind just reads as false.
        row("start enabled text", R"({"board":[],"start":{"enabled":"yes"}})", "start", unreadable);
        row("start remain text", R"({"board":[],"start":{"remain":"9"}})", "start", unreadable);
        row("late", R"({"board":[],"late":{"start_remain":45,"waiting":true}})", "late", "1 45 1");
        row("late not an object", R"({"board":[],"late":true})", "late", "0 - 0");
        // Only the entries that are lists are kept, so "x" falls out and the count is 2. The offer
        // accepts a number sent as text, which the repeat count in the next row does not.
        row("misc", R"({"board":[],"setup_remain":20,"repeat":{"count":3},"no_result_offer":"2",
                       "archive_moves":[["B",3,3],"x",["W"]]})", "misc", "20 3 2 - 2");
        row("repeat text", R"({"board":[],"repeat":{"count":"3"}})", "misc", unreadable);

        // The relay.
        row("relay empty", R"({"board":[],"relay":{}})", "relay", "1 0 - 0 0 [] - 0 0 - - - 0 -");
        // Only sides 1 and 2 are taken, so 3 reads as none and the line equals that of an empty
        // relay.
        row("relay last pass 3", R"({"board":[],"relay":{"last_pass":3}})", "relay", "1 0 - 0 0 [] - 0 0 - - - 0 -");
        // Actors sent as text are read, unlike the pressed sides of the start, so "2" stays while
        // "x" and null are dropped. Black's 3000000000 ms is larger than an int can hold, so the
        // main times need a wider type and must not be clamped.
        row("relay", R"({"board":[],"relay":{"paused":true,"turn_elapsed":"12","rec":true,"periods_max":5,
                        "actors":[1,"x","2",null],"rec_pending":{"op":"move"},"rec_checking":true,"reopens":1,
                        "main_ms":{"black":3000000000,"white":"1000"},"paused_ms":500,"stop_undo":true,
                        "last_pass":"2"}})",
            "relay", R"(1 1 12 1 5 [1,2] {"op":"move"} 1 1 3000000000 1000 500 1 2)");
        row("relay not an object", R"({"board":[],"relay":"on"})", "relay", "0 0 - 0 0 [] - 0 0 - - - 0 -");

        // The endgame.
        row("endgame defaults", R"({"board":[],"endgame":{}})", "eg", "negotiation||||-|-|0|");
        // The record is absent, not filled with defaults, which the "endgame" key can show.
        row("endgame not an object", R"({"board":[],"endgame":[1]})", "endgame", "-");
        row("endgame", R"({"board":[],"endgame":{"eg_state":"proposed","scene":"共同終局案作成","dead":[3,4],
                          "inserted":[5],"proposer":"1","proposal":{"winner":"black"},"disagreements":2,
                          "calc_pressed":[1,2]}})",
            "eg", R"(proposed|共同終局案作成|3,4|5|1|{"winner":"black"}|2|1,2)");
        row("endgame state number", R"({"board":[],"endgame":{"eg_state":1}})", "eg", unreadable);
        // The point lists are as strict as the board: a real entry refuses the whole state.
        row("endgame dead real", R"({"board":[],"endgame":{"dead":[1.0]}})", "eg", unreadable);
        // A list of a board's points past the points of the largest board reads as one of
        // the wrong kind; a list of the sides past a few is passed over.
        const QByteArray pointsPast = "[0" + QByteArray(",0").repeated(game_bounds::kBoardPoints) + "]";
        // The list holds one leading 0 plus kBoardPoints more, so it is the shortest list that is
        // over the limit. These rows call newRow directly because their bytes are built, while the
        // helper takes literals.
        QTest::newRow("endgame dead past the points")
            << QByteArray(R"({"board":[],"endgame":{"dead":)" + pointsPast + "}}") << QStringLiteral("eg") << unreadable;
        QTest::newRow("board past the points") << QByteArray(R"({"board":)" + pointsPast + "}")
                                               << QStringLiteral("size") << unreadable;
        // Nine entries empty the whole list instead of cutting it short, and the state still
        // reads. The expected text begins with a blank where the list would stand.
        row("start pressed past the sides", R"({"board":[],"start":{"pressed":[1,2,1,2,1,2,1,2,1]}})", "start",
            " - - - -");
        row("endgame calc", R"({"board":[],"endgame":{"calc":{"winner":"white","board":[1,2],"seki":[0],
                               "dead":[1],"dame_left":"3"},"calc_by":2,"calc_correct":true}})",
            "egCalc", R"({"winner":"white","board":[1,2],"seki":[0],"dead":[1],"dame_left":"3"}|2|true|1,2|0|1|3)");
        row("endgame calc text", R"({"board":[],"endgame":{"calc":"x"}})", "egCalc", unreadable);
        // A bad list inside the calculation refuses the state, just as a calculation that is not
        // an object does.
        row("endgame calc board text", R"({"board":[],"endgame":{"calc":{"board":"x"}}})", "egCalc", unreadable);
        row("endgame view", R"({"board":[],"endgame":{"proposal_view":{"board":[0,1],"seki":[1],"dead":[0],
                               "dame_left":2}}})", "egView", "0,1|1|0|2");
        // Here a wrong kind is passed over, in contrast to the calculation, and leaves empty lists
        // and a count of 0.
        row("endgame view not an object", R"({"board":[],"endgame":{"proposal_view":5}})", "egView", "|||0");
        // The entries of the window key are joined with a slash, so a number and a text give 3/a.
        row("endgame flags", R"({"board":[],"endgame":{"time_limit":"30","can_reopen":true,"declined":[2],
                                "assent_required":true,"assented":false,"correcting":true,
                                "window_key":[3,"a"],"end_if_idle":{"winner":"black"}}})",
            "egFlags", R"(30 1 2 1 0 1 [3/a] {"winner":"black"})");
        // A key that is not a list reads as empty. The two blanks in a row enclose the empty list
        // of those who declined.
        row("endgame window key text", R"({"board":[],"endgame":{"window_key":"k"}})", "egFlags", "- 0  0 0 0 [] -");
        row("endgame can reopen text", R"({"board":[],"endgame":{"can_reopen":"yes"}})", "egFlags", unreadable);
        row("three set", R"({"board":[],"endgame":{"three_set":{"black":[1,0],"white":null},
                            "three_set_figs":{"black":{"board":[1],"score":{"winner":"black","margin":2.5}},
                            "white":{"board":[]}}}})",
            "egThree", "1,0|-|黒2.5目勝|-");
        row("three set text", R"({"board":[],"endgame":{"three_set":{"black":"x"}}})", "egThree", unreadable);
        // The outer value may be of any kind and is then ignored, but a side's own value that is
        // neither a list nor null refuses the state, as the row before shows.
        row("three set not an object", R"({"board":[],"endgame":{"three_set":[1]}})", "egThree", "-|-|-|-");
        row("solo order", R"({"board":[],"endgame":{"solo_order":["W","black"]}})", "soloOrder", "2,1");
        // Letters, full names and numbers name a side, with black as 1 and white as 2. An unknown
        // entry is skipped without spoiling the order.
        row("solo order skips", R"({"board":[],"endgame":{"solo_order":["B","W","x",1]}})", "soloOrder", "1,2");
        // An order counts only when it names both sides. Both entries here are black, so the
        // result is empty, as it is for a single entry.
        row("solo order repeat", R"({"board":[],"endgame":{"solo_order":["B","black"]}})", "soloOrder", "");
        row("solo order one", R"({"board":[],"endgame":{"solo_order":["B"]}})", "soloOrder", "");
        row("solo order numbers", R"({"board":[],"endgame":{"solo_order":[2,1]}})", "soloOrder", "2,1");
        row("solo order not a list", R"({"board":[],"endgame":{"solo_order":"BW"}})", "soloOrder", "");
    }
    void fromJson()
    {
        QFETCH(QByteArray, state);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const std::optional<GameState> read = stateOf(state);
        // The state is dereferenced only when it was read, so a refused state never reaches
        // fieldOf.
        QCOMPARE(read ? fieldOf(*read, field) : QStringLiteral("<unreadable>"), expected);
    }

    // A point outside the board, or beyond a board list shorter than the size says,
    // reads empty; so does every index beyond the list.
    void stoneAtChecksTheList()
    {
        // The list has 4 entries where the size calls for 361. The first argument is the column,
        // so (3,0) is the last entry, while (4,0) and (0,1) lie on the board but beyond the list.
        // The qint64 calls use the overload that takes a list index.
        const GameState s = *stateOf(R"({"board":[0,1,2,1],"size":19})");
        QCOMPARE(s.stoneAt(1, 0), 1);
        QCOMPARE(s.stoneAt(3, 0), 1);
        QCOMPARE(s.stoneAt(4, 0), 0);
        QCOMPARE(s.stoneAt(0, 1), 0);
        QCOMPARE(s.stoneAt(-1, 0), 0);
        QCOMPARE(s.stoneAt(19, 0), 0);
        QCOMPARE(s.stoneAt(qint64(2)), 2);
        QCOMPARE(s.stoneAt(qint64(-1)), 0);
        QCOMPARE(s.stoneAt(qint64(4)), 0);
        // With row times size plus column, the far corner has index 4611686014132420608. That fits
        // 64 bits but overflows an int, so the index must be worked out in the wider type before
        // it is checked against the list.
        const GameState wild = *stateOf(R"({"board":[1],"size":2147483647})");
        QCOMPARE(wild.stoneAt(0, 0), 1);
        QCOMPARE(wild.stoneAt(2147483646, 2147483646), 0);
    }

    // Takes the relay object itself, not the whole state. Text is read as a number, 0 is no side,
    // and a value that is not an object gives none instead of failing.
    void relayLastPassOf()
    {
        QCOMPARE(GameState::relayLastPassOf(kvjson::parse(QByteArrayView(R"({"last_pass":1})"))), 1);
        QCOMPARE(GameState::relayLastPassOf(kvjson::parse(QByteArrayView(R"({"last_pass":"2"})"))), 2);
        QCOMPARE(GameState::relayLastPassOf(kvjson::parse(QByteArrayView(R"({"last_pass":0})"))), std::nullopt);
        QCOMPARE(GameState::relayLastPassOf(kvjson::parse(QByteArrayView("[]"))), std::nullopt);
    }
};

KORVANE_TEST(TestGameState)
#include "test_game_state.moc"
