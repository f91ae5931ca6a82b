// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace skyramp {

// Another player's run to race (the world record, from the level card): on
// its level only, beside the player's own ghost, its name over it.
struct RivalGhost {
  std::string level;  // the best-time tag it is of ("GT1")
  std::string name;
  float seconds = 0.0f;
  GhostRecording recording;
};

class BestRun : public sky::Behaviour {
 public:
  sky::Ref<sky::Text> bestText;        // HUD: this level's best
  sky::Ref<sky::GameObject> splitBox;  // HUD: shown for a moment at each checkpoint
  sky::Ref<sky::Text> splitTime, splitGap;
  sky::Ref<sky::Text> resultText;    // complete panel: "NEW BEST" and the gain, or the gap
  sky::Ref<sky::Text> ghostCaption;  // the pause panel's ghost switch
  sky::Ref<sky::Text> rivalName;     // HUD: over the rival's ghost, placed each frame
  float splitSeconds = 3.0f;
  float ghostAlpha = 0.35f;
  static inline sky::Ref<BestRun> instance;
  // Raced from the next start of its level on, until the level grid is back.
  static inline std::optional<RivalGhost> rival;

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
  // The rival's ghost car on the course (null without one).
  sky::GameObject* rivalGhost() const { return rivalCar_.get(); }

  static void Describe(sky::ClassInfo<BestRun>& c);

 private:
  void ShowBest();
  void LoadGhost();
  sky::GameObject* BuildGhost(const GhostRecording& replay, const glm::vec4& tint);
  const sky::GameObject* LookOf(int car) const;
  void Follow(sky::GameObject& ghost, const GhostRecording& replay, float alpha) const;
  void PlaceRivalName();
  void ShowGhostCaption();

  std::string tag_;
  std::string contentHash_;      // a player's track: the track driven; "" for a built-in level
  bool fromCheckpoint_ = false;  // a player's track driven from a checkpoint
  float best_ = 0.0f;
  std::vector<float> bestSplits_;
  std::vector<float> splits_;
  GhostRecording recording_;
  std::optional<GhostRecording> replay_;
  sky::Ref<sky::GameObject> ghost_;
  sky::Ref<sky::GameObject> rivalCar_;
  bool finished_ = false;
  bool closed_ = false;  // the recording has its last sample
};

}  // namespace skyramp
