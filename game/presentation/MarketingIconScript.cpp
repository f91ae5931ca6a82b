/*
 * Hides every listed icon at start, then shows them all if the advert manager's time check agrees.
 * The check is made once, so a later change in its answer moves no icon.
 */
#include "game/presentation/MarketingIconScript.h"

#include "game/garage/menu_util.h"
#include "game/helpers.h"
#include "game/monetisation/AdManager.h"
#include "platform/world.h"

namespace skyramp {

void MarketingIconScript::Start() {
  for (const auto& icon : marketingICONS) SetShown(icon, false);
  if (!AdManager::Instance(world())->ShowAdsForTimeCheck()) return;
  for (const auto& icon : marketingICONS) SetShown(icon, true);
}

void MarketingIconScript::Describe(sky::ClassInfo<MarketingIconScript>& c) {
  c.field("marketingICONS", &MarketingIconScript::marketingICONS);
}

}  // namespace skyramp
