// SPDX-License-Identifier: GPL-3.0-or-later
// A drive of the track open in the editor, in the real level session: the
// test drive (the player drives; Esc comes straight back to the editor) and
// VERIFY (the autopilot drives, and the run says whether the finish can be
// reached). Lives across the scene change (DontDestroyOnLoad): it hands the
// car to the autopilot once the level is up, then goes back to the editor
// with the finish time, or with why the autopilot did not get there (a
// fall, or no finish in the time a slow clean run would take).
#pragma once

#include <optional>
#include <string>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

struct VerifyResult {
  bool finished = false;
  float seconds = 0.0f;
  std::string message;  // the player's words: what happened
};

class EditorDrive : public sky::Behaviour {
 public:
  bool verify = false;  // the autopilot drives
  std::string trackId, contentHash;
  float timeLimit = 120.0f;  // seconds of level clock (VERIFY)

  // Starts a drive of the track the editor has open, from `checkpoint` (0:
  // the start); false with a notice when it cannot start.
  static bool Begin(sky::World& world, bool verify, int checkpoint);
  // What the last VERIFY found, once (the editor shows it when it comes back).
  static std::optional<VerifyResult> TakeResult();
  static bool Running(sky::World& world);

  void Update() override;
  static void Describe(sky::ClassInfo<EditorDrive>& c);

 private:
  void End(std::optional<VerifyResult> result);
  bool handed_ = false;
  bool ended_ = false;
};

}  // namespace skyramp
