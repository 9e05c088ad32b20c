#include "ui/frame/korvane_app.h"

#include "ui/frame/kv_close_guard_host.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/login/login_screen.h"

#include <QGuiApplication>
#include <QLocale>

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
    resize(1200, 800);
}
