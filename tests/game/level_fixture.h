// SPDX-License-Identifier: GPL-3.0-or-later
// A level scene in a headless world for the session suites: the real
// "LevelsScene" or "ImpossibleStunts" with every level switched to the short
// fixture track, plus helpers to press buttons, move the car into trigger
// volumes and finish at a chosen time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/session/Carcontroller.h"
#include "game/session/GamePlay.h"
#include "platform/world.h"

namespace skytest {

class LevelTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads `scene` with the fixture track and runs its first two frames. With
  // `intro` false the level intro hands over at once.
  void Open(const std::string& scene = "LevelsScene", bool intro = false);
  // Adds the run-wide services (ads, rewards, games services) the first scenes would have placed.
  void AddServices();

  sky::ProfileStore& prefs() { return world->store(); }
  skyramp::GamePlay& gp() { return *gamePlay; }
  sky::GameObject* car() const;
  skyramp::Carcontroller* carController() const;

  void Frames(int n);
  void Run(double seconds);
  // Runs `frames` frames and returns everything the mixer mixed during them.
  std::vector<float> Record(int frames);
  // Clicks the active, interactable button with that name or path; fails the test otherwise.
  void Press(const std::string& nameOrPath);
  // True when the object (by path, active or not) is active in the hierarchy.
  bool Shown(const std::string& path);
  // Puts the car on the active object with that name (a coin, a gate, the
  // fall zone) and runs two frames, so the physics reports the contact.
  void DriveInto(const std::string& name, float above = 0.6f);
  // Reaches the finish, then sets the clock to `t` once the clock has stopped,
  // before the claim panel rates it; returns with the claim panel on screen.
  void FinishAt(float t);

  std::unique_ptr<sky::World> world;
  skyramp::GamePlay* gamePlay = nullptr;
};

// The fixture track, as a TrackBuilder path (relative to the assets folder).
std::string ShortTrack();

}  // namespace skytest
