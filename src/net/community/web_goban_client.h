#pragma once

#include "engine/board_point.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// What a post to the community web site carries besides its board: the record text that
// the site's web board reads, and the title and body made from a game's information.
// Posts go to "/api/community/post" of the general API's origin; titles and bodies are
// counted in code points, as the site counts them.
namespace web_goban_client {

// One move of a posted game: "B" or "W", written as it is, and the point; none for a
// pass.
struct TavloMove {
    QString color;
    std::optional<Pt> at;
};

// ";SZ[size]", the black setup stones after "AB", the white ones after "AW", then
// ";" + colour + "[xy]" for each move ("zz" for a pass); points are written as two
// letters from "a" for 0, x first.
QString tavloKifu(const QList<Pt>& blackStones, const QList<Pt>& whiteStones, int size,
                  const QList<TavloMove>& moves = {});

// A position of a flat board (index x + size × y; 1 black, 2 white) as setup stones.
QString tavloKifuFromBoard(int size, const QList<int>& board);

// A game: the stones of the setup board when there is one, then the moves.
QString tavloKifuFromGame(int size, const QList<TavloMove>& moves, const std::optional<QList<int>>& setupBoard);

// "black 対 white（suffix）" within 25 code points: blank names read "名無し"; when the
// names do not fit, the longer one loses its last character (black on a tie) until they
// do; when the suffix leaves less than 2 for the names, the whole is cut to 25.
QString kvPostTitle(const QString& black, const QString& white, const QString& suffix);

// The post's body from a game's information ("event", "room", "date", "size", "komi",
// "handicap", "time_method", "black", "black_rank", "white", "white_rank", "result",
// "moves"; any may be missing), one line per topic, then the member's note after an empty
// line; at most 1000 code points.
QString kvPostBody(const Json& info, const QString& note = {});

}  // namespace web_goban_client
