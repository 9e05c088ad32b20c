#pragma once

#include "engine/board_point.h"
#include "net/mail/mail_lines.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One saved anticipation line under its slot number (1 … 8).
struct AntSlot {
    int number = 0;
    QList<Pt> line;
    friend bool operator==(const AntSlot&, const AntSlot&) = default;
};

// The editor's saved lines by slot number, in the order the slots were filled (never by
// number): a slot freed and filled again comes last.
class AntSlotMap {
public:
    // Replaces the line of a slot in its place, or adds the slot at the end.
    void put(int number, const QList<Pt>& line);
    void erase(int number);
    const QList<AntSlot>& entries() const { return _slots; }
    QSet<int> used() const;
    qsizetype size() const { return _slots.size(); }
    bool isEmpty() const { return _slots.isEmpty(); }
    friend bool operator==(const AntSlotMap&, const AntSlotMap&) = default;

private:
    QList<AntSlot> _slots;
};

// The clash of a line with a saved one: "dup" (the same line) or "conflict" (another
// answer to the same prediction), and the slot it clashes with.
struct AntConflict {
    QString kind;
    int slot = 0;
    friend bool operator==(const AntConflict&, const AntConflict&) = default;
};

// The rules of anticipation lines: item 0 is the opponent's predicted answer, item 1 the
// member's reply, and so on; any item may be a pass (-1, -1); two passes in a row stop
// the game, so nothing follows them.
namespace mail_game_core {

// The lowest of 1 … 8 not used, 0 when all are.
int nextAnticipationSlot(const QSet<int>& used);
// The first saved line, in the map's order, that the line repeats or contradicts.
std::optional<AntConflict> anticipationConflict(const AntSlotMap& map, const QList<Pt>& line);
// The line is empty or saved as it stands.
bool antLineSaved(const AntSlotMap& map, const QList<Pt>& line);

bool antIsPass(const Pt& point);
QList<int> antPassIndices(const QList<Pt>& line);
bool antCanSelectPass(const QList<Pt>& line, int index);
// The line ends in two passes, or its first item is a pass after a queued pass.
bool antStopped(const QList<Pt>& line, bool rootAfterPass);
// Why no pass may be appended, none when one may.
std::optional<QString> antPassBlockReason(const QList<Pt>& line, bool rootAfterPass);
// The opponent plays the even items, the member the odd ones.
int antMoveColor(int index, int opponentColour, int ownColour);
// ➊…➑ for a black item, ①…⑧ for a white one; "(n)" past the eighth.
QString antPassGlyph(int index, int opponentColour, int ownColour);
// The item of the line whose stone stands at (x, y) now, or -1: the last item on that
// point, and only while the stone there is still its colour.
int antSelectIndex(const QList<Pt>& line, const QList<int>& board, int size, int opponentColour, int ownColour, int x,
                   int y);
// The non-empty lines numbered 1, 2, … (eight at most); empty for none.
AntSlotMap antSlotsFromLines(const std::optional<MailLines>& lines);

}  // namespace mail_game_core
