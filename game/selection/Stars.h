// SPDX-License-Identifier: GPL-3.0-or-later
// The star images of the fifteen level buttons of a level grid, one list per
// level in display order. A plain record the level selection holds; scene files
// write it as an object with the keys "levelStars_1" to "levelStars_15".
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/ui.h"

namespace skyramp {

struct Stars {
  using List = std::vector<sky::Ref<sky::Image>>;
  List levelStars_1, levelStars_2, levelStars_3, levelStars_4, levelStars_5;
  List levelStars_6, levelStars_7, levelStars_8, levelStars_9, levelStars_10;
  List levelStars_11, levelStars_12, levelStars_13, levelStars_14, levelStars_15;

  static constexpr int kLevels = 15;
  // The list of level n (1-based); null for any other n.
  List* ForLevel(int n);
  const List* ForLevel(int n) const;
};

}  // namespace skyramp

namespace sky {

// Read and written as {"levelStars_1": ["#id", ...], ...}; missing keys are empty lists.
template <>
struct FieldTraits<skyramp::Stars> {
  static bool Read(skyramp::Stars& v, const nlohmann::json& j, LoadContext& ctx, std::string& err);
  static nlohmann::json Write(const skyramp::Stars& v);
  static void Remap(skyramp::Stars& v, const RemapTable& t);
};

}  // namespace sky
