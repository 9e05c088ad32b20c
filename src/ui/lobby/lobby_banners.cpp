/*
 * Builds three strips once and afterwards changes only their texts and visibility. setView takes
 * in each new state: it derives every strip's text and condition from the view, then shows the
 * whole widget only if at least one strip is wanted. The text getters follow the same visibility,
 * so a hidden strip reads as empty although its label keeps its last text.
 */
#include "ui/lobby/lobby_banners.h"

#include "messages/lobby_msg.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/lobby/lobby_kit.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr quint32 kBannerOrange = 0xFFEF6C00;
constexpr quint32 kBannerBlue = 0xFF1565C0;
constexpr quint32 kBannerPurple = 0xFF6A1B9A;

enum class BannerIcon { game, eye, seat };

// The white icon of the banner's kind.
lobby_kit::BannerDrawing bannerIcon(BannerIcon kind)
{
    // The kind is captured by value because the drawing runs later, when the strip paints. The
    // shapes lie between 1 and 19 on both axes, and the pen is left as the caller set it.
    return [kind](QPainter& painter) {
        switch (kind) {
        case BannerIcon::game:
            // A board's corner with a stone.
            painter.drawRect(QRectF(2, 2, 16, 16));
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(6, 6, 8, 8));
            break;
        case BannerIcon::eye: {
            // Each lid is a curve from corner to corner. A control point pulls the curve only half
            // way, so at x 10 the lids pass y 5.5 and 14.5, and the pupil from 7 to 13 fits
            // between them.
            QPainterPath lid;
            lid.moveTo(1, 10);
            lid.quadTo(10, 1, 19, 10);
            lid.quadTo(10, 19, 1, 10);
            painter.drawPath(lid);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(7, 7, 6, 6));
            break;
        }
        case BannerIcon::seat:
            // A chair from the side.
            painter.drawLine(QPointF(5, 2), QPointF(5, 18));
            painter.drawLine(QPointF(5, 11), QPointF(15, 11));
            painter.drawLine(QPointF(15, 11), QPointF(15, 18));
            break;
        }
    };
}

QPushButton* bannerBack(std::function<void()> action)
{
    QPushButton* button = KvAppBar::outlinedBackButton(QStringLiteral("盤へ戻る"));
    button->setEnabled(bool(action));
    // The connection owns the action and ends with the button. Without an action nothing is
    // connected, since calling an empty std::function throws.
    if (action)
        QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

}  // namespace

LobbyBanners::LobbyBanners(std::function<void()> openBoard, std::function<void()> openWatching, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _playingBack = bannerBack(std::move(openBoard));
    _watchingBack = bannerBack(std::move(openWatching));
    const lobby_kit::BannerStrip playing = lobby_kit::bannerStrip(bannerIcon(BannerIcon::game), kBannerOrange, _playingBack);
    const lobby_kit::BannerStrip watching = lobby_kit::bannerStrip(bannerIcon(BannerIcon::eye), kBannerBlue, _watchingBack);
    // This strip only announces the seat, so it gets no button.
    const lobby_kit::BannerStrip seat = lobby_kit::bannerStrip(bannerIcon(BannerIcon::seat), kBannerPurple);
    _playing = playing.strip;
    _playingLabel = playing.text;
    _watching = watching.strip;
    _watchingLabel = watching.text;
    _seat = seat.strip;
    _seatLabel = seat.text;
    column->addWidget(_playing);
    column->addWidget(_watching);
    column->addWidget(_seat);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

void LobbyBanners::setView(const LobbyBannersView& view)
{
    _view = view;
    _playingLabel->setText(LobbyMsg::multiAwayBanner(view.playing));
    _playing->setVisible(view.playing > 0);
    _watchingLabel->setText(LobbyMsg::observeAwayBanner349(view.watched));
    _watching->setVisible(view.watched > 0 && !view.watchingOpen);
    // seatRoom has two levels: the outer one empty means no seat, the inner one empty means a seat
    // without a room number. The latter is not equal to 6, so it gets the ordinary text.
    const bool lesson = view.seatRoom && *view.seatRoom == 6;
    _seatLabel->setText(lesson ? QStringLiteral("指導対局の座席ができました") : QStringLiteral("対局の座席ができました"));
    _seat->setVisible(view.seatRoom.has_value());
    // isVisibleTo asks whether a strip would show if this widget did. isVisible would be false for
    // every strip while the widget is hidden, and once hidden it could not come back.
    setVisible(_playing->isVisibleTo(this) || _watching->isVisibleTo(this) || _seat->isVisibleTo(this));
}

QString LobbyBanners::playingText() const
{
    return _playing->isVisibleTo(this) ? _playingLabel->text() : QString();
}

QString LobbyBanners::watchingText() const
{
    return _watching->isVisibleTo(this) ? _watchingLabel->text() : QString();
}

QString LobbyBanners::seatText() const
{
    return _seat->isVisibleTo(this) ? _seatLabel->text() : QString();
}
