// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the data folder in every layout the game is installed or run in,
// on a small tree of folders: which one wins, and what a player is told when
// none holds the data.
#include "platform/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// A folder holding the data (a build list), or just an empty folder.
std::string MakeDir(const fs::path& dir, bool withData) {
  fs::create_directories(dir);
  if (withData) std::ofstream(dir / "build.json") << "{}";
  return dir.lexically_normal().string();
}

bool Looked(const sky::DataDirResult& r, const std::string& text) {
  for (const std::string& place : r.looked)
    if (place.find(text) != std::string::npos) return true;
  return false;
}

TEST(DataDir, InstalledLayoutsNextToTheProgram) {
  const fs::path root = skytest::TempDir();
  struct Case {
    const char* exe;     // under root
    const char* data;    // under root
    const char* configured;
  };
  const Case cases[] = {
      {"usr/bin/skyramp", "usr/share/skyramp", "../share/skyramp"},
      {"usr/games/skyramp", "usr/share/games/skyramp", "../share/games/skyramp"},
      // A build configured for one layout still finds the other one.
      {"opt/bin/skyramp", "opt/share/games/skyramp", "../share/skyramp"},
      {"srv/games/skyramp", "srv/share/skyramp", "../share/games/skyramp"},
      {"relocated/x/skyramp", "relocated/data", "../data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    const std::string data = MakeDir(root / c.data, true);
    sky::DataDirSearch s;
    s.executable = (root / c.exe).string();
    s.installedRelative = sky::InstalledDataRelative(c.configured);
    const sky::DataDirResult r = sky::FindDataDir(s);
    EXPECT_EQ(r.dir, data);
    EXPECT_TRUE(r.error.empty()) << r.error;
  }
}

TEST(DataDir, SourceTreeOnlyForARunFromTheBuildFolder) {
  const fs::path root = skytest::TempDir();
  const std::string build = MakeDir(root / "src/build", false);
  const std::string assets = MakeDir(root / "src/assets", true);
  MakeDir(root / "copied", false);
  sky::DataDirSearch s;
  s.installedRelative = sky::InstalledDataRelative("../share/skyramp");
  s.buildDir = build;
  s.sourceDataDir = assets;

  s.executable = build + "/skyramp";
  EXPECT_EQ(sky::FindDataDir(s).dir, assets);

  // The same program copied away from its build folder no longer reads the
  // source tree: it says where it looked instead.
  s.executable = (root / "copied/skyramp").string();
  const sky::DataDirResult r = sky::FindDataDir(s);
  EXPECT_TRUE(r.dir.empty());
  EXPECT_NE(r.error.find("cannot find the game data"), std::string::npos) << r.error;
  EXPECT_TRUE(Looked(r, (root / "share/skyramp").string() + " (next to the program)"));
  EXPECT_TRUE(Looked(r, (root / "share/games/skyramp").string()));
  EXPECT_FALSE(Looked(r, assets));

  // Installed data next to a program in the build folder comes first.
  const std::string installed = MakeDir(root / "src/share/skyramp", true);
  s.executable = build + "/skyramp";
  EXPECT_EQ(sky::FindDataDir(s).dir, installed);
}

TEST(DataDir, ExplicitFolderWinsAndIsNeverReplaced) {
  const fs::path root = skytest::TempDir();
  const std::string installed = MakeDir(root / "share/skyramp", true);
  const std::string flagDir = MakeDir(root / "mine", true);
  const std::string envDir = MakeDir(root / "env", true);
  const std::string empty = MakeDir(root / "empty", false);
  sky::DataDirSearch s;
  s.executable = (root / "bin/skyramp").string();
  s.installedRelative = sky::InstalledDataRelative("../share/skyramp");

  s.env = envDir;
  EXPECT_EQ(sky::FindDataDir(s).dir, envDir);
  s.flag = flagDir;
  EXPECT_EQ(sky::FindDataDir(s).dir, flagDir);

  // A folder without the data is an error that names where it came from,
  // even though the installed data would have been found.
  s.flag = empty;
  sky::DataDirResult r = sky::FindDataDir(s);
  EXPECT_TRUE(r.dir.empty());
  EXPECT_EQ(r.error, "--data names " + empty + ", which holds no game data (no build.json there)");
  s.flag.reset();
  s.env = (root / "missing").string();
  r = sky::FindDataDir(s);
  EXPECT_TRUE(r.dir.empty());
  EXPECT_NE(r.error.find("SKYRAMP_DATA names"), std::string::npos) << r.error;
  EXPECT_EQ(r.looked.size(), 1u);
}

TEST(DataDir, UnknownProgramPath) {
  sky::DataDirSearch s;
  s.installedRelative = sky::InstalledDataRelative("../share/skyramp");
  const sky::DataDirResult r = sky::FindDataDir(s);
  EXPECT_TRUE(r.dir.empty());
  EXPECT_NE(r.error.find("the program's own path is unknown"), std::string::npos) << r.error;
  // This test program knows its own path.
  EXPECT_TRUE(fs::path(sky::ExecutablePath("")).is_absolute());
}

}  // namespace
