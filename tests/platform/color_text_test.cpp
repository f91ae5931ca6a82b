// SPDX-License-Identifier: GPL-3.0-or-later
// Colour texts: every form the game reads (files, the profile's paint, the
// paint field, colours in the code) and the one form it writes.
#include "platform/color_text.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

glm::vec4 Rgb(int r, int g, int b, int a = 255) {
  return glm::vec4(r, g, b, a) / 255.0f;
}

void ExpectColor(const std::optional<glm::vec4>& got, const std::optional<glm::vec4>& want,
                 const std::string& text) {
  ASSERT_EQ(got.has_value(), want.has_value()) << '"' << text << '"';
  if (!want) return;
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ((*got)[i], (*want)[i]) << '"' << text << "\" [" << i << "]";
}

TEST(ColorText, ReadsEveryHexFormAndNamesOnlyWhereNamesAreAllowed) {
  const std::optional<glm::vec4> no;
  const struct {
    const char* text;
    std::optional<glm::vec4> color;  // ParseColorText
    bool hex;                        // ParseHexColor reads it too (the same colour)
  } cases[] = {
      // what the game writes, and what its files and profiles hold
      {"#FF8000", Rgb(255, 128, 0), true},
      {"#ff8000", Rgb(255, 128, 0), true},
      {"#0000FF80", Rgb(0, 0, 255, 128), true},
      // the short forms, and the paint field's texts without "#"
      {"#F0a", Rgb(255, 0, 170), true},
      {"F80A", Rgb(255, 136, 0, 170), true},
      {"FF8000", Rgb(255, 128, 0), true},
      {"#FF80", Rgb(255, 255, 136, 0), true},
      {"#FF80001", Rgb(255, 255, 136), true},  // seven digits: the first three
      // colour names, any case, never after "#"
      {"Red", Rgb(255, 0, 0), false},
      {"grey", Rgb(128, 128, 128), false},
      {"DARKBLUE", Rgb(0, 0, 139), false},
      {"#red", no, false},
      // refused
      {"", no, false},
      {"#", no, false},
      {"##F80", no, false},
      {"#FF800", no, false},
      {"#FF800G", no, false},
      {"#FF8000FF0", no, false},
      {"#FF8000 ", no, false},
      {" #F80", no, false},
      {"reddish", no, false},
      {"0xFF8000", no, false},
  };
  for (const auto& c : cases) {
    ExpectColor(sky::ParseColorText(c.text), c.color, c.text);
    ExpectColor(sky::ParseHexColor(c.text), c.hex ? c.color : no, c.text);
  }
}

TEST(ColorText, WritesUpperCaseHexThatReadsBack) {
  EXPECT_EQ(sky::FormatHexColor({1.0f, 0.5f, 0.0f, 0.25f}), "#FF8000");
  EXPECT_EQ(sky::FormatHexColor({1.0f, 0.5f, 0.0f, 0.25f}, true), "#FF800040");
  EXPECT_EQ(sky::FormatHexColor({2.0f, -1.0f, std::nanf(""), 1.0f}), "#FF0000");
  for (bool alpha : {false, true}) {
    const glm::vec4 paint{0.2f, 0.4f, 0.6f, 0.8f};
    const auto back = sky::ParseColorText(sky::FormatHexColor(paint, alpha));
    ASSERT_TRUE(back.has_value());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((*back)[i], paint[i], 0.5f / 255);
    EXPECT_NEAR((*back)[3], alpha ? paint[3] : 1.0f, 0.5f / 255);
  }
}

TEST(ColorText, AColourSpeltWrongInTheCodeShowsMagentaAndIsLogged) {
  sky::Log::ClearRecent();
  const glm::vec4 c = sky::HexColor("#FF9F1");
  EXPECT_EQ(c, glm::vec4(1.0f, 0.0f, 1.0f, 1.0f));
  EXPECT_TRUE(sky::Log::Contains("\"#FF9F1\""));
  EXPECT_EQ(sky::HexColor("#FF9F1C"), Rgb(255, 159, 28));
}

}  // namespace
