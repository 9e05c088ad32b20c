/*
 * Shows the arguments of a mail room login as rows of label and value. The constructor stores the
 * arguments, takes over the client and turns each value into text, and build lays these rows out
 * under an app bar. shownText then reads the text back from the labels themselves, so it follows
 * what is on the page.
 */
#include "ui/login/room_stand_in.h"

#include "messages/korvane_messages.h"
#include "net/mail/mail_anticipation_client.h"
#include "ui/frame/kv_app_bar.h"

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
    // Without this, QLabel guesses the format, and a value such as "<b>x</b>" would lose its tags
    // and show as bold.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

RoomStandIn::RoomStandIn(MailRoomArgs args) : _mail(std::move(args))
{
    // As a child of the page the client is deleted with it; a null client is accepted and gives an
    // empty address row.
    if (_mail->client)
        _mail->client->setParent(this);
    // Reads the stored copy, since args was moved from in the initializer list.
    const MailRoomArgs& a = *_mail;
    // Token and password appear only as あり or なし; an unset token and an empty one both give なし.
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
    inner->addWidget(standInText(QStringLiteral("この画面は、メール対局室の画面ができるまでの仮の画面です。入室に使われた値を示します。")));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    for (const auto& [label, value] : rows) {
        QLabel* name = standInText(label);
        name->setWordWrap(false);
        form->addRow(name, standInText(value));
    }
    // The form's labels get body as their parent only here, when the form joins a layout already
    // set on body; the search in shownText depends on that.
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
