// SPDX-License-Identifier: GPL-3.0-or-later
// A screen that cannot be opened never traps the player: through the real
// scenes, on an assets folder where one scene file is missing or broken, the
// overlay the button put up goes, the player stays where they were with a
// short notice, and the log names the file and the reason.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "tests/game/menu_helpers.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using menutest::Press;
using menutest::Shown;

constexpr const char* kBrokenJson = "{\n  \"objects\": [\n    {,}\n  ]\n}\n";
constexpr const char* kUnbuildable =
    R"({"name": "X", "objects": [{"name": "a", "components": [{"type": "NoSuchThing"}]}]})";

// The real assets, linked into a temp folder, with one scene file replaced
// (`contents` empty: the file is missing).
std::string AssetsWith(const std::string& sceneFile, const std::string& contents) {
  const auto real = fs::path(skytest::MakeWorld()->assets().dir());
  const fs::path dir = fs::path(skytest::TempDir()) / "assets";
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  for (const auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "scenes") fs::create_symlink(e.path(), dir / e.path().filename());
  for (const auto& e : fs::directory_iterator(real / "scenes"))
    if (e.path().filename() != sceneFile)
      fs::create_symlink(e.path(), dir / "scenes" / e.path().filename());
  if (!contents.empty()) std::ofstream(dir / "scenes" / sceneFile) << contents;
  return dir.string();
}

std::unique_ptr<sky::World> WorldOn(const std::string& assets) {
  skytest::RegisterAll();
  sky::WorldOptions options;
  options.seed = 1;
  options.assetDir = assets;
  auto world = std::make_unique<sky::World>(std::move(options));
  EXPECT_TRUE(world->scenes().LoadBuildList());
  return world;
}

struct Case {
  const char* what;
  const char* file;      // the scene file that cannot be used
  const char* contents;  // "" when it is missing
  const char* reason;    // in the log line
};

TEST(UnopenableScene, FreeRoamWithAMissingOrBrokenFileLeavesThePlayerOnModeSelection) {
  const Case cases[] = {
      {"missing", "free_mode.json", "", "free_mode.json: cannot open the file"},
      {"not JSON", "free_mode.json", kBrokenJson, "free_mode.json:3:"},
      {"does not build", "free_mode.json", kUnbuildable, "unknown component type 'NoSuchThing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = WorldOn(AssetsWith(c.file, c.contents));
    ASSERT_TRUE(w->scenes().LoadNow("ModeSelection"));
    skytest::RunFor(*w, 0.6);
    sky::Log::ClearRecent();
    Press(*w, "FreeRoam");
    skytest::RunFor(*w, 0.1);
    EXPECT_EQ(w->scenes().activeName(), "ModeSelection");
    EXPECT_FALSE(Shown(*w, "Canvas/Loading")) << "the loading overlay stayed up";
    EXPECT_TRUE(w->notices().Contains(sky::Scenes::kCannotOpen));
    EXPECT_TRUE(sky::Log::Contains("scene 'FreeMode' could not be opened: "));
    EXPECT_TRUE(sky::Log::Contains(c.file));
    EXPECT_TRUE(sky::Log::Contains(c.reason)) << "the log does not say why";
    // The screen still works: Back goes to the main menu.
    Press(*w, "Back");
    skytest::RunFor(*w, 0.1);
    EXPECT_EQ(w->scenes().activeName(), "Main");
  }
}

TEST(UnopenableScene, ALevelOrTheMainMenuThatCannotBeOpenedKeepsTheScreenThePlayerWasOn) {
  // A level from its grid: back on the grid, which still takes a click.
  {
    auto w = WorldOn(AssetsWith("levels_gt.json", kBrokenJson));
    ASSERT_TRUE(w->scenes().LoadNow("LevelSelction"));
    skytest::RunFor(*w, 0.6);
    Press(*w, "Level1");
    EXPECT_TRUE(Shown(*w, "Canvas/Loading"));
    skytest::RunFor(*w, 1.0);
    EXPECT_EQ(w->scenes().activeName(), "LevelSelction");
    EXPECT_FALSE(Shown(*w, "Canvas/Loading"));
    EXPECT_TRUE(w->notices().Contains(sky::Scenes::kCannotOpen));
    Press(*w, "Level1");  // and again: the same answer, not a trap
    skytest::RunFor(*w, 1.0);
    EXPECT_FALSE(Shown(*w, "Canvas/Loading"));
    EXPECT_EQ(w->scenes().failedLoads(), 2);
  }
  // "Home" on the pause panel with no main menu to go to: the pause panel
  // stays, and the game stays stopped under it.
  auto w = WorldOn(AssetsWith("main.json", ""));
  ASSERT_TRUE(w->scenes().LoadNow("LevelsScene"));
  skytest::RunFor(*w, 4.0);
  Press(*w, "Paus");
  skytest::RunFor(*w, 3.5);
  ASSERT_TRUE(Shown(*w, "PausePanel"));
  Press(*w, "Home");
  skytest::RunFor(*w, 0.5);
  EXPECT_EQ(w->scenes().activeName(), "LevelsScene");
  EXPECT_TRUE(Shown(*w, "PausePanel"));
  EXPECT_EQ(w->time().timeScale, 0.0f);
  EXPECT_TRUE(w->notices().Contains(sky::Scenes::kCannotOpen));
  Press(*w, "Resume");
  skytest::RunFor(*w, 0.1);
  EXPECT_EQ(w->time().timeScale, 1.0f);
}

}  // namespace
