#pragma once

#include "engine/board_point.h"
#include "net/study/operation_permission.h"
#include "net/study/ref_tree.h"
#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One study (検討) in memory: the real game under study (board size, setup stones, its
// moves and the comments on them) and the shared tree of reference lines that the members
// add to it. It knows nothing of the network: the study room's snapshot makes one, and
// the screens change it in place. A move is a list [colour, x, y]: "W", "w" or 2 is
// white, any other colour black; a move without a point is a pass.
class KentouSession {
public:
    KentouSession(int size, const QList<Pt>& setupBlack, const QList<Pt>& setupWhite, const QList<Json>& moves);

    int size;
    QList<Pt> setupBlack;
    QList<Pt> setupWhite;
    QList<Json> moves;
    // Move number → the comment on that move of the real game.
    QMap<int, QString> comments;
    RefTree tree;
    // Made free with the session; nothing reads it yet.
    OperationPermission permission;

    // A session from a snapshot {"size", "setup_black", "setup_white", "moves", "comments",
    // "ref_tree": {"nodes"}}, every key optional; none when a value is of the wrong kind,
    // beyond what a study can hold, or the size is no board's. A node whose parent is not
    // (yet) in the tree is dropped, so parents come before their children.
    static std::optional<KentouSession> load(const Json& snapshot);

    // The moves from the start of the game to the end of the line: each ancestor's line
    // up to where its child branches, then the line's own moves; none for an unknown id.
    std::optional<QList<Json>> variationSequence(const QString& id) const;

    // The flat board (index x + size × y) after the setup stones and the moves, played by
    // the rules with the running ko point: a pass clears the ko point, a refused move (off
    // the board, occupied, ko, suicide) is skipped. Empty for a size that is no board's.
    QList<int> boardAt(const QList<Json>& moveList) const;

    // The setup stones as a flat board (1 black, 2 white; points off the board passed
    // over); none without setup stones or for a size that is no board's.
    std::optional<QList<int>> setupAsBoard() const;
};
