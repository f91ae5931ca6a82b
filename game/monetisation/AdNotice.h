// The short on-screen message a rewarded-advert flow leaves when its video
// paid nothing ("No video could be shown").
#pragma once

#include <string>

namespace sky {
class World;
}

namespace skyramp {

class AdNotice {
 public:
  static void Show(sky::World& world, const std::string& text);
};

}  // namespace skyramp
