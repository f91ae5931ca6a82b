// SPDX-License-Identifier: GPL-3.0-or-later
// The layout check on small fixture screens measured with a plain stand-in
// font (every glyph half the pixel size wide): what it calls a fault and
// what it lets pass.
#include "platform/layout_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

// Builds small screens as JSON text, loads each into a fresh world, lays it out at 1280x720 and
// compares what CheckLayout reports with the one fault expected, or with none. The string helpers
// nest: TextOf and ImageOf give components, which Widget wraps with a rect, and Widget and Full
// can hold further widgets. With the fixed-width font a text's width is its character count times
// half the font size, so the cases can be worked out by hand.
class HalfWidthFont : public sky::TextMetrics {
 public:
  int Advance(int px, char32_t) override { return px / 2; }
  int Kerning(int, char32_t, char32_t) override { return 0; }
  int LineSkip(int px) override { return px; }
  int Ascent(int px) override { return px * 4 / 5; }
  // A space has no ink, so it returns false and leaves ink as it was. Other glyphs are inked as
  // tall as a line: at 40 px from -8 to 32, 40 in all, the same as LineSkip.
  bool InkOf(int px, char32_t cp, Ink& ink) override {
    if (cp == U' ') return false;
    ink = Ink{0, px / 2, -px / 5, px * 4 / 5};
    return true;
  }
};

// The components and children are pasted in as raw JSON, so several need commas between them. The
// joining comma is added only for a non-empty piece, since a stray one would break the JSON.
std::string Widget(const std::string& name, float w, float h, float x, float y,
                   const std::string& components, const std::string& children = "") {
  std::string s = R"({"name": ")" + name + R"(", "components": [{"type": "Rect", "sizeDelta": [)" +
                  std::to_string(w) + "," + std::to_string(h) + R"(], "anchoredPosition": [)" +
                  std::to_string(x) + "," + std::to_string(y) + "]}";
  if (!components.empty()) s += "," + components;
  s += "]";
  if (!children.empty()) s += R"(, "children": [)" + children + "]";
  return s + "}";
}
std::string TextOf(const std::string& text, int size) {
  return R"({"type": "Text", "text": ")" + text + R"(", "fontSize": )" + std::to_string(size) + "}";
}
std::string ImageOf(float radius = 0) {
  return R"({"type": "Image", "color": "#1B3A6B", "cornerRadius": )" + std::to_string(radius) + "}";
}
// Anchors on the parent's corners with a zero sizeDelta make the rect exactly as large as its
// parent.
std::string Full(const std::string& name, const std::string& children = "") {
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "Rect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "color": "#0B1B33B3"}])" +
         (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

TEST(LayoutRules, FaultsAndWhatPasses) {
  struct Case {
    const char* what;
    std::string widgets;
    std::string fault;  // a part of the one message expected; empty: none
    std::vector<std::string> overlays = {};
  };
  // Ten glyphs at 40 px are 200 wide: at 24 px they fit the 120 box, but at half size, 20 px, they
  // still take 100 and miss the 80 one. "ABCD ABCD ABCD" at 20 px wraps to two lines, 40 tall in a
  // box of 30. The side-by-side texts are 160 wide but only 150 apart, so they meet by 10.
  const Case cases[] = {
      {"fits", Widget("A", 200, 60, 0, 0, TextOf("ABCD", 40)), ""},
      {"shrinks until it fits", Widget("A", 120, 60, 0, 0, TextOf("ABCDEFGHIJ", 40)), ""},
      {"too long at half its size", Widget("A", 80, 60, 0, 0, TextOf("ABCDEFGHIJ", 40)),
       "does not fit its rect"},
      {"two lines too tall for the box", Widget("A", 100, 30, 0, 0, TextOf("ABCD ABCD ABCD", 40)),
       "does not fit its rect"},
      {"texts side by side that meet",
       Widget("A", 200, 60, 0, 0, TextOf("ABCDEFGH", 40)) + "," +
           Widget("B", 200, 60, 150, 0, TextOf("ABCDEFGH", 40)),
       "overlaps the text"},
      {"a box drawn over a text",
       Widget("A", 200, 60, 0, 0, TextOf("ABCD", 40)) + "," +
           Widget("Box", 100, 100, 40, 0, ImageOf()),
       "is covered by"},
      {"a text on its own box",
       Widget("Box", 300, 100, 0, 0, ImageOf()) + "," +
           Widget("A", 200, 60, 0, 0, TextOf("ABCD", 40)),
       ""},
      {"a text running off its box onto another",
       Widget("Under", 600, 300, 0, 0, ImageOf()) + "," +
           Widget("Chip", 100, 100, 80, 0, ImageOf()) + "," +
           Widget("A", 200, 60, 0, 0, TextOf("ABCDEFGH", 40)),
       "runs into the edge of"},
      {"a full-screen cover over a text",
       Widget("A", 200, 60, 0, 0, TextOf("ABCD", 40)) + "," + Full("Cover"), ""},
      {"a modal box over a text, under its cover",
       Widget("A", 200, 60, 0, 0, TextOf("ABCD", 40)) + "," +
           Full("Panel", Widget("Box", 400, 300, 0, 0, ImageOf())),
       ""},
      {"a banner over a text",
       Widget("A", 200, 60, 0, 0, TextOf("ABCD", 40)) + "," +
           Widget("Banner", 640, 50, 0, 0, ImageOf()),
       "is covered by"},
      {"a banner marked as an overlay",
       Widget("A", 200, 60, 0, 0, TextOf("ABCD", 40)) + "," +
           Widget("Banner", 640, 50, 0, 0, ImageOf()),
       "",
       {"Banner"}},
      {"a label filling a round button",
       Widget("Round", 120, 120, 0, 0, ImageOf(60),
              Widget("Label", 120, 120, 0, 0, TextOf("ABCDEF", 40))),
       "rounded edge"},
      {"a text placed off the screen's edge", Widget("A", 200, 60, 600, 0, TextOf("ABCD", 40)), ""},
  };
  HalfWidthFont font;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = skytest::MakeWorld();
    ASSERT_TRUE(skytest::LoadScene(
        *world,
        R"({"name": "Ui", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
            c.widgets + "]}]}"));
    sky::UiLayout layout;
    layout.Build(*world, {1280.0f, 720.0f});
    sky::LayoutCheckOptions options;
    options.overlays = c.overlays;
    const std::vector<std::string> problems = sky::CheckLayout(layout, font, options);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    if (c.fault.empty()) {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      // Exactly one message: a fault reported twice, or under a second rule, fails too. ASSERT
      // also stops before problems[0] is read from an empty list.
      ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "none" : problems.back());
      EXPECT_NE(problems[0].find(c.fault), std::string::npos) << problems[0];
      EXPECT_NE(problems[0].find("at 1280x720"), std::string::npos) << problems[0];
    }
  }
}

}  // namespace
