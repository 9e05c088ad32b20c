#pragma once

#include <QByteArray>

// The reply to a poll of a finished job as the AI service writes it: `positions` analysed
// positions, each with `cands` candidates whose line holds `line` moves, each coordinate
// of a line written as `coordinate`. Twenty candidates of twenty moves at every position
// is the densest answer the service gives.
inline QByteArray aiJobAnswer(int positions, int cands, int line, const QByteArray& coordinate = "3")
{
    QByteArray pv;
    for (int k = 0; k < line; ++k)
        pv += (k ? "," : "") + ("[" + coordinate + "," + coordinate + "]");
    const QByteArray cand = R"({"x":3,"y":15,"wr":0.52317458,"lead":1.53162,"visits":1200,"pv":[)" + pv
        + R"(],"d_wr":-0.01236127,"d_lead":-0.41254})";
    QByteArray candList;
    for (int c = 0; c < cands; ++c)
        candList += (c ? "," : "") + cand;
    QByteArray answer = R"({"ok":true,"job":{"id":1,"status":"done","result":{"type":"A","side":"B","pos":[)";
    answer.reserve(qsizetype(positions) * (candList.size() + 64));
    for (int t = 0; t < positions; ++t)
        answer += (t ? "," : "") + (R"({"t":)" + QByteArray::number(t)
                                   + R"(,"c":"B","actual":{"wr":0.5,"lead":0.3},"cands":[)" + candList + "]}");
    return answer + "]}}}";
}
