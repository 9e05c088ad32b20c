#include "ui/login/room_stand_in.h"

#include "messages/korvane_messages.h"
#include "net/api/api_client.h"
#include "net/mail/mail_anticipation_client.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_navigator.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString standInYesNo(bool value)
{
    return value ? QStringLiteral("はい") : QStringLiteral("いいえ");
}

QLabel* standInText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

RoomStandIn::RoomStandIn(RoomLobbyArgs args) : _lobby(std::move(args))
{
    if (_lobby->api)
        _lobby->api->setParent(this);
    const RoomLobbyArgs& a = *_lobby;
    build(korvane_messages::kvTitle(a.room), false,
          {
              {QStringLiteral("一般APIの住所"), a.api ? a.api->baseUrl() : QString()},
              {QStringLiteral("会員番号"), QString::number(a.user.id)},
              {QStringLiteral("対局室"), a.room},
              {QStringLiteral("ロビーの住所"), a.lobbyUrl},
              {QStringLiteral("対局の住所"), a.gameUrl},
              {QStringLiteral("会員の種類"), a.memberType},
              {QStringLiteral("会員証"), a.wsToken.isEmpty() ? QStringLiteral("なし") : QStringLiteral("あり")},
              {QStringLiteral("公開名"), a.nickname},
              {QStringLiteral("入室名"), a.loginName},
              {QStringLiteral("パスワード"), a.password.isEmpty() ? QStringLiteral("なし") : QStringLiteral("あり")},
              {QStringLiteral("パスワードの変更が必要"), standInYesNo(a.mustChangePassword)},
          });
}

RoomStandIn::RoomStandIn(MailRoomArgs args) : _mail(std::move(args))
{
    if (_mail->client)
        _mail->client->setParent(this);
    const MailRoomArgs& a = *_mail;
    build(korvane_messages::kvTitle(a.room), true,
          {
              {QStringLiteral("メール対局APIの住所"), a.client ? a.client->baseUrl() : QString()},
              {QStringLiteral("表示名"), a.displayName},
              {QStringLiteral("対局室"), a.room},
              {QStringLiteral("対局の種類"), a.kinds.join(QStringLiteral("、"))},
              {QStringLiteral("キッズ会員"), standInYesNo(a.kids)},
              {QStringLiteral("会員の種類"), a.memberTypeLabel},
              {QStringLiteral("一般APIの住所"), a.apiBase},
              {QStringLiteral("会員証"), a.wsToken && !a.wsToken->isEmpty() ? QStringLiteral("あり") : QStringLiteral("なし")},
              {QStringLiteral("パスワードの変更が必要"), standInYesNo(a.mustChangePassword)},
              {QStringLiteral("パスワード"), a.password.isEmpty() ? QStringLiteral("なし") : QStringLiteral("あり")},
          });
}

void RoomStandIn::build(const QString& title, bool withBack, const QList<std::pair<QString, QString>>& rows)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new KvAppBar(title, this);
    if (withBack)
        bar->addBackArrow();
    column->addWidget(bar);

    auto* body = new QWidget(this);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(24, 16, 24, 16);
    inner->setSpacing(12);
    inner->addWidget(standInText(QStringLiteral("この画面は、対局室の画面ができるまでの仮の画面です。入室に使われた値を示します。")));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    for (const auto& [label, value] : rows) {
        QLabel* name = standInText(label);
        name->setWordWrap(false);
        form->addRow(name, standInText(value));
    }
    inner->addLayout(form);
    inner->addStretch(1);
    column->addWidget(body, 1);
}

QString RoomStandIn::shownText() const
{
    QStringList texts;
    for (const QLabel* label : findChildren<QLabel*>())
        texts << label->text();
    return texts.join(u'\n');
}

namespace room_entry {

void replaceWithRoomLobby(KvPage* loginPage, RoomLobbyArgs args)
{
    auto* page = new RoomStandIn(std::move(args));
    KvNavigator* navigator = loginPage ? loginPage->navigator() : nullptr;
    if (!navigator) {
        delete page;
        return;
    }
    // In place of the login page, which goes.
    navigator->push(page);
    navigator->removePage(loginPage);
}

Pending<std::optional<QString>> pushMailRoom(KvPage* loginPage, MailRoomArgs args)
{
    auto* page = new RoomStandIn(std::move(args));
    KvNavigator* navigator = loginPage ? loginPage->navigator() : nullptr;
    if (!navigator) {
        delete page;
        return Pending<std::optional<QString>>::resolved(std::nullopt);
    }
    return navigator->push(page);
}

}  // namespace room_entry
