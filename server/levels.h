// SPDX-License-Identifier: GPL-3.0-or-later
// What the server knows of each level, read from the game's own track files:
// the ids the game keeps best times under ("GT1" … "IMP15") and how far it is
// along the road to each checkpoint and to the finish. A time below what the
// fastest car could do over that distance cannot be, and is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skyramp::server {

// Faster than any car of the game on nitro (the quickest top out near 200 km/h).
constexpr float kTopSpeedMetresPerSecond = 100.0f;

// No run is kept that took longer than a day.
constexpr double kMaxRunSeconds = 24.0 * 3600.0;

struct LevelRule {
  std::string id;
  float finishFloor = 0.0f;             // seconds
  std::vector<float> checkpointFloors;  // seconds, in the order the car meets them
};

// A run's times as posted: the finish and each checkpoint (null: none at it).
struct RunTimes {
  double time = 0.0;
  std::vector<std::optional<double>> splits;
};

class LevelRules {
 public:
  LevelRules() = default;
  explicit LevelRules(std::vector<LevelRule> rules);

  // Reads DATA/tracks/gtNN.json and impNN.json. A folder without one level, or
  // a track that does not read, is an error naming the file.
  static std::optional<LevelRules> Load(const std::string& dataDir, std::string& error);

  const LevelRule* Find(std::string_view id) const;
  const std::vector<LevelRule>& all() const { return rules_; }

 private:
  std::vector<LevelRule> rules_;
};

// Empty when the times can be; else what is wrong with them, for the player.
std::string CheckRunTimes(const LevelRule& level, const RunTimes& run);

}  // namespace skyramp::server
