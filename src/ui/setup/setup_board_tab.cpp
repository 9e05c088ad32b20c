/*
 * Builds the content of one board size's tab from the record that the state keeps for that size:
 * the opponent range, the handicap and two ways of keeping time. The dropdowns write into that
 * record by reference, and their handlers run inside `change`, after which the screen builds the
 * tab anew. Choices, limits and komi texts are therefore worked out once per build and are not
 * patched in place. The record must outlive the widgets, while the defaults are copied into the
 * reset handlers.
 */
#include "engine/conds/board_tab_rules.h"
#include "engine/conds/setup_choices.h"
#include "engine/conds/setup_screen_state.h"
#include "ui/setup/setup_tabs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

using Field = qint64 BoardCondsCfg::*;
using Handler = std::function<void(qint64)>;

// The result becomes a dropdown's object name, by which the screen's rebuild finds the focused
// control again. A name must therefore stay the same from build to build and differ from the
// others in the tab.
QString boardFieldName(const char* name)
{
    return QString::fromLatin1(name);
}

QWidget* rangeItem(BoardCondsCfg& cfg, int size, const BoardCondsCfg& defaults, const SetupChange& change)
{
    const QString unit = QStringLiteral("階級差");
    const SetupDd lowest = setup_widgets::dd(boardFieldName("rangeMin"), setup_screen::rangeMinChoices(cfg), cfg.rangeMin,
                                             unit, [&cfg, change](qint64 v) { change([&] { cfg.rangeMin = v; }); });
    const SetupDd highest = setup_widgets::dd(boardFieldName("range"), setup_screen::rangeChoices(cfg), cfg.range, unit,
                                              [&cfg, size, change](qint64 v) {
                                                  // The upper end goes through chooseRange with the
                                                  // board size, while the lower end is a plain write;
                                                  // an assignment here would bypass that rule.
                                                  change([&] { setup_screen::chooseRange(cfg, size, v); });
                                              });
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("上下均等階級幅"));
    label->setFixedWidth(setup_widgets::fieldLabelWidth);
    line->addWidget(label);
    line->addWidget(lowest.box);
    line->addWidget(lowest.unit);
    line->addSpacing(6);
    line->addWidget(new QLabel(QStringLiteral("～")));
    line->addSpacing(6);
    line->addWidget(highest.box);
    line->addWidget(highest.unit);
    line->addStretch(1);
    // The record is captured by reference because the reset must reach the live one. The defaults
    // are captured by value because the parameter refers to a local of _boardTab that is gone by
    // the time of a click.
    return setup_widgets::item(QStringLiteral("対戦範囲"), row, [&cfg, size, defaults, change] {
        change([&] { setup_screen::resetRangeItem(cfg, defaults, size); });
    });
}

// Closed while the range allows no stones.
QWidget* handicapItem(BoardCondsCfg& cfg, int size, const SetupChange& change)
{
    // Zero stones closes the whole item: the dropdowns get no handler, and the reset mark is
    // dimmed and does nothing.
    const int stones = setup_screen::tabStones(cfg, size);
    const bool open = stones > 0;
    const QString unit = QStringLiteral("子");
    // An empty Handler makes dd() disable the box and its unit. An open one copies `change` and
    // `set`, because it runs long after this function has returned.
    const auto handler = [&](auto set) { return open ? Handler([change, set](qint64 v) { change([&] { set(v); }); }) : Handler(); };

    auto* grid = new SetupFieldGrid;
    grid->addRow(
        QStringLiteral("置石上限希望数"),
        setup_widgets::dd(boardFieldName("handiDesired"), setup_screen::handiDesiredChoices(stones), cfg.handiDesired, unit,
                          handler([&cfg](qint64 v) { setup_screen::chooseHandiDesired(cfg, v); })),
        SetupFieldGrid::Range{
            QStringLiteral("許容範囲　"),
            setup_widgets::dd(boardFieldName("handiMin"), setup_screen::handiMinChoices(cfg), cfg.handiMin, unit,
                              handler([&cfg](qint64 v) { cfg.handiMin = v; })),
            setup_widgets::dd(boardFieldName("handiMax"), setup_screen::handiMaxChoices(cfg, stones), cfg.handiMax, unit,
                              handler([&cfg](qint64 v) { cfg.handiMax = v; }))});
    // The three texts stand under the desired, lowest and highest dropdowns, in that order. They
    // are plain labels, so they follow a new stone count only through the rebuild.
    grid->addBoxRow(QStringLiteral("コミ"),
                    {setup_screen::komiBoxText(cfg, size, cfg.handiDesired), setup_screen::komiBoxText(cfg, size, cfg.handiMin),
                     setup_screen::komiBoxText(cfg, size, cfg.handiMax)},
                    QStringLiteral("komi"));
    return setup_widgets::item(
        QStringLiteral("ハンデ"), grid,
        open ? std::function<void()>([&cfg, size, change] { change([&] { setup_screen::resetHandi(cfg, size); }); })
             : std::function<void()>(),
        !open);
}

// One time value with its lowest and highest: choosing the value widens its range.
struct TimeRow {
    const char* label;
    const char* name;
    // Pointers to members let one loop serve both time systems: `cfg.*value` reads or writes
    // whichever field the row names.
    Field value;
    Field lowest;
    Field highest;
    QList<qint64> choices;
    const char* unit;
};

// Each row yields three dropdowns named from one base: "thinkTime" gives thinkTime, thinkTimeMin
// and thinkTimeMax. Both bound lists are derived from the row's choices and the current value.
QWidget* timeGrid(BoardCondsCfg& cfg, const SetupChange& change, const QList<TimeRow>& rows)
{
    auto* grid = new SetupFieldGrid;
    for (const TimeRow& r : rows) {
        const QString name = boardFieldName(r.name);
        const QString unit = QString::fromUtf8(r.unit);
        // The handlers copy the member pointer out of the row. Capturing `r` itself would dangle,
        // since the rows are a temporary list that ends with the call to timeGrid. The value goes
        // through chooseTimeValue, which may touch its bounds; the bounds are written directly.
        grid->addRow(
            QString::fromUtf8(r.label),
            setup_widgets::dd(name, r.choices, cfg.*r.value, unit,
                              [&cfg, change, field = r.value](qint64 v) {
                                  change([&] { setup_screen::chooseTimeValue(cfg, field, v); });
                              }),
            SetupFieldGrid::Range{
                QStringLiteral("許容範囲　"),
                setup_widgets::dd(name + QStringLiteral("Min"), setup_screen::kvUpTo(r.choices, cfg.*r.value),
                                  cfg.*r.lowest, unit,
                                  [&cfg, change, field = r.lowest](qint64 v) { change([&] { cfg.*field = v; }); }),
                setup_widgets::dd(name + QStringLiteral("Max"), setup_screen::kvFrom(r.choices, cfg.*r.value),
                                  cfg.*r.highest, unit,
                                  [&cfg, change, field = r.highest](qint64 v) { change([&] { cfg.*field = v; }); })});
    }
    return grid;
}

QWidget* nhkItem(BoardCondsCfg& cfg, const BoardCondsCfg& defaults, const SetupChange& change)
{
    const QList<qint64> seconds = setup_screen::secondsChoices();
    const QList<qint64> counts = setup_screen::countChoices();
    QWidget* grid = timeGrid(
        cfg, change,
        {{"希望秒読み時間", "nhkByoyomi", &BoardCondsCfg::nhkByoyomi, &BoardCondsCfg::nhkByoyomiMin,
          &BoardCondsCfg::nhkByoyomiMax, seconds, "秒"},
         {"希望考慮時間", "thinkTime", &BoardCondsCfg::thinkTime, &BoardCondsCfg::thinkTimeMin,
          &BoardCondsCfg::thinkTimeMax, seconds, "秒"},
         {"希望考慮回数", "thinkNumber", &BoardCondsCfg::thinkNumber, &BoardCondsCfg::thinkNumberMin,
          &BoardCondsCfg::thinkNumberMax, counts, "回"}});
    return setup_widgets::item(QStringLiteral("NHK方式"), grid, [&cfg, defaults, change] {
        change([&] { setup_screen::resetNhkItem(cfg, defaults); });
    });
}

QWidget* mochiItem(BoardCondsCfg& cfg, const BoardCondsCfg& defaults, const SetupChange& change)
{
    QWidget* grid = timeGrid(
        cfg, change,
        {{"希望持ち時間", "mainMinutes", &BoardCondsCfg::mainMinutes, &BoardCondsCfg::mainMinutesMin,
          &BoardCondsCfg::mainMinutesMax, setup_screen::minutesChoices(), "分"},
         {"希望秒読み時間", "byoyomi", &BoardCondsCfg::byoyomi, &BoardCondsCfg::byoyomiMin, &BoardCondsCfg::byoyomiMax,
          setup_screen::secondsChoices(), "秒"},
         {"希望考慮回数", "byoyomiPeriods", &BoardCondsCfg::byoyomiPeriods, &BoardCondsCfg::byoyomiPeriodsMin,
          &BoardCondsCfg::byoyomiPeriodsMax, setup_screen::countChoices(), "回"}});
    return setup_widgets::item(QStringLiteral("持時間方式"), grid, [&cfg, defaults, change] {
        change([&] { setup_screen::resetMochiItem(cfg, defaults); });
    });
}

}  // namespace

QWidget* setup_screen::_boardTab(SetupScreenState& s, int size, const SetupChange& change)
{
    // This must stay a reference: with a copy the handlers would change a record that nobody
    // reads, and the next build would show the old values.
    BoardCondsCfg& cfg = s.cfgOf(size);
    const BoardCondsCfg defaults = s.boardDefault(size);

    // The order here is the order from top to bottom.
    return setup_widgets::tab({rangeItem(cfg, size, defaults, change), handicapItem(cfg, size, change),
                               nhkItem(cfg, defaults, change), mochiItem(cfg, defaults, change)});
}
