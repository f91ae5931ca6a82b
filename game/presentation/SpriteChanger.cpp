/*
 * Picks a period from the object's name, seeds a private generator and starts a routine that draws
 * a picture, waits and repeats. An object with any other name returns before seeding and starts no
 * routine.
 */
#include "game/presentation/SpriteChanger.h"

#include <algorithm>
#include <functional>

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace skyramp {

namespace {
constexpr int kPictures = 7;  // the draw is from 0 to 6
}

void SpriteChanger::Start() {
  float period = 0.0f;
  if (gameObject().name == "PromoOne")
    period = 2.0f;
  else if (gameObject().name == "PromoTwo")
    period = 2.2f;
  else
    return;
  if (sprites.size() < size_t(kPictures))
    sky::Log::Warn(gameObject().Path(), ": SpriteChanger has ", sprites.size(), " pictures, not ",
                   kPictures, "; it draws from those it has");
  // Mixing in the name lets the two buttons draw differently under one world seed.
  random_.seed(world().seed() ^ static_cast<uint32_t>(std::hash<std::string>{}(gameObject().name)));
  StartCoroutine(Cycle(period));
}

sky::Routine SpriteChanger::Cycle(float period) {
  for (;;) {
    ShowRandom();
    co_await sky::WaitForSeconds(period);
  }
}

void SpriteChanger::ShowRandom() {
  // At most the first 7 entries are used: 10 sprites give indices 0 to 6, 3 give 0 to 2. An empty
  // list must stop here, since the distribution needs a valid upper bound.
  const int count = std::min(static_cast<int>(sprites.size()), kPictures);
  if (count <= 0) return;
  // Draws are independent, so the same picture can come twice running.
  if (auto* image = GetComponent<sky::Image>())
    image->sprite = sprites[std::uniform_int_distribution<size_t>(0, size_t(count) - 1)(random_)];
}

void SpriteChanger::Describe(sky::ClassInfo<SpriteChanger>& c) {
  c.field("sprites", &SpriteChanger::sprites);
}

}  // namespace skyramp
