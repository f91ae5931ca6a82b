// SPDX-License-Identifier: GPL-3.0-or-later
// The input source on SDL: keys, text, game controllers, the mouse (as one
// touch), fingers and the accelerometer, turned into the platform's input
// events and pointer calls for the world's input router, which decides what
// they do. Window events (quit, focus, fullscreen keys) arrive through the
// same queue and are answered here.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input.h"
#include "platform/input_events.h"
#include "platform/key_names.h"
#include "platform/world.h"

namespace sky::device {

class WindowSurface;

class SdlInput : public InputSource {
 public:
  // `window` may be null (offscreen); SetScreenSize then gives the screen.
  explicit SdlInput(WindowSurface* window);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Reads every queued SDL event and hands it to the world's input router.
  void Poll(World& world) override;
  void SetScreenSize(glm::ivec2 pixels) { screen_ = pixels; }
  // Told false when the window loses focus (or the app goes to the
  // background), true when it is back.
  void OnFocus(std::function<void(bool)> f) { onFocus_ = std::move(f); }
  void SetTextEntry(bool on) override;
  bool textEntryActive() const override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;
  const KeyLayout* keyLayout() const override { return &layout_; }
  size_t controllerCount() const { return controllers_.size(); }
  bool hasAccelerometer() const { return accel_ != nullptr; }

 private:
  // One SDL event, handed to the handler of its kind.
  void Handle(World& world, const SDL_Event& e);
  void Keyboard(World& world, const SDL_KeyboardEvent& key);
  void MouseButton(World& world, const SDL_MouseButtonEvent& button);
  void MouseMotion(World& world, const SDL_MouseMotionEvent& motion);
  void FingerEvent(World& world, const SDL_TouchFingerEvent& finger);
  void ControllerDevice(World& world, const SDL_ControllerDeviceEvent& device);
  void ControllerButton(World& world, const SDL_ControllerButtonEvent& button);
  void ControllerAxis(World& world, const SDL_ControllerAxisEvent& axis);
  glm::vec2 Pixels(float x, float y) const;  // window points to pixels (y down)
  glm::vec2 YUp(glm::vec2 p) const { return {p.x, float(screenPixels_.y) - p.y}; }
  void FocusChanged(World& world, bool focused);

  // The labels of the keys in the player's layout, as SDL reads the system's keymap.
  class SdlKeyLayout : public KeyLayout {
   public:
    std::string Label(Scancode key) const override;
  };

  WindowSurface* window_;
  SdlKeyLayout layout_;
  glm::ivec2 screen_{1280, 720};
  glm::ivec2 screenPixels_{1280, 720};
  glm::vec2 pointScale_{1.0f};
  std::function<void(bool)> onFocus_;
  bool textEntry_ = false;  // started here
  bool touchScreenChecked_ = false;

  bool mouseHeld_ = false;
  struct Finger {
    SDL_FingerID finger;
    int id;
  };
  std::vector<Finger> fingers_;
  std::vector<SDL_GameController*> controllers_;
  SDL_Sensor* accel_ = nullptr;
  bool subsystems_ = false;
};

}  // namespace sky::device
