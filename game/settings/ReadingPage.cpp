// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/settings/ReadingPage.h"

#include "platform/reading_settings.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

void ReadingPage::OnEnable() {
  ShowValues();
}

void ReadingPage::StepColours(int /*step*/) {
  sky::ReadingSettings& reading = world().reading();
  reading.colourSafe = !reading.colourSafe;
  sky::StoreColourSafe(world().store(), reading.colourSafe);
  ShowValues();
}

void ReadingPage::ShowValues() {
  const sky::ReadingSettings& reading = world().reading();
  if (coloursText) coloursText->text = reading.colourSafe ? sky::Tr("Colour-safe") : sky::Tr("Standard");
}

void ReadingPage::Describe(sky::ClassInfo<ReadingPage>& c) {
  c.field("coloursText", &ReadingPage::coloursText).method("StepColours", &ReadingPage::StepColours);
}

}  // namespace skyramp
