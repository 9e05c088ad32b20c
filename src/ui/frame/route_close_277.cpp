/*
 * Finds the page and navigator a widget belongs to and picks the matching way to close, so that
 * closing a covered page leaves the one above it in place.
 */
#include "ui/frame/route_close_277.h"

#include "ui/frame/kv_navigator.h"

namespace route_close_277 {

void closeOwnRoute(QWidget* context)
{
    KvPage* page = KvPage::of(context);
    if (!page) {
        if (KvNavigator* navigator = KvNavigator::of(context))
            navigator->maybePop();
        return;
    }
    KvNavigator* navigator = page->navigator();
    if (!navigator)
        return;
    if (page->isCurrent())
        navigator->pop();
    else
        navigator->removePage(page);
}

}  // namespace route_close_277
