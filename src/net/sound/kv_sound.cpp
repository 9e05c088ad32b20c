/*
 * Builds the clip ids and the file and alias names derived from them, and decides which threshold
 * a falling clock has crossed and which clip a game's result gets. The answers depend on the
 * arguments alone; the one thing kept is the id list, built on first use.
 */
#include "net/sound/kv_sound.h"

#include "util/json/json.h"

namespace {

bool kvSoundIsAsciiAlnum(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Reason and winner of a result record as texts; empty when missing.
QString kvSoundResultText(const Json& result, const char* key)
{
    return kvjson::textOrNone(result, key).value_or(QString());
}

}  // namespace

const QStringList& KvSound::all()
{
    // 10 fixed ids, 11 times and 10 counts make the 31; the list is built once and callers share
    // it by reference.
    static const QStringList ids = [] {
        QStringList list{QStringLiteral("0-1"), QStringLiteral("0-2"), QStringLiteral("4-1"), QStringLiteral("6-1"),
                         QStringLiteral("6-2"), QStringLiteral("6-3"), QStringLiteral("6-4"), QStringLiteral("6-9"),
                         QStringLiteral("9-1"), QStringLiteral("9-3")};
        for (int seconds : kvTimeThresholds)
            list << time(seconds);
        for (int n = 9; n >= 0; --n)
            list << count(n);
        return list;
    }();
    return ids;
}

QString KvSound::time(int seconds)
{
    return QStringLiteral("1-") + QString::number(seconds);
}

QString KvSound::count(int n)
{
    return QStringLiteral("2-") + QString::number(n);
}

QString kvSoundFileName(const QString& id)
{
    QString name = id;
    for (QChar& c : name)
        if (!kvSoundIsAsciiAlnum(c) && c != u'-')
            c = u'_';
    return name + QStringLiteral(".mp3");
}

QString kvMciAlias(const QString& id)
{
    QString alias = id;
    // The hyphen goes too, unlike in the file name: 1-60 has the file 1-60.mp3 and the alias
    // kv_1_60.
    for (QChar& c : alias)
        if (!kvSoundIsAsciiAlnum(c))
            c = u'_';
    return QStringLiteral("kv_") + alias;
}

std::optional<int> kvCrossedThreshold(int before, int now, bool withByoyomi)
{
    // The list falls, so the last threshold in range is the smallest.
    std::optional<int> crossed;
    for (int t : kvTimeThresholds) {
        if (withByoyomi && t < 60)
            break;
        // From 35 to 8 the loop passes 30, 20 and 10 and answers 10. A threshold equal to `before`
        // was reached earlier, so 10 to 9 answers none.
        if (now <= t && t < before)
            crossed = t;
    }
    return crossed;
}

bool kvIsTimeout(const std::optional<Json>& result)
{
    if (!result)
        return false;
    const QString reason = kvSoundResultText(*result, "reason");
    return reason == QStringLiteral("timeout") || reason == QStringLiteral("時間切れ");
}

std::optional<QString> kvResultClip(const std::optional<Json>& result)
{
    if (!result)
        return std::nullopt;
    const QString reason = kvSoundResultText(*result, "reason");
    const QString winner = kvSoundResultText(*result, "winner");
    const auto reasonIs = [&reason](std::initializer_list<const char16_t*> texts) {
        for (const char16_t* text : texts)
            if (reason == QStringView(text))
                return true;
        return false;
    };
    // These reasons are checked before the winner, so a held game has no clip even when its record
    // names one.
    if (reasonIs({u"no_result", u"無勝負"}))
        return QStringLiteral("6-4");
    // A verdict that names white or black goes on to the winner's clip below.
    if (reasonIs({u"judge", u"審査役会裁定"}) && winner != QStringLiteral("white") && winner != QStringLiteral("black"))
        return std::nullopt;
    if (reasonIs({u"held", u"勝敗預かり", u"both_lose", u"両負け"}))
        return std::nullopt;
    if (reasonIs({u"jigo", u"持碁", u"draw"}) || winner == QStringLiteral("draw"))
        return QStringLiteral("6-3");
    if (winner == QStringLiteral("white"))
        return QStringLiteral("6-1");
    if (winner == QStringLiteral("black"))
        return QStringLiteral("6-2");
    return std::nullopt;
}
