/*
 * Asks for the download folder anew at each call, keeping no result.
 */
#include "util/store/sgf_download_stub.h"

#include "util/store/desktop_download.h"

namespace sgf_download_stub {

bool kCanDownloadFile()
{
    return desktop_store_3093::desktopDownloadDir().has_value();
}

}  // namespace sgf_download_stub
