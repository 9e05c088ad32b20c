#pragma once

#include "support/game_link_rig.h"
#include "support/settle.h"
#include "support/study_rig.h"
#include "ui/frame/kv_navigator.h"
#include "ui/study/review_screen.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QSize>

#include <functional>
#include <memory>

// Twelve moves on 9 lines: black's chain (2, 2), (3, 2), (2, 3) among them, and none on
// the row y = 5 but (5, 5).
inline QList<Json> reviewTwelveMoves()
{
    const QList<QList<int>> points = {{2, 2}, {6, 6}, {3, 2}, {6, 7}, {2, 3}, {7, 6},
                                      {0, 8}, {8, 0}, {4, 4}, {5, 5}, {1, 1}, {7, 7}};
    QList<Json> maps;
    for (int i = 0; i < points.size(); ++i)
        maps.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", points[i][0]}, {"y", points[i][1]}});
    return maps;
}

// Settings back to their defaults and a navigator of `size` showing an empty page, which
// the study goes over (so closing it has somewhere to go back to).
inline std::unique_ptr<KvNavigator> reviewNavigator(QSize size)
{
    gEnvSettings() = GameEnvSettings();
    auto navigator = std::make_unique<KvNavigator>();
    navigator->resize(size);
    navigator->push(new KvPage);
    navigator->show();
    spinEvents();
    return navigator;
}

// Pushes the study of `args` and lets it paint its first frame and run what its clock
// starts at once.
inline ReviewScreen* pushReview(KvNavigator& navigator, ManualClock& clock, ReviewScreenArgs args)
{
    auto* screen = new ReviewScreen(std::move(args));
    navigator.push(screen);
    spinEvents();
    screen->repaint();
    clock.advance(0);
    return screen;
}

// A study of black's 9-line game on the local service's game server, on a navigator.
struct ReviewRoomFixture {
    std::unique_ptr<GameLinkRig> rig;
    std::unique_ptr<KvNavigator> navigator;
    QString game;

    // Before each case; false when the service does not listen.
    bool start(QSize size)
    {
        rig = std::make_unique<GameLinkRig>();
        GameSetup setup;
        setup.size = 9;
        game = rig->newGame(setup);
        navigator = reviewNavigator(size);
        return rig->listening;
    }
    void stop()
    {
        navigator.reset();
        rig.reset();
    }

    // The arguments of black's study of the game after it: on the room when `room`, else
    // a local study.
    ReviewScreenArgs blackArgs(bool room) const
    {
        ReviewScreenArgs args;
        args.size = 9;
        args.board = QList<int>(81, 0);
        if (room)
            args.kentouUrl = studyUrl(*rig);
        args.gid = game;
        args.uid = rig->black.name;
        args.loginToken = rig->blackToken;
        args.phase = QStringLiteral("post");
        args.roomLabel = QStringLiteral("自由対局室");
        return args;
    }

    // The screen follows its state once the events at hand are done, on a zero-delay timer
    // of the program's clock: the turns of the loop run, then that timer.
    void frame()
    {
        spinEvents();
        rig->clock->advance(0);
    }
    // Turns of the loop, each followed by the screen's update, until `done` holds.
    template <class Predicate>
    [[nodiscard]] bool shows(Predicate done)
    {
        return waitUntil([&] {
            rig->clock->advance(0);
            return done();
        });
    }

    // The study of `args` shown; on a room, once `joined` holds.
    [[nodiscard]] ReviewScreen* open(ReviewScreenArgs args, const std::function<bool(ReviewScreen&)>& joined = {})
    {
        const bool room = args.kentouUrl.has_value();
        ReviewScreen* screen = pushReview(*navigator, *rig->clock, std::move(args));
        const bool ready = !room || !joined || waitUntil([&] { return joined(*screen); });
        frame();
        return ready ? screen : nullptr;
    }
};
