#include "net/sound/kv_sound_bank.h"
#include "net/sound/sound_out_io.h"
#include "platform/browser_launcher.h"
#include "platform/keychain_vault.h"
#include "platform/mci_interpreter.h"
#include "platform/system_attention.h"
#include "platform/window_shell.h"
#include "ui/frame/korvane_app.h"
#include "ui/frame/kv_leaving_notice.h"
#include "ui/frame/kv_after_first_paint.h"
#include "ui/frame/kv_touch_layout.h"
#include "util/app/app_lifecycle.h"
#include "util/app/url_opener.h"
#include "util/close/close_channel_346.h"
#include "util/close/method_channel.h"
#include "util/store/credential_vault.h"
#include "util/store/desktop_store_3093.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Changes that copies of the program kept beside the store when they left are written
    // before anything reads it.
    desktop_store_3093::_writeKept();
    int code = 0;
    {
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
        code = app.exec();
        sound_out_io::setMciSend({});
        credential_vault::install(nullptr);
        attention_output::install(nullptr);
    }
    // Changes of the store that still wait are written on leaving, after the screens have
    // gone, or kept beside the store; the member hears of those that could not be kept.
    if (const int lost = desktop_store_3093::_writePending(); lost > 0) {
        KvLeavingNotice notice(lost, desktop_store_3093::desktopStoreDir().value_or(QString()));
        notice.show();
        app.exec();
    }
    return code;
}
