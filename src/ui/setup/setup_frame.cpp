/*
 * Lays out the surround of a screen once and hands back the buttons that the screen has to
 * connect. Control then returns only through markTab, which recolours the tabs; nothing here
 * connects a signal or remembers which tab is chosen. The widgets belong to their Qt parents, so
 * the struct's pointers are borrowed and hold only while the screen lives. The coloured areas are
 * plain widgets filled through their palette.
 */
#include "ui/setup/setup_frame.h"

#include "ui/setup/setup_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr quint32 frameGround = 0xFF78909C;  // blue-grey around the panel
constexpr quint32 frameBorder = 0xFF1C262B;
constexpr quint32 titleBarColour = 0xFF263238;
constexpr quint32 closeBoxRed = 0xFFD32F2F;
constexpr quint32 tabStripGrey = 0xFF9E9E9E;
constexpr quint32 tabLight = 0xFFECEFF1;
constexpr quint32 tabDarkInk = 0xFF263238;
constexpr quint32 buttonBarColour = 0xFF37474F;
constexpr quint32 buttonInk = 0xFF1C262B;
constexpr quint32 confirmFace = 0xFFA5D6A7;
constexpr quint32 cancelFace = 0xFFFFCC80;
constexpr quint32 resetFace = 0xFF90CAF9;
constexpr int barButtonWidth = 130;

// fromRgba keeps the top byte as alpha, whereas the QColor constructor that takes a QRgb ignores
// it.
QColor frameColour(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// A plain QWidget does not paint its own background, so without the auto-fill the palette colour
// would not show.
QWidget* filledWith(quint32 argb, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, frameColour(argb));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
    return widget;
}

}  // namespace

// The screen must not have a layout yet, because Qt does not replace one that is already set. The
// body is reparented to the panel, which owns it from then on.
SetupFrame SetupFrame::build(QWidget* screen, const QString& title, const QStringList& tabNames, int maxWidth,
                             QWidget* body)
{
    SetupFrame parts;
    QPalette ground = screen->palette();
    ground.setColor(QPalette::Window, frameColour(frameGround));
    screen->setPalette(ground);
    screen->setAutoFillBackground(true);

    auto* centre = new QHBoxLayout(screen);
    centre->setContentsMargins(8, 8, 8, 8);
    QWidget* panel = filledWith(frameBorder, screen);
    // Beyond this width the spare room is split between both sides: a screen 1200 wide with a
    // limit of 960 shows 120 of ground on the left and on the right, margins included.
    panel->setMaximumWidth(maxWidth);
    centre->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);  // the border
    column->setSpacing(0);

    // Title bar with the close box.
    QWidget* titleBar = filledWith(titleBarColour, panel);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(14, 8, 8, 8);
    auto* caption = new QLabel(title, titleBar);
    caption->setObjectName(QStringLiteral("frameTitle"));
    QFont titleFont = caption->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    caption->setFont(titleFont);
    QPalette titleInk = caption->palette();
    titleInk.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(titleInk);
    titleRow->addWidget(caption, 1);
    parts.close = new SetupFaceButton(QStringLiteral("✕"), frameColour(closeBoxRed), Qt::white, titleBar);
    parts.close->setObjectName(QStringLiteral("close"));
    parts.close->setFixedSize(30, 26);
    titleRow->addWidget(parts.close);
    column->addWidget(titleBar);

    body->setParent(panel);
    // The body is the only entry with a stretch, so it takes the spare height and the bars keep
    // theirs.
    column->addWidget(body, 1);
    QWidget* line = filledWith(frameBorder, panel);
    line->setFixedHeight(2);
    column->addWidget(line);

    // Tab strip: equal buttons.
    QWidget* strip = filledWith(tabStripGrey, panel);
    auto* tabRow = new QHBoxLayout(strip);
    tabRow->setContentsMargins(6, 6, 6, 6);
    tabRow->setSpacing(6);
    // The position in `tabs` is the tab number that the screen passes to markTab, so the order of
    // the names matters.
    for (int i = 0; i < tabNames.size(); ++i) {
        auto* tab = new SetupFaceButton(tabNames[i], frameColour(tabLight), frameColour(tabDarkInk), strip);
        tab->setObjectName(QStringLiteral("tab%1").arg(i));
        tab->setMinimumHeight(36);
        tabRow->addWidget(tab, 1);
        parts.tabs.append(tab);
    }
    column->addWidget(strip);

    // Button bar: three buttons spaced evenly.
    QWidget* bar = filledWith(buttonBarColour, panel);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 10, 8, 10);
    // Each button brings the stretch before it, and one more follows the last, which makes four
    // gaps that share the spare width.
    const auto addButton = [&](const QString& text, quint32 face, const char* name) {
        auto* button = new SetupFaceButton(text, frameColour(face), frameColour(buttonInk), bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(barButtonWidth, 38);
        buttons->addStretch(1);
        buttons->addWidget(button);
        return button;
    };
    parts.confirm = addButton(QStringLiteral("設定確認"), confirmFace, "confirm");
    parts.cancel = addButton(QStringLiteral("設定取消"), cancelFace, "cancel");
    parts.reset = addButton(QStringLiteral("初期設定"), resetFace, "resetTab");
    buttons->addStretch(1);
    column->addWidget(bar);
    return parts;
}

// The area has no parent yet; build() gives it one when it is passed as the body.
QScrollArea* SetupFrame::scrollBody()
{
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width; otherwise it would stay at its own size and the
    // rows could not stretch.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette white = scroll->palette();
    white.setColor(QPalette::Window, Qt::white);
    scroll->setPalette(white);
    scroll->viewport()->setPalette(white);
    scroll->viewport()->setAutoFillBackground(true);
    return scroll;
}

// An index that matches no tab, such as -1, leaves them all light, which is also how build()
// leaves them.
void SetupFrame::markTab(int selected) const
{
    for (int i = 0; i < tabs.size(); ++i) {
        const bool chosen = i == selected;
        tabs[i]->setColours(chosen ? Qt::black : frameColour(tabLight), chosen ? Qt::white : frameColour(tabDarkInk));
    }
}
