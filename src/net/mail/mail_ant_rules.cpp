/*
 * Holds the rules by which anticipation lines are numbered, compared, extended and selected.
 * AntSlotMap keeps the saved lines as a list in filling order, and the free functions work on it,
 * or on a bare line and board, without state of their own. Two conventions carry most of the
 * logic: the parity of an item's index tells whose move it is, and the point (-1, -1) is a pass.
 */
#include "net/mail/mail_ant_rules.h"

#include <algorithm>

namespace {

constexpr int kAntSlotCount = 8;
constexpr qsizetype kAntLineItems = 8;

// Indexed by item from 0. Each glyph is a single UTF-16 unit, so at(index) gives a whole
// character; both strings need kAntSlotCount glyphs.
const QString kAntBlackGlyphs = QStringLiteral("➊➋➌➍➎➏➐➑");
const QString kAntWhiteGlyphs = QStringLiteral("①②③④⑤⑥⑦⑧");

}  // namespace

void AntSlotMap::put(int number, const QList<Pt>& line)
{
    for (AntSlot& slot : _slots)
        if (slot.number == number) {
            slot.line = line;
            return;
        }
    // Reached only when no slot has this number, which keeps the numbers unique.
    _slots.append({number, line});
}

void AntSlotMap::erase(int number)
{
    _slots.removeIf([number](const AntSlot& slot) { return slot.number == number; });
}

QSet<int> AntSlotMap::used() const
{
    QSet<int> numbers;
    for (const AntSlot& slot : _slots)
        numbers.insert(slot.number);
    return numbers;
}

namespace mail_game_core {

// With 1, 2 and 4 used the answer is 3, so a freed slot is filled before a higher one.
int nextAnticipationSlot(const QSet<int>& used)
{
    for (int n = 1; n <= kAntSlotCount; ++n)
        if (!used.contains(n))
            return n;
    return 0;
}

// Compares the lines pair by pair, a prediction with its reply. Against a saved A B C D, the line
// A B C E is a conflict, as C gets two replies; A B F E parts at the prediction F, and nothing
// after that matters.
std::optional<AntConflict> anticipationConflict(const AntSlotMap& map, const QList<Pt>& line)
{
    for (const AntSlot& slot : map.entries()) {
        const QList<Pt>& saved = slot.line;
        const qsizetype pairs = std::min(saved.size(), line.size()) / 2;
        bool branches = false;
        for (qsizetype k = 0; k < pairs && !branches; ++k) {
            if (saved.at(2 * k) != line.at(2 * k))
                branches = true;  // another prediction: the lines may part here
            else if (saved.at(2 * k + 1) != line.at(2 * k + 1))
                return AntConflict{QStringLiteral("conflict"), slot.number};
        }
        // Lines that agree as far as the shorter one goes but differ in length do not clash: A B
        // may stand beside A B C D.
        if (!branches && saved.size() == line.size())
            return AntConflict{QStringLiteral("dup"), slot.number};
    }
    return std::nullopt;
}

bool antLineSaved(const AntSlotMap& map, const QList<Pt>& line)
{
    if (line.isEmpty())
        return true;
    for (const AntSlot& slot : map.entries())
        if (slot.line == line)
            return true;
    return false;
}

bool antIsPass(const Pt& point)
{
    return point.x == -1 && point.y == -1;
}

QList<int> antPassIndices(const QList<Pt>& line)
{
    QList<int> indices;
    for (qsizetype i = 0; i < line.size(); ++i)
        if (antIsPass(line.at(i)))
            indices.append(int(i));
    return indices;
}

bool antCanSelectPass(const QList<Pt>& line, int index)
{
    return index >= 0 && index < line.size() && antIsPass(line.at(index));
}

bool antStopped(const QList<Pt>& line, bool rootAfterPass)
{
    // The queued pass before the line makes an opening pass the second in a row, so one item is
    // enough here.
    if (rootAfterPass && !line.isEmpty() && antIsPass(line.first()))
        return true;
    return line.size() >= 2 && antIsPass(line.at(line.size() - 1)) && antIsPass(line.at(line.size() - 2));
}

std::optional<QString> antPassBlockReason(const QList<Pt>& line, bool rootAfterPass)
{
    // The stop is tested before the length, so a full line of eight that ends in two passes
    // reports the stop.
    if (antStopped(line, rootAfterPass))
        return QStringLiteral("両者連続パスで対局停止しています（この先の想定着手は入れられません）");
    if (line.size() >= kAntLineItems)
        return QStringLiteral("想定図は最大8手先までです");
    return std::nullopt;
}

int antMoveColor(int index, int opponentColour, int ownColour)
{
    return index % 2 != 0 ? ownColour : opponentColour;
}

QString antPassGlyph(int index, int opponentColour, int ownColour)
{
    // Guards at() below against an index outside the glyphs; index 8 gives "(9)".
    if (index < 0 || index >= kAntSlotCount)
        return QStringLiteral("(") + QString::number(index + 1) + QStringLiteral(")");
    const QString& glyphs = antMoveColor(index, opponentColour, ownColour) == 1 ? kAntBlackGlyphs : kAntWhiteGlyphs;
    return glyphs.at(index);
}

int antSelectIndex(const QList<Pt>& line, const QList<int>& board, int size, int opponentColour, int ownColour, int x,
                   int y)
{
    if (x < 0 || y < 0 || x >= size || y >= size)
        return -1;
    // Runs backwards so that the latest item on the point is the one judged. There is no falling
    // back: if items 0 and 3 share the point and the stone is not of item 3's colour, the answer
    // is -1 even where item 0 would match.
    for (qsizetype i = line.size() - 1; i >= 0; --i) {
        const Pt& item = line.at(i);
        if (antIsPass(item) || item != Pt{x, y})
            continue;
        const qsizetype at = qsizetype(x) + qsizetype(size) * y;
        // The stone the line put here may have been taken and another stand in its place.
        const bool stillItsStone = at < board.size() && board.at(at) == antMoveColor(int(i), opponentColour, ownColour);
        return stillItsStone ? int(i) : -1;
    }
    return -1;
}

// Empty lines use up no number: a first line, an empty one and another fill slots 1 and 2. Lines
// past the eighth filled slot are dropped.
AntSlotMap antSlotsFromLines(const std::optional<MailLines>& lines)
{
    AntSlotMap map;
    if (!lines)
        return map;
    int next = 1;
    for (const QList<Pt>& line : *lines) {
        if (line.isEmpty())
            continue;
        if (next > kAntSlotCount)
            break;
        map.put(next++, line);
    }
    return map;
}

}  // namespace mail_game_core
