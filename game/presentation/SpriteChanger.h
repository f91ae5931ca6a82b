// SPDX-License-Identifier: GPL-3.0-or-later
// On a cross-promotion button: shows one of its pictures at random, a new one
// every 2 s ("PromoOne") or 2.2 s ("PromoTwo"); on any other object it does nothing.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace skyramp {

class SpriteChanger : public sky::Behaviour {
 public:
  std::vector<std::string> sprites;  // at least seven pictures

  void Start() override;
  sky::Routine Cycle(float period);
  static void Describe(sky::ClassInfo<SpriteChanger>& c);

 private:
  void ShowRandom();
  // Pictures are drawn from a stream of their own, so the menu's look never
  // shifts the game's seeded draws (gift boxes, adverts).
  std::minstd_rand random_;
};

}  // namespace skyramp
