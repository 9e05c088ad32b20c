/*
 * Builds the study and board tabs of the environment settings as widget trees drawn from one
 * GameEnvSettings. The controls show what `s` holds at build time, and their handlers hand a small
 * mutation to `change` instead of writing `s` outside it. The helpers at the top turn a field into
 * a choice list or radio cells, the item functions group these under a title with a reset, and
 * studyTab and boardTab put the items in order. Handlers keep references into `s`, so it must
 * outlive the widgets.
 */
#include "ui/settings/settings_tabs.h"

#include "engine/review_275.h"
#include "ui/settings/settings_items.h"
#include "util/store/env_settings_choices.h"
#include "util/store/game_env_settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

namespace choices = env_settings_choices;
using settings_items::choiceList;
using settings_items::column;
using settings_items::note;
using settings_items::radioCell;
using settings_items::row;
using settings_items::tickCell;

QLabel* tabText(const QString& text)
{
    auto* label = new QLabel(text);
    // Keeps QLabel from guessing whether a text is rich text and reading marks in it as tags.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A choice list over `values` (with the current value in front when it is not among
// them), written by `label`, that sets the field.
template <class T, class Label>
QWidget* valueList(const QString& name, const QList<T>& values, T& field, Label label, const QString& unit,
                   const SetupChange& change, bool usable = true)
{
    // With the current value among `offered`, indexOf below finds it even when the standard list
    // lacks it. T is deduced from both `values` and `field`, so their types must match exactly.
    const QList<T> offered = choices::withCurrent(values, field);
    QStringList labels;
    for (T value : offered)
        labels.append(label(value));
    std::function<void(int)> choose;
    // The handler lives as long as the widget, so it copies `offered` and `change` but refers to
    // the field itself. The mutation refers to the handler's own `index`, so `change` must run it
    // before returning. QList::value yields a default value for an index out of range.
    if (usable)
        choose = [offered, &field, change](int index) { change([&] { field = offered.value(index); }); };
    return choiceList(name, labels, int(offered.indexOf(field)), unit, std::move(choose));
}

// Radio cells that choose `field`'s value by their place.
QList<QWidget*> radioCells(const QStringList& texts, int& field, const SetupChange& change)
{
    QList<QWidget*> cells;
    // The place in `texts` is the stored value: three texts write 0, 1 and 2. Reordering them
    // changes what a stored number means, and a field outside the range leaves every cell
    // unselected.
    for (int value = 0; value < texts.size(); ++value)
        cells.append(radioCell(texts[value], field == value, [&field, value, change] { change([&] { field = value; }); }));
    return cells;
}

// The tick and the auto-end radio are two views of guideDisabled: the tick writes its own state,
// the radio writes false. While the guide is disabled, the seconds and the two answers still show
// their values but get no handler.
QWidget* guideItem(GameEnvSettings& s, bool folded, const SetupChange& change)
{
    const bool open = !s.guideDisabled;
    const auto whenOpen = [open](std::function<void()> choose) { return open ? choose : std::function<void()>(); };
    QCheckBox* off = tickCell(QStringLiteral("観戦時の検討案内画面を起動させない"), s.guideDisabled,
                              [&s, change](bool on) { change([&] { s.guideDisabled = on; }); });
    QRadioButton* autoEnd = radioCell(QStringLiteral("設定時間で自動終了させる"), open,
                                      [&s, change] { change([&] { s.guideDisabled = false; }); });
    autoEnd->setObjectName(QStringLiteral("guideAutoEnd"));
    QWidget* seconds = valueList(QStringLiteral("guideAutoEndSec"), choices::guideAutoEndSecs(), s.guideAutoEndSec,
                                 choices::autoEndLabel, QStringLiteral("秒"), change, open);
    QWidget* answers = row({radioCell(QStringLiteral("自動終了の際は承諾にする"), !s.guideAutoEndDeny,
                                      whenOpen([&s, change] { change([&] { s.guideAutoEndDeny = false; }); })),
                            radioCell(QStringLiteral("自動終了の際は辞退にする"), s.guideAutoEndDeny,
                                      whenOpen([&s, change] { change([&] { s.guideAutoEndDeny = true; }); }))});
    // Indents the answers under the auto-end row they depend on; this needs row() to return a
    // widget that has a layout.
    answers->layout()->setContentsMargins(24, 0, 0, 0);
    return settings_items::item(QStringLiteral("検討案内画面\n（観戦時）"), column({off, row({autoEnd, seconds}), answers}),
                                [&s, change] {
                                    // The three fields go back in one mutation, so `change` is
                                    // called once for the whole item. The defaults are those of a
                                    // freshly constructed GameEnvSettings.
                                    change([&] {
                                        const GameEnvSettings defaults;
                                        s.guideDisabled = defaults.guideDisabled;
                                        s.guideAutoEndSec = defaults.guideAutoEndSec;
                                        s.guideAutoEndDeny = defaults.guideAutoEndDeny;
                                    });
                                },
                                folded);
}

// The first row writes 0 to 2 into s.stance, and the tick appended to it is the separate flag
// stancePlain. The second row writes 0 to 3 into s.mode, so choosing 文章確認 stores 1.
QWidget* textItem(GameEnvSettings& s, bool folded, const SetupChange& change)
{
    QList<QWidget*> stance = radioCells({QStringLiteral("明言"), QStringLiteral("見解"), QStringLiteral("質問")}, s.stance, change);
    stance.append(tickCell(QStringLiteral("率直な語調"), s.stancePlain,
                           [&s, change](bool on) { change([&] { s.stancePlain = on; }); }));
    const QList<QWidget*> mode = radioCells(
        {QStringLiteral("自動投稿"), QStringLiteral("文章確認"), QStringLiteral("主語自動"), QStringLiteral("手動作成")},
        s.mode, change);
    return settings_items::item(QStringLiteral("文章スタンス\n文章モード"),
                                column({row(stance), row(mode), note(QStringLiteral("（指導対局室は固定＝指導棋士は「明言」・一般の方は「質問」）"))}),
                                [&s, change] {
                                    change([&] {
                                        const GameEnvSettings defaults;
                                        s.stance = defaults.stance;
                                        s.stancePlain = defaults.stancePlain;
                                        s.mode = defaults.mode;
                                    });
                                },
                                folded);
}

QWidget* boardSizeItem(GameEnvSettings& s, bool folded, const SetupChange& change)
{
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(18);
    cells->setVerticalSpacing(4);
    const QList<QWidget*> sizes = radioCells(choices::boardSizeLabels(), s.boardSize, change);
    for (int i = 0; i < sizes.size(); ++i)
        cells->addWidget(sizes[i], i / 3, i % 3);  // the second row's third place stays empty
    // Column 3 holds no cell and takes the spare width, which keeps the sizes packed to the left.
    cells->setColumnStretch(3, 1);
    return settings_items::item(QStringLiteral("碁盤サイズ\n（美麗碁盤）"), grid,
                                [&s, change] { change([&] { s.boardSize = GameEnvSettings().boardSize; }); }, folded);
}

QWidget* boardColourItem(GameEnvSettings& s, bool folded, const SetupChange& change)
{
    QList<QWidget*> tiles;
    // Each tile writes its own number, 0 to 3; `colour` is captured by value because the loop
    // variable is gone when a tile is pressed.
    for (int colour = 0; colour < 4; ++colour)
        tiles.append(new BoardColourTile(colour, s.boardColor == colour,
                                         [&s, colour, change] { change([&] { s.boardColor = colour; }); }));
    return settings_items::item(
        QStringLiteral("碁盤色\n（美麗碁盤）"),
        column({row(tiles, 16),
                note(QStringLiteral("※碁盤色は、パソコンのディスプレー（画面）により大きく異なりますので、設定変更により、色々とお試し下さい。"))}),
        [&s, change] { change([&] { s.boardColor = GameEnvSettings().boardColor; }); }, folded);
}

}  // namespace

namespace settings_tabs {

QWidget* studyTab(GameEnvSettings& s, bool folded, const SetupChange& change)
{
    const GameEnvSettings defaults;
    // Makes the reset handler of a single field. `field` is bound to the member of `s` and not to
    // a local, so the reference stays good after studyTab returns; the default is copied, since
    // `defaults` dies with this call.
    const auto resetTo = [change](auto& field, auto value) {
        return [&field, value, change] { change([&] { field = value; }); };
    };
    QWidget* replay = settings_items::item(
        QStringLiteral("棋譜自動再生"),
        row({tabText(QStringLiteral("初期値の再生速度")),
             valueList(QStringLiteral("replaySpeed"), choices::replaySpeeds(), s.replaySpeed, choices::replaySpeedLabel,
                       QStringLiteral("秒"), change)}),
        resetTo(s.replaySpeed, defaults.replaySpeed), folded);
    QWidget* span = settings_items::item(
        QStringLiteral("検討\n（第三者の参加）"),
        column({row({tabText(QStringLiteral("検討参加の容認　上位者")),
                     valueList(QStringLiteral("kentouUpper"), review_275::ktSpanChoices(), s.kentouUpper,
                               [](int n) { return QString::number(n); }, QStringLiteral("階級上まで"), change)}),
                note(QStringLiteral("※対局者お二人の平均より、何階級上の方まで検討に加われるか（お二人の値が違うときは狭いほう・指導対局室は無制限・プロ対局室は実名プロ棋士のみ）"))}),
        resetTo(s.kentouUpper, defaults.kentouUpper), folded);
    QWidget* moveTime = settings_items::item(
        QStringLiteral("着手機能"),
        row({tabText(QStringLiteral("着手ミス防止の着手無効時間")),
             valueList(QStringLiteral("moveInvalidSec"), choices::moveInvalidSecs(), s.moveInvalidSec,
                       choices::moveInvalidLabel, QStringLiteral("秒"), change)}),
        resetTo(s.moveInvalidSec, defaults.moveInvalidSec), folded);
    return setup_widgets::tab({replay, span, moveTime, guideItem(s, folded, change), textItem(s, folded, change)});
}

QWidget* boardTab(GameEnvSettings& s, bool folded, const SetupChange& change)
{
    // boardStone follows the order of the texts: 0 for the ordinary board, 1 for the fine one.
    QWidget* look = settings_items::item(
        QStringLiteral("碁盤と碁石"),
        column(radioCells({QStringLiteral("通常の碁盤と碁石を使う（碁盤サイズ伸縮対応）"),
                           QStringLiteral("美麗の碁盤と碁石を使う（碁盤サイズ選択による固定）")},
                          s.boardStone, change)),
        [&s, change] { change([&] { s.boardStone = GameEnvSettings().boardStone; }); }, folded);
    return setup_widgets::tab({look, boardSizeItem(s, folded, change), boardColourItem(s, folded, change)});
}

}  // namespace settings_tabs
