// SPDX-License-Identifier: GPL-3.0-or-later
// Where every UI widget lands on screen, which widget a pointer hits, and how
// pointers and keyboard or gamepad focus turn into clicks, drags and pointer
// events. Plain maths over the UI model, so the renderer, the input and the
// headless tests all share one layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"

namespace sky {

class Animator;
class Button;
class Canvas;
class ColorPicker;
class Image;
class PointerEvents;
class Rect;
class Slider;
class Text;
class World;

// A rectangle in screen pixels: origin at the top left, y pointing down, as
// window and mouse coordinates are.
struct ScreenRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  // The left and top edges are inside, the right and bottom edges are not,
  // so two widgets that share an edge never both take a point.
  bool Contains(glm::vec2 p) const {
    return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
  }
};

// Where a root canvas lays its UI out on a screen. A window narrower than
// the reference shape scales the UI to its width (the canvas grows taller,
// so nothing laid out side by side is cut); a wider one scales it to its
// height, up to the widest shape a player takes in at a glance (21:9).
// Beyond that the UI keeps to a centred safe area of that shape while the
// widgets that fill their parent (dims, backgrounds, covers) and the 3D
// still fill the window.
struct CanvasFrame {
  ScreenRect safe;     // pixels; the whole screen unless it is wider than 21:9
  float scale = 1.0f;  // pixels per canvas unit
};
constexpr float kWidestUiAspect = 21.0f / 9.0f;
// With an interface scale below 1, the widgets are as small as on a window
// that much bigger, down to kMinInterfacePixels a canvas unit.
constexpr float kMinInterfacePixels = 0.5f;
CanvasFrame CanvasFrameOf(glm::vec2 referenceResolution, glm::vec2 screenSize,
                          float interfaceScale = 1.0f);
// The scale of CanvasFrameOf, for what is drawn in canvas units outside the
// widget tree (the notices).
float CanvasScale(glm::vec2 referenceResolution, glm::vec2 screenSize, float interfaceScale = 1.0f);

// A child's rect inside its parent's rect (both in pixels, y down), from the
// child's anchors, pivot, size and anchored position (canvas units, y up).
ScreenRect ChildRect(const ScreenRect& parent, const Rect& rect, float scale);

// Where `object` lands on a screen of that size by its rect and its parents'
// up to their canvas, whether or not it is active now. An object under no
// canvas covers the screen.
ScreenRect PlacedRect(const GameObject& object, glm::vec2 screenSize);

// A font's measures at a pixel size, as the text drawing uses them. The device
// layer answers from the real font; a layout check can run on the same answers
// with no window.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // Pen advance of one code point (one the font lacks measures as '?').
  virtual int Advance(int pixelSize, char32_t cp) = 0;
  virtual int Kerning(int pixelSize, char32_t left, char32_t right) = 0;
  virtual int LineSkip(int pixelSize) = 0;
  virtual int Ascent(int pixelSize) = 0;
  // The ink of a glyph from the pen on the baseline (y up); false for a blank.
  struct Ink {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
  };
  virtual bool InkOf(int pixelSize, char32_t cp, Ink& ink) = 0;
};

// UTF-8 to code points; a byte that starts no valid sequence becomes '?'.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

// How a Text is set in its rect: the pixel size it is drawn at and its lines.
// A text too big for its box is set smaller, down to half its size, rather
// than spilling out or breaking inside a word; `fits` tells whether it fits
// at the size it ends on.
struct TextFit {
  struct Line {
    size_t begin, end;  // code points [begin, end)
    int width;          // pixels, trailing blanks left out
  };
  int pixelSize = 0;  // 0: too small to draw
  int smallest = 0;   // the smallest size it may shrink to
  int lineSkip = 0;
  int outline = 0;  // outline width in pixels at `pixelSize`
  bool fits = true;
  std::vector<char32_t> codePoints;
  std::vector<Line> lines;
  int widest() const;
  float height() const { return float(lineSkip) * float(lines.size()); }
};
constexpr int kMaxTextPixelSize = 400;
constexpr int kMaxTextOutline = 24;
// `grow` is the player's text size: the text is set that much bigger where it
// has room to spare (it keeps clear of its rect's edges then), and otherwise
// as it would be at its own size.
void FitText(const Text& text, const ScreenRect& rect, float scale, TextMetrics& metrics,
             TextFit& out, float grow = 1.0f);
// The size `text` takes set at `pixelSize` with no outline, broken into lines
// no wider than `maxWidth` (on one line when maxWidth <= 0). `fit` is scratch.
glm::vec2 MeasureText(std::string_view text, int pixelSize, float maxWidth, TextMetrics& metrics,
                      TextFit& fit);
// The ink of the fitted text as drawn (outline included), by its alignment;
// an empty rect at the text's centre when nothing is inked.
ScreenRect TextBounds(const Text& text, const ScreenRect& rect, const TextFit& fit,
                      TextMetrics& metrics);

struct UiNode {
  GameObject* object = nullptr;
  ScreenRect rect;
  int parent = -1;     // index of the parent node; -1 for a canvas root
  int sortOrder = 0;   // of the nearest canvas
  float scale = 1.0f;  // pixels per canvas unit
  float textGrow = 1.0f;  // the player's text size (ReadingSettings)
  // The widget components of the object, looked up once per layout.
  Image* image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  PointerEvents* events = nullptr;
  Animator* animator = nullptr;
  ColorPicker* picker = nullptr;
  // Takes pointer hits: a raycast-target image or an interactive widget.
  bool hitTarget() const;
};

// The UI of a world laid out for one screen size. Valid until objects are
// destroyed (the end of the frame); rebuild it each time it is used.
class UiLayout {
 public:
  // Lays out every active object under every active canvas of the loaded
  // scenes. Nodes come in draw order, back to front: canvases by sort order
  // (a nested canvas is a layer of its own), then tree order.
  void Build(const World& world, glm::vec2 screenSize);
  const std::vector<UiNode>& nodes() const { return nodes_; }
  glm::vec2 screenSize() const { return screen_; }
  // The player's interface scale (ReadingSettings) the layout was built with.
  float interfaceScale() const { return uiScale_; }

  // The topmost node under `point` that takes hits; -1 when there is none.
  int HitTest(glm::vec2 point) const;
  // The node itself or its nearest ancestor that has the widget; -1 if none.
  int NearestButton(int node) const;
  int NearestSlider(int node) const;
  int NearestEvents(int node) const;
  // The node of an object; -1 when it is not laid out.
  int Find(const GameObject* object) const;
  // Buttons a pointer could click now, back to front: pressable, and a finger
  // on the centre lands on them (no other widget covers it).
  void ReachableButtons(std::vector<int>& out) const;
  // A finger on the centre of `object` lands on it or on a widget inside it.
  bool Reaches(const GameObject* object) const;

 private:
  void Visit(GameObject& o, int parent, const ScreenRect& parentRect, float scale, int group);

  struct Group {
    int sortOrder;
    int seq;
  };
  float textGrow_ = 1.0f;
  float uiScale_ = 1.0f;
  glm::vec2 screen_{0.0f};
  std::vector<UiNode> nodes_;
  std::vector<Group> groups_;
  std::vector<int> nodeGroup_;
  std::vector<int> order_;
  std::vector<int> remap_;
  std::vector<UiNode> scratch_;
};

// Turns pointers (the mouse, each finger) and focus keys into widget events
// the way a player's finger works them: a button clicks when released over
// the button it was pressed on; a slider follows the pointer that grabbed it;
// pointer events see down, then up (wherever the pointer is let go).
class UiPointerRouter {
 public:
  void Down(const UiLayout& layout, int pointer, glm::vec2 point);
  void Move(const UiLayout& layout, int pointer, glm::vec2 point);
  void Up(const UiLayout& layout, int pointer, glm::vec2 point);
  // Lets go of every pointer without clicking (focus lost, touches cancelled).
  void CancelAll();
  // A pointer holds this button and is over it now (its pressed look).
  bool Pressed(const Button& button) const;
  bool anyHeld() const { return !held_.empty(); }

  enum class Direction { Left, Right, Up, Down, Next, Previous };
  // Moves the keyboard / gamepad focus among the buttons a pointer could
  // reach now. With nothing focused, the first reachable button marked
  // `firstFocus` takes it, or else the first reachable button.
  // False when no button can take the focus.
  bool MoveFocus(const UiLayout& layout, Direction direction);
  // Clicks the focused button; with nothing focused, focuses the first
  // reachable button instead. True when a button was clicked.
  bool ActivateFocus(const UiLayout& layout);
  // The focused button while the focus is shown; null otherwise (and once the
  // button can no longer be reached).
  Button* focused(const UiLayout& layout) const;
  bool focusShown() const { return focusShown_; }
  void HideFocus() { focusShown_ = false; }

  // True on a canvas marked as a menu, or when a hit-taking widget that covers
  // most of the screen lies under its centre (a modal panel): there the arrow
  // keys move the focus instead of steering.
  static bool IsMenuScreen(const UiLayout& layout);

 private:
  struct Held {
    int pointer = 0;
    Ref<Button> button;
    bool over = false;
    Ref<Slider> slider;
    ScreenRect sliderRect;
    Ref<PointerEvents> events;
    Ref<ColorPicker> picker;  // dragged over the picker's layout at `pickerRect`
    ScreenRect pickerRect;
    float pickerScale = 1.0f;
  };
  Held* FindHeld(int pointer);
  // Buttons a pointer could click now: pressable and not covered by another widget.
  void Reachable(const UiLayout& layout, std::vector<int>& out) const;

  std::vector<Held> held_;
  Ref<Button> focus_;
  bool focusShown_ = false;
  mutable std::vector<int> reachable_;
};

}  // namespace sky
