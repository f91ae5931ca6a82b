// SPDX-License-Identifier: GPL-3.0-or-later
// Four buttons that open the pages of four sibling games (links set in the scene).
#pragma once

#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class openlink : public sky::Behaviour {
 public:
  std::vector<std::string> links;  // sibling game 1 to 4

  void click1();
  void click2();
  void click3();
  void click4();
  static void Describe(sky::ClassInfo<openlink>& c);

 private:
  void Open(int i);
};

}  // namespace skyramp
