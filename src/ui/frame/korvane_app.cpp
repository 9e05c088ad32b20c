#include "ui/frame/korvane_app.h"

#include "ui/frame/kv_close_guard_host.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/login/login_screen.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <algorithm>

namespace {

// The theme is applied before the window exists: a window made first keeps the old
// application font until the change event reaches it, so the first page would be laid
// out in the system's face (its Japanese texts through a fallback) and then once more.
QWidget* themedParent(QWidget* parent)
{
    kv_theme::apply();
    return parent;
}

}  // namespace

KorvaneApp::KorvaneApp(MethodChannel& closeChannel, QWidget* parent) : QMainWindow(themedParent(parent))
{
    const QString title = QStringLiteral("コルヴァン 対局");
    QGuiApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    // The toolkit's own texts stay English; every text of the program is Japanese.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    auto* navigator = new KvNavigator;
    kvNavigatorKey.bind(navigator);
    navigator->push(new LoginScreen);
    setCentralWidget(new KvCloseGuardHost(closeChannel, navigator));
    // A window taller than the screen (1200×800 on a 1280×800 one) would hide its bottom
    // rows, and the pages' buttons with them.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(openGeometry(screen->availableGeometry()));
    else
        resize(kOpenSize);
}

QRect KorvaneApp::openGeometry(const QRect& available, const QMargins& frame)
{
    const QRect inside = available.marginsRemoved(frame);
    const QSize size(std::clamp(kOpenSize.width(), 1, std::max(1, inside.width())),
                     std::clamp(kOpenSize.height(), 1, std::max(1, inside.height())));
    QRect place(QPoint(), size);
    place.moveCenter(inside.center());
    return place;
}
