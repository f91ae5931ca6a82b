// SPDX-License-Identifier: GPL-3.0-or-later
// Best times in the profile: the keys a level's best time and checkpoint
// splits are stored under, reading them back, and their texts. Shared by the
// level's BestRun and the level grids.
#pragma once

#include <string>
#include <vector>

namespace sky {
class ProfileStore;
}

namespace skyramp {

namespace best {
// "GT1" … "GT15", "IMP1" … "IMP15": names the level in the keys and the ghost table.
std::string LevelTag(bool gt, int levelIndex);
std::string TimeKey(const std::string& tag);    // "BestTimeGT1": seconds (float)
std::string SplitsKey(const std::string& tag);  // "BestSplitsGT1": "12.340;-;31.020"
// A player's track: the content hash of the track its best was driven on.
std::string HashKey(const std::string& tag);    // "BestHashU0123456789ABCDEF"
// The stored best in seconds, or 0 for none (a missing, damaged or non-positive value).
float StoredTime(const sky::ProfileStore& store, const std::string& tag);
// A player's track's best (keyed by its id): 0 as well when it was driven on
// another version of the track (`contentHash` differs from the stored one).
float StoredTrackTime(const sky::ProfileStore& store, const std::string& id, const std::string& contentHash);
// Forgets a level's best time, splits, ghost and hash (nothing stored: nothing written).
void Clear(sky::ProfileStore& store, const std::string& tag);
// By checkpoint (index 0 is "Checkpoint1"); a negative entry: none at that checkpoint.
std::vector<float> StoredSplits(const sky::ProfileStore& store, const std::string& tag);
std::string SplitsText(const std::vector<float>& splits);
// "1 : 05.37" (minutes, seconds to the hundredth).
std::string TimeText(float seconds);
// "+1.23" / "-0.40": a run's time against the best's.
std::string GapText(float seconds);
// The ghost setting ("Ghost", on unless it is 0).
bool GhostOn(const sky::ProfileStore& store);
}  // namespace best

}  // namespace skyramp
