#include "ui/lobby/lobby_banners.h"

#include "messages/lobby_msg.h"
#include "ui/lobby/lobby_kit.h"

#include <QHBoxLayout>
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

QPixmap bannerIcon(BannerIcon kind)
{
    QPixmap mark(20, 20);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    switch (kind) {
    case BannerIcon::game:
        // A board's corner with a stone.
        painter.drawRect(QRectF(2, 2, 16, 16));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(6, 6, 8, 8));
        break;
    case BannerIcon::eye: {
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
        painter.drawLine(QPointF(5, 2), QPointF(5, 18));
        painter.drawLine(QPointF(5, 11), QPointF(15, 11));
        painter.drawLine(QPointF(15, 11), QPointF(15, 18));
        break;
    }
    return mark;
}

QIcon bannerBackArrow()
{
    QPixmap arrow(16, 16);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(3, 8), QPointF(13, 8));
    const QPointF head[] = {{8, 3}, {3, 8}, {8, 13}};
    painter.drawPolyline(head, 3);
    return QIcon(arrow);
}

struct BannerParts {
    QWidget* strip;
    QLabel* text;
};

BannerParts bannerStrip(quint32 fill, BannerIcon kind, QPushButton* button)
{
    auto* strip = new QWidget;
    lobby_kit::fill(strip, fill);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(bannerIcon(kind));
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    if (button)
        row->addWidget(button, 0, Qt::AlignVCenter);
    strip->hide();
    return {strip, label};
}

QPushButton* bannerBack(std::function<void()> action)
{
    auto* button = new QPushButton(bannerBackArrow(), QStringLiteral("盤へ戻る"));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid white;"
                                         " border-radius: 4px; padding: 3px 10px; }"
                                         "QPushButton:disabled { color: #DDDDDD; border-color: #DDDDDD; }"));
    button->setEnabled(bool(action));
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
    const BannerParts playing = bannerStrip(kBannerOrange, BannerIcon::game, _playingBack);
    const BannerParts watching = bannerStrip(kBannerBlue, BannerIcon::eye, _watchingBack);
    const BannerParts seat = bannerStrip(kBannerPurple, BannerIcon::seat, nullptr);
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
    const bool lesson = view.seatRoom && *view.seatRoom == 6;
    _seatLabel->setText(lesson ? QStringLiteral("指導対局の座席ができました") : QStringLiteral("対局の座席ができました"));
    _seat->setVisible(view.seatRoom.has_value());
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
