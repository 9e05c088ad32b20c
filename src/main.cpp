#include "platform/browser_launcher.h"
#include "platform/window_shell.h"
#include "ui/frame/korvane_app.h"
#include "ui/frame/kv_touch_layout.h"
#include "util/app/url_opener.h"
#include "util/close/close_channel_346.h"
#include "util/close/method_channel.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kvTouchLayout = false;
    setBrowserLauncher(&browser_launcher::open);

    MethodChannel closeChannel(close_channel_346::name());
    KorvaneApp frame(closeChannel);
    frame.show();
    WindowShell shell(frame.windowHandle(), closeChannel);
    return app.exec();
}
