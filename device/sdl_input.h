// The input source on SDL: mouse (as one touch), fingers, keyboard, game
// controllers and the accelerometer fill the platform's Input model each
// frame, and pointers and focus keys work the UI through the router. Window
// events (quit, focus, fullscreen keys) arrive through the same queue.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "device/color_picker_keys.h"
#include "platform/input.h"
#include "platform/ui_layout.h"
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

  // Reads every queued SDL event, then settles keys, sticks and tilt.
  void Poll(World& world) override;
  void SetScreenSize(glm::ivec2 pixels) { screen_ = pixels; }
  UiPointerRouter& router() { return router_; }
  const UiPointerRouter& router() const { return router_; }
  // Told false when the window loses focus (or the app goes to the
  // background), true when it is back.
  void OnFocus(std::function<void(bool)> f) { onFocus_ = std::move(f); }
  size_t controllerCount() const { return controllers_.size(); }
  bool hasAccelerometer() const { return accel_ != nullptr; }

 private:
  // One SDL event, handed to the handler of its kind.
  void Handle(World& world, const SDL_Event& e);
  void KeyDown(World& world, const SDL_KeyboardEvent& key);
  void MouseButton(World& world, const SDL_MouseButtonEvent& button);
  void MouseMotion(World& world, const SDL_MouseMotionEvent& motion);
  void FingerEvent(World& world, const SDL_TouchFingerEvent& finger);
  void ControllerDevice(const SDL_ControllerDeviceEvent& device);
  void ControllerButton(World& world, const SDL_ControllerButtonEvent& button);
  void ControllerAxis(World& world, const SDL_ControllerAxisEvent& axis);
  void Settle(World& world);
  const UiLayout& Layout(World& world);
  glm::vec2 Pixels(float x, float y) const;  // window points to pixels (y down)
  glm::vec2 YUp(glm::vec2 p) const { return {p.x, float(screenPixels_.y) - p.y}; }
  void PointerDown(World& world, int id, glm::vec2 p);
  void PointerMove(World& world, int id, glm::vec2 p, glm::vec2 delta);
  void PointerUp(World& world, int id, glm::vec2 p, bool cancel);
  bool DropStaleFocus(const UiLayout& layout);
  void Navigate(World& world, UiPointerRouter::Direction d, bool always);
  void Confirm(World& world);
  void FocusChanged(World& world, bool focused);
  void Tap(Key k) { tapped_[static_cast<size_t>(k)] = true; }

  WindowSurface* window_;
  glm::ivec2 screen_{1280, 720};
  glm::ivec2 screenPixels_{1280, 720};
  glm::vec2 pointScale_{1.0f};
  UiPointerRouter router_;
  ColorPickerKeys pickerKeys_;
  UiLayout layout_;
  bool layoutBuilt_ = false;
  std::function<void(bool)> onFocus_;

  std::array<bool, SDL_NUM_SCANCODES> scancodes_{};
  std::array<bool, static_cast<size_t>(Key::Count)> padKeys_{};
  std::array<bool, static_cast<size_t>(Key::Count)> tapped_{};
  bool mouseHeld_ = false;
  struct Finger {
    SDL_FingerID finger;
    int id;
  };
  std::vector<Finger> fingers_;
  std::vector<SDL_GameController*> controllers_;
  glm::vec2 stick_{0.0f};
  float throttleTrigger_ = 0.0f, brakeTrigger_ = 0.0f;
  SDL_Sensor* accel_ = nullptr;
  float tilt_ = 0.0f;
  bool subsystems_ = false;
};

}  // namespace sky::device
