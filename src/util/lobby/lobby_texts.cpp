/*
 * Builds the lobby's display texts from plain values, with no state. Missing or unrecognised
 * values become one shared dash in the condition, komi, time and fee texts, while an unknown
 * roster state passes through as received.
 */
#include "util/lobby/lobby_texts.h"

#include <cmath>

namespace room_lobby_screen {

namespace {

const QString kLobbyNoValue = QStringLiteral("－");

}  // namespace

QString infoCountsText(qint64 entries, qint64 ongoing, qint64 waiting)
{
    return QStringLiteral("入室数") + u'：' + QString::number(entries) + u'　' + QStringLiteral("対局数") + u'：'
        + QString::number(ongoing) + u'　' + QStringLiteral("対局待ち数") + u'：' + QString::number(waiting);
}

QString otherRoomsText(const QStringList& names, const QHash<QString, int>& ids, const QString& current,
                       const std::optional<QHash<qint64, qint64>>& counts)
{
    QStringList parts;
    for (const QString& name : names) {
        // Rooms are told apart by name here, not by id, so each entry equal to the current name is
        // dropped.
        if (name == current)
            continue;
        const auto id = ids.constFind(name);
        // An id that the given counts lack is read as 0, not as unknown: ids 1 and 2 with counts
        // {1: 5} show 5 and 0.
        if (counts && id != ids.cend())
            parts << name + u'：' + QString::number(counts->value(*id, 0));
        else
            parts << name + u'：' + kLobbyNoValue;
    }
    return parts.join(u'　');
}

QString rosterStateLabel(const QString& state, const QString& status)
{
    // The status matters only when the state is empty; an unknown state does not fall back to it.
    const QString value = state.isEmpty() ? status : state;
    if (value == u"lobby" || value == u"online" || value == u"seeking")
        return QStringLiteral("ロビー");
    if (value == u"in_game")
        return QStringLiteral("対局中");
    if (value == u"observing")
        return QStringLiteral("観戦中");
    if (value == u"kentou")
        return QStringLiteral("検討中");
    if (value == u"away")
        return QStringLiteral("休憩中");
    // An unknown word stays visible as it is, and two empty texts give an empty label.
    return value;
}

QString rosterCondLabel(const QString& cond, bool roomRated, bool seeking)
{
    QString label;
    if (cond == u"fit")
        label = QStringLiteral("適合");
    else if (cond == u"unfit")
        label = QStringLiteral("不合");
    else
        return kLobbyNoValue;
    // The dash has already been returned above, so the mark can only follow one of the two words.
    if (seeking && !roomRated)
        label += u'※';
    return label;
}

QString komiText(std::optional<double> komi)
{
    // Without the finite test a NaN or an infinity would be printed as a word in the column.
    if (!komi || !std::isfinite(*komi))
        return kLobbyNoValue;
    const double value = *komi;
    // Whole values within 64 bits print as integers; beyond, the decimal text does.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e18)
        return QString::number(qint64(value));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 6.5 stays 6.5.
    return QString::number(value, 'g', 15);
}

QString timeText(const QString& timeMethod)
{
    if (timeMethod == u"mochi")
        return QStringLiteral("持ち");
    if (timeMethod == u"nhk")
        return QStringLiteral("NHK");
    return kLobbyNoValue;
}

QString feeDaysText(std::optional<qint64> days)
{
    return days ? QString::number(*days) : kLobbyNoValue;
}

}  // namespace room_lobby_screen
