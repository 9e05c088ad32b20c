#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The layout thresholds and rules that give every game screen (the game room, the
// correspondence board, the recorder) and the room screens one shape.
namespace game_view_parts {

// One line of a board screen's message box: the default text colour when `color` is none.
struct GvMsgLine {
    QString text;
    std::optional<quint32> color;  // ARGB
    bool bold = false;

    friend bool operator==(const GvMsgLine&, const GvMsgLine&) = default;
};

// Board and panels stack vertically in a window narrower than 740 (never when compact,
// never for an unbounded width).
bool gvUseVerticalLayout348(qreal width, bool compact = false);
// The side panel scrolls when it is lower than 560 (never when compact or unbounded).
bool gvPanelNeedsScroll348(qreal height, bool compact = false);
// The side column scrolls for the chat's sake: the chat area noted that it needs more
// height than the body has (never when compact or unbounded).
bool gvChatNeedsScroll3492(qreal height, qreal needHeight, bool compact = false);
// The board's side in the vertical layout, from the space left (callers pass the space
// less 16 on each axis): the larger of min(width, height − 164) and min(width, 200); the
// width when the height is unbounded or not a number; 0 without width. With `extraBar` a
// further 104 of the height is kept for a second bar.
qreal gvVerticalBoardSide348(qreal width, qreal height, bool extraBar = false);

// The boards keep showing the agreed proposal once the endgame settled on it.
bool egSettledResultView(const QString& egState, const QString& reason);

}  // namespace game_view_parts
