/*
 * Lists the move numbers to paint over the stones of a line. Items without a stone are skipped but
 * still counted, so a number always tells the item's place in the line.
 */
#include "net/mail/mail_ant_numbers.h"

namespace mail_game_core {

QList<AntNumber> antNumbers(int size, const QList<int>& board, const QList<Pt>& line,
                            std::optional<int> selectedIndex)
{
    QList<AntNumber> numbers;
    // The product is taken in qsizetype so that a large size cannot overflow int; once it matches,
    // the index below stays in range.
    if (size < 1 || board.size() != qsizetype(size) * size)
        return numbers;
    for (int i = 0; i < line.size(); ++i) {
        const Pt p = line.at(i);
        if (p.x < 0 || p.y < 0 || p.x >= size || p.y >= size)
            continue;
        // Rows follow one another: on a board of size 9, point (2, 3) is index 2 + 9 × 3 = 29.
        const int stone = board.at(p.x + size * p.y);
        if (stone != 1 && stone != 2)
            continue;
        const quint32 colour = selectedIndex == i ? kAntNumberSelected
                               : stone == 1       ? kAntNumberOnBlack
                                                  : kAntNumberOnWhite;
        numbers.append({p, i + 1, colour});
    }
    return numbers;
}

}  // namespace mail_game_core
