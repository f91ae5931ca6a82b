/*
 * Advances a fill bar by elapsed time and writes its percentage as text.
 */
#include "game/startup/progress_bar.h"

#include <string>

#include "platform/math.h"

namespace skyramp {

std::string ProgressLabel(float fill) {
  return std::to_string(sky::RoundHalfEven(static_cast<double>(fill) * 100.0)) + "%";
}

void AdvanceProgress(const sky::Ref<sky::Image>& bar, const sky::Ref<sky::Text>& label,
                     float deltaTime) {
  bar->SetFillAmount(bar->fillAmount() + deltaTime * 0.1f);
  // Reads the fill back from the bar, so the label matches what the bar holds rather than the sum
  // passed in.
  label->text = ProgressLabel(bar->fillAmount());
}

}  // namespace skyramp
