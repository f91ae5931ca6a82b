// Racing against yourself: the best time of each level with its checkpoint
// splits, the split at each checkpoint against the best run's, and the ghost
// of the best run (recorded while the level is driven, stored with a new
// best, driven along on the next attempt as a translucent car).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/session/GhostRecording.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace sky {
class ProfileStore;
}

namespace skyramp {

// The profile side of best times, shared with the level grids.
namespace best {
// "GT1" … "GT15", "IMP1" … "IMP15": names the level in the keys and the ghost table.
std::string LevelTag(bool gt, int levelIndex);
std::string TimeKey(const std::string& tag);    // "BestTimeGT1": seconds (float)
std::string SplitsKey(const std::string& tag);  // "BestSplitsGT1": "12.340;-;31.020"
// The stored best in seconds, or 0 for none (a missing, damaged or non-positive value).
float StoredTime(const sky::ProfileStore& store, const std::string& tag);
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

class BestRun : public sky::Behaviour {
 public:
  sky::Ref<sky::Text> bestText;        // HUD: this level's best
  sky::Ref<sky::GameObject> splitBox;  // HUD: shown for a moment at each checkpoint
  sky::Ref<sky::Text> splitTime, splitGap;
  sky::Ref<sky::Text> resultText;    // complete panel: "NEW BEST" and the gain, or the gap
  sky::Ref<sky::Text> ghostCaption;  // the pause panel's ghost switch
  float splitSeconds = 3.0f;
  float ghostAlpha = 0.35f;
  static inline sky::Ref<BestRun> instance;

  void Start() override;
  void LateUpdate() override;

  // The car went through a checkpoint gate ("Checkpoint<N>").
  void Checkpoint(const sky::GameObject& gate);
  // The clock stopped at the finish on `seconds`.
  void Finished(float seconds);
  // The pause panel's switch: ghost on or off (kept in the profile).
  void ToggleGhost();
  void HideSplit();

  const std::string& tag() const { return tag_; }
  const std::vector<float>& splits() const { return splits_; }
  const GhostRecording& recording() const { return recording_; }
  // The ghost car on the course (null without a ghost), and the run it replays.
  sky::GameObject* ghost() const { return ghost_.get(); }
  const std::optional<GhostRecording>& replay() const { return replay_; }

  static void Describe(sky::ClassInfo<BestRun>& c);

 private:
  void ShowBest();
  void LoadGhost();
  void BuildGhost(const sky::GameObject& look);
  void ShowGhostCaption();

  std::string tag_;
  float best_ = 0.0f;
  std::vector<float> bestSplits_;
  std::vector<float> splits_;
  GhostRecording recording_;
  std::optional<GhostRecording> replay_;
  sky::Ref<sky::GameObject> ghost_;
  bool finished_ = false;
  bool closed_ = false;  // the recording has its last sample
};

}  // namespace skyramp
