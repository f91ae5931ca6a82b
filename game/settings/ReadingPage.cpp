// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/settings/ReadingPage.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/reading_settings.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

// The texts are filled from the live settings each time the page is enabled, so a value changed
// elsewhere in between shows correctly.
void ReadingPage::OnEnable() {
  ShowValues();
}

namespace {

// `value` moved one place along `steps` (stopping at the ends); the nearest end when it is not
// there.
template <size_t N>
int Stepped(const std::array<int, N>& steps, int value, int step) {
  // Only the sign of `step` counts, and the clamp keeps the index inside the table. In a table of
  // four, a value at index 3 stepped by +1 gives 4, clamped to 3, so the last entry stays; at
  // index 1, -1 gives index 0.
  const auto at = std::find(steps.begin(), steps.end(), value);
  const int i = at == steps.end() ? 0 : static_cast<int>(at - steps.begin());
  return steps[static_cast<size_t>(
      std::clamp(i + (step < 0 ? -1 : 1), 0, static_cast<int>(N) - 1))];
}

}  // namespace

// `reading` is a reference, so the assignment changes the world's own settings at once. The same
// new value then goes to the profile and onto the page.
void ReadingPage::StepInterfaceScale(int step) {
  sky::ReadingSettings& reading = world().reading();
  reading.interfaceScale = Stepped(sky::kInterfaceScales, reading.interfaceScale, step);
  sky::StoreInterfaceScale(world().store(), reading.interfaceScale);
  ShowValues();
}

void ReadingPage::StepTextSize(int step) {
  sky::ReadingSettings& reading = world().reading();
  reading.textSize = Stepped(sky::kTextSizes, reading.textSize, step);
  sky::StoreTextSize(world().store(), reading.textSize);
  ShowValues();
}

// Whichever button was pressed, the flag flips, so two presses restore the first choice.
void ReadingPage::StepColours(int /*step*/) {
  sky::ReadingSettings& reading = world().reading();
  reading.colourSafe = !reading.colourSafe;
  sky::StoreColourSafe(world().store(), reading.colourSafe);
  ShowValues();
}

// Each text is optional: a row whose reference is unset is skipped and the others are still
// written.
void ReadingPage::ShowValues() {
  const sky::ReadingSettings& reading = world().reading();
  if (interfaceScaleText) interfaceScaleText->text = std::to_string(reading.interfaceScale) + " %";
  if (textSizeText) textSizeText->text = std::to_string(reading.textSize) + " %";
  if (coloursText)
    coloursText->text = reading.colourSafe ? sky::Tr("Colour-safe") : sky::Tr("Standard");
}

void ReadingPage::Describe(sky::ClassInfo<ReadingPage>& c) {
  c.field("interfaceScaleText", &ReadingPage::interfaceScaleText)
      .field("textSizeText", &ReadingPage::textSizeText)
      .field("coloursText", &ReadingPage::coloursText)
      .method("StepInterfaceScale", &ReadingPage::StepInterfaceScale)
      .method("StepTextSize", &ReadingPage::StepTextSize)
      .method("StepColours", &ReadingPage::StepColours);
}

}  // namespace skyramp
