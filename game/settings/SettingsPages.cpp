// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/settings/SettingsPages.h"

#include "game/helpers.h"
#include "platform/world.h"

namespace skyramp {

void SettingsPages::Open(int page) {
  // When Pick yields nothing for this index, the method returns before touching anything, so the
  // current page or panel stays up.
  sky::Ref<sky::GameObject> shown = Pick(pages, page, "pages", *this);
  if (!shown) return;
  // One pass shows the picked page and hides the others, so moving directly from page to page
  // needs no Close first.
  for (const sky::Ref<sky::GameObject>& p : pages) SetShown(p, p == shown);
  SetShown(settingPanel, false);
}

void SettingsPages::Close() {
  for (const sky::Ref<sky::GameObject>& p : pages) SetShown(p, false);
  SetShown(settingPanel, true);
}

int SettingsPages::openPage() const {
  // Reads the objects' own active flags instead of a remembered index, so it can't drift from what
  // Open and Close did. Unset entries are skipped.
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i] && pages[i]->activeSelf()) return static_cast<int>(i);
  return -1;
}

void SettingsPages::Describe(sky::ClassInfo<SettingsPages>& c) {
  c.field("settingPanel", &SettingsPages::settingPanel)
      .field("pages", &SettingsPages::pages)
      .method("Open", &SettingsPages::Open)
      .method("Close", &SettingsPages::Close);
}

}  // namespace skyramp
