/*
 * Builds the basic tab of the setup screen: board sizes, absences, time, handicap and pairing
 * interval, each an item under its own title. The controls show what the SetupScreenState holds at
 * build time, and their handlers pass a mutation to `change` instead of writing by themselves.
 * They keep references to the state, which must outlive the widgets. _basicTab at the end chooses
 * the items by whether the room is a mail room, while the handicap item itself adapts to an
 * official room.
 */
#include "engine/conds/setup_choices.h"
#include "engine/conds/setup_screen_state.h"
#include "messages/setup_msg.h"
#include "ui/setup/setup_tabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Both colours are ARGB; the top byte FF makes them opaque.
constexpr quint32 basicNoteColour = 0xFF455A64;
constexpr quint32 basicWarningAmber = 0xFFB26A00;

using Handler = std::function<void(qint64)>;

// With no alignment a widget fills the width of the column; Qt::AlignLeft leaves it at its own
// width on the left.
QWidget* basicColumn(std::initializer_list<QWidget*> widgets, Qt::Alignment alignment = {})
{
    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    for (QWidget* widget : widgets)
        lines->addWidget(widget, 0, alignment);
    return column;
}

// The layout installs itself on `holder`, which must not have one yet.
QHBoxLayout* basicRow(QWidget* holder)
{
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// A board-size dropdown: 19, 13 and 9 by their names.
QComboBox* sizeDropdown(const QString& name, int size, Handler onChosen)
{
    QList<std::pair<QString, qint64>> choices;
    // Each choice pairs the shown name with the size itself, so the handler receives 19, 13 or 9
    // and not a place in the list.
    for (int n : {19, 13, 9})
        choices.append({SetupMsg::boardName(n), n});
    return setup_widgets::dropdown(name, choices, size, std::move(onChosen));
}

QWidget* sizesItem(SetupScreenState& s, const SetupChange& change)
{
    auto* cells = new QWidget;
    QHBoxLayout* row = basicRow(cells);
    row->setSpacing(6);
    // Pointers to members let one loop build the three dropdowns, in the order of this table.
    const struct {
        const char* name;
        QString caption;
        int SetupScreenState::*field;
    } priorities[] = {{"sizeFirst", QStringLiteral("第１優先"), &SetupScreenState::sizeFirst},
                      {"sizeSecond", QStringLiteral("第２優先"), &SetupScreenState::sizeSecond},
                      {"sizeThird", QStringLiteral("第３優先"), &SetupScreenState::sizeThird}};
    for (const auto& p : priorities) {
        auto* caption = new QLabel(p.caption);
        row->addWidget(caption);
        // The handler copies the member pointer, since `p` and the table are gone when a choice is
        // made.
        row->addWidget(sizeDropdown(QString::fromLatin1(p.name), s.*p.field, [&s, change, field = p.field](qint64 n) {
            change([&] { s.*field = int(n); });
        }));
        row->addSpacing(12);
    }
    row->addStretch(1);
    QWidget* content = basicColumn(
        {cells, setup_widgets::note(QStringLiteral("第１～第３優先が同じ場合は絶対条件になります"),
                                    QColor::fromRgba(basicNoteColour))});
    return setup_widgets::item(QStringLiteral("碁盤サイズ"), content, [&s, change] { change([&] { s.resetSizes(); }); });
}

// An absence: the days wished for with the lowest and highest accepted.
QWidget* absenceGrid(SetupScreenState& s, const SetupChange& change, const QString& name, qint64 SetupScreenState::*value,
                     qint64 SetupScreenState::*lowest, qint64 SetupScreenState::*highest,
                     void (SetupScreenState::*choose)(qint64))
{
    const QList<qint64> days = s._absentDays();
    const QString unit = QStringLiteral("日");
    // The choices for the lowest and the highest depend on the wish through kvUpTo and kvFrom, so
    // they fit only the wish held at build time and must be built again after it changes. The
    // range dropdowns add a suffix to the name: absentPlay gives absentPlayMin and absentPlayMax.
    auto* grid = new SetupFieldGrid;
    // The wish is set through the state's method `choose`, while the ends of the range are
    // assigned directly. The parentheses in (s.*choose)(v) are needed because a call binds tighter
    // than .* does.
    grid->addRow(QStringLiteral("希望値"),
                 setup_widgets::dd(name, days, s.*value, unit,
                                   [&s, change, choose](qint64 v) { change([&] { (s.*choose)(v); }); }),
                 SetupFieldGrid::Range{
                     QStringLiteral("許容範囲："),
                     setup_widgets::dd(name + QStringLiteral("Min"), setup_screen::kvUpTo(days, s.*value), s.*lowest, unit,
                                       [&s, change, lowest](qint64 v) { change([&] { s.*lowest = v; }); }),
                     setup_widgets::dd(name + QStringLiteral("Max"), setup_screen::kvFrom(days, s.*value), s.*highest, unit,
                                       [&s, change, highest](qint64 v) { change([&] { s.*highest = v; }); })});
    return grid;
}

QWidget* absentPlayItem(SetupScreenState& s, const SetupChange& change)
{
    // The name and the four members must belong to the same absence, or a control would show one
    // absence and write another.
    QWidget* grid = absenceGrid(s, change, QStringLiteral("absentPlay"), &SetupScreenState::absentPlay,
                                &SetupScreenState::absentPlayMin, &SetupScreenState::absentPlayMax,
                                &SetupScreenState::chooseAbsentPlay);
    return setup_widgets::item(QStringLiteral("対局中の不在（棄権負け）"), grid,
                               [&s, change] { change([&] { s.resetAbsentPlay(); }); });
}

QWidget* absentEgItem(SetupScreenState& s, const SetupChange& change)
{
    QWidget* grid = absenceGrid(s, change, QStringLiteral("absentEg"), &SetupScreenState::absentEg,
                                &SetupScreenState::absentEgMin, &SetupScreenState::absentEgMax,
                                &SetupScreenState::chooseAbsentEg);
    QWidget* content = basicColumn(
        {grid, setup_widgets::note(QStringLiteral("設定日数を過ぎても対局を進めない側は、棄権負けになります"),
                                   QColor::fromRgba(basicNoteColour))});
    return setup_widgets::item(QStringLiteral("終局処理（棄権負け）"), content,
                               [&s, change] { change([&] { s.resetAbsentEg(); }); });
}

// The first two answers demand unlimited or limited time, the last two only prefer it; the state
// keeps the choice as one number.
QWidget* limitItem(SetupScreenState& s, const SetupChange& change)
{
    QWidget* group = setup_widgets::radio4(
        QStringLiteral("limitChoice"),
        {QStringLiteral("時間無制限を指定する"), QStringLiteral("時間制限を指定する"),
         QStringLiteral("時間無制限を優先する"), QStringLiteral("時間制限を優先する")},
        s.limitChoice, [&s, change](int choice) { change([&] { s.limitChoice = choice; }); });
    return setup_widgets::item(QStringLiteral("対局時間の制限"), group, [&s, change] { change([&] { s.resetLimit(); }); });
}

QWidget* timeItem(SetupScreenState& s, const SetupChange& change)
{
    QWidget* group = setup_widgets::radio4(
        QStringLiteral("timeChoice"),
        {QStringLiteral("持ち時間方式を指定する"), QStringLiteral("NHK方式を指定する"),
         QStringLiteral("持ち時間方式を優先する"), QStringLiteral("NHK方式を優先する")},
        s.timeChoice, [&s, change](int choice) { change([&] { s.timeChoice = choice; }); });
    return setup_widgets::item(QStringLiteral("対局時間"), group, [&s, change] { change([&] { s.resetTime(); }); });
}

// In an official room the handicap is the regular one: shown as such and inert.
QWidget* handicapItem(SetupScreenState& s, const SetupChange& change)
{
    // An official room changes only what is shown: the radios stand at 0, the regular handicap,
    // and the tick is off, while s.handiChoice and s.allEven keep their values.
    const bool official = s._isOfficial();
    const bool allEvenOpen = s._allEvenOn348();
    QWidget* group = setup_widgets::radio4(
        QStringLiteral("handiChoice"),
        {QStringLiteral("正規ハンデを指定する"), QStringLiteral("自由ハンデを指定する"),
         QStringLiteral("正規ハンデを優先する"), QStringLiteral("自由ハンデを優先する")},
        official ? 0 : s.handiChoice,
        official ? std::function<void(int)>() : [&s, change](int choice) { change([&] { s.handiChoice = choice; }); });
    // The tick gets a handler only when _allEvenOn348() allows it; the komi dropdown needs
    // s.allEven to be set as well.
    QCheckBox* allEven = setup_widgets::checkBox(
        QStringLiteral("allEven"), QStringLiteral("自由ハンデを全互先にする"), official ? false : s.allEven,
        allEvenOpen ? [&s, change](bool on) { change([&] { s.allEven = on; }); } : std::function<void(bool)>());
    // The dropdown deals in whole numbers, so the komi is mapped: 0 stands for 6.0 and 1 for 6.5.
    // A double holds 6.5 exactly, so comparing with == works; any other value shows as the first
    // choice.
    QComboBox* komi = setup_widgets::dropdown(
        QStringLiteral("allEvenKomi"),
        {{QStringLiteral("黒6目込み出し"), 0}, {QStringLiteral("黒6目半込み出し"), 1}}, s.allEvenKomi == 6.5 ? 1 : 0,
        s.allEven && allEvenOpen ? [&s, change](qint64 choice) { change([&] { s.allEvenKomi = choice == 1 ? 6.5 : 6.0; }); }
                                 : Handler());

    // The all-even choice stacked beside the radios keeps the tab narrow enough for a
    // small window.
    auto* content = new QWidget;
    QHBoxLayout* row = basicRow(content);
    row->setSpacing(20);
    row->addWidget(group);
    row->addWidget(basicColumn({allEven, komi}, Qt::AlignLeft));
    row->addStretch(1);
    // An official room gets no reset handler either, so the choice kept in the state cannot be
    // altered from this item.
    return setup_widgets::item(QStringLiteral("自由ハンデの可否"), content,
                               official ? std::function<void()>() : [&s, change] { change([&] { s.resetHandicap(); }); },
                               official);
}

// Shown for what it is; the values are the service's and not part of the map.
QWidget* moveTimeItem()
{
    const QString unit = QStringLiteral("分");
    const QString range = QStringLiteral("許容範囲：");
    // With an empty list and an empty handler the dropdown only displays the given minutes, and
    // nothing here reads or writes the state.
    const auto fixed = [&](const char* name, qint64 minutes) {
        return setup_widgets::dd(QString::fromLatin1(name), {}, minutes, unit, {});
    };
    auto* grid = new SetupFieldGrid;
    grid->addRow(QStringLiteral("初手希望時間"), fixed("firstMove", 5),
                 SetupFieldGrid::Range{range, fixed("firstMoveMin", 3), fixed("firstMoveMax", 7)});
    grid->addRow(QStringLiteral("他手希望時間"), fixed("otherMoves", 10),
                 SetupFieldGrid::Range{range, fixed("otherMovesMin", 7), fixed("otherMovesMax", 20)});
    return setup_widgets::item(QStringLiteral("考慮時間制限（一手単位）"), grid, {}, true);
}

QWidget* intervalItem(SetupScreenState& s, const SetupChange& change)
{
    const QList<qint64> intervals{0, 1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50, 70, 100, 200, 300, 500};
    // The box and its unit label come as two widgets, and both have to be placed in the row.
    const SetupDd interval = setup_widgets::dd(QStringLiteral("interval"), intervals, s.interval, QStringLiteral("局"),
                                               [&s, change](qint64 v) { change([&] { s.interval = v; }); });
    auto* line = new QWidget;
    QHBoxLayout* row = basicRow(line);
    row->addWidget(interval.box);
    row->addWidget(interval.unit);
    row->addStretch(1);
    // Both ticks go through the state's setters and do not assign stoneFixed or stoneFree
    // themselves.
    row->addWidget(setup_widgets::checkBox(QStringLiteral("stoneFixed"), QStringLiteral("定型置石を指定"), s.stoneFixed,
                                           [&s, change](bool on) { change([&] { s.setStoneFixed(on); }); }));
    row->addSpacing(8);
    row->addWidget(setup_widgets::checkBox(QStringLiteral("stoneFree"), QStringLiteral("自由置石を指定"), s.stoneFree,
                                           [&s, change](bool on) { change([&] { s.setStoneFree(on); }); }));

    QWidget* content = line;
    // The warning is decided at build time, so it follows the interval only when the tab is built
    // again after a change.
    if (s.interval == 0)
        content = basicColumn(
            {line, setup_widgets::note(
                       QStringLiteral("※0の場合、同じ相手と続けて何局も成立することがあります（間隔を空けるには1以上を選んでください）。"),
                       QColor::fromRgba(basicWarningAmber))});
    return setup_widgets::item(QStringLiteral("同一対戦間隔数"), content,
                               [&s, change] { change([&] { s.resetInterval(); }); });
}

}  // namespace

// A mail room gets seven items: sizes, both absences, the time limit, time, handicap and interval.
// Another room gets five, with the fixed time per move before the interval and without the three
// mail items.
QWidget* setup_screen::_basicTab(SetupScreenState& s, const SetupChange& change)
{
    const bool mail = s._isMailRoom();
    QList<QWidget*> items{sizesItem(s, change)};
    if (mail)
        items << absentPlayItem(s, change) << absentEgItem(s, change) << limitItem(s, change);
    items << timeItem(s, change) << handicapItem(s, change);
    if (!mail)
        items << moveTimeItem();
    items << intervalItem(s, change);
    return setup_widgets::tab(items);
}
