#include "net/lobby/ongoing_game.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

std::optional<OngoingGame> OngoingGame::fromJson(const Json& element)
{
    LobbyFields f(element);
    OngoingGame g;
    g.game = f.integerOr("game", 0);
    g.black = f.text("black");
    g.white = f.text("white");
    g.size = f.integerOr("size", 9);
    g.observers = f.integerOr("observers", 0);
    g.blackLeft = f.flag("black_left");
    g.whiteLeft = f.flag("white_left");
    g.blackConn = f.flagUnlessFalse("black_conn");
    g.whiteConn = f.flagUnlessFalse("white_conn");
    g.blackRank = f.textOr("black_rank", {});
    g.whiteRank = f.textOr("white_rank", {});
    g.handicap = f.number("handicap");
    g.komi = f.real("komi");
    g.timeMethod = f.textOr("time_method", {});
    g.moves = f.number("moves");
    g.kentou = f.number("kentou");
    g.blackNotArrived = f.flag("black_not_arrived");
    g.whiteNotArrived = f.flag("white_not_arrived");
    g.eventTitle = f.textOr("event_title", {});
    g.finished = f.flag("finished");
    g.blackMark = f.textOr("black_mark", {});
    g.whiteMark = f.textOr("white_mark", {});
    g.relayBefore = f.flag("relay_before");
    g.youRecord = f.flag("you_record");
    if (f.broken())
        return std::nullopt;
    return g;
}
