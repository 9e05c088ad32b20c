/*
 * Runs the page as a loop: a control's handler calls change(), which applies the mutation to the
 * state and then rebuilds the visible tab from it. The widgets hold no data of their own that
 * matters, so the state is the single source for what is shown and returned. The frame and the
 * scroll area stay for the life of the page, and only the content inside is replaced.
 */
#include "ui/setup/setup_screen.h"

#include "ui/setup/setup_frame.h"
#include "ui/setup/setup_tabs.h"
#include "ui/setup/setup_widgets.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int maxFrameWidth = 960;

}  // namespace

SetupScreen::SetupScreen(const Json& initialConds, const QString& roomName, std::optional<int> rankNumber,
                         std::optional<QString> mailKind, bool viewOnly, QWidget* parent)
    : KvPageOf<Json>(parent), _state(initialConds, roomName, rankNumber, std::move(mailKind)), _viewOnly(viewOnly)
{
    _scroll = SetupFrame::scrollBody();
    _frame = SetupFrame::build(this, QStringLiteral("コルヴァン － 対局条件設定"),
                               {QStringLiteral("対局の基本条件"), QStringLiteral("１９路盤の条件"),
                                QStringLiteral("１３路盤の条件"), QStringLiteral("９路盤の条件")},
                               maxFrameWidth, _scroll);
    for (int i = 0; i < _frame.tabs.size(); ++i)
        connect(_frame.tabs[i], &QAbstractButton::clicked, this, [this, i] { showTab(i); });
    connect(_frame.close, &QAbstractButton::clicked, this, [this] { leaveNavigator(); });
    connect(_frame.confirm, &QAbstractButton::clicked, this, [this] { confirm(); });
    connect(_frame.cancel, &QAbstractButton::clicked, this, [this] { leaveNavigator(); });
    connect(_frame.reset, &QAbstractButton::clicked, this, [this] { resetCurrentTab(); });
    // The first build needs both the scroll area and the frame's tabs, so it comes last.
    rebuild();
}

void SetupScreen::showTab(int tab)
{
    if (tab < 0 || tab > 3 || tab == _state.tab)
        return;
    _state.tab = tab;
    // The reset to the top must come before rebuild(), which reads the scroll position and puts it
    // back.
    _scroll->verticalScrollBar()->setValue(0);
    rebuild();
}

QWidget* SetupScreen::tabContent() const
{
    return _scroll->widget();
}

void SetupScreen::change(const std::function<void()>& mutation)
{
    // In view-only mode nothing changes; the rebuild puts back what a control showed.
    if (!_viewOnly)
        mutation();
    rebuild();
}

void SetupScreen::rebuild()
{
    // The position is read before the content is taken out, since an empty area has nothing to
    // scroll.
    const int scrolled = _scroll->verticalScrollBar()->value();
    QWidget* old = _scroll->takeWidget();
    QString focused;
    if (old) {
        if (QWidget* focus = old->focusWidget())
            focused = focus->objectName();
        // The old content may be inside its own signal: it goes once control is back in
        // the event loop.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }

    const SetupChange changer = [this](const std::function<void()>& mutation) { change(mutation); };
    // The index is the tab number, so tab 2 gives 13; the 0 only fills the place of the basic tab.
    const int sizes[] = {0, 19, 13, 9};
    QWidget* content = _state.tab == 0 ? setup_screen::_basicTab(_state, changer)
                                       : setup_screen::_boardTab(_state, sizes[_state.tab], changer);
    content->setObjectName(QStringLiteral("tabContent"));
    // Mouse and keyboard are shut off separately. The scroll bar is outside the content and still
    // works.
    if (_viewOnly) {
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (QWidget* child : content->findChildren<QWidget*>())
            child->setFocusPolicy(Qt::NoFocus);
    }
    _scroll->setWidget(content);
    _scroll->verticalScrollBar()->setValue(scrolled);
    if (!focused.isEmpty())
        if (QWidget* again = content->findChild<QWidget*>(focused))
            again->setFocus();

    _frame.markTab(_state.tab);
}

void SetupScreen::confirm()
{
    if (_viewOnly)
        leaveNavigator();
    else
        popWith(_state._buildConds());
}

void SetupScreen::resetCurrentTab()
{
    // change() would hold back the mutation too; this test also spares the rebuild.
    if (!_viewOnly)
        change([this] { _state._resetCurrentTab(); });
}
