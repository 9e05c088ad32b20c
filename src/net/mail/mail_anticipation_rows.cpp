/*
 * Turns a game snapshot, or none, into the label and value rows and the status line of the
 * read-only viewer. The row builders handle a missing snapshot themselves, falling back to zeros,
 * an empty limit and a preset komi. A player's clock is first gathered into one RowsClock, from
 * which both the byoyomi text and the remaining time are worked out. A main time below 0 stands
 * for no limit. Nothing is kept between calls.
 */
#include "net/mail/mail_anticipation_rows.h"

#include "messages/mail_msg.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_clock.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Komi shown before the snapshot arrives; it prints as 6.0.
constexpr int kRowsKomiBefore = 6;

struct RowsClock {
    int main = 0;
    int periods = 0;
    int consider = 0;
    int extra = 0;
    QString method = u"mochi"_s;
};

// Colour 1 reads Black's clock, any other value White's; consideration, extra time and method are
// common to both.
RowsClock rowsClockOf(const std::optional<MailSnapshot>& s, int colour)
{
    if (!s)
        return {};
    const MailClockSide& side = colour == 1 ? s->clockBlack : s->clockWhite;
    return {side.main, side.periods, s->considerSec, s->extraSec, s->timeMethod};
}

// The komi with one decimal, from the number the server wrote (6.5 stays 6.5, 6 reads 6.0).
QString rowsKomi(const std::optional<MailSnapshot>& s)
{
    if (!s)
        return QString::number(double(kRowsKomiBefore), 'f', 1);
    // The exact JSON value wins; the plain komi field steps in when that holds no number.
    const double komi = s->komiExact.is_number() ? s->komiExact.get<double>() : double(s->komi);
    return QString::number(komi, 'f', 1);
}

QString rowsByoyomi(const RowsClock& c)
{
    // With the nhk method, 30 seconds and 10 extra read 30秒／手＋考慮10秒, without extra 30秒／手; other
    // methods give 30秒.
    if (c.main < 0 || c.consider <= 0)
        return u"—"_s;
    const QString consider = QString::number(c.consider);
    if (c.method != u"nhk"_s)
        return consider + u"秒"_s;
    if (c.extra < 1)
        return consider + u"秒／手"_s;
    return consider + u"秒／手＋考慮"_s + QString::number(c.extra) + u"秒"_s;
}

}  // namespace

namespace mail_anticipation_rows {

bool _drawable(const MailSnapshot& snapshot)
{
    // The size is bounded before the product is taken, in qsizetype: 19 lines need 361 points.
    return snapshot.size >= 2 && snapshot.size <= mail_bounds::kMaxBoardSize
           && snapshot.board.size() == qsizetype(snapshot.size) * snapshot.size;
}

QString _hms(qint64 seconds)
{
    // 3725 seconds give 1 hour with 125 left over, hence 2 minutes and 5 seconds. Negative counts
    // as 0.
    const qint64 s = std::max<qint64>(seconds, 0);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(s / 3600) + u':' + two(s % 3600 / 60) + u':' + two(s % 60);
}

QString _hourMin(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    return QString::number(s / 3600) + u"時間"_s + QString::number(s % 3600 / 60) + u"分"_s;
}

QList<MailViewRow> _gameInfoRows(const std::optional<MailSnapshot>& s)
{
    const int black = s ? s->clockBlack.main : 0;
    const int white = s ? s->clockWhite.main : 0;
    const int m = std::max(black, white);
    QString limit;
    if (s) {
        if (black < 0 || white < 0)
            limit = u"無制限"_s;
        else if (s->considerSec < 1)
            limit = u"制限"_s;
        else
            limit = MailMsg::gameTimeLimited(s->considerSec);
    }
    return {
        {u"置石"_s, u"0"_s},
        {u"持ち時間"_s, m < 0 ? u"無制限"_s : _hourMin(m)},
        {u"対局時間"_s, limit},
        {u"手数"_s, QString::number(s ? s->moves : 0)},
    };
}

QList<MailViewRow> _playerRows(const std::optional<MailSnapshot>& s, int colour, const QString& rankLabel)
{
    const RowsClock c = rowsClockOf(s, colour);
    const bool timeless = c.main < 0;
    const int captures = !s ? 0 : colour == 1 ? s->capturesBlack : s->capturesWhite;
    // Worked out for a timeless game too, though the last row then shows 無制限 instead.
    const int allowance = mail_game_core::mailMoveAllowance(c.main, c.periods, c.consider, c.extra, c.method);
    return {
        {u"段級位"_s, rankLabel},
        {u"コミ"_s, colour == 1 ? rowsKomi(s) : u"0.0"_s},
        {u"ハマ"_s, QString::number(captures)},
        {u"持ち時間"_s, timeless ? u"無制限"_s : mail_game_core::formatHourMinSec(c.main)},
        {u"秒読み"_s, rowsByoyomi(c)},
        {u"秒読み回数"_s, timeless ? u"—"_s : QString::number(c.periods) + u"回"_s},
        {u"残り時間"_s, timeless ? u"無制限"_s : _hms(allowance)},
    };
}

QString _statusText(const std::optional<MailSnapshot>& s)
{
    if (!s)
        return {};
    return u"棋譜再現（手数 "_s + QString::number(s->moves) + u"）"_s;
}

}  // namespace mail_anticipation_rows
