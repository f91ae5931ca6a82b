/*
 * Writes the notice text to the info log with a prefix.
 */
#include "game/monetisation/AdNotice.h"

#include "platform/log.h"
#include "platform/world.h"

namespace skyramp {

void AdNotice::Show(sky::World& /*world*/, const std::string& text) {
  sky::Log::Info("notice: ", text);
}

}  // namespace skyramp
