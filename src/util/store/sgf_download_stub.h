#pragma once

// Whether game records can be saved at all: the download folder is known.
namespace sgf_download_stub {

bool kCanDownloadFile();

}  // namespace sgf_download_stub
