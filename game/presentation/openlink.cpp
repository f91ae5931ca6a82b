/*
 * Opens one of the configured links per click method. Each method passes a fixed zero-based
 * position to Open, which checks it against the list before handing the link to the app services.
 */
#include "game/presentation/openlink.h"

#include "platform/app_services.h"
#include "platform/log.h"
#include "platform/world.h"

namespace skyramp {

// The app services open http and https links only.
void openlink::Open(int i) {
  // A short list is tolerated: with two links, click3 passes 2, which is logged as link 3 because
  // the message counts from 1.
  if (i < 0 || static_cast<size_t>(i) >= links.size()) {
    sky::Log::Error(gameObject().Path(), ": openlink has no link ", i + 1, " (", links.size(),
                    " links)");
    return;
  }
  world().app().OpenUrl(links[size_t(i)]);
}

void openlink::click1() {
  Open(0);
}
void openlink::click2() {
  Open(1);
}
void openlink::click3() {
  Open(2);
}
void openlink::click4() {
  Open(3);
}

void openlink::Describe(sky::ClassInfo<openlink>& c) {
  c.field("links", &openlink::links)
      .method("click1", &openlink::click1)
      .method("click2", &openlink::click2)
      .method("click3", &openlink::click3)
      .method("click4", &openlink::click4);
}

}  // namespace skyramp
