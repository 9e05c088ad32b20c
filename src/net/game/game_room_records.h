#pragma once

#include "engine/kentou_sgf.h"
#include "engine/sgf_reader.h"
#include "net/game/game_state.h"
#include "net/study/review_launch.h"
#include "util/ai/kv_ai_game_ref.h"
#include "util/json/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What the game room hands on of its game: the record files of a save, the header,
// moves and AI reference of the replay and study screens, the fixed study stance of a
// lesson, and the information and record text of a community post. Pure: the room
// gathers the facts, these rules decide.
namespace game_room_records {

// The facts of the game that the rules below read; the pointed-to values outlive it.
struct GameFacts {
    const GameState* state = nullptr;  // never null
    const QList<SgfMove>* moves = nullptr;  // the session's moves; never null
    const std::optional<QList<int>>* setupBoard = nullptr;  // never null
    std::optional<QDateTime> startedAt;  // the first move seen
    QString roomName;  // the host's room name; empty for none
    QString black;     // the sides' display names
    QString white;
    QString gameId;
    int size = 19;  // the room's board size
    int colour = 0;  // the member's: 1 black, 2 white, else an observer
};

// The catalogue name of the state's room, else the room name when it is not empty.
std::optional<QString> roomLabelOf(const GameFacts& facts);
// The black stones of a setup board when two or more, else 0.
int handicapOf(const std::optional<QList<int>>& setupBoard);
// The moves that are not passes.
int movesPlayed(const QList<SgfMove>& moves);
// Year, month and day, "YYYY-MM-DD".
QString dateText(const QDate& date);

// One record file of a save: its base name (without ".sgf") and its SGF text.
using KifuFile = QPair<QString, QString>;

// The files that keep a finished game: the game record, then white's and black's end
// figures when the endgame record carries them, and, with `withPositions`, the end
// positions of a side without a figure. `roomLabel` heads the record (a relay room's
// event title takes its place); the date is `date`.
QList<KifuFile> kifuFiles(const GameState& state, const QList<SgfMove>& moves,
                          const std::optional<QList<int>>& setupBoard, const QDateTime& date, const QString& black,
                          const QString& white, const std::optional<QString>& roomLabel, bool withPositions);
// The files of the room's 保存: names as shown, the room name as the fallback label, no
// end positions; dated at the start, else `now`.
QList<KifuFile> saveFiles(const GameFacts& facts, const QDateTime& now);

// How 検討 of the tool strip opens the study: an observer watches it live, or after the
// end studies the finished game; a player studies during play (where the room allows it)
// or, after the end, on the member's own.
struct ReviewWay {
    ReviewLaunch launch;
    QString phase;
};
ReviewWay reviewWay(bool observer, bool finished);

// The moves handed to the study and the replay, as maps {"color", "x", "y"} (x and y null
// for a pass): the archive's entries while the session has no moves yet, else the
// session's moves.
QList<Json> movesForReview(const QList<SgfMove>& moves, const ArchivedMoves& archive);
// The record header of the study and the replay.
kentou_sgf::KtKifuHeader kifuHeaderOf(const GameFacts& facts);
// The AI board's reference: only for a finished game.
std::optional<KvAiGameRef> aiRef(const GameFacts& facts);
// A lesson's study stance: 0 (明言) for the teacher, 2 (質問) for anyone else; none
// outside lessons. `roomType` is the game's room.
std::optional<int> fixedStance(const GameState& state, std::optional<int> roomType, int colour);

// "持ち時間方式", "ＮＨＫ方式" or empty, by the trimmed time method.
QString timeMethodText(const QString& method);
// The post's information map, in its fixed key order.
Json kifuInfo(const GameFacts& facts, const QString& date);
// The post's record text of the whole game.
QString tavloOfGame(const GameFacts& facts);

}  // namespace game_room_records
