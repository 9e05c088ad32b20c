#include "net/sound/kv_sound_bank.h"
#include "net/sound/sound_out_io.h"
#include "platform/browser_launcher.h"
#include "platform/keychain_vault.h"
#include "platform/mci_interpreter.h"
#include "platform/system_attention.h"
#include "platform/window_shell.h"
#include "ui/frame/korvane_app.h"
#include "ui/frame/kv_after_first_paint.h"
#include "ui/frame/kv_touch_layout.h"
#include "util/app/app_lifecycle.h"
#include "util/app/url_opener.h"
#include "util/close/close_channel_346.h"
#include "util/close/method_channel.h"
#include "util/store/credential_vault.h"
#include "util/store/desktop_store_3093.h"

#include <QApplication>
#include <QScopeGuard>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Changes of the store that still wait for another copy's lock are written on leaving,
    // after the screens have gone.
    const auto writeStore = qScopeGuard(&desktop_store_3093::_writePending);
    kvTouchLayout = false;
    setBrowserLauncher(&browser_launcher::open);
    KeychainVault vault;
    credential_vault::install(&vault);
    SystemAttention attention;
    attention_output::install(&attention);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &AppLifecycle::instance(),
                     &AppLifecycle::publish);

    // The clips are copied and opened in the background once the first screen is up.
    MciInterpreter mci;
    sound_out_io::setMciSend([&mci](const QString& command) { return mci.send(command); });
    kvAfterFirstPaint([] { KvSoundBank::preload(); });

    MethodChannel closeChannel(close_channel_346::name());
    KorvaneApp frame(closeChannel);
    frame.show();
    // The login page's layout settles before the window's first paint: its wrapped texts
    // and the rows that break by width find their heights only once they have a width,
    // and a paint before that (the window's first expose) is painted again at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    WindowShell shell(frame.windowHandle(), closeChannel);
    const int code = app.exec();
    sound_out_io::setMciSend({});
    credential_vault::install(nullptr);
    attention_output::install(nullptr);
    return code;
}
