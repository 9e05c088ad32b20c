#pragma once

#include "util/json/json_bounded.h"
#include "util/text/text_bounds.h"

#include <QtGlobal>

// What the study line's messages can mean, in one place, each bound far above real play.
// Every frame of the study room is read within the frame limits below; the study's own
// readers then hold each list and text to what it stands for. What lies beyond a bound is
// cut (a text, with the cut mark) or dropped (an entry, a line, a mark), and the member
// reads a line that says so; nothing beyond a bound is kept whole.
namespace study_bounds {

// Board sizes a study can hold: the largest board a game is played on has 25 lines.
inline constexpr int kMinBoardSize = 2;
inline constexpr int kMaxBoardSize = 25;
// Setup stones of one colour: at most a board's points.
inline constexpr qsizetype kMaxSetupPoints = qsizetype(kMaxBoardSize) * kMaxBoardSize;
// Moves of the real game or of one reference line: a few times a board's points.
inline constexpr qsizetype kMaxLineMoves = 4 * kMaxSetupPoints;
// Reference lines of one study: a good many per move studied.
inline constexpr qsizetype kMaxRefLines = 4000;
// Moves of every reference line together: lines of a few dozen moves each.
inline constexpr qsizetype kMaxTreeMoves = 100'000;
// Comments on the real game: one per move at most.
inline constexpr qsizetype kMaxComments = kMaxLineMoves + 1;
// A comment: the whole text of a move or a line, a few dozen lines of prose.
inline constexpr qsizetype kMaxCommentChars = 20'000;
// Lines of one comment as the feed shows them.
inline constexpr qsizetype kMaxCommentLines = 500;
// Every comment the room sent, counted in characters and `kLineCost` for each line shown:
// some 8 MB held, the comments and their feed lines together.
inline constexpr qsizetype kMaxStudyText = 2'000'000;
inline constexpr qsizetype kLineCost = 32;
// The id of a reference line, and the id of its parent: "v" and a number.
inline constexpr qsizetype kMaxIdChars = 64;
// Positions that carry marks or text lines: every position of the real game and every
// reference line's end.
inline constexpr qsizetype kMaxPositions = kMaxLineMoves + 1 + kMaxRefLines;
// Marks on every position together: a few dozen on each of hundreds of positions.
inline constexpr qsizetype kMaxMarks = 100'000;
// A letter mark's label: the room picks a letter or two.
inline constexpr qsizetype kMaxLabelChars = 8;
// Members of one room, as its member list names them.
inline constexpr qsizetype kMaxMembers = 1000;
// A member's name, as events and the member list give it.
inline constexpr qsizetype kMaxNameChars = text_bounds::kNameChars;
// Lines of the room's talk kept on screen, the newest; older ones are let go.
inline constexpr qsizetype kMaxTalkLines = 2000;
// One line of the room's talk.
inline constexpr qsizetype kMaxTalkChars = text_bounds::kChatLineChars;
// A text the link itself shows the member (a refusal, an error): a sentence or two.
inline constexpr qsizetype kMaxNoticeChars = 1000;
// What ends a cut text.
inline constexpr char16_t kCutMark[] = u"…（以下略）";

// One frame. A snapshot of the largest study above stays well inside these; a frame
// beyond the bytes ends the link (the socket refuses it), one beyond the other limits is
// dropped whole. Texts are held only by the frame: their readers cut them.
inline constexpr qint64 kMaxFrameBytes = 4 << 20;
inline constexpr kvjson::JsonLimits kFrameLimits{
    32,                         // a snapshot nests its marks seven deep
    1 << 18,                    // every move, line, mark and chat line of a large study
    2 * kMaxRefLines,           // no list or object of the room holds more
    qsizetype(kMaxFrameBytes),  // UTF-8 bytes of one text
};
// Frames the link reads in one turn of the event loop, and their characters (or the one
// frame, when it is longer): what follows waits for the next turn, so that no turn runs
// long however much the room sends at once.
inline constexpr int kTurnFrames = 1000;
inline constexpr qsizetype kTurnChars = 1 << 18;
// Frames waiting to be read, and their characters. The socket hands over all it holds in
// one go and reads on as long as the room writes; a room sends a few frames a second and
// its snapshot once, so one that fills this ends the link.
inline constexpr qsizetype kMaxWaitingFrames = 20'000;
inline constexpr qsizetype kMaxWaitingChars = kMaxFrameBytes + kTurnChars;

}  // namespace study_bounds
