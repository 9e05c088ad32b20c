// The mail room's small actions of its button bars: the user guide (操作説明), the
// game-environment settings and the ranking contest's home page.
#include "net/api/server_addresses.h"
#include "net/mail/mail_room_help.h"
#include "net/mail/mail_room_state.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_theme.h"
#include "ui/mail/mail_dialog_body.h"
#include "ui/mail/mail_room_screen.h"
#include "ui/settings/open_settings_with_my_page.h"
#include "util/app/url_opener.h"

#include <QColor>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The guide as rich text in `font`: the runs escaped, each in its colour, the lines 1.6 high.
QString helpHtml(const QFont& font)
{
    QString html = u"<div style=\"%1\">"_s.arg(kv_theme::lineHeightStyle(font, 1.6));
    for (const mail_room_screen::CondsSpan& span : mail_room_screen::helpSpans()) {
        const QString text = span.text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
        html += span.colour ? u"<span style=\"color:%1\">%2</span>"_s.arg(QColor::fromRgba(*span.colour).name(), text)
                            : text;
    }
    return html + u"</div>"_s;
}

}  // namespace

Pending<std::monostate> MailRoomScreen::_showHelp()
{
    auto* dialog = new KvDialogOf<bool>(u"メール対局室の操作説明"_s, KvDialog::Outside::closes);
    dialog->setObjectName(u"mailHelp"_s);
    auto* text = new QLabel;
    text->setObjectName(u"mailHelpText"_s);
    QFont font = text->font();
    font.setPointSizeF(12.5 * 0.75);
    text->setFont(font);
    text->setText(helpHtml(font));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setStyleSheet(u"color:#000000;"_s);
    QWidget* body = mail_room_screen::kvDialogBody(this, text, 520, 420);
    body->setObjectName(u"mailHelpBody"_s);
    dialog->setContent(body);
    dialog->addButton(u"閉じる"_s, true, KvDialog::Button::filled);
    return dialog->open(this).map(this, [](const std::optional<bool>&) { return std::monostate{}; });
}

Pending<std::monostate> MailRoomScreen::_openEnvSettings()
{
    return openSettingsWithMyPage(this, _args.wsToken)
        .recover(this, [](const Failure&) { return std::monostate{}; })
        .map(this, [this](const std::monostate&) {
            // Settings changed there take effect on the panels: one update of the room.
            if (isShown())
                emit _st->changed();
            return std::monostate{};
        });
}

Pending<std::monostate> MailRoomScreen::_openRukanoHome()
{
    const QString address = server_addresses::rukanoHomeUrl();
    // The member may take their time in the browser's own questions: no time limit.
    return kvOpenUrlByBrowser(QUrl(address))
        .recover(this, [](const Failure&) { return false; })
        .map(this, [this, address](const bool& opened) {
            if (!opened && isShown()) {
                _st->_status = u"ルカノランキング戦のホームページを開けませんでした。ブラウザで "_s + address
                               + u" をお開きください。"_s;
                emit _st->changed();
            }
            return std::monostate{};
        });
}
