#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <functional>
#include <optional>

// The local store: one JSON object of strings in "korvane_store.json" of the folder
// "KorVane" under LOCALAPPDATA (else APPDATA). Every read parses the whole file again;
// every change is a read-modify-write under the lock file "korvane_store.json.lock",
// written through a temporary file of this process and renamed into place. All calls
// are synchronous and may sleep the calling thread for short retries. Running copies take
// turns for the lock (through "korvane_store.json.turn"), so a change waits for one
// change of another copy; only a copy that holds the lock 5 s is passed over, and a change
// made without the lock looks at the file again before its rename, to keep what another
// copy wrote meanwhile. The folder and files are created for their owner alone.
//
// The map handed around is a JSON object whose members are all strings, in the order
// found in the file, so a change keeps the order of the keys it did not touch.
namespace desktop_store_3093 {

// True while the program runs under its test runner (KORVANE_TEST_RUNNER is set): then
// there is no store, no download folder, no sound output and no process exit.
bool desktopUnderTest();
bool desktopRealWindows();

// The store folder, or nullopt under the test runner or when no base folder is known.
std::optional<QString> desktopStoreDir();
bool desktopStoreEnabled();

// The whole store: an empty object without a store folder or file, or when the file
// holds no JSON object; nullopt when the file exists and cannot be read.
std::optional<Json> _readAllOrNull();

// The one way to change the store: `mutator` changes the map read from the file in
// place, and the map is written back. The mutator is not called when the file exists
// and cannot be read, nor without a store folder. A file that holds no JSON object is
// first kept beside it under a free name ("korvane_store.json.damaged", then
// "korvane_store.json (1).damaged", …; the newest three are kept); when that copy cannot
// be made, nothing changes.
void _update(const std::function<void(Json& map)>& mutator);

// Replaces the store file by the JSON text of `map`, and removes the temporary files
// that copies of the program which no longer run left behind.
void _writeAll(const Json& map);

}  // namespace desktop_store_3093
