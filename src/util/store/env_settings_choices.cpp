/*
 * Supplies the fixed choice lists and turns their values into label text. The replay label builds
 * on the shortest decimal form and only adds to whole numbers.
 */
#include "util/store/env_settings_choices.h"

#include <QLocale>

namespace env_settings_choices {

QList<double> replaySpeeds()
{
    return {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0};
}

QList<double> moveInvalidSecs()
{
    return {0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7};
}

QList<int> guideAutoEndSecs()
{
    return {3, 4, 5, 6, 7, 8, 9, 10};
}

QStringList boardSizeLabels()
{
    // The position in the list is the boardSize value, so reordering would change what each number
    // selects.
    return {QStringLiteral("558*586"), QStringLiteral("649*681"), QStringLiteral("717*755"), QStringLiteral("796*838"),
            QStringLiteral("895*940")};
}

QString moveInvalidLabel(double seconds)
{
    return QString::number(seconds, 'g', QLocale::FloatingPointShortest);
}

QString replaySpeedLabel(double seconds)
{
    // 3.0 comes out as "3" and gets ".0"; 2.5 is returned unchanged at its point.
    const QString shortest = moveInvalidLabel(seconds);
    // Whole numbers only: "1e+20", "inf" and "nan" are shown as they are.
    for (QChar c : shortest)
        if (!c.isDigit() && c != u'-')
            return shortest;
    return shortest + QStringLiteral(".0");
}

QString autoEndLabel(int seconds)
{
    // The width is a minimum: 3 gives "03", while 100 would stay "100".
    return QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

}  // namespace env_settings_choices
