// SPDX-License-Identifier: GPL-3.0-or-later
// UI layout (rects from anchors), hit testing and the pointer / focus router.
#include "platform/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/color_picker.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky {

CanvasFrame CanvasFrameOf(glm::vec2 reference, glm::vec2 screen, float interfaceScale) {
  if (interfaceScale > 0.0f && interfaceScale < 1.0f) {
    // Smaller, but never below half a pixel a unit: texts under that stop
    // being readable (a small window is already there at 100 %).
    const float full = CanvasFrameOf(reference, screen).scale;
    const float scaled = std::max(full * interfaceScale, std::min(full, kMinInterfacePixels));
    if (scaled < full) reference *= full / scaled;
  }
  CanvasFrame f;
  f.safe = ScreenRect{{0.0f, 0.0f}, screen};
  if (!(reference.x > 0.0f && reference.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f)) return f;
  const float aspect = screen.x / screen.y;
  if (aspect < reference.x / reference.y) {
    f.scale = screen.x / reference.x;
    return f;
  }
  f.scale = screen.y / reference.y;
  const float widest = std::max(kWidestUiAspect, reference.x / reference.y) * screen.y;
  if (screen.x > widest) {
    const float side = std::floor((screen.x - widest) * 0.5f);
    f.safe = ScreenRect{{side, 0.0f}, {screen.x - side, screen.y}};
  }
  return f;
}

float CanvasScale(glm::vec2 reference, glm::vec2 screen, float interfaceScale) {
  return CanvasFrameOf(reference, screen, interfaceScale).scale;
}

namespace {

// A widget stretched over all of its parent on an axis is drawn over all of
// the parent as drawn on that axis (a dim or a background reaches the
// window's edges), while what is placed inside it keeps to the safe area.
bool FillsParent(const Rect& r, int axis) {
  return r.anchorMin[axis] == 0.0f && r.anchorMax[axis] == 1.0f && r.sizeDelta[axis] == 0.0f &&
         r.anchoredPosition[axis] == 0.0f;
}

}  // namespace

ScreenRect ChildRect(const ScreenRect& parent, const Rect& r, float scale) {
  // Worked in y-up pixels from the parent's bottom edge, as anchors are given.
  const glm::vec2 psize = parent.size();
  // The x origin is the parent's left edge but the y origin is 0, because heights are counted up
  // from the parent's bottom until the flip on return.
  const glm::vec2 pmin{parent.min.x, 0.0f};
  const glm::vec2 amin = pmin + r.anchorMin * psize;
  const glm::vec2 amax = pmin + r.anchorMax * psize;
  // Equal anchors leave amax - amin at zero, so the size is sizeDelta alone; anchors set apart
  // stretch the widget with its parent and sizeDelta is added to that. A sum below zero is held at
  // zero, so the rect never turns inside out.
  const glm::vec2 size = glm::max(amax - amin + r.sizeDelta * scale, glm::vec2(0.0f));
  // For a 1280x720 parent at the origin, scale 1, anchors and pivot 0.5, size 100x100 and position
  // (0, 50), the pivot is at (640, 410) y-up, so the box spans 360 to 460 from the bottom and
  // comes back as y 260 to 360 from the top.
  const glm::vec2 pivotAt = amin + (amax - amin) * r.pivot + r.anchoredPosition * scale;
  const glm::vec2 lo = pivotAt - size * r.pivot;
  const glm::vec2 hi = lo + size;
  // Back to y-down screen pixels.
  return ScreenRect{{lo.x, parent.max.y - hi.y}, {hi.x, parent.max.y - lo.y}};
}

// ---------------------------------------------------------------------------
// Text setting

void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a sequence, such as a continuation byte on its own.
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    // The length test also catches a sequence cut off by the end of the text, so the loop below
    // never reads past it.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      out.push_back(U'?');  // a stray byte
      ++i;
      continue;
    }
    // The shift leaves just the payload bits of the lead byte: 5, 4 or 3 bits for 1, 2 or 3 extra
    // bytes. For C3 A9, C3 gives 3, and (3 << 6) | 0x29 is 233, U+00E9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(bad ? U'?' : cp);
    // After a bad sequence only the lead byte is skipped, so a valid character that follows it is
    // still decoded.
    i += bad ? 1 : static_cast<size_t>(extra) + 1;
  }
}

int TextFit::widest() const {
  int w = 0;
  for (const Line& l : lines) w = std::max(w, l.width);
  return w;
}

namespace {

// Breaks at blanks to fit `maxWidth` (no limit when it is 0 or less); a word
// wider than the box is broken inside, which `brokeWord` reports.
void BreakLines(const std::vector<char32_t>& cps, int size, float maxWidth, TextMetrics& m,
                std::vector<TextFit::Line>& lines, bool& brokeWord) {
  lines.clear();
  brokeWord = false;
  // SIZE_MAX in lastSpace means the current line has no blank to break at yet.
  size_t begin = 0, lastSpace = SIZE_MAX;
  int width = 0;
  auto widthOf = [&](size_t from, size_t to) {
    int w = 0;
    for (size_t i = from; i < to; ++i)
      w += m.Advance(size, cps[i]) + (i > from ? m.Kerning(size, cps[i - 1], cps[i]) : 0);
    return w;
  };
  // The line keeps its trailing blanks in [begin, end), but its width is measured without them, so
  // they don't shift centred or right-aligned text.
  auto push = [&](size_t end) {
    size_t e = end;
    while (e > begin && cps[e - 1] == U' ') --e;  // trailing blanks take no room
    lines.push_back(TextFit::Line{begin, end, widthOf(begin, e)});
  };
  for (size_t i = 0; i < cps.size(); ++i) {
    const char32_t cp = cps[i];
    // The newline itself belongs to no line. Two in a row give an empty line between them, and one
    // at the very end adds an empty last line.
    if (cp == U'\n') {
      push(i);
      begin = i + 1;
      lastSpace = SIZE_MAX;
      width = 0;
      continue;
    }
    const int w = m.Advance(size, cp) + (i > begin ? m.Kerning(size, cps[i - 1], cp) : 0);
    // A blank never starts a new line, however far it hangs over. Requiring i > begin puts at
    // least one code point on each line made by a break, so a box narrower than a glyph still
    // makes progress.
    if (maxWidth > 0.0f && cp != U' ' && i > begin && float(width + w) > maxWidth) {
      if (lastSpace != SIZE_MAX && lastSpace >= begin) {
        // The line ends before the blank and the next begins after it, so the blank is in neither.
        push(lastSpace);
        begin = lastSpace + 1;
      } else {
        push(i);  // one word wider than the box: break inside it
        begin = i;
        brokeWord = true;
      }
      lastSpace = SIZE_MAX;
      // The part of the word already passed moves to the new line, so its width is measured
      // afresh. With 10-pixel glyphs and a limit of 45, "ab cd" overflows at d (50); "ab" is
      // pushed at 20 and the new line starts at 20 for "cd".
      width = widthOf(begin, i + 1);
      continue;
    }
    if (cp == U' ') lastSpace = i;
    width += w;
  }
  // The rest is pushed even when empty, so the result has at least one line.
  push(cps.size());
}

}  // namespace

void FitText(const Text& text, const ScreenRect& rect, float scale, TextMetrics& m, TextFit& out,
             float grow) {
  DecodeUtf8(text.text, out.codePoints);
  out.lines.clear();
  out.fits = true;
  const int own =
      std::min(static_cast<int>(std::lround(float(text.fontSize) * scale)), kMaxTextPixelSize);
  out.pixelSize = own < 4 ? 0 : own;
  out.smallest = std::max(4, own / 2);
  out.lineSkip = 0;
  out.outline = 0;
  if (out.pixelSize == 0 || out.codePoints.empty()) return;
  bool brokeWord = false;
  // Set at `size` in `box`; true when it fits.
  auto set = [&](int size, glm::vec2 box, float tallest) {
    // The outline is given in canvas units and shrinks with the text; it
    // takes room on both sides.
    out.outline = std::clamp(static_cast<int>(std::lround(text.outline * float(size) /
                                                          float(std::max(1, text.fontSize)))),
                             0, kMaxTextOutline);
    const float pad = 2.0f * float(out.outline);
    BreakLines(out.codePoints, size, text.wrap ? box.x - pad : 0.0f, m, out.lines, brokeWord);
    out.lineSkip = m.LineSkip(size);
    return !brokeWord && float(out.widest()) + pad <= box.x + 1.0f && out.height() <= box.y * tallest;
  };
  // A bigger text keeps a fifth of its rect clear (its height too, without the
  // fifth more a text of its own size may take), so it never runs into a
  // rounded edge or a neighbour its own size kept clear of.
  if (grow > 1.0f) {
    const glm::vec2 inner = rect.size() * 0.8f;
    for (int size = std::min(static_cast<int>(std::lround(float(own) * grow)), kMaxTextPixelSize);
         size > own; size = size * 9 / 10)
      if (set(size, inner, 1.0f)) {
        out.fits = true;
        out.pixelSize = size;
        return;
      }
  }
  const glm::vec2 box = rect.size();
  int size = own;
  for (;;) {
    out.fits = set(size, box, 1.2f);
    const int smaller = size * 9 / 10;
    if (out.fits || smaller < out.smallest) break;
    size = smaller;
  }
  out.pixelSize = size;
}

glm::vec2 MeasureText(std::string_view text, int pixelSize, float maxWidth, TextMetrics& metrics,
                      TextFit& fit) {
  if (pixelSize <= 0) return glm::vec2(0.0f);
  Text t;
  t.text = std::string(text);
  t.fontSize = std::min(pixelSize, kMaxTextPixelSize);
  t.wrap = maxWidth > 0.0f;
  t.outline = 0.0f;
  // A box as tall as any text: only the width can make it break or shrink.
  const ScreenRect box{{0.0f, 0.0f}, {t.wrap ? maxWidth : 1e9f, 1e9f}};
  FitText(t, box, 1.0f, metrics, fit);
  return {float(fit.widest()), fit.height()};
}

// Expects `fit` as FitText filled it for this same text and rect: the line ranges index its
// codePoints and the measures are taken at its pixelSize.
ScreenRect TextBounds(const Text& text, const ScreenRect& rect, const TextFit& fit,
                      TextMetrics& m) {
  const int size = fit.pixelSize;
  const float top = std::round(rect.center().y - fit.height() * 0.5f);
  const float ascent = size > 0 ? float(m.Ascent(size)) : 0.0f;
  // The bounds start inside out, so the first inked glyph sets both corners, and they stay inside
  // out if no glyph has ink.
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (size_t li = 0; li < fit.lines.size(); ++li) {
    const TextFit::Line& line = fit.lines[li];
    float x = rect.min.x;
    if (text.align() == TextAlign::Center)
      x = rect.center().x - float(line.width) * 0.5f;
    else if (text.align() == TextAlign::Right)
      x = rect.max.x - float(line.width);
    // The pen starts on a whole pixel and moves by whole advances, so every glyph lands on a whole
    // pixel.
    float pen = std::round(x);
    const float baseline = top + float(fit.lineSkip) * float(li) + ascent;
    for (size_t i = line.begin; i < line.end; ++i) {
      const char32_t cp = fit.codePoints[i];
      if (i > line.begin) pen += float(m.Kerning(size, fit.codePoints[i - 1], cp));
      TextMetrics::Ink ink;
      if (m.InkOf(size, cp, ink)) {
        // Ink is measured y-up from the baseline while the screen runs y-down, so maxY gives the
        // top edge and minY the bottom.
        lo = glm::min(lo, glm::vec2(pen + float(ink.minX), baseline - float(ink.maxY)));
        hi = glm::max(hi, glm::vec2(pen + float(ink.maxX), baseline - float(ink.minY)));
      }
      pen += float(m.Advance(size, cp));
    }
  }
  if (lo.x > hi.x) return ScreenRect{rect.center(), rect.center()};
  const float o = float(fit.outline);
  return ScreenRect{lo - o, hi + o};
}

bool UiNode::hitTarget() const {
  // A text is not in the list: a pointer over a plain label goes through to whatever lies under
  // it.
  return (image && image->raycastTarget) || button || slider || events || picker;
}

ScreenRect PlacedRect(const GameObject& object, glm::vec2 screen) {
  // Laid out from the outermost canvas down, as the layout does (a nested
  // canvas is placed by its own rect).
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &object; o;) {
    chain.push_back(o);
    const Transform* parent = o->transform().parent();
    o = parent ? &parent->gameObject() : nullptr;
  }
  size_t root = chain.size();
  for (size_t i = 0; i < chain.size(); ++i)
    if (chain[i]->GetComponent<Canvas>()) root = i;
  ScreenRect rect{{0.0f, 0.0f}, screen};
  if (root < chain.size()) {
    // The canvas's safe area and scale, as UiLayout::Visit lays its children out.
    const CanvasFrame frame =
        CanvasFrameOf(chain[root]->GetComponent<Canvas>()->referenceResolution, screen,
                      object.world().reading().uiScale());
    rect = frame.safe;
    for (size_t i = root; i-- > 0;)
      if (const Rect* r = chain[i]->GetComponent<Rect>()) rect = ChildRect(rect, *r, frame.scale);
  }
  return rect;
}

// ---------------------------------------------------------------------------
// Layout

void UiLayout::Build(const World& world, glm::vec2 screenSize) {
  screen_ = screenSize;
  textGrow_ = world.reading().textGrow();
  uiScale_ = world.reading().uiScale();
  nodes_.clear();
  groups_.clear();
  nodeGroup_.clear();
  const ScreenRect screen{{0.0f, 0.0f}, screenSize};
  for (GameObject* o : world.objects())
    if (!o->destroyed() && o->transform().parent() == nullptr) Visit(*o, -1, screen, 1.0f, -1);

  // Canvases by sort order, each nested canvas a layer of its own, then tree order.
  const size_t n = nodes_.size();
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = static_cast<int>(i);
  std::sort(order_.begin(), order_.end(), [this](int a, int b) {
    const Group& ga = groups_[static_cast<size_t>(nodeGroup_[static_cast<size_t>(a)])];
    const Group& gb = groups_[static_cast<size_t>(nodeGroup_[static_cast<size_t>(b)])];
    if (ga.sortOrder != gb.sortOrder) return ga.sortOrder < gb.sortOrder;
    if (ga.seq != gb.seq) return ga.seq < gb.seq;
    return a < b;
  });
  remap_.resize(n);
  for (size_t i = 0; i < n; ++i) remap_[static_cast<size_t>(order_[i])] = static_cast<int>(i);
  scratch_.clear();
  for (size_t i = 0; i < n; ++i) {
    UiNode node = nodes_[static_cast<size_t>(order_[i])];
    if (node.parent >= 0) node.parent = remap_[static_cast<size_t>(node.parent)];
    scratch_.push_back(node);
  }
  nodes_.swap(scratch_);
}

void UiLayout::Visit(GameObject& o, int parent, const ScreenRect& parentRect, float scale,
                     int group) {
  if (!o.activeSelf() || o.destroyed()) return;
  const Canvas* canvas = o.GetComponent<Canvas>();
  const bool inside = group >= 0;
  if (!inside && !canvas) {
    // Not UI; a canvas may still sit further down (a car's own display).
    for (Transform* c : o.transform().children()) Visit(c->gameObject(), -1, parentRect, scale, -1);
    return;
  }
  // `rect` is where the children are laid out; `drawn` where this widget is
  // drawn and hit. They differ only beside a safe area. Texts keep to it.
  ScreenRect rect = parentRect;
  ScreenRect drawn = parent >= 0 ? nodes_[size_t(parent)].rect : parentRect;
  if (canvas && !inside) {
    const CanvasFrame frame = CanvasFrameOf(canvas->referenceResolution, screen_, uiScale_);
    scale = frame.scale;
    rect = frame.safe;
    drawn = ScreenRect{{0.0f, 0.0f}, screen_};
  } else if (const Rect* r = o.GetComponent<Rect>()) {
    rect = ChildRect(parentRect, *r, scale);
    ScreenRect fill = rect;
    for (int axis = 0; axis < 2; ++axis)
      if (FillsParent(*r, axis)) {
        fill.min[axis] = drawn.min[axis];
        fill.max[axis] = drawn.max[axis];
      }
    drawn = fill;
  }
  if (o.GetComponent<Text>()) drawn = rect;
  if (canvas) {
    groups_.push_back(Group{canvas->sortOrder, static_cast<int>(groups_.size())});
    group = static_cast<int>(groups_.size()) - 1;
  }
  UiNode node;
  node.object = &o;
  node.rect = drawn;
  node.parent = parent;
  node.sortOrder = groups_[static_cast<size_t>(group)].sortOrder;
  node.scale = scale;
  node.textGrow = textGrow_;
  node.image = o.GetComponent<Image>();
  node.text = o.GetComponent<Text>();
  node.button = o.GetComponent<Button>();
  node.slider = o.GetComponent<Slider>();
  node.events = o.GetComponent<PointerEvents>();
  node.animator = o.GetComponent<Animator>();
  node.picker = o.GetComponent<ColorPicker>();
  nodes_.push_back(node);
  nodeGroup_.push_back(group);
  const int self = static_cast<int>(nodes_.size()) - 1;
  for (Transform* c : o.transform().children()) Visit(c->gameObject(), self, rect, scale, group);
}

int UiLayout::HitTest(glm::vec2 point) const {
  // Nodes are in draw order, so searching from the end finds the topmost first. Each rect is
  // tested on its own: a child that sticks out of its parent can still be hit there.
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
    const UiNode& n = nodes_[static_cast<size_t>(i)];
    if (n.hitTarget() && n.rect.Contains(point)) return i;
  }
  return -1;
}

int UiLayout::NearestButton(int i) const {
  // A negative index skips the loop, so the -1 of a missed HitTest can be passed straight in.
  for (; i >= 0; i = nodes_[static_cast<size_t>(i)].parent)
    if (nodes_[static_cast<size_t>(i)].button) return i;
  return -1;
}

int UiLayout::NearestSlider(int i) const {
  for (; i >= 0; i = nodes_[static_cast<size_t>(i)].parent)
    if (nodes_[static_cast<size_t>(i)].slider) return i;
  return -1;
}

int UiLayout::NearestEvents(int i) const {
  for (; i >= 0; i = nodes_[static_cast<size_t>(i)].parent)
    if (nodes_[static_cast<size_t>(i)].events) return i;
  return -1;
}

int UiLayout::Find(const GameObject* object) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].object == object) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------
// Pointers

namespace {

bool SliderUsable(const Slider& s) {
  return s.interactable && s.attached() && s.gameObject().activeInHierarchy();
}

void DragSlider(Slider& s, const ScreenRect& r, glm::vec2 point) {
  const float w = r.size().x;
  // A rect with no width would divide by zero below, so the slider keeps its value.
  if (!(w > 0.0f)) return;
  // For a slider 200 wide starting at x 100 with range 0 to 10, a pointer at x 150 gives t 0.25
  // and the value 2.5. Beyond either edge the clamp holds it at that end.
  const float t = std::clamp((point.x - r.min.x) / w, 0.0f, 1.0f);
  s.SetValue(s.minValue + t * (s.maxValue - s.minValue));
}

ColorPickerLayout PickerLayout(const ColorPicker& p, const ScreenRect& r, float scale) {
  return ColorPickerLayout::Of(r, scale, p.showAlpha, p.presets.size());
}

}  // namespace

// The returned pointer goes into held_ and is valid only until an entry is added or removed.
UiPointerRouter::Held* UiPointerRouter::FindHeld(int pointer) {
  for (Held& h : held_)
    if (h.pointer == pointer) return &h;
  return nullptr;
}

void UiPointerRouter::Down(const UiLayout& layout, int pointer, glm::vec2 point) {
  // The far-off point lies over no widget, so Up finds no button to click but still sends the
  // pointer-up and picker release that balance the earlier press.
  if (FindHeld(pointer)) Up(layout, pointer, glm::vec2(-1e9f));  // a lost release: let go, no click
  focusShown_ = false;
  const int hit = layout.HitTest(point);
  const std::vector<UiNode>& nodes = layout.nodes();
  // A press off a picker ends the edit of its hex field.
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].picker && static_cast<int>(i) != hit) nodes[i].picker->PointerElsewhere();
  if (hit < 0) return;
  Held h;
  h.pointer = pointer;
  // An enabled picker takes the press for itself: buttons, sliders and pointer events among its
  // ancestors don't get it.
  if (ColorPicker* p = nodes[size_t(hit)].picker; p && p->isActiveAndEnabled()) {
    h.picker = p;
    // The rect and scale are stored with the press, so the drag keeps the frame it started in even
    // if a later layout moves the widget.
    h.pickerRect = nodes[size_t(hit)].rect;
    h.pickerScale = nodes[size_t(hit)].scale;
    held_.push_back(h);
    const Ref<ColorPicker> picker = h.picker;
    picker->PointerDown(PickerLayout(*p, h.pickerRect, h.pickerScale), point);
    return;
  }
  // The hit node may be a picture inside the button, so the search goes up the tree. Button,
  // slider and events are looked up separately, and one press can hold all three.
  if (const int b = layout.NearestButton(hit); b >= 0 && nodes[size_t(b)].button->pressable()) {
    h.button = nodes[size_t(b)].button;
    h.over = true;
  }
  if (const int s = layout.NearestSlider(hit); s >= 0 && SliderUsable(*nodes[size_t(s)].slider)) {
    h.slider = nodes[size_t(s)].slider;
    h.sliderRect = nodes[size_t(s)].rect;
  }
  if (const int e = layout.NearestEvents(hit); e >= 0) h.events = nodes[size_t(e)].events;
  if (!h.button && !h.slider && !h.events) return;
  // The press is recorded before any listener runs, so a listener that asks the router already
  // finds it held.
  held_.push_back(h);
  // Listeners run last: they may change the UI under us.
  const Ref<Slider> slider = h.slider;
  const Ref<PointerEvents> events = h.events;
  if (Slider* s = slider.get()) DragSlider(*s, h.sliderRect, point);
  if (PointerEvents* e = events.get()) e->PointerDown();
}

void UiPointerRouter::Move(const UiLayout& layout, int pointer, glm::vec2 point) {
  Held* h = FindHeld(pointer);
  if (!h) return;
  if (Button* b = h->button.get()) {
    const int hit = layout.HitTest(point);
    const int nb = hit >= 0 ? layout.NearestButton(hit) : -1;
    // This only drives the pressed look; sliding off and back on sets it again, and Up does its
    // own hit test to decide the click.
    h->over = nb >= 0 && layout.nodes()[size_t(nb)].button == b;
  }
  // No hit test here: the slider goes on following its pointer when that leaves the widget, but
  // stops once it is disabled or hidden.
  if (Slider* s = h->slider.get(); s && SliderUsable(*s)) DragSlider(*s, h->sliderRect, point);
  if (ColorPicker* p = h->picker.get())
    p->PointerDrag(PickerLayout(*p, h->pickerRect, h->pickerScale), point);
}

void UiPointerRouter::Up(const UiLayout& layout, int pointer, glm::vec2 point) {
  auto it = std::find_if(held_.begin(), held_.end(),
                         [pointer](const Held& h) { return h.pointer == pointer; });
  if (it == held_.end()) return;
  // The entry is copied and removed before anything is called, so listeners see this pointer as
  // released, and changes they make to held_ cannot disturb the copy.
  const Held h = *it;
  held_.erase(it);
  if (Button* b = h.button.get()) {
    const int hit = layout.HitTest(point);
    const int nb = hit >= 0 ? layout.NearestButton(hit) : -1;
    // The click needs the release to lead to the same button as the press. It runs before the
    // pointer-up event, which is sent wherever the release happens.
    if (nb >= 0 && layout.nodes()[size_t(nb)].button == b) b->Click();
  }
  if (PointerEvents* e = h.events.get()) e->PointerUp();
  if (ColorPicker* p = h.picker.get()) p->PointerUp();
}

void UiPointerRouter::CancelAll() {
  std::vector<Held> held;
  // Swapping the list out first lets listeners press or release without changing the vector being
  // walked.
  held.swap(held_);
  for (const Held& h : held) {
    if (PointerEvents* e = h.events.get()) e->PointerUp();
    if (ColorPicker* p = h.picker.get()) p->PointerUp();
  }
}

bool UiPointerRouter::Pressed(const Button& button) const {
  for (const Held& h : held_)
    if (h.over && h.button.get() == &button) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Focus

void UiLayout::ReachableButtons(std::vector<int>& out) const {
  out.clear();
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (!nodes_[i].button || !nodes_[i].button->pressable()) continue;
    // The centre stands for the whole button: one that shows only at its edges is left out. A
    // picture inside the button may take the hit, since NearestButton leads from it back to the
    // button.
    const int hit = HitTest(nodes_[i].rect.center());
    if (hit >= 0 && NearestButton(hit) == static_cast<int>(i)) out.push_back(static_cast<int>(i));
  }
}

bool UiLayout::Reaches(const GameObject* object) const {
  const int i = Find(object);
  if (i < 0) return false;
  // Walking up from the hit means the object needn't take hits itself; a hit on any descendant is
  // enough.
  for (int hit = HitTest(nodes_[size_t(i)].rect.center()); hit >= 0;
       hit = nodes_[size_t(hit)].parent)
    if (hit == i) return true;
  return false;
}

void UiPointerRouter::Reachable(const UiLayout& layout, std::vector<int>& out) const {
  layout.ReachableButtons(out);
}

Button* UiPointerRouter::focused(const UiLayout& layout) const {
  Button* b = focus_.get();
  if (!focusShown_ || !b) return nullptr;
  // Reachability is worked out again on each call. focus_ itself is left alone, so a button
  // covered for a while has its focus back when uncovered, unless the focus was moved meanwhile.
  Reachable(layout, reachable_);
  for (int i : reachable_)
    if (layout.nodes()[size_t(i)].button == b) return b;
  return nullptr;
}

bool UiPointerRouter::MoveFocus(const UiLayout& layout, Direction d) {
  Reachable(layout, reachable_);
  if (reachable_.empty()) {
    focusShown_ = false;
    return false;
  }
  const std::vector<UiNode>& nodes = layout.nodes();
  int current = -1;
  for (size_t k = 0; k < reachable_.size(); ++k)
    if (nodes[size_t(reachable_[k])].button == focus_.get()) current = static_cast<int>(k);
  if (current < 0 || !focusShown_) {
    // The first key press shows the focus where it was, or on the button its
    // panel puts first (the plain choice over the advert), or the first one.
    int pick = current;
    for (size_t k = 0; k < reachable_.size() && pick < 0; ++k)
      if (nodes[size_t(reachable_[k])].button->firstFocus) pick = static_cast<int>(k);
    focus_ = nodes[size_t(reachable_[size_t(pick < 0 ? 0 : pick)])].button;
    focusShown_ = true;
    return true;
  }
  const int count = static_cast<int>(reachable_.size());
  if (d == Direction::Next || d == Direction::Previous) {
    const int next = (current + (d == Direction::Next ? 1 : count - 1)) % count;
    focus_ = nodes[size_t(reachable_[size_t(next)])].button;
    return true;
  }
  const bool horizontal = d == Direction::Left || d == Direction::Right;
  const float sign =
      d == Direction::Left || d == Direction::Up ? -1.0f : 1.0f;  // screen y points down
  const ScreenRect& from = nodes[size_t(reachable_[size_t(current)])].rect;
  // The gap between two spans on one axis, 0 where they overlap.
  auto gap = [](float aMin, float aMax, float bMin, float bMax) {
    return std::max(0.0f, std::max(bMin - aMax, aMin - bMax));
  };
  float best = std::numeric_limits<float>::max();
  float bestCentres = best;
  bool bestInLine = false;
  int pick = -1;
  for (int k = 0; k < count; ++k) {
    if (k == current) continue;
    const ScreenRect& to = nodes[size_t(reachable_[size_t(k)])].rect;
    const glm::vec2 delta = to.center() - from.center();
    if (sign * (horizontal ? delta.x : delta.y) < 1.0f) continue;
    // The nearest button that way, edge to edge; one in line with this one
    // (overlapping it across the move) beats any off to the side, so Right
    // from a corner tile goes along its row, not to the button just above it.
    const float along = horizontal ? gap(from.min.x, from.max.x, to.min.x, to.max.x)
                                   : gap(from.min.y, from.max.y, to.min.y, to.max.y);
    const float across = horizontal ? gap(from.min.y, from.max.y, to.min.y, to.max.y)
                                    : gap(from.min.x, from.max.x, to.min.x, to.max.x);
    const bool inLine = across == 0.0f;
    const float score = along + 2.0f * across;
    const float centres = glm::dot(delta, delta);
    if (inLine != bestInLine) {
      if (inLine) {
        best = score;
        bestCentres = centres;
        bestInLine = true;
        pick = k;
      }
      continue;
    }
    if (pick < 0 || score < best || (score == best && centres < bestCentres)) {
      best = score;
      bestCentres = centres;
      pick = k;
    }
  }
  if (pick >= 0) focus_ = nodes[size_t(reachable_[size_t(pick)])].button;
  return true;
}

bool UiPointerRouter::ActivateFocus(const UiLayout& layout) {
  if (Button* b = focused(layout)) return b->Click();
  MoveFocus(layout, Direction::Next);
  // The button a screen puts first is the one its hint names: Enter presses it
  // at once. Anywhere else the first press only shows where the focus is.
  Button* b = focused(layout);
  return b && b->firstFocus && b->Click();
}

bool UiPointerRouter::IsMenuScreen(const UiLayout& layout) {
  const glm::vec2 screen = layout.screenSize();
  const glm::vec2 centre = screen * 0.5f;
  const float half = 0.5f * screen.x * screen.y;
  for (const UiNode& n : layout.nodes()) {
    // Only canvases at the root of a layout are asked for the flag; `menu` on a nested canvas is
    // not read.
    if (n.parent < 0) {
      const Canvas* canvas = n.object->GetComponent<Canvas>();
      if (canvas && canvas->menu) return true;
    }
    // Nearly transparent images, with alpha under 0.3, don't count as a panel even if they take
    // hits.
    if (!n.image || !n.image->raycastTarget || n.image->color.a < 0.3f) continue;
    const glm::vec2 s = n.rect.size();
    // On a 1280x720 screen half the area is 460800, so an 800x600 panel (480000) over the centre
    // counts and an 800x500 one (400000) does not.
    if (s.x * s.y >= half && n.rect.Contains(centre)) return true;
  }
  return false;
}

}  // namespace sky
