#pragma once

#include "net/study/kentou_session.h"
#include "ui/replay/replay_screen_state.h"
#include "util/json/json.h"

#include <memory>

// A 9×9 study whose real game has `count` moves on the even rows in reading order (no
// stone is ever taken), and whose tree holds, in this order: v1 (3 moves after move 5),
// v2 (2 moves after move 5), v3 (2 moves after move 12) and v4 (2 moves after the 1st
// move of v1). Figure moves stand on the odd rows.
inline std::unique_ptr<KentouSession> replaySession(int count = 20)
{
    QList<Json> moves;
    for (int i = 0; i < count; ++i)
        moves.append(Json::array({i % 2 ? Json("W") : Json("B"), i % 9, 2 * (i / 9)}));
    auto session = std::make_unique<KentouSession>(9, QList<Pt>{}, QList<Pt>{}, moves);
    const auto line = [](int n, int y, int x0 = 0) {
        QList<Json> m;
        for (int i = 0; i < n; ++i)
            m.append(Json::array({i % 2 ? "B" : "W", x0 + i, y}));
        return m;
    };
    session->tree.addVariation(QStringLiteral("R"), line(3, 1), 5, QStringLiteral("黒よし"));
    session->tree.addVariation(QStringLiteral("R"), line(2, 3), 5);
    session->tree.addVariation(QStringLiteral("R"), line(2, 5), 12);
    session->tree.addVariation(QStringLiteral("v1"), line(2, 7), 1);
    return session;
}

// Replay moves {"color", "x", "y"} of a plain record: [colour, x, y], x and y -1 for a pass.
inline QList<Json> replayMoves(std::initializer_list<std::tuple<const char*, int, int>> moves)
{
    QList<Json> maps;
    for (const auto& [c, x, y] : moves)
        maps.append(Json{{"color", c}, {"x", x < 0 ? Json() : Json(x)}, {"y", y < 0 ? Json() : Json(y)}});
    return maps;
}

// `count` moves of a plain 9×9 record, laid out like replaySession's.
inline QList<Json> replayPlain(int count)
{
    QList<Json> maps;
    for (int i = 0; i < count; ++i)
        maps.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", i % 9}, {"y", 2 * (i / 9)}});
    return maps;
}
