#include "ui/frame/korvane_app.h"

#include "ui/frame/kv_close_guard_host.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/login/login_screen.h"

#include <QGuiApplication>
#include <QLocale>

KorvaneApp::KorvaneApp(MethodChannel& closeChannel, QWidget* parent) : QMainWindow(parent)
{
    const QString title = QStringLiteral("コルヴァン 対局");
    QGuiApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    kv_theme::apply();
    // The toolkit's own texts stay English; every text of the program is Japanese.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    auto* navigator = new KvNavigator;
    kvNavigatorKey.bind(navigator);
    navigator->push(new LoginScreen);
    setCentralWidget(new KvCloseGuardHost(closeChannel, navigator));
    resize(1200, 800);
}
