// SPDX-License-Identifier: GPL-3.0-or-later
// The driven car's game side: prepares the car when it starts and turns its
// contacts with the level's trigger volumes into game events (coins, nitro,
// checkpoints, the finish, falls, speed zones). Serves the level scenes and
// free roam alike (free roam's gift box sees the car itself).
#pragma once

#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {
class VehicleController;
class Rigidbody;
}  // namespace sky

namespace skyramp {

class Carcontroller : public sky::Behaviour {
 public:
  static constexpr int kNosSlots = 20;

  sky::Ref<sky::GameObject> Boost;          // the on-screen nitro button "NOS"
  sky::Ref<sky::GameObject> checkPosition;  // where a revive puts the car
  bool isgameover = true;                   // armed: a fall may be handled
  sky::Ref<sky::GameObject> coinsMover;     // the coin flying to the counter
  sky::Ref<sky::GameObject> coinPos;        // its target, "CoinsMover"
  // Nitro canisters picked up, in pick-up order. Starts with room for 20 and
  // grows, so a level with more canisters records every one.
  std::vector<sky::Ref<sky::GameObject>> Nos = std::vector<sky::Ref<sky::GameObject>>(kNosSlots);
  int index = 0;
  static inline sky::Ref<Carcontroller> instance;
  // Name of the scene that was active when the car started ("FreeMode" or a level scene).
  static inline std::string activeScene;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sky::Collider& other) override;
  void OnTriggerExit(sky::Collider& other) override;

  void DestroyCoins();
  void FinishpanelShow();
  void Gameoverenabler();
  void GameoverMether();
  void Revive();
  // The revive point is a checkpoint the car went through, not the spawn point.
  bool passedCheckpoint() const;
  void NosActive();

  static void Describe(sky::ClassInfo<Carcontroller>& c);

 private:
  sky::VehicleController* Vehicle() const;
  sky::Rigidbody* Body() const;
  void PickNos(sky::GameObject& canister);
};

}  // namespace skyramp
