/*
 * Turns study-room, match and record data into the values and rows a screen shows. Match
 * conditions and record headers become label and value pairs, in which a full-width dash stands
 * for whatever is missing. An RE text becomes a result map by one of two paths: a given reason is
 * handed on with the RE text supplying winner and margin, while without one the text after "B+" or
 * "W+" decides the reason as well. The functions share no state beyond constants, so they may be
 * called in any order.
 */
#include "engine/review_275.h"

#include "engine/kifu_info.h"
#include "util/json/json.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace review_275 {

// An object without a usable name still yields a member, with an empty name, so callers must be
// ready for one.
QList<KtMember> ktParseMembers(const Json& value)
{
    QList<KtMember> members;
    if (!value.is_array())
        return members;
    for (const Json& entry : value)
        if (entry.is_object())
            members.append({kvjson::textOrNone(entry, "name").value_or(QString()),
                            kvjson::stringOr(entry, "role") == u"watch"});
    return members;
}

QList<int> ktSpanChoices()
{
    // Both ends are offered, hence 19 entries for a widest span of 18.
    constexpr int widest = 18;
    QList<int> spans;
    spans.reserve(widest + 1);
    for (int span = 0; span <= widest; ++span)
        spans.append(span);
    return spans;
}

bool ktShowInvite(const QString& inviter, bool guideDisabled, bool isObserver, const QString& me)
{
    // Without the emptiness test, an unknown `me` would match an empty inviter and hide the
    // invitation.
    if (!me.isEmpty() && me == inviter)
        return false;
    // The guide setting counts for observers alone; a player sees the invitation even with the
    // guide off.
    return !(isObserver && guideDisabled);
}

QString ktInviteLaunchKey(bool isObserver, const QString& phase)
{
    // The phase outranks the role: a player, too, gets "observe" while the game is live.
    if (phase == u"live")
        return QStringLiteral("observe");
    return isObserver ? QStringLiteral("postgameObserve") : QStringLiteral("postgameOpp");
}

}  // namespace review_275

namespace review_275 {

namespace {

const QString kNone = QStringLiteral("－");

// A condition counts only as an integer.
std::optional<qint64> condInt(const Json& conds, const char* key)
{
    // The lookup is made on objects only, so null conditions end as "no value" here.
    const Json* v = conds.is_object() ? kvjson::member(conds, key) : nullptr;
    // A real such as 30.0 is refused, as is the text "30".
    if (!v || !v->is_number_integer())
        return std::nullopt;
    return v->get<qint64>();
}

// A number in its own form: integers as digits, reals with at least one decimal.
QString condNumberForm(const Json& n)
{
    if (n.is_number_integer())
        return QString::number(n.get<qint64>());
    // The shortest digits that read back as the same double: 6.5 gives "6.5", but 6.0 gives a bare
    // "6", which the next step turns into "6.0".
    QString text = QString::number(n.get<double>(), 'g', QLocale::FloatingPointShortest);
    // The letters spot an exponent, "nan" and "inf", none of which may get a ".0" appended.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += u".0"_s;
    return text;
}

QString condWithUnit(const std::optional<qint64>& n, const QString& unit)
{
    return n ? QString::number(*n) + unit : kNone;
}

// The name with its rank in full-width parentheses; "－" without a name.
QString _nm(const std::optional<QString>& name, const QString& rank)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return kNone;
    const QString label = rank.trimmed();
    return label.isEmpty() ? trimmed : trimmed + u"（"_s + rank + u"）"_s;
}

bool isDrawText(const QString& re)
{
    return re == u"0" || re == u"Draw" || re == u"Jigo";
}

// "B+…" or "W+…": the winner and the rest after the "+".
std::optional<std::pair<QString, QString>> reWinner(const QString& re)
{
    // The length is tested first because the characters are then read by position. A bare "B+"
    // passes and leaves an empty rest.
    if (re.size() < 2 || re[1] != u'+' || (re[0] != u'B' && re[0] != u'W'))
        return std::nullopt;
    return std::pair{re[0] == u'B' ? u"black"_s : u"white"_s, re.mid(2)};
}

// The margin after "B+" as written: an integer stays one.
std::optional<Json> reMargin(const QString& rest)
{
    // The integer reading comes first so that "3" is stored as 3 and not 3.0. "3.5" fails it and
    // is read as a real, while "R" or an empty rest fails both and gives no margin.
    bool ok = false;
    if (const qint64 whole = rest.toLongLong(&ok); ok)
        return Json(whole);
    const double n = rest.toDouble(&ok);
    // Qt also reads "inf" and "nan" as doubles; neither is a margin.
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return Json(n);
}

Json resultMap(const Json& winner, const QString& reason)
{
    // The winner may be "black", "white", "draw" or null, and both keys are present in each map
    // built here.
    Json result = Json::object();
    result["winner"] = winner;
    result["reason"] = kvjson::fromQString(reason);
    return result;
}

}  // namespace

QList<KtRow> ktCondRows(const Json& conds, int handicap, const Json& komi, int blackRank, int whiteRank)
{
    QList<KtRow> rows;
    // Ranks 5 and 8 give "3", whichever side holds the higher one.
    const QString diff = blackRank >= 1 && whiteRank >= 1 ? QString::number(std::abs(blackRank - whiteRank)) : kNone;
    rows.append({u"階級差"_s, diff});
    rows.append({u"手合い"_s, QString::number(handicap)});
    rows.append({u"コ　ミ"_s, komi.is_number() ? condNumberForm(komi) : kNone});

    const Json* methodValue = conds.is_object() ? kvjson::member(conds, "time_method") : nullptr;
    const QString method = methodValue && methodValue->is_string() ? kvjson::textForm(*methodValue) : QString();
    const bool nhk = method == u"nhk";
    QString methodText = kNone;
    if (method == u"unlimited")
        methodText = u"時間無制限"_s;
    else if (nhk)
        methodText = u"ＮＨＫ方式"_s;
    else if (method == u"mochi")
        methodText = u"持ち時間方式"_s;
    rows.append({u"対局時間"_s, methodText});
    // Unlimited time ends the list early: the two byoyomi rows stay, as dashes, and there is no
    // main time row.
    if (method == u"unlimited") {
        rows.append({u"秒読み"_s, kNone});
        rows.append({u"考慮回数"_s, kNone});
        return rows;
    }
    if (!nhk) {
        const std::optional<qint64> main = condInt(conds, "main_time");
        QString mainText = kNone;
        // Whole minutes from seconds: 1800 gives "30分", and 90 gives "1分" because the division
        // drops the remainder. Zero has its own word.
        if (main)
            mainText = *main == 0 ? u"なし"_s : QString::number(*main / 60) + u"分"_s;
        rows.append({u"持ち時間"_s, mainText});
    }
    rows.append({u"秒読み"_s, condWithUnit(condInt(conds, "byoyomi"), u"秒"_s)});
    if (nhk)
        rows.append({u"考慮時間"_s, condWithUnit(condInt(conds, "think_time"), u"秒"_s)});
    // The count comes from a different key under the NHK method, though the row keeps its label.
    const std::optional<qint64> count = condInt(conds, nhk ? "think_number" : "byoyomi_periods");
    // Padded to two digits with a zero: 3 shows as "03回", 10 as "10回".
    rows.append({u"考慮回数"_s, count ? u"%1回"_s.arg(*count, 2, 10, QChar(u'0')) : kNone});
    return rows;
}

QList<KtRow> ktInfoRows(const kentou_sgf::KtKifuHeader& header, const QString& blackRank, int moveCount,
                        const QString& title, const QString& whiteRank)
{
    // The first of title, event title and room label that is not blank wins. Each is trimmed
    // before the test, so one made of spaces falls through to the next.
    QString event = title.trimmed();
    if (event.isEmpty())
        event = header.eventTitle.value_or(QString()).trimmed();
    if (event.isEmpty())
        event = header.roomLabel.value_or(QString()).trimmed();
    const bool hasResult = header.result.is_object();
    return {
        {u"棋　戦"_s, event.isEmpty() ? kNone : event},
        {u"黒"_s, _nm(header.black, blackRank)},
        {u"白"_s, _nm(header.white, whiteRank)},
        {u"対局日"_s, header.date ? KifuInfo::wareki(header.date->date()) : kNone},
        {u"手　数"_s, QString::number(moveCount) + u"手"_s},
        {u"結　果"_s, hasResult ? KifuInfo::resultText(header.result) : kNone},
    };
}

Json ktResultFromRe(const std::optional<QString>& re, bool byNoPlan, const QString& reason)
{
    // A known reason takes over completely; the wording below applies only when the reason is
    // blank.
    if (!reason.trimmed().isEmpty())
        return ktResultFromReason332(reason.trimmed(), re, byNoPlan);
    const QString text = re.value_or(QString()).trimmed();
    if (text.isEmpty())
        return nullptr;
    if (isDrawText(text))
        return resultMap("draw", u"双方合意"_s);
    if (text == u"Void" || text == u"?")
        return resultMap(nullptr, u"無勝負"_s);
    const auto win = reWinner(text);
    // With neither a reason nor a winner there is nothing to report, so the result is null. The
    // path with a reason returns a map with a null winner instead.
    if (!win)
        return nullptr;
    const Json winner = kvjson::fromQString(win->first);
    const QString& rest = win->second;
    if (rest == u"R" || rest == u"Resign")
        return resultMap(winner, u"resign"_s);
    if (rest == u"T" || rest == u"Time")
        return resultMap(winner, u"timeout"_s);
    if (rest == u"F" || rest == u"Forfeit")
        return resultMap(winner, u"回線切れ"_s);
    // "B+3.5" arrives here as "3.5" and gives black, 双方合意 and margin 3.5.
    if (const std::optional<Json> margin = reMargin(rest)) {
        Json result = resultMap(winner, u"双方合意"_s);
        result["margin"] = *margin;
        return result;
    }
    // An unknown ending, or none as in "B+", still keeps the winner, with an empty reason.
    return resultMap(winner, QString());
}

Json ktResultFromReason332(const QString& reason, const std::optional<QString>& re, bool byNoPlan)
{
    static const QStringList noWinner = {u"打ち掛け"_s, u"両負け"_s, u"勝敗預かり"_s, u"期間切れ"_s, u"無勝負"_s};
    // These reasons override the RE text: even "B+R" loses its winner here.
    if (noWinner.contains(reason))
        return resultMap(nullptr, reason);
    const QString text = re.value_or(QString()).trimmed();
    if (isDrawText(text))
        return resultMap("draw", reason);
    const auto win = reWinner(text);
    if (!win)
        return resultMap(nullptr, reason);
    Json result = resultMap(kvjson::fromQString(win->first), reason);
    const std::optional<Json> margin = reMargin(win->second);
    // A text of two characters is a bare "B+" or "W+", a win by agreement without a count. A
    // readable margin excludes the flag, so the map holds at most one of the two keys.
    if (!margin && reason == u"双方合意" && (byNoPlan || text.size() == 2))
        result["by_no_plan"] = true;
    else if (margin)
        result["margin"] = *margin;
    return result;
}

std::optional<QDateTime> ktWhenToDate(const std::optional<QString>& text)
{
    QString iso = text.value_or(QString()).trimmed();
    if (iso.isEmpty())
        return std::nullopt;
    // Qt's ISO format expects the "T"; replacing only the first space leaves any later text as it
    // was.
    const qsizetype space = iso.indexOf(u' ');
    if (space >= 0)
        iso[space] = u'T';
    const QDateTime when = QDateTime::fromString(iso, Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    return when;
}

}  // namespace review_275
