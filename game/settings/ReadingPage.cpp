// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/settings/ReadingPage.h"

#include <algorithm>
#include <string>

#include "platform/reading_settings.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

void ReadingPage::OnEnable() {
  ShowValues();
}

void ReadingPage::StepTextSize(int step) {
  sky::ReadingSettings& reading = world().reading();
  const auto at = std::find(sky::kTextSizes.begin(), sky::kTextSizes.end(), reading.textSize);
  const int i = at == sky::kTextSizes.end() ? 0 : static_cast<int>(at - sky::kTextSizes.begin());
  const int last = static_cast<int>(sky::kTextSizes.size()) - 1;
  reading.textSize = sky::kTextSizes[static_cast<size_t>(std::clamp(i + (step < 0 ? -1 : 1), 0, last))];
  sky::StoreTextSize(world().store(), reading.textSize);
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
  if (textSizeText) textSizeText->text = std::to_string(reading.textSize) + " %";
  if (coloursText) coloursText->text = reading.colourSafe ? sky::Tr("Colour-safe") : sky::Tr("Standard");
}

void ReadingPage::Describe(sky::ClassInfo<ReadingPage>& c) {
  c.field("textSizeText", &ReadingPage::textSizeText)
      .field("coloursText", &ReadingPage::coloursText)
      .method("StepTextSize", &ReadingPage::StepTextSize)
      .method("StepColours", &ReadingPage::StepColours);
}

}  // namespace skyramp
