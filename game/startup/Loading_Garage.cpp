/*
 * Fills a single loading bar from a fixed starting share while enabled and resets it on disable.
 */
#include "game/startup/Loading_Garage.h"

#include "game/startup/progress_bar.h"
#include "platform/world.h"

namespace skyramp {

void Loading_Garage::OnEnable() { slider->SetFillAmount(0.22f); }

// From 0.22 the bar needs about 7.8 s of scaled time to fill.
void Loading_Garage::Update() { AdvanceProgress(slider, ProgressText, world().time().deltaTime); }

void Loading_Garage::OnDisable() {
  ProgressText->text.clear();
  slider->SetFillAmount(0.22f);
}

void Loading_Garage::Describe(sky::ClassInfo<Loading_Garage>& c) {
  c.field("slider", &Loading_Garage::slider).field("ProgressText", &Loading_Garage::ProgressText);
}

}  // namespace skyramp
