#include "util/close/app_close_stub.h"

#include "util/store/desktop_store_3093.h"

#include <QCoreApplication>

namespace app_close_stub {

void closeApp()
{
    if (!desktop_store_3093::desktopRealWindows())
        return;
    // Leaves the event loop, so main returns 0 after the frame is torn down in order;
    // the close guard is not asked, as the member chose to end the program.
    QCoreApplication::exit(0);
}

}  // namespace app_close_stub
