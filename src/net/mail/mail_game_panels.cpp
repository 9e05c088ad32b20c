/*
 * Produces the texts of the board's side panels and its closing line from a MailSnapshot: the info
 * table, the agreed conditions, the komi, the result and a clock reading. The functions hold no
 * state and draw nothing. The time method and the timeless flag decide which rows appear and which
 * values give way to a dash, so both tables must treat them alike.
 */
#include "net/mail/mail_game_panels.h"

#include "net/mail/mail_board_rules.h"
#include "net/mail/mail_info_314.h"
#include "util/json/json.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Used as a minimum width with zero padding: 5 reads 05, while 120 keeps its three digits.
constexpr int kPanelsMaxPeriodsDigits = 2;

// A number as the server wrote it: 6.5 stays 6.5, 6 reads 6; text is taken as it is.
QString panelsNumberText(const Json& value)
{
    // Fifteen significant digits hide binary rounding noise. Null, booleans, lists, objects and
    // numbers that are not finite give an empty text, which the callers take as no value.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number()) {
        const double n = value.get<double>();
        return std::isfinite(n) ? QString::number(n, 'g', 15) : QString();
    }
    return QString();
}

// A colour missing from the map and one with an empty label look the same: both show a dash.
QString panelsRank(const QMap<int, QString>& labels, int colour)
{
    const QString label = labels.value(colour);
    return label.isEmpty() ? u"—"_s : label;
}

}  // namespace

namespace mail_game_panels {

// These labels are also the keys by which infoRows chooses the values, so a changed spelling must
// be changed there too. The nhk table has a row for thinking time where the other has main time.
QList<QString> infoLabels(const QString& timeMethod)
{
    if (timeMethod == u"nhk"_s)
        return {u"段級位"_s, u"秒読み"_s, u"考慮時間"_s, u"考慮回数"_s, u"断線時間"_s, u"ハマ"_s};
    return {u"段級位"_s, u"持時間"_s, u"秒読み"_s, u"考慮回数"_s, u"断線時間"_s, u"ハマ"_s};
}

QList<MailInfoRow> infoRows(const MailSnapshot& s, const QMap<int, QString>& rankLabels,
                            std::optional<int> blackElapsed, std::optional<int> whiteElapsed, bool timeless)
{
    using mail_info_314::mailInfoClock314;
    // Each clock is worked out once, before the loop, and the rows pick their parts from it.
    const MailInfoClock314 black = mailInfoClock314(s.considerSec, blackElapsed, s.extraSec, s.clockBlack.main,
                                                    s.clockBlack.periods, s.timeMethod, timeless);
    const MailInfoClock314 white = mailInfoClock314(s.considerSec, whiteElapsed, s.extraSec, s.clockWhite.main,
                                                    s.clockWhite.periods, s.timeMethod, timeless);
    QList<MailInfoRow> rows;
    for (const QString& label : infoLabels(s.timeMethod)) {
        MailInfoRow row{label, {}, {}, false, false};
        if (label == u"段級位"_s) {
            row.black = panelsRank(rankLabels, 1);
            row.white = panelsRank(rankLabels, 2);
        } else if (label == u"持時間"_s || label == u"秒読み"_s) {
            row.black = label == u"持時間"_s ? black.main : black.byoyomi;
            row.white = label == u"持時間"_s ? white.main : white.byoyomi;
            // Main time and byoyomi share one urgent flag, so both rows light up together; a
            // timeless game never does.
            row.blackUrgent = !timeless && black.urgent;
            row.whiteUrgent = !timeless && white.urgent;
        } else if (label == u"考慮時間"_s) {
            row.black = black.thinking;
            row.white = white.thinking;
        } else if (label == u"考慮回数"_s) {
            row.black = black.periods;
            row.white = white.periods;
        } else if (label == u"断線時間"_s) {
            row.black = mail_game_core::mailDiscTimeLabel(s.lineDropLimit, s.lineDropBlack, timeless);
            row.white = mail_game_core::mailDiscTimeLabel(s.lineDropLimit, s.lineDropWhite, timeless);
        } else {
            // Takes every label not matched above as the captures row. A new label needs its own
            // branch before this one, or it would show captured stones.
            row.black = QString::number(s.capturesBlack) + u" 子"_s;
            row.white = QString::number(s.capturesWhite) + u" 子"_s;
        }
        rows.append(row);
    }
    return rows;
}

// The exact value wins when it is a number; otherwise the plain komi field is shown.
QString komiText(const MailSnapshot& snapshot)
{
    const QString exact = snapshot.komiExact.is_number() ? panelsNumberText(snapshot.komiExact) : QString();
    return exact.isEmpty() ? QString::number(snapshot.komi) : exact;
}

QList<MailCondRow> condRows(const MailSnapshot& s, bool timeless)
{
    const bool nhk = s.timeMethod == u"nhk"_s;
    // Without an agreed time the larger of the two clocks stands in: 1200 and 1500 seconds give
    // 1500, shown as 25分. The count of periods below falls back in the same way.
    const int main = s.mainTimeAgreed.value_or(std::max(s.clockBlack.main, s.clockWhite.main));
    // Under the nhk method a think number of 1 or more comes before the agreed periods; 0 falls
    // through to them.
    const int periods = nhk && s.thinkNumber >= 1
        ? s.thinkNumber
        : s.periodsAgreed.value_or(std::max(s.clockBlack.periods, s.clockWhite.periods));
    const QString dash = u"—"_s;
    QList<MailCondRow> rows{{u"手合い"_s, u"0"_s}, {u"コ　ミ"_s, komiText(s)}};
    // Timeless is tested first, so it overrides the time method here as in the rows below.
    rows.append({u"対局時間"_s, timeless ? u"無制限"_s : nhk ? u"ＮＨＫ方式"_s : u"持ち時間方式"_s});
    if (!timeless && !nhk)
        rows.append({u"持ち時間"_s, main == 0 ? u"なし"_s : QString::number(main / 60) + u"分"_s});
    rows.append({u"秒読み"_s, timeless ? dash : QString::number(s.considerSec) + u"秒"_s});
    if (nhk && !timeless)
        rows.append({u"考慮時間"_s, QString::number(s.extraSec) + u"秒"_s});
    rows.append({u"考慮回数"_s,
                 timeless ? dash : u"%1回"_s.arg(periods, kPanelsMaxPeriodsDigits, 10, QLatin1Char('0'))});
    rows.append({u"断線時間"_s, mail_game_core::mailDiscCondLabel(s.lineDropLimit, timeless)});
    return rows;
}

QString finishedText(const Json& result)
{
    static const QMap<QString, QString> reasons{
        {u"resign"_s, u"投了"_s},          {u"timeout"_s, u"時間切れ"_s},
        {u"score"_s, u"計算"_s},           {u"no_result"_s, u"無勝負"_s},
        {u"double_loss"_s, u"両負け"_s},   {u"held"_s, u"勝敗預かり（審査役会の裁定へ）"_s},
    };
    // Must come before the lookups below, which need an object; without one just the heading is
    // returned.
    if (!result.is_object())
        return u"対局終了："_s;
    const auto field = [&result](const char* key) -> Json {
        const auto it = result.find(key);
        return it == result.end() ? Json() : *it;
    };
    const QString reason = panelsNumberText(field("reason"));
    const QString winner = panelsNumberText(field("winner"));
    const Json margin = field("margin");
    // A reason not in the table is shown as the server wrote it.
    QString text = u"対局終了："_s + reasons.value(reason, reason);
    if (winner == u"black"_s || winner == u"white"_s)
        text += u"　勝ち："_s + (winner == u"black"_s ? u"黒"_s : u"白"_s);
    const QString marginText = margin.is_null() ? QString() : panelsNumberText(margin);
    if (!marginText.isEmpty())
        text += u"（"_s + marginText + u"目）"_s;
    return text;
}

// 75 reads 01:15, -75 reads -01:15 and 6000 reads 100:00, as minutes are not turned into hours.
// The sign is split off first because the remainder of a negative number is negative in C++ and
// would put a second minus before the seconds.
QString clockMmss(qint64 seconds)
{
    const QString sign = seconds < 0 ? u"-"_s : QString();
    const qint64 s = seconds < 0 ? -seconds : seconds;
    return sign + u"%1:%2"_s.arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace mail_game_panels
