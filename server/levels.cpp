/*
 * Works out the least time in which each level's checkpoints and finish can be reached, and judges
 * posted times against it. Load reads the track files and RuleFor turns each track's distances
 * into seconds at kTopSpeedMetresPerSecond. CheckRunTimes then compares a run with the rule that
 * Find returns for its level. Pointers from Find point into the LevelRules object and last no
 * longer than it does.
 */
#include "server/levels.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

#include "game/tracks/TrackDescription.h"

namespace skyramp::server {

namespace {

// Distances along the road (gaps included) to each checkpoint and the finish.
LevelRule RuleFor(std::string id, const TrackDescription& track) {
  LevelRule rule;
  rule.id = std::move(id);
  float along = 0.0f;
  float finish = -1.0f;
  for (const TrackPiece& p : track.pieces) {
    // `checkpoint` and `finish` are fractions of their piece. With pieces of 100 m and 200 m and a
    // finish at 0.5 of the second, the finish lies at 100 + 0.5 * 200 = 200 m, a floor of 2 s.
    if (p.checkpoint) rule.checkpointFloors.push_back(along + *p.checkpoint * p.length);
    if (p.finish && finish < 0.0f) finish = along + *p.finish * p.length;
    along += p.length;
  }
  // The first finish met counts; a track without one is measured to its end.
  rule.finishFloor = (finish < 0.0f ? along : finish) / kTopSpeedMetresPerSecond;
  for (float& f : rule.checkpointFloors) f /= kTopSpeedMetresPerSecond;
  return rule;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

}  // namespace

LevelRules::LevelRules(std::vector<LevelRule> rules) : rules_(std::move(rules)) {}

std::optional<LevelRules> LevelRules::Load(const std::string& dataDir, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(dataDir) / "tracks";
  static const std::regex kName("(gt|imp)(\\d\\d)\\.json");
  std::vector<LevelRule> rules;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    std::smatch m;
    const std::string name = e.path().filename().string();
    if (!std::regex_match(name, m, kName)) continue;
    TrackDescription track;
    if (!LoadTrackFile(e.path().string(), name, track, error)) return std::nullopt;
    // stoi drops the leading zero: gt01.json becomes "GT1".
    const std::string id = (m[1] == "gt" ? "GT" : "IMP") + std::to_string(std::stoi(m[2]));
    rules.push_back(RuleFor(id, track));
  }
  // A folder that cannot be opened gives an empty loop, so the error shows up only here; tested
  // before `rules.empty()` to report the real cause.
  if (ec) {
    error = dir.string() + ": " + ec.message();
    return std::nullopt;
  }
  if (rules.empty()) {
    error = dir.string() + ": no level tracks (gt01.json …) in it";
    return std::nullopt;
  }
  // Directory order is unspecified, so sorting makes it repeatable. Ids compare as text: "GT10"
  // comes before "GT2".
  std::sort(rules.begin(), rules.end(),
            [](const LevelRule& a, const LevelRule& b) { return a.id < b.id; });
  return LevelRules(std::move(rules));
}

const LevelRule* LevelRules::Find(std::string_view id) const {
  for (const LevelRule& r : rules_)
    if (r.id == id) return &r;
  return nullptr;
}

std::string CheckRunTimes(const LevelRule& level, const RunTimes& run) {
  if (std::isfinite(run.time) && run.time > kMaxRunSeconds)
    return "a time of " + Seconds(run.time) + " is over a day";
  // NaN and infinity skip the test above and are caught here.
  if (!std::isfinite(run.time) || run.time < level.finishFloor)
    return "a time of " + Seconds(run.time) + " cannot be on " + level.id +
           " (nothing finishes under " + Seconds(level.finishFloor) + ")";
  if (run.splits.size() > level.checkpointFloors.size())
    return std::to_string(run.splits.size()) + " splits for the " +
           std::to_string(level.checkpointFloors.size()) + " checkpoints of " + level.id;
  double last = 0.0;
  for (size_t i = 0; i < run.splits.size(); ++i) {
    // A missing split leaves `last` alone, so the next one is compared with the latest split
    // present. Fewer splits than checkpoints also pass.
    if (!run.splits[i]) continue;
    const double s = *run.splits[i];
    const std::string which = "the split at checkpoint " + std::to_string(i + 1);
    if (!std::isfinite(s) || s < level.checkpointFloors[i])
      return which + " (" + Seconds(s) + ") cannot be (nothing gets there under " +
             Seconds(level.checkpointFloors[i]) + ")";
    if (s <= last) return which + " is not after the one before it";
    if (s > run.time) return which + " is after the finish";
    last = s;
  }
  return {};
}

}  // namespace skyramp::server
