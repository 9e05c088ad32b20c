#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <functional>
#include <optional>

// The local store: one JSON object of strings in "korvane_store.json" of the folder
// "KorVane" under LOCALAPPDATA (else APPDATA). Every read parses the whole file again;
// every change is a read-modify-write under the lock file "korvane_store.json.lock",
// written through a temporary file of this process and renamed into place. Calls run on
// the UI thread and may sleep it for the short retries of a read or a rename, never for
// another copy of the program: a change that finds the lock taken (running copies take
// turns for it, through "korvane_store.json.turn") is made at once on what this program
// reads, and waits in memory to be made on the file's content as soon as the lock is
// free, tried again on the clock; so does a change that was made but could not be written,
// and the changes that waited when the file did not read as the lock freed: none is let
// go while the program runs. Leaving the program writes what still waits: only there
// does a change wait for the lock (for one change of another copy; a copy that holds it
// 5 s is passed over, and a change made without the lock looks at the file again before
// its rename, to keep what another copy wrote meanwhile). The folder and files are
// created for their owner alone.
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

// The whole store, with the changes of this program that wait (above): an empty
// object without a store folder or file, or when the file holds no JSON object; nullopt
// when the file exists and cannot be read.
std::optional<Json> _readAllOrNull();

// A change of the store: it changes the map it is handed in place, and nothing else. It
// may be made more than once (on what this program reads at once, and on the file's
// content when it is written), so it holds what it needs by value.
using StoreChange = std::function<void(Json& map)>;

// The one way to change the store: `change` is made on the map read from the file, and
// the map is written back; while another copy holds the lock, or when the write fails, it
// is made on what this program reads and waits (above). Answers the map as the change
// found it; nullopt when it was not made: the file exists and cannot be read, or there
// is no store folder. A file that holds no JSON object is first kept beside it under a
// free name ("korvane_store.json.damaged", then "korvane_store.json (1).damaged", …; the
// newest three are kept); when that copy cannot be made, nothing changes.
std::optional<Json> _update(const StoreChange& change);

// Writes the changes that wait, waiting for the lock: for leaving the program.
void _writePending();

// Replaces the store file by the JSON text of `map`, and removes the temporary files
// that copies of the program which no longer run left behind.
void _writeAll(const Json& map);

}  // namespace desktop_store_3093
