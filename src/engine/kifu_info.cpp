/*
 * Turns the facts of a game into the Japanese lines of its information text. The block is put
 * together in a fixed order of title, players, komi, date and result, joined by line breaks. Title
 * and result are always present, while a blank name, an unreadable komi or a missing date simply
 * leaves its line out. The functions are static and share no state, so a single line can also be
 * asked for on its own.
 */
#include "engine/kifu_info.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Without a reason text this gives an empty string, which matches none of the codes in resultText,
// so winner and margin then settle the wording.
QString reasonOf(const Json& result)
{
    return kvjson::textOrNone(result, "reason").value_or(QString());
}

}  // namespace

QString KifuInfo::title(const QString& label)
{
    const QString trimmed = label.trimmed();
    return trimmed.isEmpty() ? u"コルヴァン"_s : u"コルヴァン　"_s + trimmed;
}

QString KifuInfo::block(const QString& black, const std::optional<QDateTime>& date,
                        const Json& komi, int moveCount, const Json& result, const QString& label,
                        const QString& white, int handicap)
{
    QStringList lines{title(label)};
    lines += playerLines(black, handicap, white);
    // A komi of 0 still gets its line; only a value that does not read as a number drops it.
    if (const std::optional<double> k = num_read::asDoubleOrNull(komi))
        lines.append(komiLine(*k));
    if (date)
        lines.append(dateLine(date->date()));
    lines.append(resultLine(moveCount, result));
    return lines.join(u'\n');
}

QStringList KifuInfo::playerLines(const QString& black, int handicap, const QString& white)
{
    // The mark's length also sets the indent of white's name: 先 gives two full-width spaces, 三子
    // gives three.
    const QString mark = senMark(handicap);
    QStringList lines;
    // White's name stands under black's, past the mark and its colon.
    if (const QString name = white.trimmed(); !name.isEmpty())
        lines.append(QString(mark.size() + 1, u'　') + name);
    if (const QString name = black.trimmed(); !name.isEmpty())
        lines.append(mark + u"："_s + name);
    return lines;
}

QString KifuInfo::senMark(int handicap)
{
    return handicap < 2 ? u"先"_s : _kanji(handicap) + u"子"_s;
}

QString KifuInfo::komiLine(double komi)
{
    // Zero favours neither side, so it is handled before the sign picks the colour. moku drops the
    // sign: 6.5 becomes 黒：6目半込み出し and -4.5 becomes 白：4目半込み出し.
    if (komi == 0)
        return u"コミなし"_s;
    return (komi > 0 ? u"黒"_s : u"白"_s) + u"："_s + moku(komi) + u"込み出し"_s;
}

QString KifuInfo::moku(double number)
{
    const double magnitude = std::abs(number);
    const double whole = std::floor(magnitude);
    // A fraction of 0.25 or more reads as a half and never rounds up to the next whole: 6.2 gives
    // 6目, 3.75 gives 3目半.
    const bool half = magnitude - whole >= 0.25;
    if (whole == 0)
        return half ? u"半目"_s : u"0目"_s;
    return QString::number(whole, 'f', 0) + (half ? u"目半"_s : u"目"_s);
}

QString KifuInfo::dateLine(const QDate& date)
{
    return u"対局日："_s + wareki(date);
}

QString KifuInfo::wareki(const QDate& date)
{
    // The first year of an era is written 元, not 1. 1 May 2019 gives 令和元年, the day before it
    // 平成31年; dates before 8 January 1989 keep the Western year.
    const auto eraYear = [](int n) { return n == 1 ? u"元"_s : QString::number(n); };
    QString year;
    if (date >= QDate(2019, 5, 1))
        year = u"令和"_s + eraYear(date.year() - 2018);
    else if (date >= QDate(1989, 1, 8))
        year = u"平成"_s + eraYear(date.year() - 1988);
    else
        year = QString::number(date.year());
    return year + u"年"_s + QString::number(date.month()) + u"月"_s + QString::number(date.day())
        + u"日"_s;
}

QString KifuInfo::resultLine(int moveCount, const Json& result)
{
    return QString::number(moveCount) + u"手完："_s + resultText(result);
}

QString KifuInfo::resultText(const Json& result)
{
    const QString reason = reasonOf(result);
    const auto is = [&reason](QStringView a, QStringView b) { return reason == a || reason == b; };
    // Each reason is accepted as an English code or as the Japanese word. The four tested first
    // name no winning side, so they return before the winner is read, even if the record holds
    // one.
    if (is(u"no_result", u"無勝負"))
        return u"無勝負"_s;
    if (is(u"both_lose", u"両負け"))
        return u"両負け"_s;
    if (is(u"uchikake", u"打ち掛け"))
        return u"打ち掛け"_s;
    if (is(u"expired", u"期間切れ"))
        return u"期間切れ"_s;

    const Json* winner = kvjson::member(result, "winner");
    // Past this point a winner is needed for the wording, so even a resignation reads as undecided
    // while the winner is missing or null.
    if (!winner || winner->is_null())
        return u"勝敗預かり"_s;
    if (*winner == "draw")
        return u"持碁"_s;
    const QString side = *winner == "black" ? u"黒"_s : u"白"_s;

    if (is(u"resign", u"投了"))
        return side + u"中押勝"_s;
    if (is(u"timeout", u"時間切れ"))
        return side + u"時間勝"_s;
    if (is(u"disconnect", u"回線切れ"))
        return side + u"回線切れ勝"_s;
    if (is(u"noshow", u"不戦敗"))
        return side + u"不戦勝"_s;
    if (is(u"abstain", u"棄権"))
        return side + u"棄権勝"_s;
    if (is(u"judge", u"審査役会裁定"))
        return side + u"判定勝"_s;
    // The margin counts only when no reason above matched. Its sign is lost in moku, so the side
    // comes from the winner alone: black with 3.5 gives 黒3目半勝.
    if (const Json* margin = kvjson::member(result, "margin"); margin && margin->is_number())
        return side + moku(margin->get<double>()) + u"勝"_s;
    if (const Json* byNoPlan = kvjson::member(result, "by_no_plan"); byNoPlan && *byNoPlan == true)
        return side + u"勝（承認した終局案の無い方の負け）"_s;
    return side + u"勝"_s;
}

QString KifuInfo::_kanji(int n)
{
    static const QStringList digits{u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s,
                                    u"六"_s, u"七"_s, u"八"_s, u"九"_s};
    // Numbers outside 1 to 9 fall back to plain digits, which also keeps the index n - 1 inside
    // the list.
    return n >= 1 && n <= 9 ? digits[n - 1] : QString::number(n);
}
