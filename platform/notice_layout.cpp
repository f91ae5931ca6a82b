/*
 * Measures each timed notice once, then tries the whole stack at a series of bottom edges and
 * keeps the first position that hits none of the obstacles gathered from the layout. Each trial
 * writes straight into the output vector, so a successful trial is already the result. Obstacles
 * come in two sets, reachable buttons and visible texts, and the texts are given up before the
 * buttons are.
 */
#include "platform/notice_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace sky {
namespace {

// Strict comparisons: two rects that only share an edge, one ending at y = 100 and the other
// starting there, do not overlap.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

void PlaceNotices(const std::vector<Notice>& timed, const UiLayout& layout, TextMetrics* metrics,
                  std::vector<NoticePill>& out) {
  out.clear();
  if (timed.empty()) return;
  const glm::vec2 screen = layout.screenSize();
  const float scale = CanvasScale({1280.0f, 720.0f}, screen, layout.interfaceScale());
  const float pad = 18.0f * scale;
  const float gap = 10.0f * scale;
  const float maxWidth = std::min(screen.x * 0.8f, 900.0f * scale);
  const int px = static_cast<int>(std::lround(kNoticeFontSize * scale));

  // Sizes first, newest first, as they stack up from the bottom.
  std::vector<glm::vec2> boxes;
  float stack = 0.0f;
  TextFit fit;
  for (size_t i = timed.size(); i-- > 0;) {
    // The text wraps three pads short of the limit because the box adds them back, one and a half
    // on each side. At scale 1 on a 1280-wide screen: 900 - 54 = 846 for the text, at most 900 for
    // the pill.
    const glm::vec2 m = metrics
                            ? MeasureText(timed[i].text, px, maxWidth - 3.0f * pad, *metrics, fit)
                            : glm::vec2(maxWidth * 0.5f, float(px));
    boxes.emplace_back(std::min(m.x + 3.0f * pad, maxWidth), m.y + pad);
    stack += boxes.back().y + (boxes.size() > 1 ? gap : 0.0f);
  }
  auto place = [&](float bottom) {
    out.clear();
    for (size_t k = 0; k < boxes.size(); ++k) {
      const glm::vec2 box = boxes[k];
      NoticePill p;
      // Boxes run newest first but notices oldest first: of three notices, box 0 belongs to notice
      // 2.
      p.index = timed.size() - 1 - k;
      p.rect = {{screen.x * 0.5f - box.x * 0.5f, bottom - box.y},
                {screen.x * 0.5f + box.x * 0.5f, bottom}};
      p.text = {p.rect.min + glm::vec2(pad * 1.5f, 0.0f), p.rect.max - glm::vec2(pad * 1.5f, 0.0f)};
      out.push_back(p);
      bottom = p.rect.min.y - gap;
    }
  };

  std::vector<int> buttons;
  layout.ReachableButtons(buttons);
  const ScreenRect whole{{0.0f, 0.0f}, screen};
  std::vector<ScreenRect> keepClear;
  // The one-pixel slack still counts a cover whose edges were rounded slightly inside the screen.
  auto covers = [&](const ScreenRect& r) {
    return r.min.x <= whole.min.x + 1.0f && r.min.y <= whole.min.y + 1.0f &&
           r.max.x >= whole.max.x - 1.0f && r.max.y >= whole.max.y - 1.0f;
  };
  for (const int b : buttons)
    if (const ScreenRect& r = layout.nodes()[size_t(b)].rect; !covers(r)) keepClear.push_back(r);
  // Texts to read, as drawn (only when the font is known): those over the
  // last cover of the whole screen (a modal's dim), not the ones it dims.
  const std::vector<UiNode>& nodes = layout.nodes();
  // Stays 0 when nothing covers the screen, so every visible text counts.
  size_t firstRead = 0;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].image && nodes[i].image->color.a > 0.0f && covers(nodes[i].rect)) firstRead = i;
  std::vector<ScreenRect> texts;
  if (metrics)
    for (size_t i = firstRead; i < nodes.size(); ++i)
      if (const UiNode& n = nodes[i]; n.text && !n.text->text.empty() && n.text->color.a > 0.0f) {
        FitText(*n.text, n.rect, n.scale, *metrics, fit, n.textGrow);
        if (fit.pixelSize > 0) texts.push_back(TextBounds(*n.text, n.rect, fit, *metrics));
      }
  auto clearOf = [&](float bottom, const std::vector<ScreenRect>& rects) {
    place(bottom);
    for (const NoticePill& p : out)
      for (const ScreenRect& r : rects)
        if (Overlap(p.rect, r)) return false;
    return true;
  };
  // Both checks place the stack at the same bottom, so the second leaves the same pills behind.
  auto clear = [&](float bottom, bool ofTexts) {
    return clearOf(bottom, keepClear) && (!ofTexts || clearOf(bottom, texts));
  };

  // Clear of the strips where banners go, top and bottom.
  const float edge = 72.0f * scale;
  const float usual = screen.y * 0.84f;
  // These are bottom edges: at `highest` the top of the stack sits exactly on `edge`. When the
  // stack is taller than the space between the strips, `highest` exceeds `lowest` and the scan
  // below does not run.
  const float highest = edge + stack, lowest = screen.y - edge;
  // Best where it hides no text either; else where it covers no button.
  for (const bool ofTexts : {true, false}) {
    if (clear(usual, ofTexts) || clear(highest, ofTexts) ||
        clear((screen.y + stack) * 0.5f, ofTexts))
      return;
    for (float bottom = highest; bottom <= lowest; bottom += 8.0f * scale)
      if (clear(bottom, ofTexts)) return;
  }
  // The last failed trial is still in `out`, so the fallback has to be placed again.
  place(usual);
}

}  // namespace sky
