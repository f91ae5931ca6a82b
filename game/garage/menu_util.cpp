/*
 * Turns price texts into numbers and questions, guards the browse arrows, stills display cars and
 * sets the banners on menu entry. The functions keep no state of their own and work on what the
 * caller passes in.
 */
#include "game/garage/menu_util.h"

#include <charconv>

#include "game/monetisation/AdManager.h"
#include "game/monetisation/adverts.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/translate.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

std::string PriceQuestion(int32_t price) {
  return sky::Fill(sky::TrN("Buy this car for %1 coin?", "Buy this car for %1 coins?",
                            static_cast<unsigned long>(price)),
                   {sky::FormatCount(price)});
}

std::optional<int32_t> ParsePrice(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // std::from_chars would accept a leading minus, so the digits are checked first.
  for (char ch : text)
    if (ch < '0' || ch > '9') return std::nullopt;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow: 2147483648 is one above the int32 limit and ends here as no
  // price.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool CanBrowse(int count, int step, int lastCar, std::string_view screen) {
  // A left step also needs count within the list: with lastCar 9, a count of 12 is refused.
  if (step > 0 ? count < lastCar : count > 0 && count <= lastCar) return true;
  sky::Log::Warn(screen, ": no car ", step > 0 ? "after " : "before ", count);
  return false;
}

void MakeDisplayModel(sky::GameObject& car) {
  // The explicit stack reaches children at any depth, the car itself included.
  std::vector<sky::GameObject*> stack{&car};
  while (!stack.empty()) {
    sky::GameObject* o = stack.back();
    stack.pop_back();
    for (sky::Rigidbody* body : o->GetComponents<sky::Rigidbody>()) body->SetKinematic(true);
    for (sky::VehicleController* v : o->GetComponents<sky::VehicleController>())
      v->SetEnabled(false);
    for (sky::Transform* child : o->transform().children()) stack.push_back(&child->gameObject());
  }
}

void MenuEntryBanners(sky::World& world) {
  if (!AdvertsOn(world.store())) return;
  AdManager* ads = AdManager::Instance(world).get();
  if (!ads) return;
  ads->HideBanner02();
  ads->HideAdmobBannerRectangle();
  if (ads->ShowAdsForTimeCheck()) ads->ShowBanner();
}

}  // namespace skyramp
