/*
 * Builds record file names from two names, taken as given, and a time. The proposal names add a
 * suffix to the same base, so a game's files share their beginning. 5 March 2024 at 9:07 ends the
 * base with _2024_0305_0907.
 */
#include "engine/kifu_naming.h"

using namespace Qt::StringLiterals;

QString KifuNaming::baseName(const QString& first, const QString& second, const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return first + u'_' + second + u'_' + QString::number(date.year()).rightJustified(4, u'0')
        + u'_' + _2(date.month()) + _2(date.day()) + u'_' + _2(clock.hour()) + _2(clock.minute());
}

QString KifuNaming::blackEndName(const QString& first, const QString& second, const QDateTime& time)
{
    return baseName(first, second, time) + u"_黒終局案"_s;
}

QString KifuNaming::whiteEndName(const QString& first, const QString& second, const QDateTime& time)
{
    return baseName(first, second, time) + u"_白終局案"_s;
}

QString KifuNaming::_2(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}
