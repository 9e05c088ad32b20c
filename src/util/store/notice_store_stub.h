#pragma once

#include <QString>

// Whether a member hid the lobby's explanation window of the ［対局］ button: "1" under
// "kv_hide_play_request:" followed by the trimmed login name ("_" for a blank name).
namespace notice_store_stub {

bool loadHidePlayRequest(const QString& loginName);
// Sets the flag in one locked change, or removes the key when `hide` is false.
void saveHidePlayRequest(const QString& loginName, bool hide);

}  // namespace notice_store_stub
