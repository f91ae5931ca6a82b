// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts every language is drawn with: each letter the game's languages
// write is in the font, and a glyph the font lacks comes from a fallback
// font, measured like any other, never a '?' or an empty box.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/font_metrics.h"
#include "device/fonts.h"
#include "platform/ui_layout.h"

namespace {

std::u32string Decode(const std::string& s) {
  std::vector<char32_t> cps;
  sky::DecodeUtf8(s, cps);
  return std::u32string(cps.begin(), cps.end());
}

class Fonts : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = sky::device::FindFontFile(std::string(SKYRAMP_TEST_DIR) + "/../assets");
    ASSERT_FALSE(path.empty()) << "no font (install fonts-dejavu-core)";
    ASSERT_TRUE(metrics.Open(path));
  }
  sky::device::FontMetrics metrics;
};

TEST_F(Fonts, EveryLetterOfTheGamesLanguagesIsInTheFont) {
  const struct {
    const char* language;
    std::string letters;
  } alphabets[] = {
      {"German", "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u1e9e"},
      {"French", "\u00c0\u00c2\u00c6\u00c7\u00c8\u00c9\u00ca\u00cb\u00ce\u00cf\u00d4\u0152\u00d9\u00db\u00dc\u0178"
                 "\u00e0\u00e2\u00e6\u00e7\u00e8\u00e9\u00ea\u00eb\u00ee\u00ef\u00f4\u0153\u00f9\u00fb\u00fc\u00ff"
                 "\u00ab\u00bb\u202f\u00a0"},
      {"Spanish", "\u00c1\u00c9\u00cd\u00d1\u00d3\u00da\u00dc\u00e1\u00e9\u00ed\u00f1\u00f3\u00fa\u00fc\u00a1\u00bf"},
      {"Portuguese", "\u00c0\u00c1\u00c2\u00c3\u00c7\u00c9\u00ca\u00cd\u00d3\u00d4\u00d5\u00da"
                     "\u00e0\u00e1\u00e2\u00e3\u00e7\u00e9\u00ea\u00ed\u00f3\u00f4\u00f5\u00fa"},
      {"Polish", "\u0104\u0106\u0118\u0141\u0143\u00d3\u015a\u0179\u017b\u0105\u0107\u0119\u0142\u0144\u00f3\u015b"
                 "\u017a\u017c\u201e\u201d"},
      {"Russian", "\u0410\u0411\u0412\u0413\u0414\u0415\u0401\u0416\u0417\u0418\u0419\u041a\u041b\u041c\u041d"
                  "\u041e\u041f\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428\u0429\u042a\u042b\u042c"
                  "\u042d\u042e\u042f\u0430\u0431\u0432\u0433\u0434\u0435\u0451\u0436\u0437\u0438\u0439\u043a"
                  "\u043b\u043c\u043d\u043e\u043f\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448\u0449"
                  "\u044a\u044b\u044c\u044d\u044e\u044f\u2116"},
      {"the game's own", "\u2605\u2026\u00b7\u2013\u2014"},
  };
  for (const auto& a : alphabets)
    for (char32_t cp : Decode(a.letters)) {
      EXPECT_EQ(metrics.Drawn(32, cp), cp) << a.language << ": U+" << std::hex << uint32_t(cp);
      EXPECT_GT(metrics.Advance(32, cp), 0) << a.language << ": U+" << std::hex << uint32_t(cp);
    }
}

TEST_F(Fonts, AGlyphTheFontLacksComesFromAFallbackFont) {
  // A Chinese letter: not in DejaVu; the fallback fonts of a Debian desktop have it.
  const char32_t cp = U'\u4e2d';
  ASSERT_EQ(metrics.Drawn(32, U'A'), U'A');
  const std::vector<std::string> fallbacks = sky::device::FallbackFontFiles();
  const bool droid = std::find(fallbacks.begin(), fallbacks.end(),
                               "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf") != fallbacks.end();
  if (!droid) GTEST_SKIP() << "fonts-droid-fallback is not installed";
  EXPECT_EQ(metrics.Drawn(32, cp), cp);
  EXPECT_NE(metrics.FontFor(32, 0, cp), metrics.Font(32));
  EXPECT_GT(metrics.Advance(32, cp), 0);
  sky::TextMetrics::Ink ink;
  EXPECT_TRUE(metrics.InkOf(32, cp, ink));
  // The outlined font of the fallback too, so an outlined text draws it alike.
  EXPECT_NE(metrics.FontFor(32, 3, cp), nullptr);
  EXPECT_NE(metrics.FontFor(32, 3, cp), metrics.Font(32, 3));
  // A code point no font has is drawn as '?', not as an empty box.
  EXPECT_EQ(metrics.Drawn(32, U'\U0010FFFD'), U'?');
}

}  // namespace
