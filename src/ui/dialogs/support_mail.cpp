/*
 * Builds the support mail as a mailto URL and hands it to the opener; the answer arrives later,
 * and only a failed start has a visible effect.
 */
#include "ui/dialogs/support_mail.h"

#include "net/api/server_addresses.h"
#include "util/app/url_opener.h"

#include <QPointer>
#include <QUrlQuery>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace support_mail {

QUrl supportMailUrl()
{
    QUrl mail;
    mail.setScheme(u"mailto"_s);
    mail.setPath(server_addresses::supportMail());
    QUrlQuery query;
    query.addQueryItem(u"subject"_s, u"コルヴァンサポートへのお問い合わせ"_s);
    mail.setQuery(query);
    return mail;
}

void kvMailSupport(QWidget* context, std::function<bool()> shown, qint64 snackMs)
{
    const QString address = server_addresses::supportMail();
    gOpenUrl(supportMailUrl()).then(context, [context, shown = std::move(shown), address, snackMs](const bool& opened) {
        // `shown` is asked only now, after the opener has answered, because the screen may have
        // gone in the meantime.
        if (!opened && shown())
            kvShowSnack(context, u"メールソフトを起動できませんでした。宛先："_s + address, snackMs);
    });
}

}  // namespace support_mail
