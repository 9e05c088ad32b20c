#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>
#include <string>

// The local store: one JSON object of strings in "korvane_store.json" of the folder
// "KorVane" under LOCALAPPDATA (else APPDATA). Every read parses the whole file again;
// every change is a read-modify-write under the lock file "korvane_store.json.lock",
// written through a temporary file of this process and renamed into place. Calls run on
// the UI thread and may sleep it for the short retries of a read or a rename, never for
// another copy of the program. The folder and files are created for their owner alone.
//
// One rule for every change. A change is data, a kind (StoreChangeKind) and its arguments.
// It is made on the file at once when the lock is free and the file reads and takes the
// write. Otherwise (another copy holds the lock; copies take turns for it through
// "korvane_store.json.turn"; the file cannot be read; a damaged file cannot be kept aside;
// the write fails) it waits: this program reads it as made at once, and it is made on the
// file's content as soon as the file can be read and written, tried again on the clock,
// each change once, in the order made. While the file cannot be read at all, every key
// reads as missing. At leaving, what still waits is written, or else kept beside the store
// (below), where the next start finds it. A change is lost only when it can be neither
// written nor kept: those are counted, and the member is told. Without a store folder
// nothing is stored, and nothing is told.
//
// The later made wins. Beside the values, the store keeps when the change that decided
// each place (a key, one entry of a list) was made by the system clock (StoreTimes),
// written in the same change: for the places that hold a value, and the newest 300
// emptied. A change is made where it is at least as new as the time kept there, and keeps
// its own; a change made at once on the file is the newest there is, and one that waited
// is no older than what it found. Where the file keeps no time for the place (written by
// an earlier version, or emptied long ago), a change that waited is made only where the
// file still holds what the change found when it was made: anything else was written
// there since, by another copy.
//
// Leaving. The program writes what waits, waiting for the lock only there (for one change
// of another copy; a copy that holds it 5 s is passed over, and a change made without the
// lock looks at the file again before its rename, to keep what another copy wrote
// meanwhile). What cannot be written then is kept beside the store in
// "korvane_store.json.kept" (0600, through a temporary file and a rename), added after
// what other copies kept there while this one holds the lock or the turn, so that two
// copies leaving at once keep both. Its format is this program's own: {"changes":[{"kind",
// "args", "made" (ms), "base" when known}, …]}. The next start, and every change of a
// copy that holds the lock, make the kept changes once by the rule above, and then remove
// the file; every copy reads them as made until then. A kept file that does not read, even
// in one entry, is kept aside like a damaged store ("korvane_store.json.kept.damaged", …)
// and none of it is made.
//
// Both files are read within bounds fit for what the program keeps there (store_json); a
// file beyond them is damaged. The map handed around is a JSON object whose members are all
// strings, in the order found in the file, so a change keeps the order of the keys it did
// not touch; the store's times are not in it.
namespace desktop_store_3093 {

// True while the program runs under its test runner (KORVANE_TEST_RUNNER is set): then
// there is no store, no download folder, no sound output and no process exit.
bool desktopUnderTest();
bool desktopRealWindows();

// The store folder, or nullopt under the test runner or when no base folder is known.
std::optional<QString> desktopStoreDir();
bool desktopStoreEnabled();

// The whole store, with the changes that wait (above): an empty object without a store
// folder or file, or when the file holds no JSON object; nullopt when the file exists and
// cannot be read.
std::optional<Json> _readAllOrNull();

// A kind of change: its changes are data, its name and arguments, so that one that cannot
// be written at leaving is kept beside the store and made at a later start. Every kind the
// program makes is listed in store_change_kinds, where the kept file finds it.
struct StoreChangeKind {
    const char* name;  // as the kept file names it
    // Whether `args` are arguments of this kind (a kept file may be damaged).
    bool (*valid)(const Json& args);
    // The change, made on the store's map; `args` are valid. It may be made more than
    // once (on what this program reads, and on the file when it is written).
    void (*make)(Json& map, const Json& args);
    // What the change decides in the map (a key's value, one entry of a list), null when
    // the map holds none; nullptr for a change that adds to whatever the map holds, which
    // decides no place and so is never stale.
    Json (*decides)(const Json& map, const Json& args);
    // The place it decides, as the store's times name it: a key, or a key, a line break
    // and the entry within it. Given with `decides`.
    std::string (*place)(const Json& args);
};

// The one way to change the store, by the rule above: `args` (valid for `kind`) are made
// on the map read from the file, and the map is written back; else the change waits. A
// file that holds no JSON object is first kept beside it under a free name
// ("korvane_store.json.damaged", then "korvane_store.json (1).damaged", …; the newest
// three are kept). True when made or waiting; false only without a store folder. `*found`,
// when given, is the map as the change found it, as this program reads it; none when the
// file could not be read.
bool _update(const StoreChangeKind& kind, const Json& args, std::optional<Json>* found = nullptr);

// For leaving the program: writes the changes that wait, waiting for the lock, and keeps
// beside the store those that cannot be written. Answers how many could be neither
// written nor kept (so the member is told).
int _writePending();

// For the start of the program: makes the changes that copies kept beside the store when
// they left, now when the lock is free and the file reads, else as soon as it can, tried
// again on the clock like changes that wait.
void _writeKept();

// Replaces the store file by the JSON text of `map`, and removes the temporary files
// that copies of the program which no longer run left behind.
void _writeAll(const Json& map);

}  // namespace desktop_store_3093
