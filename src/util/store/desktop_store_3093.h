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
// another copy of the program. The folder and files are created for their owner alone.
//
// Waiting changes. A change that finds the lock taken (running copies take turns for it,
// through "korvane_store.json.turn") is made at once on what this program reads, and
// waits in memory to be made on the file's content as soon as the lock is free, tried
// again on the clock; so does a change that was made but could not be written, and those
// that could not be written when the lock freed (the file did not read, its damaged
// content could not be kept aside, the write failed): tried again every second, in order,
// each once. This program reads them as made. A new change that finds the file unreadable
// is refused and told to its caller, except a change made with `_keep`, which then waits
// as well.
//
// Newer changes win. Within this program a later change is made after an earlier one, so
// it decides what both touch. Across copies the file keeps no times, so its order decides
// what can be known: a change that waited carries what it decides (a key's value, one
// entry of a list) as the file held it when the change was made, and it is not made when
// the file holds something else by then: another copy wrote there meanwhile, and that
// write is the newer, even when that copy's member acted a moment before (it may have
// been the change holding the lock). Between changes that neither copy has written yet
// (one kept by a copy that left, below, one waiting here), the later made by the system
// clock goes last.
//
// Leaving. The program writes what still waits, waiting for the lock only there (for
// one change of another copy; a copy that holds it 5 s is passed over, and a change made
// without the lock looks at the file again before its rename, to keep what another copy
// wrote meanwhile). What cannot be written then is kept beside the store in
// "korvane_store.json.kept" (0600, through a temporary file and a rename), added after
// what other copies kept there while this one holds the lock or the turn, so that two
// copies leaving at once keep both. Its format is this program's own: {"changes":[{"kind",
// "args", "made" (ms), "base" when known}, …]}. The next start, and every change of a
// copy that holds the lock, make the kept changes once, each where it is still current,
// in the order they were made among that copy's own, and then remove the file; every copy
// reads them as made until then. A kept file that does not read, even in one entry,
// is kept aside like a damaged store ("korvane_store.json.kept.damaged", …) and none of
// it is made. Only changes of a kind (StoreChangeKind) can be kept, as they are data; the
// others, and all when the kept file cannot be written either, are counted for the
// member to be told.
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

// The whole store, with the changes that wait (above): an empty object without a store
// folder or file, or when the file holds no JSON object; nullopt when the file exists and
// cannot be read.
std::optional<Json> _readAllOrNull();

// A change of the store: it changes the map it is handed in place, and nothing else. It
// may be made more than once (on what this program reads at once, and on the file's
// content when it is written), so it holds what it needs by value. It lives in this run
// only: when it cannot be written at leaving, it is lost (and counted, below).
using StoreChange = std::function<void(Json& map)>;

// A kind of change whose changes are data, its name and arguments, so that one that
// cannot be written at leaving is kept beside the store and made at a later start. Every
// kind the program makes is listed in store_change_kinds, where the kept file finds it.
struct StoreChangeKind {
    const char* name;  // as the kept file names it
    // Whether `args` are arguments of this kind (a kept file may be damaged).
    bool (*valid)(const Json& args);
    // The change, made on the store's map; `args` are valid.
    void (*make)(Json& map, const Json& args);
    // What the change decides in the map (a key's value, one entry of a list), null when
    // the map holds none; nullptr for a change that adds to whatever the map holds, which
    // a newer change of another copy never makes stale.
    Json (*decides)(const Json& map, const Json& args);
};

// The one way to change the store: `change` is made on the map read from the file, and
// the map is written back; while another copy holds the lock, or when the write fails, it
// is made on what this program reads and waits (above). Answers the map as the change
// found it; nullopt when it was not made, which the caller is told: the file exists and
// cannot be read, or there is no store folder. A file that holds no JSON object is first
// kept beside it under a free name ("korvane_store.json.damaged", then
// "korvane_store.json (1).damaged", …; the newest three are kept); when that copy cannot
// be made, nothing changes.
std::optional<Json> _update(const StoreChange& change);
// The same for a change of a kind, with its arguments (valid for it).
std::optional<Json> _update(const StoreChangeKind& kind, const Json& args);

// A change that must never be lost: like `_update`, but one that finds the file unreadable,
// or its damaged content impossible to keep aside, waits (read as made) rather than being
// refused; not knowing what the file held, it is made on whatever the file holds then.
// True when made or waiting; false only without a store folder. `*found`, when given, is
// the map as the change found it, none when it waits on a file that did not read.
bool _keep(const StoreChangeKind& kind, const Json& args, std::optional<Json>* found = nullptr);

// For leaving the program: writes the changes that wait, waiting for the lock, and keeps
// beside the store those that cannot be written. Answers how many could be neither
// written nor kept (so the member is told): changes of no kind, or all of them when the
// kept file cannot be written either.
int _writePending();

// For the start of the program: makes the changes that copies kept beside the store when
// they left, now when the lock is free and the file reads, else as soon as it can, tried
// again on the clock like changes that wait.
void _writeKept();

// Replaces the store file by the JSON text of `map`, and removes the temporary files
// that copies of the program which no longer run left behind.
void _writeAll(const Json& map);

}  // namespace desktop_store_3093
