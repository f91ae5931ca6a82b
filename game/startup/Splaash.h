// SPDX-License-Identifier: GPL-3.0-or-later
// A splash variant with its own music player and a shorter wait (1.2 s of
// real time) before "Main".
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class Splaash : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> music;
  bool created = false;
  static inline sky::Ref<Splaash> instance;

  void Start() override;
  sky::Routine Play();

  static void Describe(sky::ClassInfo<Splaash>& c);
};

}  // namespace skyramp
