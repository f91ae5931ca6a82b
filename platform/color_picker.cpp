// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker's model: colour and HSV state, the hex field's editing,
// focus steps for keys and pads, and pointer drags over its layout.
#include "platform/color_picker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "platform/color_text.h"

namespace sky {

namespace {

// NaN is the one value not equal to itself, so it becomes 0 here; std::clamp alone would let it
// through into the colour state.
float Clamp01(float v) {
  return v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

constexpr size_t kMaxHexLength = 9;  // "#" and eight digits

}  // namespace

// Each channel is the same curve read at a different offset round a six-step hue circle. With h =
// 0, s = 1, v = 1, f(5) clamps to 0 and leaves red at 1, while f(3) and f(1) clamp to 1 and bring
// green and blue to 0. A hue of 1 gives the same red as 0.
glm::vec3 HsvToRgb(float h, float s, float v) {
  h = Clamp01(h);
  s = Clamp01(s);
  v = Clamp01(v);
  const float k = h * 6.0f;
  auto f = [&](float n) {
    const float t = std::fmod(n + k, 6.0f);
    return v - v * s * std::clamp(std::min(t, 4.0f - t), 0.0f, 1.0f);
  };
  return {f(5.0f), f(3.0f), f(1.0f)};
}

// ---------------------------------------------------------------------------
// Layout: the box with the hue strip at its right, a slider per channel,
// the swatches, then the current colour beside the hex field.

ColorPickerLayout ColorPickerLayout::Of(const ScreenRect& r, float scale, bool alpha,
                                        size_t presetCount) {
  // Rows are placed from the bottom up, and the box and hue strip take the height left over. In a
  // 300 by 400 rectangle with swatches and no alpha, y goes from 344 (hex row) to 305.2 (swatches)
  // to 204.4 (red row), so the box ends at 191.2. Showing alpha costs the box another 33.6.
  ColorPickerLayout l;
  l.scale = scale;
  const glm::vec2 size = r.size();
  const float pad = std::max(4.0f, size.x * 0.04f);
  const float inner = size.x - 2.0f * pad;
  const float hueW = inner * 0.09f;
  const float rowH = size.y * 0.062f, gap = size.y * 0.022f;
  const float label = rowH * 1.2f;  // room for the channel letter
  const int channels = alpha ? 4 : 3;
  const float bottomH = size.y * 0.11f;
  const float presetsH = presetCount ? size.y * 0.075f : 0.0f;
  float y = r.max.y - pad - bottomH;
  l.current = {{r.min.x + pad, y}, {r.min.x + pad + bottomH * 1.4f, y + bottomH}};
  l.hex = {{l.current.max.x + gap, y}, {r.max.x - pad, y + bottomH}};
  if (presetCount) {
    y -= gap + presetsH;
    const float step = inner / float(presetCount);
    for (size_t i = 0; i < presetCount; ++i) {
      const float x = r.min.x + pad + step * float(i);
      l.presets.push_back({{x + step * 0.08f, y}, {x + step * 0.92f, y + presetsH}});
    }
  }
  // Counts down because y is moving upward, which leaves red as the top row.
  for (int c = channels - 1; c >= 0; --c) {
    y -= gap + rowH;
    l.channels[c] = {{r.min.x + pad + label, y}, {r.max.x - pad - rowH * 0.5f, y + rowH}};
  }
  const float top = r.min.y + pad, bottom = y - gap * 1.5f;
  l.hue = {{r.max.x - pad - hueW, top}, {r.max.x - pad, bottom}};
  l.box = {{r.min.x + pad, top}, {l.hue.min.x - gap * 1.5f, bottom}};
  return l;
}

// ---------------------------------------------------------------------------
// Colour

bool ColorPicker::SetColor(const glm::vec4& c) {
  // Compares after clamping, so an out-of-range colour that clamps to the current one reports no
  // change. In that case the hex text is not refreshed either, which ApplyHex has to allow for.
  const glm::vec4 next = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)};
  if (next == color_) return false;
  color_ = next;
  // Hue, saturation and value are brought into step before listeners run, so a listener reading
  // them sees the new colour.
  FromRgb();
  Changed(true);
  return true;
}

void ColorPicker::SetColorWithoutNotify(const glm::vec4& c) {
  color_ = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)};
  FromRgb();
  Changed(false);
}

// Keeps the hue of a grey and the saturation of black, so dragging through
// them does not lose the player's place.
void ColorPicker::FromRgb() {
  const float mx = std::max({color_.r, color_.g, color_.b});
  const float mn = std::min({color_.r, color_.g, color_.b});
  const float d = mx - mn;
  val_ = mx;
  // Leaves before the division by mx; saturation and hue keep their earlier values.
  if (mx <= 0.0f) return;
  sat_ = d / mx;
  if (d <= 0.0f) return;
  // Finds the hue in sixths of the circle from the largest channel. (0, 0.5, 1) gives -0.5 + 4 =
  // 3.5, a hue of about 0.583. In the red case g - b can be negative, so 6 is added before the
  // wrap: (1, 0, 0.5) gives 5.5, not -0.5.
  float h;
  if (mx == color_.r)
    h = std::fmod((color_.g - color_.b) / d + 6.0f, 6.0f);
  else if (mx == color_.g)
    h = (color_.b - color_.r) / d + 2.0f;
  else
    h = (color_.r - color_.g) / d + 4.0f;
  hue_ = h / 6.0f;
}

// Goes from HSV to RGB without calling FromRgb, so the hue and saturation just set are kept
// exactly. Moving the hue of a grey changes no RGB value and notifies nobody, yet the new hue is
// remembered for when saturation rises.
void ColorPicker::ToRgb() {
  const glm::vec3 rgb = HsvToRgb(hue_, sat_, val_);
  const glm::vec4 next{rgb, color_.a};
  if (next == color_) return;
  color_ = next;
  Changed(true);
}

void ColorPicker::Changed(bool notify) {
  // While the player is typing, the text is theirs and must not be overwritten by a colour change
  // from elsewhere.
  if (!editing_) {
    hex_ = FormatHexColor(color_, showAlpha);
    rejected_ = false;
  }
  if (!notify) return;
  // A listener may add or remove listeners; walk a copy of the ids.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const Entry& e : listeners_) ids.push_back(e.id);
  // Copied so that each listener in this pass gets the same colour even if an earlier one sets
  // another.
  const glm::vec4 c = color_;
  for (int id : ids) {
    // Looked up afresh each time, as an earlier listener may have removed this one. Listeners
    // added during the pass wait for the next change.
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const Entry& e) { return e.id == id; });
    if (it == listeners_.end()) continue;
    Listener fn = it->fn;  // the listener may remove itself
    fn(c);
  }
}

int ColorPicker::AddListener(Listener listener) {
  // Ids come from a counter, not from positions, so removing one listener leaves the others' ids
  // valid.
  const int id = nextId_++;
  listeners_.push_back(Entry{id, std::move(listener)});
  return id;
}

void ColorPicker::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void ColorPicker::SetHue(float h) {
  hue_ = Clamp01(h);
  ToRgb();
}

void ColorPicker::SetSaturationValue(float s, float v) {
  sat_ = Clamp01(s);
  val_ = Clamp01(v);
  ToRgb();
}

// Channels 0 to 3 are r, g, b, a. Going through SetColor also rederives hue, saturation and value.
void ColorPicker::SetChannel(int channel, float v) {
  if (channel < 0 || channel > 3) return;
  glm::vec4 c = color_;
  c[channel] = Clamp01(v);
  SetColor(c);
}

void ColorPicker::PickPreset(int i) {
  if (i < 0 || i >= static_cast<int>(presets.size())) return;
  presetCursor_ = i;
  glm::vec4 c = presets[size_t(i)];
  if (!showAlpha) c.a = color_.a;
  SetColor(c);
}

// ---------------------------------------------------------------------------
// The hex field

void ColorPicker::SetHexText(std::string text) {
  // Shows the text as given without parsing it; the colour stays the same until ApplyHex. As no
  // edit is open, the next colour change replaces the text.
  editing_ = false;
  rejected_ = false;
  hex_ = std::move(text);
  caret_ = anchor_ = static_cast<int>(hex_.size());
}

void ColorPicker::BeginHexEdit() {
  if (!editing_) {
    editing_ = true;
    rejected_ = false;
  }
  focus_ = Part::Hex;
  // With everything selected, the first typed character replaces the old value.
  SelectAllHex();
}

void ColorPicker::Replace(std::string_view with) {
  const int a = selectionStart(), b = selectionEnd();
  std::string next = hex_.substr(0, size_t(a));
  next += with;
  next += hex_.substr(size_t(b));
  // An edit that would be too long is refused whole, leaving text and selection as they were.
  if (next.size() > kMaxHexLength) return;
  hex_ = std::move(next);
  caret_ = anchor_ = a + static_cast<int>(with.size());
  rejected_ = false;
}

void ColorPicker::TypeText(std::string_view text) {
  if (!editing_) BeginHexEdit();
  std::string keep;
  for (char c : text) {
    if (c == '#' || HexDigit(c) >= 0)
      keep += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (keep.empty()) return;
  // A "#" goes only at the start.
  const int at = selectionStart();
  std::string ok;
  for (size_t i = 0; i < keep.size(); ++i)
    if (keep[i] != '#' || (at == 0 && i == 0)) ok += keep[i];
  // Input with nothing usable in it leaves the selected text alone.
  if (ok.empty()) return;
  // Selected characters are about to go, so they count as room. With "#12345" and two characters
  // selected, 9 - (6 - 2) = 5 more fit; a longer paste is cut to that.
  const size_t room = kMaxHexLength - (hex_.size() - size_t(selectionEnd() - selectionStart()));
  if (ok.size() > room) ok.resize(room);
  if (!ok.empty()) Replace(ok);
}

void ColorPicker::Backspace() {
  // Starting an edit selects everything, so a first Backspace outside an edit clears the field.
  if (!editing_) BeginHexEdit();
  // With no selection, the character before the caret is selected, so Replace handles both cases.
  if (caret_ == anchor_ && caret_ > 0) anchor_ = caret_ - 1;
  Replace("");
}

void ColorPicker::DeleteForward() {
  if (!editing_) BeginHexEdit();
  if (caret_ == anchor_ && caret_ < static_cast<int>(hex_.size())) anchor_ = caret_ + 1;
  Replace("");
}

void ColorPicker::MoveCaret(int delta, bool extend) {
  const int n = static_cast<int>(hex_.size());
  if (!extend && caret_ != anchor_ && delta != 0) {
    // A selection collapses to the side moved toward.
    caret_ = anchor_ = delta < 0 ? selectionStart() : selectionEnd();
    return;
  }
  caret_ = std::clamp(caret_ + delta, 0, n);
  if (!extend) anchor_ = caret_;
}

void ColorPicker::CaretHome(bool extend) {
  caret_ = 0;
  if (!extend) anchor_ = 0;
}

void ColorPicker::CaretEnd(bool extend) {
  caret_ = static_cast<int>(hex_.size());
  if (!extend) anchor_ = caret_;
}

void ColorPicker::SelectAllHex() {
  anchor_ = 0;
  caret_ = static_cast<int>(hex_.size());
}

std::string ColorPicker::SelectedHex() const {
  return hex_.substr(size_t(selectionStart()), size_t(selectionEnd() - selectionStart()));
}

bool ColorPicker::ApplyHex() {
  const std::optional<glm::vec4> parsed = ParseHexColor(hex_);
  if (!parsed) {
    // The edit stays open with its text, so the player can correct it.
    rejected_ = true;
    return false;
  }
  glm::vec4 c = *parsed;
  if (!showAlpha) c.a = color_.a;  // a picker without alpha keeps it as it is
  // Must come before SetColor: Changed rewrites the text only when no edit is open.
  editing_ = false;
  if (!SetColor(c)) Changed(false);  // the same colour: the text is tidied all the same
  caret_ = anchor_ = static_cast<int>(hex_.size());
  return true;
}

void ColorPicker::CancelHexEdit() {
  editing_ = false;
  Changed(false);
  caret_ = anchor_ = static_cast<int>(hex_.size());
}

// ---------------------------------------------------------------------------
// Keys and the gamepad

int ColorPicker::partCount() const {
  // Takes Hex as the highest-numbered part; StepFocus would never reach one numbered after it.
  return static_cast<int>(Part::Hex) + 1;
}

void ColorPicker::FocusPart(Part p) {
  // The order of these two tests matters: a hidden Alpha passes to Presets, which passes to Hex
  // when there are no swatches.
  if (p == Part::Alpha && !showAlpha) p = Part::Presets;
  if (p == Part::Presets && presets.empty()) p = Part::Hex;
  // Moving focus away drops unfinished text, whereas a press elsewhere tries to apply it first.
  if (focus_ == Part::Hex && p != Part::Hex && editing_) CancelHexEdit();
  focus_ = p;
}

// Returns false on stepping past either end, with the focus cleared. Unavailable parts are skipped
// in the direction of travel; FocusPart's redirection takes no account of direction.
bool ColorPicker::StepFocus(int direction) {
  int i = static_cast<int>(focus_);
  for (;;) {
    i += direction > 0 ? 1 : -1;
    if (i < 0 || i >= partCount()) {
      FocusPart(Part::None);
      return false;
    }
    const Part p = static_cast<Part>(i);
    if ((p == Part::Alpha && !showAlpha) || (p == Part::Presets && presets.empty())) continue;
    FocusPart(p);
    return true;
  }
}

void ColorPicker::Nudge(int dx, int dy, bool coarse) {
  const float step = coarse ? 0.1f : 1.0f / 51.0f;  // five 8-bit steps
  switch (focus_) {
    case Part::Box:
      SetSaturationValue(sat_ + float(dx) * step, val_ + float(dy) * step);
      break;
    // Moves at half the step and wraps round: from hue 0, one coarse step up gives 0 - 0.05 + 1 =
    // 0.95.
    case Part::Hue:
      // The strip runs red at the top round to red at the bottom; up is back.
      SetHue(std::fmod(hue_ + float(dx - dy) * step * 0.5f + 1.0f, 1.0f));
      break;
    case Part::Red:
    case Part::Green:
    case Part::Blue:
    case Part::Alpha: {
      // Needs Red, Green, Blue and Alpha to be consecutive, in the order of the colour's
      // components.
      const int c = static_cast<int>(focus_) - static_cast<int>(Part::Red);
      SetChannel(c, color_[c] + float(dx) * step);
      break;
    }
    // Only moves the cursor, stopping at the ends; Activate applies the swatch.
    case Part::Presets:
      if (!presets.empty())
        presetCursor_ = std::clamp(presetCursor_ + dx, 0, static_cast<int>(presets.size()) - 1);
      break;
    case Part::Hex:
      if (editing_) MoveCaret(dx, false);
      break;
    case Part::None:
      break;
  }
}

void ColorPicker::Activate() {
  if (focus_ == Part::Presets) {
    PickPreset(presetCursor_);
  } else if (focus_ == Part::Hex) {
    if (editing_)
      ApplyHex();
    else
      BeginHexEdit();
  }
}

// ---------------------------------------------------------------------------
// Pointers

ColorPicker::Part ColorPicker::PartAt(const ColorPickerLayout& l, glm::vec2 p) const {
  if (l.box.Contains(p)) return Part::Box;
  // The strips take a little slack around them, as a finger is wide.
  auto near = [&](const ScreenRect& r) {
    // Slack is 0.35 of a row, about 0.0217 of the picker's height, just under the 0.022 gap, so it
    // stops short of the next row. Where two rows' slack overlaps, the upper one wins.
    const float slack = r.size().y * 0.35f;
    return ScreenRect{r.min - glm::vec2(0.0f, slack), r.max + glm::vec2(slack, slack)}.Contains(p);
  };
  if (l.hue.Contains(p)) return Part::Hue;
  for (int c = 0; c < (showAlpha ? 4 : 3); ++c)
    if (near(l.channels[c])) return static_cast<Part>(static_cast<int>(Part::Red) + c);
  for (const ScreenRect& s : l.presets)
    if (s.Contains(p)) return Part::Presets;
  if (l.hex.Contains(p)) return Part::Hex;
  return Part::None;
}

void ColorPicker::EditAt(Part part, const ColorPickerLayout& l, glm::vec2 p) {
  // Clamping pins a drag that leaves the part to its nearest edge. For a span from 10 to 210, 60
  // gives 0.25 and 300 gives 1.
  auto frac = [](float v, float lo, float hi) {
    return hi > lo ? Clamp01((v - lo) / (hi - lo)) : 0.0f;
  };
  switch (part) {
    case Part::Box:
      SetSaturationValue(frac(p.x, l.box.min.x, l.box.max.x),
                         1.0f - frac(p.y, l.box.min.y, l.box.max.y));
      break;
    case Part::Hue:
      SetHue(frac(p.y, l.hue.min.y, l.hue.max.y));
      break;
    case Part::Red:
    case Part::Green:
    case Part::Blue:
    case Part::Alpha: {
      const int c = static_cast<int>(part) - static_cast<int>(Part::Red);
      SetChannel(c, frac(p.x, l.channels[c].min.x, l.channels[c].max.x));
      break;
    }
    default:
      break;
  }
}

void ColorPicker::PointerDown(const ColorPickerLayout& l, glm::vec2 p) {
  const Part part = PartAt(l, p);
  // Closes the edit before the press acts, so the typed colour cannot land on top of the one being
  // picked.
  if (part != Part::Hex && editing_) PointerElsewhere();
  if (part == Part::None) return;
  focus_ = part;
  if (part == Part::Presets) {
    for (size_t i = 0; i < l.presets.size(); ++i)
      if (l.presets[i].Contains(p)) PickPreset(static_cast<int>(i));
    return;
  }
  if (part == Part::Hex) {
    // A tap on the field starts an edit (on a phone the platform's keyboard comes up).
    if (!editing_) BeginHexEdit();
    return;
  }
  // Only the box, hue strip and sliders get this far, so swatches and the hex field never start a
  // drag.
  drag_ = part;
  EditAt(part, l, p);
}

void ColorPicker::PointerDrag(const ColorPickerLayout& l, glm::vec2 p) {
  // Uses the part first pressed, not the one under the pointer, so sliding onto a neighbour does
  // not switch controls.
  if (drag_ != Part::None) EditAt(drag_, l, p);
}

void ColorPicker::PointerUp() {
  drag_ = Part::None;
}

void ColorPicker::PointerElsewhere() {
  if (!editing_) return;
  if (!ApplyHex()) CancelHexEdit();
}

void ColorPicker::OnDisable() {
  drag_ = Part::None;
  // Unapplied text is discarded without notifying listeners.
  if (editing_) CancelHexEdit();
  focus_ = Part::None;
}

void ColorPicker::Describe(ClassInfo<ColorPicker>& c) {
  // Scene files use these names. Loading writes the members directly, without a call to Changed.
  c.field("showAlpha", &ColorPicker::showAlpha).field("presets", &ColorPicker::presets);
}

}  // namespace sky
