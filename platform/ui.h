// SPDX-License-Identifier: GPL-3.0-or-later
// The user-interface data model: rect layout, texts, images, buttons,
// sliders, pointer events and the animator switch. The device layer draws it
// and turns pointer input into clicks; headless runs and the harness press
// buttons through the same calls.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/class_info.h"

namespace sky {

// Position and size of a widget inside its parent's rect (the canvas at the root).
class Rect : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 sizeDelta{100.0f};
  glm::vec2 anchoredPosition{0.0f};
  static void Describe(ClassInfo<Rect>& c);
};

// The root of a UI tree: lays out its children against a reference resolution.
class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1280.0f, 720.0f};
  int sortOrder = 0;  // higher draws above
  // A menu screen: the arrow keys and Enter move and press the keyboard focus
  // (elsewhere they drive), even where the 3D view shows through the UI.
  bool menu = false;
  static void Describe(ClassInfo<Canvas>& c);
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  int fontSize = 32;
  glm::vec4 color{1.0f};
  std::string alignment = "center";  // left, center, right
  bool wrap = true;
  float outline = 0.0f;  // outline width in pixels; 0 for none
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  // For translators, where the English means more than one thing (TrC).
  std::string context;
  // Set by the scene loader: the English the scene gave and the translation it
  // put in `text`, so a change of language can show the new one (while the
  // code has not written a text of its own there).
  std::string english;
  std::string translated;
  // The alignment text as a value; anything unknown counts as centred.
  TextAlign align() const;
  static void Describe(ClassInfo<Text>& c);
};

// A coloured, optionally sprited, optionally filled rectangle.
class Image : public Component {
 public:
  glm::vec4 color{1.0f};
  std::string sprite;               // sprite name; empty: a plain rectangle
  std::string fillMethod = "none";  // none, horizontal, vertical, radial
  float cornerRadius = 0.0f;
  bool raycastTarget = true;

  float fillAmount() const { return fillAmount_; }
  // Kept within 0..1 (a NaN counts as 0).
  void SetFillAmount(float v);
  static void Describe(ClassInfo<Image>& c);

 private:
  float fillAmount_ = 1.0f;
};

// A pressable widget. Its on-click list runs when it is clicked while its
// object is active and it is interactable.
class Button : public Component {
 public:
  bool interactable = true;
  std::vector<Wiring> onClick;
  glm::vec4 pressedTint{0.8f, 0.8f, 0.8f, 1.0f};
  glm::vec4 disabledTint{0.6f, 0.6f, 0.6f, 0.6f};
  // Takes the keyboard / gamepad focus first when its panel comes up.
  bool firstFocus = false;

  bool pressable() const;
  // Runs the on-click list; false (and nothing runs) when not pressable.
  bool Click();
  static void Describe(ClassInfo<Button>& c);
};

class Slider : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool interactable = true;
  // A float method wired with dynamicArg gets the new value; the others get their own argument.
  std::vector<Wiring> onValueChanged;

  float value() const { return value_; }
  // Clamps to the range and notifies the listeners when the value changes.
  void SetValue(float v);
  // Sets the value without notifying (the game setting it from the profile).
  void SetValueWithoutNotify(float v);
  static void Describe(ClassInfo<Slider>& c);

 private:
  float Clamp(float v) const;  // into the range (either way round); NaN reads as the low end
  float value_ = 0.0f;
};

// Pointer down / up on the widget of this object (the nitro button).
class PointerEvents : public Component {
 public:
  std::vector<Wiring> onPointerDown;
  std::vector<Wiring> onPointerUp;
  bool pressed = false;
  void PointerDown();
  void PointerUp();
  static void Describe(ClassInfo<PointerEvents>& c);
};

// What the back key (Esc, gamepad B / Start, Android back) presses on a
// screen: the topmost marked button a finger could reach now (a dialog's
// close button covers the screen's own back button, so it goes first).
class BackButton : public Component {
 public:
  static void Describe(ClassInfo<BackButton>& c);
};

// Marks the AudioSource on its object as the click every button makes when it
// is clicked (the first active one of the loaded screens), so every button
// answers with the same sound from one place.
class ButtonSound : public Component {
 public:
  static void Describe(ClassInfo<ButtonSound>& c);
};

// While a widget with this is shown (a hint of the guided first run), the
// back key presses nothing drawn under it; a panel opened over it still closes.
class BackKeyBlocker : public Component {
 public:
  static void Describe(ClassInfo<BackKeyBlocker>& c);
};

// Plays a widget's entry animation; the game only switches it on and off.
// Switched on and off through the Behaviour enabled flag; disabled, it stops where it is.
// It runs on real time, since panels often come up while game time is stopped,
// and an entry animation (not `loop`) plays again each time its widget is shown.
class Animator : public Behaviour {
 public:
  std::string animation;  // name of a built-in animation: "pop", "slide", "pulse", ...
  float time = 0.0f;      // how far it has played, in seconds of real time
  bool loop = false;
  void Update() override;
  static void Describe(ClassInfo<Animator>& c);

 protected:
  void OnActivated() override;
};

}  // namespace sky
