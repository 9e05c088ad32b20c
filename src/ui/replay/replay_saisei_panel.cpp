/*
 * Builds the playback tab of ReplayScreen, row by row, and stores the widgets that _render later
 * updates. The buttons and boxes act on the ReplayScreenState, and the texts shown here are only
 * starting values taken from it. The state must therefore exist before this runs, and this must
 * run before the first _render, which uses the stored pointers without checking them. The returned
 * panel has no parent until the caller puts it in the tab stack.
 */
#include "ui/replay/replay_screen.h"

#include "ui/replay/replay_screen_state.h"
#include "ui/study/kt_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kSaiseiMove = 0xFF546E7A;
constexpr QRgb kSaiseiAutoStopped = 0xFF13A08D;

QLabel* saiseiLabel(const QString& text, QWidget* parent, int minWidth = 0)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // The minimum width keeps the neighbouring buttons from shifting as the text changes, as long
    // as the text fits within it.
    label->setMinimumWidth(minWidth);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The tab is 340 wide: its buttons are only as wide as their labels need.
KtButton* saiseiCompact(KtButton* button)
{
    QFont font = button->font();
    font.setPointSize(10);
    button->setFont(font);
    // Measured with the new font, since the button's size is fixed from it. A label 8 wide gives
    // 20 and is raised to 22; one 30 wide gives 42. A longer text set later would not widen the
    // button.
    const QFontMetrics metrics(font);
    button->setFixedSize(std::max(22, metrics.horizontalAdvance(button->text()) + 12), metrics.height() + 10);
    return button;
}

QHBoxLayout* saiseiRow()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    return row;
}

}  // namespace

// The 再生 tab: the move row, automatic play, comment jumps, and the rows of the
// reference figures.
QWidget* ReplayScreen::_saiseiPanel()
{
    ReplayScreenState& s = *_state;
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    // The cursor is read when the button is pressed, not when it is made. No limit is applied
    // here: at move 3 a step of -5 asks _go for -2.
    const auto step = [this](int by) { return [this, by] { _state->_go(_state->_cursor + by); }; };

    auto* moves = saiseiRow();
    moves->addWidget(saiseiCompact(_btn(u"|"_s, kSaiseiMove, [this] { _state->_go(0); })));
    for (const auto& [label, by] : {std::pair(u"<<<"_s, -25), std::pair(u"<<"_s, -5), std::pair(u"<"_s, -1)})
        moves->addWidget(saiseiCompact(_btn(label, kSaiseiMove, step(by))));
    _cursorLabel = saiseiLabel(s._cursorText(), panel, 36);
    moves->addWidget(_cursorLabel);
    for (const auto& [label, by] : {std::pair(u">"_s, 1), std::pair(u">>"_s, 5), std::pair(u">>>"_s, 25)})
        moves->addWidget(saiseiCompact(_btn(label, kSaiseiMove, step(by))));
    moves->addWidget(saiseiCompact(_btn(u"|"_s, kSaiseiMove, [this] { _state->_go(_state->_max()); })));
    moves->addStretch();
    column->addLayout(moves);

    auto* autoRow = saiseiRow();
    autoRow->addWidget(new QLabel(u"コメント"_s, panel));
    // The starting colour equals the one _render uses while automatic play is stopped; change both
    // together, or the button changes colour at the first draw.
    _autoButton = saiseiCompact(_btn(u"自動"_s, kSaiseiAutoStopped, [this] { _state->_toggleAuto(); }));
    autoRow->addWidget(_autoButton);
    _speedBox = new QComboBox(panel);
    // The label is rounded to one decimal, while the item's data keeps the speed itself, which the
    // handler below reads back.
    for (const double speed : ReplayScreenState::speeds())
        _speedBox->addItem(QString::number(speed, 'f', 1), speed);
    // Set before the connection is made, so that choosing the starting entry does not write to the
    // state. A speed missing from the list gives index -1, which leaves the box without a choice.
    _speedBox->setCurrentIndex(int(ReplayScreenState::speeds().indexOf(s._speed)));
    connect(_speedBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // No choice counts as one second.
        _state->_speed = index < 0 ? 1.0 : _speedBox->itemData(index).toDouble();
    });
    autoRow->addWidget(_speedBox);
    // The box starts unchecked whatever the state holds; _render brings it into line.
    _stopAtRef = _chk(u"参考図で止め"_s, [this](bool on) { _state->_stopAtRef = on; });
    autoRow->addWidget(_stopAtRef);
    autoRow->addStretch();
    column->addLayout(autoRow);

    auto* jumps = saiseiRow();
    jumps->addWidget(saiseiCompact(_btn(u"<"_s, kSaiseiMove, [this] { _state->_commentMove(false); })));
    jumps->addWidget(saiseiCompact(_btn(u">"_s, kSaiseiMove, [this] { _state->_commentMove(true); })));
    _stopAtComment = _chk(u"コメントで止め"_s, [this](bool on) { _state->_stopAtComment = on; });
    jumps->addWidget(_stopAtComment);
    _includeRefs = _chk(u"参考図を含む"_s, [this](bool on) { _state->_includeRefs = on; });
    jumps->addWidget(_includeRefs);
    jumps->addStretch();
    column->addLayout(jumps);

    auto* divider = new QFrame(panel);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* refs = saiseiRow();
    refs->addWidget(new QLabel(u"参考図"_s, panel));
    _refCounts = saiseiLabel(s._refCountsText(), panel, 50);
    refs->addWidget(_refCounts);
    _refFromStart = _chk(u"参考図初期着手表示"_s, [this](bool on) { _state->_setRefFromStart(on); });
    refs->addWidget(_refFromStart);
    refs->addStretch();
    column->addLayout(refs);

    // Keeps only the pointer until the press, which is sound because the callers pass string
    // literals, and these live as long as the program.
    const auto nav = [this](const char* direction) {
        return [this, direction] { _state->_refNav(QLatin1String(direction)); };
    };
    auto* figures = saiseiRow();
    figures->addWidget(saiseiCompact(_btn(u"↑"_s, kSaiseiMove, nav("up"))));
    figures->addWidget(saiseiCompact(_btn(u"|"_s, kSaiseiMove, nav("first"))));
    figures->addWidget(saiseiCompact(_btn(u"<"_s, kSaiseiMove, nav("prev"))));
    _refCode = saiseiLabel(s._refCodeText(), panel, 90);
    figures->addWidget(_refCode);
    figures->addWidget(saiseiCompact(_btn(u">"_s, kSaiseiMove, nav("next"))));
    figures->addWidget(saiseiCompact(_btn(u"|"_s, kSaiseiMove, nav("last"))));
    figures->addWidget(saiseiCompact(_btn(u"↓"_s, kSaiseiMove, nav("down"))));
    figures->addStretch();
    column->addLayout(figures);

    // The figure's own moves; its branch point is the end less its own moves.
    const auto figureStep = [this](int by) { return [this, by] { _state->_go(_state->_cursor + by); }; };
    auto* figureMoves = saiseiRow();
    // With the end at move 60 and 12 moves of the figure's own, the first button goes to move 48.
    // Both numbers are read at the press, so the button follows whichever figure is shown then.
    _figureRow = {saiseiCompact(_btn(u"|"_s, kSaiseiMove, [this] { _state->_go(_state->_max() - _state->_figureOwnMoves()); })),
                  saiseiCompact(_btn(u"<<"_s, kSaiseiMove, figureStep(-5))), saiseiCompact(_btn(u"<"_s, kSaiseiMove, figureStep(-1)))};
    for (KtButton* b : _figureRow)
        figureMoves->addWidget(b);
    _figureMoves = saiseiLabel(s._figureMovesText(), panel, 50);
    figureMoves->addWidget(_figureMoves);
    for (KtButton* b : {saiseiCompact(_btn(u">"_s, kSaiseiMove, figureStep(1))), saiseiCompact(_btn(u">>"_s, kSaiseiMove, figureStep(5))),
                        saiseiCompact(_btn(u"|"_s, kSaiseiMove, [this] { _state->_go(_state->_max()); }))}) {
        // The forward buttons join the backward ones in _figureRow because _render enables or
        // disables the whole list according to whether a figure is shown.
        _figureRow.append(b);
        figureMoves->addWidget(b);
    }
    figureMoves->addStretch();
    column->addLayout(figureMoves);
    return panel;
}
