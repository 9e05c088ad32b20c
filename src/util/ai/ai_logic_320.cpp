/*
 * Holds the display texts and the small list and graph rules for AI analyses, as functions that
 * keep no state and return new values instead of changing their arguments. The number texts share
 * one path: a missing value gives the dash, the scaled value is rounded, a result that is not
 * finite gives the dash too, and only then is a sign chosen. The graph functions map between
 * positions and fractions of the width. The turn and question functions enforce the limits passed
 * to them by the caller.
 */
#include "util/ai/ai_logic_320.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ai_logic_320 {

namespace {

const QString kAiNoValue = u"－"_s;  // U+FF0D
const QString kAiMinus = u"−"_s;     // U+2212
const QString kAiPercent = u"％"_s;  // U+FF05

// value × scale rounded half away from zero, as the decimal product would round.
double aiRoundScaled(double value, double scale)
{
    // Infinity and NaN are handed back as they are; callers must test the result with isfinite
    // before formatting it or converting it to int.
    const double product = value * scale;
    if (!std::isfinite(product))
        return product;
    return std::round(QString::number(product, 'g', 12).toDouble());
}

QString aiWholeText(double whole)
{
    return QString::number(whole, 'f', 0);
}

std::optional<KvAiAvgRow> aiAvgRow(const Json& avg, const char* key)
{
    const Json* row = kvjson::member(avg, key);
    // The row must have exactly four entries, but an entry that cannot be read only becomes none
    // in its own place.
    if (!row || !row->is_array() || row->size() != 4)
        return std::nullopt;
    KvAiAvgRow out;
    for (size_t i = 0; i < 4; ++i)
        out[i] = num_read::asDoubleOrNull((*row)[i]);
    return out;
}

}  // namespace

QString kvAiKindOfRoom(qint64 room)
{
    return room == 5 || room == 7 || room == 8 ? QStringLiteral("mail") : QStringLiteral("net");
}

QString kvAiPct(std::optional<double> rate)
{
    if (!rate)
        return kAiNoValue;
    const double a = aiRoundScaled(*rate, 100);
    if (!std::isfinite(a))
        return kAiNoValue;
    // A small negative rate such as −0.004 rounds to negative zero, which would print as "-0";
    // this puts a plain 0 in its place.
    return aiWholeText(a == 0 ? 0 : a) + kAiPercent;
}

QString kvAiPctDiff(std::optional<double> diff)
{
    if (!diff)
        return kAiNoValue;
    const double a = aiRoundScaled(*diff, 100);
    if (!std::isfinite(a))
        return kAiNoValue;
    // The sign is taken after rounding, so a difference of 0.004 shows as "0％" and not "+0％".
    if (a > 0)
        return u'+' + aiWholeText(a) + kAiPercent;
    if (a < 0)
        return kAiMinus + aiWholeText(-a) + kAiPercent;
    return u"0"_s + kAiPercent;
}

QString kvAiMoku(std::optional<double> points)
{
    if (!points)
        return kAiNoValue;
    // Rounding happens in whole tenths and the division comes last: 1.25 gives 12.5, then 13,
    // shown as "+1.3目".
    const double tenths = aiRoundScaled(*points, 10);
    if (!std::isfinite(tenths))
        return kAiNoValue;
    const auto oneDecimal = [](double t) { return QString::number(t / 10, 'f', 1); };
    if (tenths > 0)
        return u'+' + oneDecimal(tenths) + u"目"_s;
    // The value is negated so that the typographic minus is the only sign in the text.
    if (tenths < 0)
        return kAiMinus + oneDecimal(-tenths) + u"目"_s;
    return u"0.0目"_s;
}

QString kvAiVsActual(std::optional<double> diffWr, std::optional<double> diffLead)
{
    return u"実戦より "_s + kvAiPctDiff(diffWr) + u"・"_s + kvAiMoku(diffLead);
}

QString kvAiFeeText(qint64 fee)
{
    return fee > 0 ? u"税込%1円"_s.arg(fee) : u"お代なし"_s;
}

QString kvAiModeLine(const KvAiMode& mode)
{
    return mode.name + u"（AI "_s + QString::number(mode.minutes) + u"分・"_s + kvAiFeeText(mode.fee) + u"）"_s;
}

QString kvAiColorName(const QString& color)
{
    return color == u"W" ? u"白"_s : u"黒"_s;
}

QString kvAiClock(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    // Minutes are not carried into hours: 125 gives "2:05" and 3600 gives "60:00".
    return QString::number(s / 60) + u':' + QString::number(s % 60).rightJustified(2, u'0');
}

QString kvAiStatusText(const KvAiJobBrief& job)
{
    if (job.status == u"queued")
        return u"お待ちください"_s;
    if (job.status == u"preparing")
        return u"AIを準備しています"_s;
    if (job.status == u"running")
        return job.leftSec ? u"AIが読んでいます（残り "_s + kvAiClock(*job.leftSec) + u"）"_s : u"AIが読んでいます"_s;
    if (job.status == u"done")
        return u"読み終えました"_s;
    if (job.status == u"failed")
        return !job.error.isEmpty() ? job.error : u"読めませんでした（お代はいただきません）"_s;
    // A status not known here is shown as it came.
    return job.status;
}

std::optional<KvAiAverages> kvAiAvgOf(const Json& avg)
{
    if (!avg.is_object())
        return std::nullopt;
    const std::optional<KvAiAvgRow> b = aiAvgRow(avg, "B");
    const std::optional<KvAiAvgRow> w = aiAvgRow(avg, "W");
    if (!b || !w)
        return std::nullopt;
    return KvAiAverages{*b, *w};
}

QList<QPointF> kvAiGraphPoints(const KvAiResult& result, const QString& side)
{
    QList<QPointF> out;
    const qsizetype n = result.graphWr.size();
    // Two entries are the least that can span the width; with one, the n - 1 below would divide by
    // zero.
    if (n < 2)
        return out;
    for (qsizetype i = 0; i < n; ++i) {
        // x comes from the index in the full list, so a skipped entry does not shift its
        // neighbours: of five entries, index 2 stays at 0.5.
        if (const std::optional<double> v = result.graphWr[i])
            out.append(QPointF(double(i) / double(n - 1), side == u"B" ? *v : 1 - *v));
    }
    return out;
}

int kvAiGraphTurn(int n, double x)
{
    if (n <= 0)
        return 0;
    const double b = aiRoundScaled(x, n);
    // Written as a negation so that NaN, which fails every comparison, ends here along with
    // negative values.
    if (!(b >= 0))
        return 0;
    // Compared while still a double, since converting an oversized or infinite value to int is
    // undefined. The result runs from 0 to n, both included.
    return b >= n ? n : int(b);
}

QList<int> kvAiAddTurn(const QList<int>& turns, int t, int max, int n)
{
    QList<int> out = turns;
    // A refused turn gives the list back unchanged, with no message to the caller.
    if (t < 0 || t >= n || turns.contains(t) || turns.size() >= max)
        return out;
    out.append(t);
    std::sort(out.begin(), out.end());
    return out;
}

QList<int> kvAiRemoveTurn(const QList<int>& turns, int t)
{
    QList<int> out = turns;
    out.removeAll(t);
    return out;
}

bool kvAiStageEmpty(const std::optional<std::pair<int, int>>& range)
{
    return range && range->second < range->first;
}

std::pair<QList<KvAiQDraft>, std::optional<QString>> kvAiAddQuestion(const QList<KvAiQDraft>& drafts,
                                                                     const KvAiQDraft& draft, int limit)
{
    QList<KvAiQDraft> out;
    bool replaced = false;
    for (const KvAiQDraft& d : drafts) {
        // A draft is identified by position and line together; its move number and point may
        // differ and are replaced.
        if (d.t == draft.t && d.line == draft.line) {
            out.append(draft);
            replaced = true;
        } else {
            out.append(d);
        }
    }
    // Must come before the limit test: replacing adds nothing, so it has to work on a full list
    // too.
    if (replaced)
        return {out, std::nullopt};
    if (drafts.size() >= limit)
        return {drafts, u"質問は、1回に%1問まででございます。"_s.arg(limit)};
    out.append(draft);
    return {out, std::nullopt};
}

}  // namespace ai_logic_320
