/*
 * Gathers the lines for one move or pass, checking each before it is appended, so that _lines
 * holds accepted lines only. The first check that fails supplies the refusal text.
 */
#include "net/mail/anticipation_builder.h"

#include "net/mail/mail_ant_rules.h"

#include <utility>

namespace {

constexpr qsizetype kBuilderMaxPoints = 8;
constexpr qsizetype kBuilderMaxLines = 8;

}  // namespace

std::optional<AntLineRefusal> AnticipationBuilder::addLine(const QList<Pt>& line)
{
    if (line.isEmpty())
        return std::nullopt;
    // An odd count ends on a prediction without a reply, which is accepted only for a pass: three
    // points ending in (-1, -1) go through, three ending in a stone do not.
    if (line.size() % 2 == 1 && !mail_game_core::antIsPass(line.last()))
        return AntLineRefusal{QStringLiteral("手順は偶数手（返し手で終わる）必要があります")};
    if (line.size() > kBuilderMaxPoints)
        return AntLineRefusal{QStringLiteral("想定図は最大8手先まで")};
    if (_lines.size() >= kBuilderMaxLines)
        return AntLineRefusal{QStringLiteral("想定図は最大8本まで")};
    // Only the first prediction and its answer are compared; lines of one point never.
    for (const QList<Pt>& held : std::as_const(_lines))
        if (held.size() >= 2 && line.size() >= 2 && held.at(0) == line.at(0) && held.at(1) != line.at(1))
            return AntLineRefusal{QStringLiteral("想定図の矛盾：同じ予想に応手が2通りです")};
    _lines.append(line);
    return std::nullopt;
}
