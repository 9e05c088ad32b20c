#pragma once

#include "util/json/json_fwd.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The program's sound clips: one short mp3 per id, shipped as ":/assets/audio/<id>.mp3".
class KvSound {
public:
    KvSound() = delete;

    // The 31 ids, in the order in which they are prepared.
    static const QStringList& all();
    // The clip for `seconds` left ("1-0": the time is up).
    static QString time(int seconds);
    // The clip for `n` periods or thinking-time units left.
    static QString count(int n);
};

// The times left that have a clip of their own, from the largest down.
inline constexpr std::array<int, 11> kvTimeThresholds{600, 300, 180, 120, 60, 30, 20, 10, 5, 2, 0};

// The clip's file in the sound folder: the id with every character but 0-9, A-Z, a-z and
// "-" turned into "_", then ".mp3".
QString kvSoundFileName(const QString& id);
// The clip's alias for the multimedia commands: "kv_" and the id with every character but
// 0-9, A-Z and a-z turned into "_".
QString kvMciAlias(const QString& id);

// The smallest threshold t with now <= t < before, leaving out those below 60 when
// byo-yomi follows; none when no threshold lies in that range.
std::optional<int> kvCrossedThreshold(int before, int now, bool withByoyomi);

// Whether a game's result record says the game was lost on time.
bool kvIsTimeout(const std::optional<Json>& result);

// The clip of a game's result record: no result, a draw, white or black won; none for a
// verdict without a winner, a held or both-lost game, or a record that says nothing of
// these.
std::optional<QString> kvResultClip(const std::optional<Json>& result);
