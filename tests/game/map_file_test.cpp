// SPDX-License-Identifier: GPL-3.0-or-later
// The free roam map file's pieces: colours are read as colour texts, and a
// colour that is none refuses the file with a message naming the piece.
#include <string>

#include <gtest/gtest.h>

#include "game/freeroam/FreeRoamMap.h"
#include "tests/test_support.h"

namespace {

std::string MapWithColor(const std::string& color) {
  return R"({"pieces": [{"center": [0, 0, 0], "size": [4, 1, 4], "color": )" + color + "}]}";
}

TEST(MapFile, ReadsPieceColoursAsColourTextsAndRefusesOthers) {
  const struct {
    const char* json;
    bool ok;
    glm::vec4 color;
  } cases[] = {
      {R"("#8FD694")", true, glm::vec4(0x8F, 0xD6, 0x94, 255) / 255.0f},
      {R"("#F80")", true, glm::vec4(255, 136, 0, 255) / 255.0f},
      {R"("navy")", true, glm::vec4(0, 0, 128, 255) / 255.0f},
      {R"("#12")", false, {}},
      {R"("blue-ish")", false, {}},
      {R"("#8FD694 ")", false, {}},
      {"12", false, {}},
  };
  for (const auto& c : cases) {
    skyramp::MapDescription map;
    std::string error;
    const std::string path = skytest::WriteTempFile("map.json", MapWithColor(c.json));
    ASSERT_EQ(skyramp::LoadMapFile(path, "maps/test.json", map, error), c.ok) << c.json;
    if (!c.ok) {
      EXPECT_EQ(error, "maps/test.json: piece 0: 'color' must be a colour text such as \"#RRGGBB\"")
          << c.json;
      continue;
    }
    ASSERT_EQ(map.pieces.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(map.pieces[0].color[i], c.color[i]) << c.json;
  }
}

}  // namespace
