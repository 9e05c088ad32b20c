/*
 * Draws the lobby's top bar and reports presses of its two buttons as signals, leaving the
 * reaction to the owner. setColours refills the palettes and stores the accent, which paintEvent
 * then draws over the filled background. A press does not change the speaker icon; the owner has
 * to call setSoundOn for that.
 */
#include "ui/lobby/lobby_app_bar.h"

#include "ui/frame/kv_app_bar.h"
#include "ui/lobby/lobby_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

QToolButton* barAction(const QString& tip)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    // The button can be reached with Tab, but a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

LobbyAppBar::LobbyAppBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    _fill(0xFF111111);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(4);
    _title = new QLabel(this);
    // A title containing markup characters is shown literally.
    _title->setTextFormat(Qt::PlainText);
    QFont font = _title->font();
    font.setPointSizeF(font.pointSizeF() + 4);
    _title->setFont(font);
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    _title->setPalette(palette);
    // Ignored drops the text's width from the layout, so a long title is cut off instead of
    // forcing the window wider.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_title, 1);

    _sound = barAction(QStringLiteral("音声"));
    _sound->setIcon(KvAppBar::speakerIcon(true));
    _refresh = barAction(QStringLiteral("更新"));
    _refresh->setIcon(KvAppBar::refreshIcon());
    row->addWidget(_sound);
    row->addWidget(_refresh);
    connect(_sound, &QToolButton::clicked, this, &LobbyAppBar::soundPressed);
    connect(_refresh, &QToolButton::clicked, this, &LobbyAppBar::refreshPressed);
}

void LobbyAppBar::setTitle(const QString& title)
{
    _title->setText(title);
}

QString LobbyAppBar::title() const
{
    return _title->text();
}

void LobbyAppBar::setColours(quint32 dark, std::optional<quint32> accent)
{
    _fill(dark);
    _accent = accent;
    // A change of accent alone leaves the palette equal, so the repaint has to be asked for here.
    update();
}

void LobbyAppBar::setSoundOn(bool on)
{
    // The constructor's icon is the "on" one and _soundOn starts as true, so skipping an equal
    // value leaves no stale icon.
    if (on == _soundOn)
        return;
    _soundOn = on;
    _sound->setIcon(KvAppBar::speakerIcon(on));
}

void LobbyAppBar::_fill(quint32 dark)
{
    lobby_kit::fill(this, dark);
    // The buttons' panel under the pointer takes the bar's colour too, or their white
    // icons vanish on the light panel of the program's palette.
    QPalette p = palette();
    p.setColor(QPalette::Button, lobby_kit::colour(dark));
    p.setColor(QPalette::ButtonText, Qt::white);
    setPalette(p);
}

void LobbyAppBar::paintEvent(QPaintEvent*)
{
    if (!_accent)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, kAccentTop, width(), 2), lobby_kit::colour(*_accent));
}
