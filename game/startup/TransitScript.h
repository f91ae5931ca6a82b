// SPDX-License-Identifier: GPL-3.0-or-later
// A transit scene's behaviour: waits 1.2 s of real time, then loads "Main".
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class TransitScript : public sky::Behaviour {
 public:
  void Start() override;
  sky::Routine Play();
};

}  // namespace skyramp
