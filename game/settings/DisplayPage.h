// SPDX-License-Identifier: GPL-3.0-or-later
// The DISPLAY page: window mode, fullscreen size, vsync, frame cap and the
// 3D render scale, each applied at once. A new window mode or size asks
// KEEP / REVERT and goes back by itself when nobody answers in time; one
// the display refuses leaves the previous on and says so.
#pragma once

#include "platform/class_info.h"
#include "platform/display_settings.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class DisplayPage : public sky::Behaviour {
 public:
  sky::Ref<sky::Text> modeText, sizeText, vsyncText, frameCapText, renderScaleText;
  sky::Ref<sky::GameObject> confirmPanel;
  sky::Ref<sky::Text> countdownText;
  float confirmSeconds = 10.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // -1 / +1 steps, wired to the "<" and ">" of each row.
  void StepMode(int step);
  void StepSize(int step);
  void StepVsync(int step);
  void StepFrameCap(int step);
  void StepRenderScale(int step);
  void Keep();
  void Revert();
  bool confirming() const { return confirming_; }

  static void Describe(sky::ClassInfo<DisplayPage>& c);

 private:
  void TryMode(const sky::DisplayMode& mode);
  void ShowValues();
  void ShowCountdown();

  sky::DisplayMode previous_;
  // The last window mode and fullscreen size picked on this page, which the
  // next step moves on from (so a refused one is stepped past, not tried again).
  sky::WindowMode window_ = sky::WindowMode::Window;
  glm::ivec2 size_{0, 0};
  bool confirming_ = false;
  float left_ = 0.0f;
};

}  // namespace skyramp
