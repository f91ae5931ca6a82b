// The free-roam controller, as far as the car's trigger handler needs it: the
// live instance and the gift reward. Free roam itself (gifts, countdown,
// rewards) comes with the free-roam work; until then GiftReward pays nothing.
#pragma once

#include "platform/object.h"

namespace skyramp {

class freeMode : public sky::Behaviour {
 public:
  static inline sky::Ref<freeMode> instance;
  void GiftReward();
};

}  // namespace skyramp
