// SPDX-License-Identifier: GPL-3.0-or-later
// Free roam: the selected car with its stored driving values on an open map,
// a countdown to the next gift box, the gift's random reward of coins, stars
// or score, the scene's own pause panel and control-type buttons. The gift
// box's GiftCollector reports a gift contact through `instance`.
#pragma once

#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {
class Material;
class Text;
}  // namespace sky

namespace skyramp {

class freeMode : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::GameObject>> vehicals;  // by car index "vehical"
  std::vector<sky::Material*> skyboxes;             // the last one is never drawn
  sky::Ref<sky::GameObject> giftBox;                // template of the gift box
  std::vector<sky::Ref<sky::GameObject>> giftPos;   // candidate gift spots (first three used)
  std::vector<float> giftApearTime;                 // candidate waits, seconds (first three used)
  sky::Ref<sky::GameObject> girlPanel;              // "a gift has appeared"
  sky::Ref<sky::GameObject> rewardPanel;
  sky::Ref<sky::Text> TimerText;
  std::vector<int> coins, stars, scors;  // candidate amounts per kind
  sky::Ref<sky::Text> rewardText;
  float timer = 0.0f;
  bool countTimer = false;
  bool isgiftapear = false;  // set in the scene: no countdown with the scene
  sky::Ref<sky::GameObject> pausPanel;
  sky::Ref<sky::GameObject> tildaybtn, steeringbtn, LRbtn;
  sky::Ref<sky::GameObject> gift;  // the gift box on the map not paid yet, if any
  int randomReward = 0;            // 0 coins, 1 stars, 2 score
  // The HUD's totals ("earn", "TotalStars", "Score"), refreshed at start and on a reward.
  sky::Ref<sky::Text> coinsText, starsText, scoreText;

  static inline sky::Ref<freeMode> instance;

  void Start() override;
  void Update() override;
  // Pauses the drive (without the pause button's advert) when the player goes.
  void OnPlayerAway() override;

  void ChangeSkyboxes();
  void carControl();
  // The buttons and steering of control mode `mode` (see session::ShowControlMode).
  void ButtonClick(sky::GameObject* btn);
  void girlOk();
  void GiftReward();
  void RewardOK();

  // The countdown as "M : SS": the whole timer is rounded to a second first,
  // so 59.6 s reads "1 : 00".
  static std::string CountdownText(float seconds);

  static void Describe(sky::ClassInfo<freeMode>& c);

 private:
  // The pause panel up and the clock and sound stopped.
  void ShowPausePanel();
  void StartCountdown();
  void PlaceGift();
  void ShowTotals();
};

}  // namespace skyramp
