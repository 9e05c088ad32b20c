#pragma once

#include "util/ai/kv_ai_home.h"
#include "util/ai/kv_ai_q_draft.h"
#include "util/ai/kv_ai_result.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>

// Rules, number texts and figures of the AI analyses. Every rounding is half away from
// zero on the decimal value: a product like 1.005 × 100 (100.49999… in binary) is first
// taken to twelve significant digits, so it rounds as 100.5 does.
namespace ai_logic_320 {

// The kind of game a record of `room` is for the AI service: "mail" for the
// correspondence rooms 5, 7 and 8, else "net".
QString kvAiKindOfRoom(qint64 room);

// A win rate (0 to 1) as whole percent: "53％"; none "－".
QString kvAiPct(std::optional<double> rate);
// A difference of win rates: "+3％", "−3％", "0％"; none "－".
QString kvAiPctDiff(std::optional<double> diff);
// Points to a tenth: "+1.3目", "−0.1目", "0.0目"; none "－".
QString kvAiMoku(std::optional<double> points);
// "実戦より " + the difference of rates + "・" + the difference of points.
QString kvAiVsActual(std::optional<double> diffWr, std::optional<double> diffLead);
// "税込1200円", or "お代なし" for no fee.
QString kvAiFeeText(qint64 fee);
// "name（AI 10分・fee）"
QString kvAiModeLine(const KvAiMode& mode);
// "W" 白, anything else 黒.
QString kvAiColorName(const QString& color);
// m:ss, a negative value as 0.
QString kvAiClock(qint64 seconds);
// What a job's status tells the member.
QString kvAiStatusText(const KvAiJobBrief& job);

// The averages of "avg": both sides' four values, else none (the empty map).
std::optional<KvAiAverages> kvAiAvgOf(const Json& avg);

// The graph's points (x 0 … 1, the win rate seen from `side`); a none leaves a gap.
QList<QPointF> kvAiGraphPoints(const KvAiResult& result, const QString& side);
// The position of a tap at the fraction x of the graph's width over n positions.
int kvAiGraphTurn(int n, double x);

// The positions of a "B" job with t added in order, when 0 ≤ t < n, new and room is left.
QList<int> kvAiAddTurn(const QList<int>& turns, int t, int max, int n);
QList<int> kvAiRemoveTurn(const QList<int>& turns, int t);
// A stage without moves (its end before its start); none (no such stage) is not empty.
bool kvAiStageEmpty(const std::optional<std::pair<int, int>>& range);
// The drafts with `draft` in the place of the one at its (t, line), else appended while
// fewer than `limit`; otherwise unchanged with the limit's message.
std::pair<QList<KvAiQDraft>, std::optional<QString>> kvAiAddQuestion(const QList<KvAiQDraft>& drafts,
                                                                     const KvAiQDraft& draft, int limit);

}  // namespace ai_logic_320
