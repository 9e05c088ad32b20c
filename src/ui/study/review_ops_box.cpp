/*
 * Builds three lines of buttons once and, on every render, fits them to ReviewScreenState. Clicks
 * go straight back to that state, apart from the leave button, which calls the function handed in.
 * Buttons carry no identity of their own: their place in `_first`, `_refNav` and `_cursorNav`
 * picks the colour, action, direction or step from tables in the same order. A control that can't
 * be used now is given an empty action. The status box has its own method, so a countdown can
 * refresh it without going through the rest.
 */
#include "ui/study/review_ops_box.h"

#include "ui/study/kt_button.h"
#include "ui/study/kt_wrap_row.h"
#include "ui/study/review_screen_state.h"

#include <QBoxLayout>
#include <QColor>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kOpsFree = 0xFF1949B9;
constexpr QRgb kOpsBusy = 0xFFD00000;
constexpr int kOpsGap = 4;
// The narrowest a navigation button gets.
constexpr int kOpsArrowWidth = 22;

QString opsColour(QRgb colour)
{
    // name() leaves the alpha out, so 0xFF1949B9 becomes "#1949b9", a form a style sheet takes.
    return QColor::fromRgba(colour).name();
}

// The colour of a button of the first line by its place there.
QRgb opsFirstColour(int place)
{
    // These places follow the order of `_opsFirstLine()` and of the action table in render(). A
    // button inserted in the middle shifts all three.
    switch (place) {
    case 6:   // AI検討
    case 7:   // AI（合同）
    case 9:   // 参考図を送る
        return KtButton::kRight;
    case 10:  // 終了
        return KtButton::kEnd;
    default:
        return KtButton::kGeneral;
    }
}

QLabel* opsBox(QSize size, QWidget* parent)
{
    auto* box = new QLabel(parent);
    box->setFixedSize(size);
    box->setAlignment(Qt::AlignCenter);
    QFont font = box->font();
    font.setBold(true);
    // The 40 px counter gets the smaller type and the 26 px status box the larger one.
    font.setPointSize(size.width() > 30 ? 10 : 13);
    box->setFont(font);
    return box;
}

}  // namespace

// The state is kept by reference and read again on render and in click handlers, so it has to
// outlive this widget.
ReviewOpsBox::ReviewOpsBox(ReviewScreenState& state, std::function<void()> leave, QWidget* parent)
    : QWidget(parent), _state(state), _leave(std::move(leave))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kOpsGap);

    auto* first = new KtWrapRow(this);
    // The number of buttons and their colours are settled here. render() later changes label,
    // visibility and action but adds no buttons.
    const QList<KtOpsButton> buttons = _state._opsFirstLine();
    for (int i = 0; i < buttons.size(); ++i)
        _first.append(new KtButton(buttons[i].label, opsFirstColour(i), first));
    column->addWidget(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(kOpsGap);
    _confirm = new KtButton(u"確定"_s, KtButton::kRight, this);
    _rights = new KtButton(u"権限"_s, KtButton::kRight, this);
    _status = opsBox(QSize(26, 22), this);
    _counter = opsBox(QSize(40, 22), this);
    second->addWidget(_confirm);
    second->addWidget(_rights);
    second->addWidget(_status);
    second->addWidget(_counter);
    second->addStretch(1);
    // The order has to match `directions` in render(), where "<" stands for "first" and ">" for
    // "last".
    for (const QString& label : {u"↑"_s, u"<"_s, u">"_s, u"↓"_s}) {
        auto* button = new KtButton(label, KtButton::kNavigation, this);
        button->setMinimumWidth(kOpsArrowWidth);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        _refNav.append(button);
        second->addWidget(button);
    }
    column->addLayout(second);

    auto* third = new QHBoxLayout;
    third->setSpacing(kOpsGap);
    // Nine labels make eight entries in `_cursorNav`, because 実戦 is kept apart. The two "|"
    // buttons look alike and are told apart by being first and last in that list.
    for (const QString& label : {u"|"_s, u"<<<"_s, u"<<"_s, u"<"_s, u"実戦"_s, u">"_s, u">>"_s, u">>>"_s, u"|"_s}) {
        auto* button = new KtButton(label, KtButton::kNavigation, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Spread over the width, never wider than the column.
        button->setMinimumWidth(kOpsArrowWidth);
        if (label == u"実戦")
            _jissen = button;
        else
            _cursorNav.append(button);
        third->addWidget(button, 1);
    }
    column->addLayout(third);
}

void ReviewOpsBox::render()
{
    ReviewScreenState& s = _state;
    const QList<KtOpsButton> buttons = s._opsFirstLine();
    // One action for each place of the first line, in the order of `_opsFirstLine()`.
    const QList<std::function<void()>> actions = {
        [this] { _state._refresh(); },
        [this] { _state._moveToSel(); },
        [this] { _state._postSakuzu(); },
        [this] { _state._startChange(); },
        [this] { _state._openSakuzu(); },
        [this] { _state._openReplay(); },
        [this] { _state._openAi(); },
        [this] { _state._openAiPro(); },
        [this] { _state._saveKentouSgf(); },
        [this] { _state._sendMailRefs(); },
        [this] { _leave(); },
        [this] { _state._openConjMenu(); },
    };
    for (int i = 0; i < _first.size() && i < buttons.size(); ++i) {
        KtButton* button = _first[i];
        if (button->text() != buttons[i].label)
            button->setText(buttons[i].label);
        button->setVisible(buttons[i].shown);
        // value(i) yields an empty function for a place beyond the table, where indexing would be
        // out of range.
        button->setAction(buttons[i].enabled ? actions.value(i) : nullptr);
    }

    _confirm->setAction(s._confirmEnabled() ? std::function<void()>([this] { _state._confirm(); }) : nullptr);
    _rights->setText(s._permButtonLabel());
    // Stays empty while the button is disabled. Otherwise the one button releases the right when
    // it is held and asks for it when it is not.
    std::function<void()> rights;
    if (s._permButtonEnabled())
        rights = s._held() ? std::function<void()>([this] { _state._release(); }) : [this] { _state._acquire(); };
    _rights->setAction(rights);
    renderCountdown();

    _counter->setText(s._counterText());
    const bool white = s._counterWhite();
    _counter->setStyleSheet(u"background: %1; color: %2; border: 1px solid #263238; border-radius: 11px;"_s.arg(
        white ? u"white"_s : u"#263238"_s, white ? u"#1C1C1C"_s : u"white"_s));

    static const QStringList directions = {u"up"_s, u"first"_s, u"last"_s, u"down"_s};
    for (int i = 0; i < _refNav.size(); ++i) {
        // Copied into the lambda, which runs long after this loop has ended.
        const QString direction = directions[i];
        _refNav[i]->setAction(s._canOperate() ? std::function<void()>([this, direction] { _state._refNav(direction); })
                                              : nullptr);
    }
    const bool nav = s._navEnabled();
    // The zeros at both ends only hold the places of the jumps to the start and the end, which
    // don't use a step.
    static const QList<qint64> steps = {0, -25, -5, -1, 1, 5, 25, 0};
    for (int i = 0; i < _cursorNav.size(); ++i) {
        std::function<void()> go;
        if (nav) {
            // The step is fixed now, but the cursor and the number of moves are read at the click.
            // From cursor 30 the second button asks for 5.
            const qint64 step = steps[i];
            if (i == 0)
                go = [this] { _state._goCursor(0); };
            else if (i == _cursorNav.size() - 1)
                go = [this] { _state._goCursor(_state._realMoves.size()); };
            else
                go = [this, step] { _state._goCursor(_state._cursor + step); };
        }
        _cursorNav[i]->setAction(go);
    }
    _jissen->setAction(s._canOperate() && !s._themeIsJissen() ? std::function<void()>([this] { _state._toJissen(); })
                                                              : nullptr);
}

void ReviewOpsBox::renderCountdown()
{
    const ReviewScreenState& s = _state;
    const QString shown = s._permIndicator();
    _status->setText(shown);
    // Counting wins over the text: black while the right is held outside a diagram page, otherwise
    // red for × and blue for the rest.
    const bool counting = !s.args().diagramPage && s._held();
    const QRgb colour = counting ? 0xFF000000 : shown == u"×" ? kOpsBusy : kOpsFree;
    _status->setStyleSheet(u"color: %1;"_s.arg(opsColour(colour)));
}
