#include "ui/setup/setup_screen.h"

#include "ui/setup/setup_tabs.h"
#include "ui/setup/setup_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr quint32 screenBackground = 0xFF78909C;  // blue-grey around the frame
constexpr quint32 screenBorder = 0xFF1C262B;
constexpr quint32 titleBarColour = 0xFF263238;
constexpr quint32 closeBoxRed = 0xFFD32F2F;
constexpr quint32 tabStripGrey = 0xFF9E9E9E;
constexpr quint32 tabLight = 0xFFECEFF1;
constexpr quint32 tabDarkInk = 0xFF263238;
constexpr quint32 buttonBarColour = 0xFF37474F;
constexpr quint32 buttonInk = 0xFF1C262B;
constexpr quint32 confirmFace = 0xFFA5D6A7;
constexpr quint32 cancelFace = 0xFFFFCC80;
constexpr quint32 resetTabFace = 0xFF90CAF9;
constexpr int maxFrameWidth = 960;
constexpr int barButtonWidth = 130;

QColor screenColour(quint32 argb)
{
    return QColor::fromRgba(argb);
}

QWidget* filled(quint32 argb, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, screenColour(argb));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
    return widget;
}

}  // namespace

SetupScreen::SetupScreen(const Json& initialConds, const QString& roomName, std::optional<int> rankNumber,
                         std::optional<QString> mailKind, bool viewOnly, QWidget* parent)
    : KvPageOf<Json>(parent), _state(initialConds, roomName, rankNumber, std::move(mailKind)), _viewOnly(viewOnly)
{
    QPalette page = palette();
    page.setColor(QPalette::Window, screenColour(screenBackground));
    setPalette(page);
    setAutoFillBackground(true);

    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(8, 8, 8, 8);
    QWidget* frame = filled(screenBorder, this);
    frame->setMaximumWidth(maxFrameWidth);
    centre->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(2, 2, 2, 2);  // the border
    column->setSpacing(0);

    // Title bar with the close box.
    QWidget* titleBar = filled(titleBarColour, frame);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(14, 8, 8, 8);
    auto* title = new QLabel(QStringLiteral("コルヴァン － 対局条件設定"), titleBar);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    title->setFont(titleFont);
    QPalette titleInk = title->palette();
    titleInk.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titleInk);
    titleRow->addWidget(title, 1);
    auto* close = new SetupFaceButton(QStringLiteral("✕"), screenColour(closeBoxRed), Qt::white, titleBar);
    close->setObjectName(QStringLiteral("close"));
    close->setFixedSize(30, 26);
    connect(close, &QAbstractButton::clicked, this, [this] { leaveNavigator(); });
    titleRow->addWidget(close);
    column->addWidget(titleBar);

    // The visible tab, white and scrolling.
    _scroll = new QScrollArea(frame);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette white = _scroll->palette();
    white.setColor(QPalette::Window, Qt::white);
    _scroll->setPalette(white);
    _scroll->viewport()->setPalette(white);
    _scroll->viewport()->setAutoFillBackground(true);
    column->addWidget(_scroll, 1);
    QWidget* line = filled(screenBorder, frame);
    line->setFixedHeight(2);
    column->addWidget(line);

    // Tab strip: four equal buttons.
    QWidget* strip = filled(tabStripGrey, frame);
    auto* tabRow = new QHBoxLayout(strip);
    tabRow->setContentsMargins(6, 6, 6, 6);
    tabRow->setSpacing(6);
    const QStringList tabNames{QStringLiteral("対局の基本条件"), QStringLiteral("１９路盤の条件"),
                               QStringLiteral("１３路盤の条件"), QStringLiteral("９路盤の条件")};
    for (int i = 0; i < tabNames.size(); ++i) {
        auto* tab = new SetupFaceButton(tabNames[i], screenColour(tabLight), screenColour(tabDarkInk), strip);
        tab->setObjectName(QStringLiteral("tab%1").arg(i));
        tab->setMinimumHeight(36);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { showTab(i); });
        tabRow->addWidget(tab, 1);
        _tabs.append(tab);
    }
    column->addWidget(strip);

    // Button bar: three buttons spaced evenly.
    QWidget* bar = filled(buttonBarColour, frame);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 10, 8, 10);
    const auto addButton = [&](const QString& text, quint32 face, const char* name, auto onClick) {
        auto* button = new SetupFaceButton(text, screenColour(face), screenColour(buttonInk), bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(barButtonWidth, 38);
        connect(button, &QAbstractButton::clicked, this, onClick);
        buttons->addStretch(1);
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("設定確認"), confirmFace, "confirm", [this] { confirm(); });
    addButton(QStringLiteral("設定取消"), cancelFace, "cancel", [this] { leaveNavigator(); });
    addButton(QStringLiteral("初期設定"), resetTabFace, "resetTab", [this] { resetCurrentTab(); });
    buttons->addStretch(1);
    column->addWidget(bar);

    rebuild();
}

void SetupScreen::showTab(int tab)
{
    if (tab < 0 || tab > 3 || tab == _state.tab)
        return;
    _state.tab = tab;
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
    const int sizes[] = {0, 19, 13, 9};
    QWidget* content = _state.tab == 0 ? setup_screen::_basicTab(_state, changer)
                                       : setup_screen::_boardTab(_state, sizes[_state.tab], changer);
    content->setObjectName(QStringLiteral("tabContent"));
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

    for (int i = 0; i < _tabs.size(); ++i) {
        const bool visible = i == _state.tab;
        _tabs[i]->setColours(visible ? Qt::black : screenColour(tabLight), visible ? Qt::white : screenColour(tabDarkInk));
    }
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
    if (!_viewOnly)
        change([this] { _state._resetCurrentTab(); });
}
