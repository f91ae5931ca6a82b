// SPDX-License-Identifier: GPL-3.0-or-later
// The READING page: the interface scale and text size of every screen and the colour-safe
// palette for the colours that carry a meaning; applied and kept at once.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class ReadingPage : public sky::Behaviour {
 public:
  sky::Ref<sky::Text> interfaceScaleText, textSizeText, coloursText;

  void OnEnable() override;
  // -1 / +1 steps, wired to the "<" and ">" of each row.
  void StepInterfaceScale(int step);
  void StepTextSize(int step);
  void StepColours(int step);  // two choices: either way switches

  static void Describe(sky::ClassInfo<ReadingPage>& c);

 private:
  void ShowValues();
};

}  // namespace skyramp
