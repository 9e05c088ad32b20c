/*
 * Lays out the member's row once and then keeps its changing parts in step with the room state.
 * The constructor makes every widget, but the name and the fee have no text until refresh() runs.
 * refresh() reads the state afresh for the ground colour, the name and the fee, so it has to be
 * called after any of them changes. The state is held by reference and must outlive the panel.
 */
#include "ui/mail/mail_member_panel.h"

#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_room_texts.h"
#include "ui/frame/kv_brand.h"
#include "ui/frame/kv_elided_label.h"
#include "ui/mail/mail_room_panels.h"
#include "util/rooms/korvane_rooms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMemberSeal = 40;

// The seal cropped to fill its square with corners of radius 3.
QLabel* memberSeal(QWidget* parent)
{
    auto* seal = new QLabel(parent);
    seal->setFixedSize(kMemberSeal, kMemberSeal);
    seal->setPixmap(kv_brand::seal(kMemberSeal, 3, seal->devicePixelRatioF()));
    return seal;
}

// Styles the label it is given and returns the same one, so a call can stand inside addWidget() or
// an assignment. The size is scaled to points: 13 gives 13 × 0.75 = 9.75. Plain text format keeps
// a member name from being read as markup.
QLabel* memberLine(QLabel* label, qreal size, bool bold, bool grey)
{
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(size * 0.75);
    f.setBold(bold);
    label->setFont(f);
    if (grey)
        label->setStyleSheet(u"color:#757575;"_s);
    return label;
}

}  // namespace

MailMemberPanel::MailMemberPanel(MailRoomState& st, const QString& memberTypeLabel, std::function<void()> roomMove,
                                 QWidget* parent)
    : QWidget(parent), _st(st)
{
    setObjectName(u"mailMemberPanel"_s);
    setAttribute(Qt::WA_StyledBackground);
    // Its colour first, before what it holds: see mail_room_panels.
    paintPanel();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(0);
    row->addWidget(memberSeal(this));
    row->addSpacing(10);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    // This stretch and the one below the name keep the two lines centred in height.
    names->addStretch(1);
    names->addWidget(memberLine(new QLabel(u"メール対局室"_s, this), 13, true, false));
    _name = memberLine(new KvElidedLabel({}, this), 11, false, true);
    names->addWidget(_name);
    names->addStretch(1);
    // The factor 1 gives the names all spare width, which pushes the button and the membership to
    // the right.
    row->addLayout(names, 1);
    QPushButton* move = mail_room_panels::roomButton(u"別室移動"_s, 0xFFD81B60, true, this);
    move->setObjectName(u"mailRoomMove"_s);
    connect(move, &QPushButton::clicked, this, std::move(roomMove));
    row->addWidget(move);
    row->addSpacing(10);
    auto* membership = new QVBoxLayout;
    membership->setSpacing(0);
    membership->addStretch(1);
    membership->addWidget(
        memberLine(new QLabel(memberTypeLabel.isEmpty() ? u"会員"_s : memberTypeLabel, this), 12, true, false));
    _fee = memberLine(new QLabel(this), 10, false, true);
    membership->addWidget(_fee);
    membership->addStretch(1);
    row->addLayout(membership);
}

void MailMemberPanel::paintPanel()
{
    // The selector must match the object name set in the constructor; it keeps the ground off the
    // labels inside.
    mail_room_panels::restyle(this,
                              u"#mailMemberPanel{background:%1;}"_s.arg(mail_room_panels::hexOf(_st._rc().infoPanel)));
}

void MailMemberPanel::refresh()
{
    paintPanel();
    _name->setText(_st._me);
    // Stays empty without a client or before its member is known; the label is still set, from the
    // empty value.
    std::optional<qint64> feeDays;
    if (_st._client && _st._client->member())
        feeDays = _st._client->member()->feeDays;
    _fee->setText(mail_room_screen::mailFeeDaysLabel(feeDays));
}
