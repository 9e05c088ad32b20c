/*
 * Gives the terms page a compact button and a free function that does the opening, so that a click
 * and a direct call take the same path.
 */
#include "ui/login/kiyaku_button_314.h"

#include "net/api/server_addresses.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/login/login_kit.h"
#include "util/app/page_base.h"
#include "util/app/url_opener.h"

#include <QPointer>

KvKiyakuButton::KvKiyakuButton(qreal labelPoints, QWidget* parent) : QToolButton(parent)
{
    login_kit::makeCompact(this, QStringLiteral("会員規約"), login_kit::bookIcon(palette().color(QPalette::Highlight)),
                           labelPoints);
    connect(this, &QToolButton::clicked, this, [this] { kiyaku_button_314::kvOpenKiyakuPage(this); });
}

namespace kiyaku_button_314 {

Pending<bool> kvOpenKiyakuPage(QWidget* context)
{
    const QString address = server_addresses::kiyakuPageUrl(kvPageBase());
    Promise<bool> answer;
    // The waiter, not the page, is the continuation's context, so the promise is resolved even
    // when the page has gone meanwhile; only the notice is then left out.
    auto* waiter = new QObject;
    gOpenUrl(QUrl(address)).then(waiter, [answer, waiter, address, shown = QPointer<QWidget>(context)](bool opened) {
        if (!opened && shown)
            kvShowSnack(shown, QStringLiteral("会員規約の画面を開けませんでした。ブラウザで次の住所をお開きください：") + address);
        answer.resolve(opened);
        waiter->deleteLater();
    });
    return answer.pending();
}

}  // namespace kiyaku_button_314
