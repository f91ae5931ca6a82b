// SPDX-License-Identifier: GPL-3.0-or-later
// The checks behind CheckLayout, over the nodes of one laid-out screen.
#include "platform/layout_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/ui.h"

namespace sky {
namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool Inside(const ScreenRect& inner, const ScreenRect& outer, float slack = 0.5f) {
  return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
         inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

// The point lies inside a rounded rectangle.
bool InRounded(glm::vec2 p, const ScreenRect& r, float radius) {
  const glm::vec2 half = r.size() * 0.5f;
  radius = std::min(radius, std::min(half.x, half.y));
  const glm::vec2 q = glm::abs(p - r.center()) - half + radius;
  const float d = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f);
  return d - radius <= 0.75f;
}

std::string Px(const ScreenRect& r) {
  std::ostringstream s;
  s << std::lround(r.size().x) << "x" << std::lround(r.size().y) << " at (" << std::lround(r.min.x)
    << ", " << std::lround(r.min.y) << ")";
  return s.str();
}

struct Drawn {
  int node;
  ScreenRect bounds;  // the text as drawn, outline included
};

}  // namespace

std::vector<std::string> CheckLayout(const UiLayout& layout, TextMetrics& metrics,
                                     const LayoutCheckOptions& options) {
  std::vector<std::string> problems;
  const std::vector<UiNode>& nodes = layout.nodes();
  const glm::vec2 screenSize = layout.screenSize();
  const ScreenRect screen{{0.0f, 0.0f}, screenSize};
  std::ostringstream at;
  at << " at " << std::lround(screenSize.x) << "x" << std::lround(screenSize.y);
  const std::string where = at.str();

  auto isAncestor = [&](int a, int of) {
    for (int i = nodes[size_t(of)].parent; i >= 0; i = nodes[size_t(i)].parent)
      if (i == a) return true;
    return false;
  };
  // Overlays cover what is under them on purpose: the named ones (banners,
  // panels) with everything in them, and any widget that covers the screen.
  std::vector<char> overlay(nodes.size(), 0);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const UiNode& n = nodes[i];
    const bool named = std::find(options.overlays.begin(), options.overlays.end(),
                                 n.object->name) != options.overlays.end() ||
                       std::find(options.transients.begin(), options.transients.end(),
                                 n.object->Path()) != options.transients.end();
    const bool inNamed = n.parent >= 0 && overlay[size_t(n.parent)] == 2;
    overlay[i] = named || inNamed ? 2 : Inside(screen, n.rect, 1.0f) ? 1 : 0;
  }
  auto visibleImage = [&](size_t i) { return nodes[i].image && nodes[i].image->color.a > 0.0f; };
  // A full-screen cover makes a modal: it and what comes with it (its own
  // children, or for a bare cover the rest of its parent) cover what lies
  // under it on purpose.
  struct Modal {
    int cover, root;
  };
  std::vector<Modal> modals;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (overlay[i] == 1 && visibleImage(i)) {
      const bool hasChildren = i + 1 < nodes.size() && nodes[i + 1].parent == static_cast<int>(i);
      const int self = static_cast<int>(i);
      modals.push_back(Modal{self, hasChildren || nodes[i].parent < 0 ? self : nodes[i].parent});
    }
  auto coveredByModal = [&](int text, int widget) {
    for (const Modal& m : modals)
      if (m.cover > text && m.cover <= widget && (widget == m.root || isAncestor(m.root, widget)))
        return true;
    return false;
  };

  // A full-screen cover that lets next to nothing through hides what is under it.
  auto hiddenUnder = [&](size_t text) {
    for (size_t k = text + 1; k < nodes.size(); ++k)
      if (overlay[k] == 1 && visibleImage(k) && nodes[k].image->color.a >= 0.9f) return true;
    return false;
  };

  // Texts: each must fit, and is kept with where it is drawn.
  std::vector<Drawn> texts;
  TextFit fit;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const UiNode& n = nodes[i];
    if (!n.text || n.text->text.empty() || n.text->color.a <= 0.0f) continue;
    FitText(*n.text, n.rect, n.scale, metrics, fit, n.textGrow);
    if (fit.pixelSize == 0) continue;
    const ScreenRect bounds = TextBounds(*n.text, n.rect, fit, metrics);
    if (!Overlap(bounds, screen)) continue;  // scrolled away
    const std::string label = "\"" + n.text->text + "\" (" + n.object->Path() + ")";
    if (!fit.fits) {
      std::ostringstream s;
      s << label << " does not fit its rect " << Px(n.rect) << where << ": at " << fit.pixelSize
        << " px, the smallest it may shrink to, it needs " << Px(bounds);
      problems.push_back(s.str());
    }
    // A text placed on the screen is drawn on it (one in a row scrolled half
    // away is not placed on it).
    if (Inside(n.rect, screen) && !Inside(bounds, screen))
      problems.push_back(label + " runs off the screen" + where + ": " + Px(bounds));
    // On a rounded widget (its own image, or the one it is laid over) the
    // text stays inside the rounded shape.
    for (int j = static_cast<int>(i); j >= 0; j = nodes[size_t(j)].parent) {
      const UiNode& host = nodes[size_t(j)];
      if (!host.image || host.image->color.a <= 0.0f) continue;
      if (!Inside(n.rect, host.rect)) break;
      const float radius = host.image->cornerRadius * host.scale;
      if (radius > 0.0f) {
        const ScreenRect b = bounds;
        for (glm::vec2 c : {b.min, b.max, glm::vec2(b.min.x, b.max.y), glm::vec2(b.max.x, b.min.y)})
          if (!InRounded(c, host.rect, radius)) {
            problems.push_back(label + " runs over the rounded edge of " + host.object->Path() +
                               where + ": text " + Px(bounds) + ", shape " + Px(host.rect));
            break;
          }
      }
      break;
    }
    texts.push_back(Drawn{static_cast<int>(i), bounds});
  }

  // Overlaps: a text against every other visible widget it is not part of.
  // A text sits on its background, the topmost widget drawn before it that
  // holds all of it; what lies under that background is not its concern.
  for (const Drawn& t : texts) {
    if (hiddenUnder(size_t(t.node))) continue;
    const UiNode& tn = nodes[size_t(t.node)];
    int background = -1;
    for (int j = t.node; j >= 0 && background < 0; --j)
      if (visibleImage(size_t(j)) && Inside(t.bounds, nodes[size_t(j)].rect)) background = j;
    for (size_t k = size_t(background + 1); k < nodes.size(); ++k) {
      const int j = static_cast<int>(k);
      if (j == t.node || isAncestor(j, t.node) || isAncestor(t.node, j)) continue;
      const UiNode& w = nodes[k];
      if (j > t.node && (overlay[k] || coveredByModal(t.node, j))) continue;  // on purpose
      const Drawn* other = nullptr;
      for (const Drawn& d : texts)
        if (d.node == j) other = &d;
      std::string fault;
      if (other && j > t.node && Overlap(t.bounds, other->bounds))
        fault = "overlaps the text \"" + w.text->text + "\" of";
      else if (visibleImage(k) && Overlap(t.bounds, w.rect))
        fault = j > t.node ? "is covered by" : "runs into the edge of";
      if (fault.empty()) continue;
      problems.push_back("\"" + tn.text->text + "\" (" + tn.object->Path() + ") " + fault + " " +
                         w.object->Path() + where + ": text " + Px(t.bounds) + ", widget " +
                         Px(w.rect));
    }
  }

  // Buttons in reach: no widget drawn over one hides a part of it, but for
  // what is meant to cover (overlays, modals) and what comes and goes.
  {
    std::vector<int> reach;
    layout.ReachableButtons(reach);
    for (const int b : reach) {
      const UiNode& bn = nodes[size_t(b)];
      if (overlay[size_t(b)]) continue;
      for (size_t k = size_t(b) + 1; k < nodes.size(); ++k) {
        const int j = static_cast<int>(k);
        if (!visibleImage(k) || isAncestor(b, j) || isAncestor(j, b) || overlay[k] ||
            coveredByModal(b, j))
          continue;
        if (nodes[k].image->color.a < 0.5f || !Overlap(nodes[k].rect, bn.rect)) continue;
        problems.push_back(nodes[k].object->Path() + " hides a part of the button " +
                           bn.object->Path() + where + ": widget " + Px(nodes[k].rect) +
                           ", button " + Px(bn.rect));
      }
    }
  }

  // Transient things: what each draws, against what the others draw and the
  // buttons in reach.
  auto isTransient = [&](const UiNode& n) {
    return std::find(options.transients.begin(), options.transients.end(), n.object->Path()) !=
           options.transients.end();
  };
  struct Shown {
    int root;  // -1 for one that is not a widget
    std::string name;
    std::vector<ScreenRect> drawn;
  };
  std::vector<Shown> transient;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!isTransient(nodes[i])) continue;
    Shown t{static_cast<int>(i), nodes[i].object->Path(), {}};
    for (size_t k = i; k < nodes.size(); ++k)
      if ((k == i || isAncestor(static_cast<int>(i), static_cast<int>(k))) && visibleImage(k))
        t.drawn.push_back(nodes[k].rect);
    transient.push_back(std::move(t));
  }
  for (const LayoutCheckOptions::Drawn& d : options.drawn)
    transient.push_back(Shown{-1, d.name, {d.rect}});
  // A button that covers the whole screen (a tap-anywhere cover) stays in
  // reach around whatever lies over a part of it.
  std::vector<int> buttons;
  layout.ReachableButtons(buttons);
  std::erase_if(buttons, [&](int k) { return Inside(screen, nodes[size_t(k)].rect, 1.0f); });
  auto overlapAny = [&](const Shown& t, const ScreenRect& r) {
    for (const ScreenRect& d : t.drawn)
      if (Overlap(d, r)) return true;
    return false;
  };
  for (size_t a = 0; a < transient.size(); ++a) {
    const Shown& t = transient[a];
    for (size_t b = a + 1; b < transient.size(); ++b)
      for (const ScreenRect& d : transient[b].drawn)
        if (overlapAny(t, d)) {
          problems.push_back(t.name + " and " + transient[b].name + " lie over each other" + where +
                             ": at " + Px(d));
          break;
        }
    for (const int k : buttons)
      if (k != t.root && !isAncestor(t.root, k) && overlapAny(t, nodes[size_t(k)].rect))
        problems.push_back(t.name + " lies over the button " + nodes[size_t(k)].object->Path() +
                           where + ": button " + Px(nodes[size_t(k)].rect));
  }
  return problems;
}

int OpaqueWidgetAt(const UiLayout& layout, glm::vec2 point) {
  const std::vector<UiNode>& nodes = layout.nodes();
  const ScreenRect screen{{0.0f, 0.0f}, layout.screenSize()};
  for (size_t i = nodes.size(); i-- > 0;) {
    const UiNode& n = nodes[i];
    if (n.image && n.image->color.a >= 0.5f && n.rect.Contains(point) && !Inside(screen, n.rect, 1.0f))
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace sky
