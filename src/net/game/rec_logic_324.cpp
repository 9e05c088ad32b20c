/*
 * Maps a finish key to its rules and turns clock seconds, game status, result reasons and server
 * errors into what the recorder's screen needs. The functions keep no state apart from one
 * constant table, built on first use. The three yes/no questions about a finish key share one
 * lookup, so a key missing from the table gets false from each of them.
 */
#include "net/game/rec_logic_324.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rec_logic_324 {

const QList<RecFinishKey>& recFinishKeys()
{
    static const QList<RecFinishKey> keys{
        {u"resign"_s, u"中押勝（投了）"_s, true, true},     {u"timeout"_s, u"時間切れ"_s, true, true},
        {u"abstain"_s, u"棄権"_s, true, false},             {u"judge"_s, u"審査役会裁定"_s, true, false},
        {u"noshow"_s, u"不戦敗"_s, true, false},            {u"both_lose"_s, u"両負け"_s, false, false},
        {u"no_result"_s, u"無勝負"_s, false, false},        {u"held"_s, u"勝敗預かり"_s, false, false},
    };
    return keys;
}

namespace {

const RecFinishKey* recFinishOf(const QString& key)
{
    const QList<RecFinishKey>& keys = recFinishKeys();
    const auto it = std::find_if(keys.cbegin(), keys.cend(), [&key](const RecFinishKey& k) { return k.key == key; });
    // The pointer leads into the static table, so it stays valid after the call; nullptr means an
    // unknown key.
    return it == keys.cend() ? nullptr : &*it;
}

}  // namespace

bool recFinishKnown(const QString& key)
{
    return recFinishOf(key) != nullptr;
}

bool recFinishNeedsWinner(const QString& key)
{
    const RecFinishKey* k = recFinishOf(key);
    return k && k->needsWinner;
}

bool recFinishTurnLoss(const QString& key)
{
    const RecFinishKey* k = recFinishOf(key);
    return k && k->turnLoss;
}

QString recClockText(qint64 secs)
{
    if (secs < 1)
        return u"秒読み"_s;
    const qint64 h = secs / 3600;
    // For 3605 seconds h is 1, m is 60 % 60 = 0 and s is 5, which reads 1時間0分5秒.
    const qint64 m = secs / 60 % 60;
    const qint64 s = secs % 60;
    if (h == 0 && m == 0)
        return QString::number(s) + u"秒"_s;
    if (h == 0)
        return QString::number(m) + u"分"_s + QString::number(s) + u"秒"_s;
    return QString::number(h) + u"時間"_s + QString::number(m) + u"分"_s + QString::number(s) + u"秒"_s;
}

QString recFinishDefault(const QString& status)
{
    if (status == u"negotiation")
        return u"judge"_s;
    if (status == u"pregame")
        return u"noshow"_s;
    return u"resign"_s;
}

QString recHowOfReason(const QString& reason)
{
    if (reason == u"棄権")
        return u"abstain"_s;
    if (reason == u"審査役会裁定")
        return u"judge"_s;
    return reason;
}

bool recChangedError332(const std::optional<QString>& code, const QString& text)
{
    // An empty code never equals the literal, so the text then decides alone.
    return code == u"rec_changed" || text.startsWith(u"記録係が替わった");
}

}  // namespace rec_logic_324
