// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-alone car browser scene: steps through the scene's own car
// objects (always starting at car 0), buys locked cars with coins after a
// confirmation, and leaves by build position (0 back, 2 onward) with a car
// selected. It shares the garage's keys and purchase rules.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class VehicalSelection : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::GameObject>> vehicalList;  // only the shown car is active
  std::vector<sky::Ref<sky::GameObject>> properties;
  std::vector<sky::Ref<sky::Text>> price;  // decimal integer texts
  sky::Ref<sky::Text> priceText;
  sky::Ref<sky::Text> totalCoins;
  sky::Ref<sky::GameObject> _lock;
  sky::Ref<sky::GameObject> UnlockPanel, lockPanel;
  sky::Ref<sky::Text> unlockPriceText;  // the purchase question, which names the price
  sky::Ref<sky::GameObject> leftArrow, rightArow;
  sky::Ref<sky::GameObject> SoundPlay;  // the click sound's audio source
  sky::Ref<sky::GameObject> priceLabel;
  int count = 0;
  bool isbool = false;
  int earn = 0;

  void Start() override;

  void preferenceSet();
  void right();
  void left();
  void BuyVehical();
  void UnlockYes();
  void UnlockNo();
  void LockOk();
  void MainMenuCar_Setting();
  void Back();
  void Next();
  void btnClickSound();

  static void Describe(sky::ClassInfo<VehicalSelection>& c);

 private:
  int lastCar() const { return static_cast<int>(vehicalList.size()) - 1; }
  bool Owned(int n);
  void ShowLockFor(int n);
  void ShowOnly(int n);
  void Browse(int step);
};

}  // namespace skyramp
