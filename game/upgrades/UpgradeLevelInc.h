// SPDX-License-Identifier: GPL-3.0-or-later
// The upgrade shop of the garage: four stats (speed, nitro, acceleration,
// steering) of each of the ten cars have an upgrade level 0 to 4 in the profile
// and a list of level images, of which the one for the stored level is shown.
// A step is granted while the balance is at least the stat's price; the price
// is a minimum balance, not a charge, and no driving value changes.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class UpgradeLevelInc : public sky::Behaviour {
 public:
  using Images = std::vector<sky::Ref<sky::Image>>;
  static constexpr int kCars = 10;
  static constexpr int kTopLevel = 4;

  // Image k of a list shows level k.
  Images speedLevel0, speedLevel1, speedLevel2, speedLevel3, speedLevel4, speedLevel5, speedLevel6,
      speedLevel7, speedLevel8, speedLevel9;
  Images nitroLevel0, nitroLevel1, nitroLevel2, nitroLevel3, nitroLevel4, nitroLevel5, nitroLevel6,
      nitroLevel7, nitroLevel8, nitroLevel9;
  Images accelLevel0, accelLevel1, accelLevel2, accelLevel3, accelLevel4, accelLevel5, accelLevel6,
      accelLevel7, accelLevel8, accelLevel9;
  Images strLevel0, strLevel1, strLevel2, strLevel3, strLevel4, strLevel5, strLevel6, strLevel7,
      strLevel8, strLevel9;

  void Start() override;

  void StartSpeed();
  void StarNitro();
  void StarAccel();
  void StarStr();
  void SpeedClick(int number);
  void NitroClick(int number);
  void AccelClick(int number);
  void StrClick(int number);

  static void Describe(sky::ClassInfo<UpgradeLevelInc>& c);

  // One stat's key prefixes and the image lists of every car (UpgradeLevelInc.cpp).
  struct Stat;

 private:
  void ShowStored(const Stat& stat);
  void Step(const Stat& stat, int number);
};

}  // namespace skyramp
