#pragma once

#include "util/json/json_bounded.h"

#include <QtGlobal>

// What the study line's messages can mean, in one place. Every frame of the study room is
// read within the frame limits; the study's own readers hold each list and text to what
// it stands for, and refuse what lies beyond as unreadable.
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
// Comments on the real game: one per move at most.
inline constexpr qsizetype kMaxComments = kMaxLineMoves + 1;
// A comment: the whole text of a move or a line, a few dozen lines of prose.
inline constexpr qsizetype kMaxCommentChars = 20'000;
// The id of a reference line, and the id of its parent: "v" and a number.
inline constexpr qsizetype kMaxIdChars = 64;
// A text the link itself shows the member (a refusal, an error): a sentence or two.
inline constexpr qsizetype kMaxNoticeChars = 1000;

// One frame. A snapshot of the largest study above stays well inside these; a frame
// beyond them is dropped whole.
inline constexpr qint64 kMaxFrameBytes = 4 << 20;
inline constexpr kvjson::JsonLimits kFrameLimits{
    32,                    // a snapshot nests its marks seven deep
    1 << 18,               // every move, line, mark and chat line of a large study
    2 * kMaxRefLines,      // no list or object of the room holds more
    3 * kMaxCommentChars,  // UTF-8 bytes of the longest text
};

}  // namespace study_bounds
