// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker control of the UI model: a saturation-value box, a hue
// strip, red / green / blue (and alpha) sliders, preset swatches, the current
// colour and a hex text field with a caret and a selection. Pointers, keys and
// the gamepad all edit it through the calls below; the device layer draws it
// from the same layout and feeds it events, and tests drive it headless.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui_layout.h"

namespace sky {

glm::vec3 HsvToRgb(float h, float s, float v);  // h, s, v and the result in 0..1

// Where each part of a picker lies inside its rect (pixels, y down).
struct ColorPickerLayout {
  ScreenRect box, hue, current, hex;
  ScreenRect channels[4];  // red, green, blue, alpha (alpha empty when not shown)
  std::vector<ScreenRect> presets;
  float scale = 1.0f;
  static ColorPickerLayout Of(const ScreenRect& r, float scale, bool alpha, size_t presetCount);
};

class ColorPicker : public Behaviour {
 public:
  enum class Part { None = -1, Box, Hue, Red, Green, Blue, Alpha, Presets, Hex };

  bool showAlpha = false;
  std::vector<glm::vec4> presets;

  glm::vec4 color() const { return color_; }
  float hue() const { return hue_; }
  float saturation() const { return sat_; }
  float value() const { return val_; }

  // Sets the colour; the listeners hear it only when it differs from the current one.
  // True when it changed.
  bool SetColor(const glm::vec4& c);
  void SetColorWithoutNotify(const glm::vec4& c);

  using Listener = std::function<void(const glm::vec4&)>;
  // Listeners run in the order they were added. The id removes one.
  int AddListener(Listener listener);
  void RemoveListener(int id);
  size_t listenerCount() const { return listeners_.size(); }

  // Edits as the player makes them.
  void SetHue(float h);
  void SetSaturationValue(float s, float v);
  void SetChannel(int channel, float v);  // 0..3: red, green, blue, alpha
  void PickPreset(int i);

  // --- the hex field -------------------------------------------------------
  const std::string& hexText() const { return hex_; }
  // Shows a text in the field (ends an edit in progress without applying it).
  void SetHexText(std::string text);
  bool editingHex() const { return editing_; }
  bool hexRejected() const { return rejected_; }
  int caret() const { return caret_; }
  int selectionStart() const { return std::min(caret_, anchor_); }
  int selectionEnd() const { return std::max(caret_, anchor_); }
  void BeginHexEdit();  // the whole text selected, so typing replaces it
  // Typed or pasted text: only hex digits and "#" go in, at most 9 characters in all.
  void TypeText(std::string_view text);
  void Backspace();
  void DeleteForward();
  void MoveCaret(int delta, bool extend);
  void CaretHome(bool extend);
  void CaretEnd(bool extend);
  void SelectAllHex();
  std::string SelectedHex() const;
  // Enter: a text of the hex pattern becomes the colour and the edit ends;
  // any other text changes nothing and stays up to be corrected. True when applied.
  bool ApplyHex();
  // Esc: the text goes back to the current colour's and the edit ends.
  void CancelHexEdit();

  // --- keys and the gamepad -------------------------------------------------
  Part focusPart() const { return focus_; }
  void FocusPart(Part p);
  // Moves the focus to the next (+1) or previous (-1) part; false (and no
  // part focused) when it runs past either end.
  bool StepFocus(int direction);
  // Arrow keys on the focused part: the box moves on both axes, strips and
  // sliders along theirs, the presets choose a swatch. `coarse` takes big steps.
  void Nudge(int dx, int dy, bool coarse);
  // Enter on the focused part: picks the chosen swatch, or starts / applies the hex edit.
  void Activate();
  int presetCursor() const { return presetCursor_; }
  Part PartAt(const ColorPickerLayout& l, glm::vec2 p) const;

  // --- pointers (pixels, y down; `l` from ColorPickerLayout::Of) ------------
  void PointerDown(const ColorPickerLayout& l, glm::vec2 p);
  void PointerDrag(const ColorPickerLayout& l, glm::vec2 p);
  void PointerUp();
  // A press somewhere else: an edit in progress is applied if it can be, else dropped.
  void PointerElsewhere();
  Part dragging() const { return drag_; }

  void OnDisable() override;
  static void Describe(ClassInfo<ColorPicker>& c);

 private:
  void Changed(bool notify);
  void FromRgb();
  void ToRgb();
  void Replace(std::string_view with);
  void EditAt(Part part, const ColorPickerLayout& l, glm::vec2 p);
  int partCount() const;

  glm::vec4 color_{1.0f};
  float hue_ = 0.0f, sat_ = 0.0f, val_ = 1.0f;
  std::string hex_ = "#FFFFFF";
  bool editing_ = false, rejected_ = false;
  int caret_ = 0, anchor_ = 0;
  Part focus_ = Part::None;
  Part drag_ = Part::None;
  int presetCursor_ = 0;
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace sky
