#pragma once

#include "ui/study/review_screen_state.h"
#include "util/json/json.h"

#include <QStringList>

#include <algorithm>
#include <memory>

// A state on a 9×9 board, not started, whose real game has `count` moves on the points
// 0, 1, 2, … in reading order, and whose tree holds v1 (4 moves after move 10 of the
// game) and v2 (5 moves after the 2nd move of v1).
inline std::unique_ptr<ReviewScreenState> studyState(ReviewScreenArgs args = {}, int count = 40)
{
    args.size = 9;
    auto state = std::make_unique<ReviewScreenState>(std::move(args));
    state->_sess = KentouSession(9, {}, {}, {});
    for (int i = 0; i < count; ++i)
        state->_realMoves.append(Json::array({i % 2 ? "W" : "B", i % 9, i / 9}));
    const auto line = [](int n, int y) {
        QList<Json> moves;
        for (int i = 0; i < n; ++i)
            moves.append(Json::array({"B", i, y}));
        return moves;
    };
    state->_sess.tree.addVariation(QStringLiteral("R"), line(4, 7), 10);
    state->_sess.tree.addVariation(QStringLiteral("v1"), line(5, 8), 2);
    state->_cursor = count;
    return state;
}

// The marks of every layer: "key:x,y=KIND/label …", keys in order.
inline QString studyLayers(const ReviewScreenState& state)
{
    QStringList keys = state._layers.keys();
    std::sort(keys.begin(), keys.end());
    QStringList out;
    for (const QString& key : keys) {
        QStringList marks;
        const ReviewScreenState::Layer& layer = state._layers[key];
        for (auto it = layer.cbegin(); it != layer.cend(); ++it)
            marks << QStringLiteral("%1,%2=%3/%4").arg(it.key() % 9).arg(it.key() / 9).arg(it->kind, it->label);
        out << key + u':' + marks.join(u' ');
    }
    return out.join(u"; ");
}
