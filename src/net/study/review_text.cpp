/*
 * Turns the composer's choices into pieces of Japanese sentences and sorts phrase-book entries
 * into menu levels. Subjects are built from numbers or letters in ascending order, and
 * ktApplyEnding closes a text according to the stance. For the menu, ktPredEntries gathers the
 * entries of a section and ktPredLevel keeps those under the current folder path. The functions
 * share no changing state; their static tables are constant.
 */
#include "net/study/review_text.h"

#include "net/study/kv_review.h"
#include "util/json/json.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace review_screen {

QString ktApplyEnding(const QString& text, int stance, bool plain)
{
    // Must come before back() below, which needs at least one character.
    if (text.isEmpty())
        return text;
    static const QString stops = u"。？！?!"_s;
    if (stops.contains(text.back()))
        return text;
    switch (stance) {
    case 0:
        return text + (plain ? u"。"_s : u"です。"_s);
    case 1:
        return text + (plain ? u"と思う。"_s : u"と思います。"_s);
    default:
        return text + (plain ? u"か？"_s : u"ですか？"_s);
    }
}

QString ktZen(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // For example '7' is seven above '0' and becomes 0xFF17; every other character, a minus
        // sign included, passes unchanged.
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(0xFF10 + (c.unicode() - u'0')));
    }
    return out;
}

QString ktMoveSubject(const QList<int>& numbers, const QString& particle, const QString& kind)
{
    if (numbers.isEmpty())
        return particle;
    QList<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    const auto zen = [](int n) { return ktZen(QString::number(n)); };
    QString subject;
    if (kind == u"punct") {
        QStringList parts;
        for (int n : sorted)
            parts << zen(n);
        subject = parts.join(u"、"_s);
    } else if (sorted.size() == 1) {
        subject = zen(sorted.front());
    } else {
        // Numbers between the ends are not shown, even where the run has gaps: 12, 3 and 7 give
        // ３～１２, while "punct" gives ３、７、１２.
        subject = zen(sorted.front()) + u"～"_s + zen(sorted.back());
    }
    return subject + particle;
}

QString ktMovesParticle(const std::optional<QString>& topSign, bool trialActive)
{
    return trialActive ? ktInsMoveParticle(topSign) : u"は"_s;
}

QString ktInsMoveParticle(const std::optional<QString>& topSign)
{
    return topSign ? KvReview::particleForMark(*topSign) : u"が"_s;
}

int ktStanceStart(std::optional<int> fixedStance, int setting)
{
    return fixedStance.value_or(setting);
}

QString ktMarkSign(const QString& kind)
{
    static const QHash<QString, QString> signs = {
        {u"CR"_s, u"○"_s}, {u"SQ"_s, u"□"_s}, {u"TR"_s, u"▼"_s},
        {u"MA"_s, u"×"_s}, {u"ST"_s, u"※"_s}, {u"SH"_s, u"#"_s},
    };
    return signs.value(kind, u"○"_s);
}

QString ktFmtLetters(QStringList letters, bool small)
{
    std::sort(letters.begin(), letters.end());
    if (letters.isEmpty())
        return {};
    if (!small)
        return letters.join(u"、"_s);
    if (letters.size() == 1)
        return letters.front();
    return letters.front() + u"～"_s + letters.back();
}

bool ktPrefixEq(const QStringList& path, const QStringList& current)
{
    // A shorter path cannot lie under the current one, and this check also keeps path[i] in range.
    // An empty current path matches every entry.
    if (path.size() < current.size())
        return false;
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (path[i] != current[i])
            return false;
    }
    return true;
}

QStringList ktEntryPath(const Json& entry)
{
    QStringList path;
    if (!entry.is_object())
        return path;
    const auto it = entry.find("path");
    if (it == entry.end() || !it->is_array())
        return path;
    for (const Json& folder : *it)
        path << kvjson::textForm(folder);
    return path;
}

KtPredLevel ktPredLevel(const QList<Json>& entries, const QStringList& current)
{
    KtPredLevel level;
    for (const Json& entry : entries) {
        const QStringList path = ktEntryPath(entry);
        if (!ktPrefixEq(path, current))
            continue;
        // The prefix test has passed, so a longer path has a folder at index current.size(). With
        // current [A] and path [A, B, C] the level gains B only.
        if (path.size() > current.size()) {
            const QString& folder = path[current.size()];
            if (!level.folders.contains(folder))
                level.folders << folder;
            continue;
        }
        const auto items = entry.find("items");
        if (items == entry.end() || !items->is_array())
            continue;
        for (const Json& item : *items) {
            const QString phrase = kvjson::textForm(item);
            if (!phrase.contains(u"参照"_s))
                level.phrases << phrase;
        }
    }
    return level;
}

QList<Json> ktPredEntries(const QString& section)
{
    // The long mark here and the dashes in the other section's name are different characters, and
    // the comparison is exact, so neither name can be retyped freely.
    static const QString moves = u"述語ー着手"_s;
    if (section != moves)
        return KvReview::entries(section);
    // The doubts and surprises about moves live in a section of their own.
    const auto startsWith = [](const Json& entry, const QStringList& signs) {
        // An entry without a path has no front(), hence the empty test first; such an entry is
        // kept by the first loop and left out by the second.
        const QStringList path = ktEntryPath(entry);
        return !path.isEmpty() && signs.contains(path.front());
    };
    QList<Json> out;
    for (const Json& entry : KvReview::entries(moves)) {
        if (!startsWith(entry, {u"？"_s}))
            out.append(entry);
    }
    for (const Json& entry : KvReview::entries(u"述語－着手－疑義と驚き"_s)) {
        if (startsWith(entry, {u"？"_s, u"！"_s}))
            out.append(entry);
    }
    return out;
}

}  // namespace review_screen
