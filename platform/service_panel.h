// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen panels of the built-in services: the leaderboard and
// achievements screens and the two-button dialogs are modal (a canvas layer
// above the game with a dimmed backdrop that takes every pointer, so the
// keyboard and gamepad focus moves among the panel's own buttons only); the
// unlock pop-up is a small notice that takes no input and goes by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {

class World;

class ServicePanel : public Behaviour {
 public:
  // Canvas layers, above every scene canvas.
  static constexpr int kScreenLayer = 900;
  static constexpr int kDialogLayer = 910;
  static constexpr int kPopupLayer = 920;

  bool modal = true;
  // A pop-up hides after this many seconds of real time; 0 stays.
  float lifetime = 0.0f;

  // A button of the panel was pressed, by its index (the handler closes the
  // panel when the button answers it).
  std::function<void(int index)> onPress;
  // The panel is going away (a button's answer, Close, or the back key).
  std::function<void()> onClose;

  void Press(int index);
  // Closes the panel (the back key calls this on the topmost modal panel).
  void Close();
  bool closed() const { return closed_; }
  void Update() override;
  static void Describe(ClassInfo<ServicePanel>& c);

  // The modal panel on top (highest layer, the newest of a layer), or null.
  // A modal panel registers with the world's back key when it is created, so
  // the back key closes the newest one first.
  static ServicePanel* TopmostModal(World& world);

  // --- building ---------------------------------------------------------------
  // A new panel root in the active scene: a canvas of `layer` and, when
  // modal, a backdrop covering the screen.
  static ServicePanel* Create(World& world, const std::string& name, int layer, bool modal);
  // A child with a rect stretched between two anchor corners of its parent
  // (fractions), plus `size` canvas units.
  static GameObject* Box(GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                         glm::vec2 anchorMax, glm::vec2 size = glm::vec2(0.0f));
  static GameObject* Label(GameObject& parent, const std::string& name, const std::string& text,
                           glm::vec2 anchorMin, glm::vec2 anchorMax, int fontSize,
                           const std::string& align = "center", glm::vec4 color = glm::vec4(1.0f));
  // A button whose click calls Press(index) on `panel`.
  GameObject* AddButton(GameObject& parent, const std::string& name, const std::string& label,
                        int index, glm::vec2 anchorMin, glm::vec2 anchorMax);

 private:
  bool closed_ = false;
  float shown_ = 0.0f;
  uint64_t backEntry_ = 0;  // a modal panel's place on the back key
};

}  // namespace sky
