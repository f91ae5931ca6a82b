/*
 * Compares the configured release date with the current time once, at start, and shows every
 * listed icon if the date has come. An invalid or future date leaves the icons untouched.
 */
#include "game/presentation/MarketingScript.h"

#include "game/garage/menu_util.h"
#include "game/helpers.h"
#include "platform/log.h"
#include "platform/world.h"

namespace skyramp {

void MarketingScript::Start() {
  // Checked before the date is built, so an impossible one such as day 31 of month 2 never reaches
  // the comparison.
  if (!sky::IsCalendarDate(Year, Month, Day)) {
    sky::Log::Error(gameObject().Path(), ": MarketingScript release date ", Year, "-", Month, "-",
                    Day, " is no calendar date; the icons stay as they are");
    return;
  }
  // Taken at 00:00:00, so a Day of 5 counts from the very start of the 5th.
  releaseDate = sky::LocalDateTime{Year, Month, Day, 0, 0, 0};
  if (!sky::NotLater(releaseDate, world().app().Now())) return;
  for (const auto& icon : marketingICONS) SetShown(icon, true);
}

void MarketingScript::Describe(sky::ClassInfo<MarketingScript>& c) {
  c.field("marketingICONS", &MarketingScript::marketingICONS)
      .field("Day", &MarketingScript::Day)
      .field("Month", &MarketingScript::Month)
      .field("Year", &MarketingScript::Year);
}

}  // namespace skyramp
