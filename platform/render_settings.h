// SPDX-License-Identifier: GPL-3.0-or-later
// Render settings the game changes: the sky, the quality level and the
// screen sleep time-out. Drawing them is the device layer's work.
#pragma once

#include "platform/assets.h"

namespace sky {

class RenderSettings {
 public:
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSleep = -2;

  Material* skybox = nullptr;
  glm::vec4 ambientColor{0.45f, 0.5f, 0.6f, 1.0f};
  bool fog = true;
  glm::vec4 fogColor{0.75f, 0.85f, 0.95f, 1.0f};
  float fogStart = 150.0f;
  float fogEnd = 600.0f;
  // Engine quality levels 0..5; the game uses 1, 3 and 5.
  int qualityLevel() const { return quality_; }
  void SetQualityLevel(int level);  // clamped to 0..5, logged when out of range
  // The player's 3D render scale (0.5..1, the interface stays at full size);
  // the renderer takes the smaller of it and the quality level's own.
  float playerRenderScale() const { return playerRenderScale_; }
  void SetPlayerRenderScale(float scale);
  int sleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int t) { sleepTimeout_ = t; }

 private:
  int quality_ = 3;
  float playerRenderScale_ = 1.0f;
  int sleepTimeout_ = kSystemSleep;
};

}  // namespace sky
