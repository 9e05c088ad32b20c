/*
 * Lays out the card once as a row; its texts, colours and move action are then set separately and
 * in no fixed order. The names column has the row's only stretch, so it takes the spare width
 * between the seal and the button. The action lives only in the button's connection, so replacing
 * the action means replacing the connection.
 */
#include "ui/lobby/lobby_basic_info_card.h"

#include "ui/frame/kv_brand.h"
#include "ui/lobby/lobby_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kInfoSeal = 40;
constexpr quint32 kInfoGrey = 0xFF616161;

// The seal, cropped to fill 40 by 40 with slightly rounded corners.
QLabel* infoSeal()
{
    auto* seal = new QLabel;
    seal->setFixedSize(kInfoSeal, kInfoSeal);
    // The pixel ratio goes along with the size because 40 logical pixels cover 80 device pixels at
    // a ratio of 2.
    seal->setPixmap(kv_brand::seal(kInfoSeal, 4, seal->devicePixelRatioF()));
    return seal;
}

QLabel* infoText(bool bold)
{
    QLabel* label = lobby_kit::elided(QString(), Qt::AlignLeft | Qt::AlignVCenter, 0, bold);
    return label;
}

}  // namespace

LobbyBasicInfoCard::LobbyBasicInfoCard(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(infoSeal());

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    _room = infoText(true);
    _name = infoText(false);
    QPalette grey = _name->palette();
    grey.setColor(QPalette::WindowText, lobby_kit::colour(kInfoGrey));
    _name->setPalette(grey);
    names->addWidget(_room);
    names->addWidget(_name);
    row->addLayout(names, 1);

    _move = lobby_kit::btn(QStringLiteral("別室移動"), 0xFF2B2B2B);
    row->addWidget(_move);

    auto* membership = new QVBoxLayout;
    membership->setSpacing(0);
    _member = infoText(true);
    _fee = infoText(false);
    membership->addWidget(_member);
    membership->addWidget(_fee);
    // Preferred makes both labels ask for the width of their text. Their column has no stretch, so
    // the names beside it would otherwise be free to take that room.
    _member->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _fee->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addLayout(membership);
}

void LobbyBasicInfoCard::setTexts(const QString& room, const QString& name, const QString& member,
                                  const QString& feeDays)
{
    _room->setText(room);
    _name->setText(name);
    _member->setText(member);
    // The days arrive as ready text, so "12" gives "会費残日数：12" and the caller decides what stands
    // there when no count is known.
    _fee->setText(QStringLiteral("会費残日数") + u'：' + feeDays);
}

void LobbyBasicInfoCard::setColours(quint32 card, quint32 button)
{
    lobby_kit::fill(this, card);
    lobby_kit::recolour(_move, button);
}

void LobbyBasicInfoCard::setOnRoomMove(std::function<void()> onRoomMove)
{
    // Drops the earlier connection to this card first; without this, a second call would make one
    // click run both the old and the new action. Connections from the button to other receivers
    // stay.
    _move->disconnect(this);
    _move->setEnabled(bool(onRoomMove));
    if (onRoomMove)
        connect(_move, &QPushButton::clicked, this, [onRoomMove = std::move(onRoomMove)] { onRoomMove(); });
}

QString LobbyBasicInfoCard::roomText() const
{
    return _room->text();
}

QString LobbyBasicInfoCard::feeText() const
{
    return _fee->text();
}
