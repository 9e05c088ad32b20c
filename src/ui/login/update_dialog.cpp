/*
 * Asks over the context's page whether to open the download page, and answers through a Promise
 * that outlives this call. Yes leads to a second wait, for the browser, before the answer is
 * given; no answers directly.
 */
#include "ui/login/update_dialog.h"

#include "net/api/server_addresses.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "util/app/page_base.h"
#include "util/app/url_opener.h"

#include <QLabel>

namespace update_dialog {

Pending<bool> desktopWindow(QWidget* context, const QString& text, bool blocking)
{
    const KvPage* page = KvPage::of(context);
    if (text.isEmpty() || !page || !page->isShown())
        return Pending<bool>::resolved(false);

    auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン"), KvDialog::Outside::staysOpen);
    auto* body = new QLabel(text);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMinimumWidth(360);
    QFont font = body->font();
    font.setPointSizeF(13);
    body->setFont(font);
    dialog->setContent(body);
    dialog->addButton(QStringLiteral("ダウンロードのページを開く"), true, KvDialog::Button::filled);
    // blocking changes only this label; either wording answers false.
    dialog->addButton(blocking ? QStringLiteral("閉じる") : QStringLiteral("あとで"), false);

    Promise<bool> closed;
    // Receiver for both callbacks; it has no parent, so each path that ends the wait must delete
    // it.
    auto* waiter = new QObject;
    dialog->open(context).onDone(waiter, [closed, waiter](const Outcome<std::optional<bool>>& answer) {
        // A failed outcome, or a dialog closed without a value, counts as no.
        const bool yes = answer.ok() && answer.value().value_or(false);
        if (!yes) {
            closed.resolve(false);
            waiter->deleteLater();
            return;
        }
        // The result of opening is ignored, so the answer is true even if the browser did not
        // start.
        gOpenUrl(QUrl(server_addresses::downloadPageUrl(kvPageBase()))).onDone(waiter, [closed, waiter](const Outcome<bool>&) {
            closed.resolve(true);
            waiter->deleteLater();
        });
    });
    return closed.pending();
}

}  // namespace update_dialog
