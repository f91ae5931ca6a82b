// SPDX-License-Identifier: GPL-3.0-or-later
// The track commands and the tracks folder through the built binary: GT1
// exported and imported into another install, bad files refused with exit 1
// and nothing added, the command line's refused forms, and the game at start
// keeping a good track and skipping a bad one unchanged.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/tracks/TrackFile.h"
#include "platform/command_line.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of the test's own holding one install's data (XDG_DATA_HOME).
fs::path Install(const std::string& name) {
  // The test info exists only while a test is running, so Install must be called from a test body.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  // The process id, the test's name and the given name together make the path, so two installs in
  // one test, or tests in separate processes, do not share data.
  const fs::path dir = fs::path(testing::TempDir()) / ("skyramp-tc-" + std::to_string(getpid())) /
                       info->name() / name;
  // Clears what an earlier process with the same id may have left, so each install starts empty.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs the binary inside the install's own folder, so relative file names in args are read and
// written there. The paths and args reach the shell unquoted.
Ran Skyramp(const fs::path& home, const std::string& args) {
  const std::string base = (home / "run").string();
  // SKYRAMP_BINARY is joined to the literals beside it, so it must itself be a string literal.
  // Each call overwrites run.out and run.err, so results are read before the next one.
  const std::string cmd = "cd " + home.string() + " && env XDG_DATA_HOME=" + home.string() +
                          " " SKYRAMP_BINARY " " + args + " >" + base + ".out 2>" + base +
                          ".err </dev/null";
  Ran r;
  const int status = std::system(cmd.c_str());
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = Slurp(base + ".out");
  r.err = Slurp(base + ".err");
  return r;
}

std::vector<fs::path> TracksIn(const fs::path& home) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error code, a missing folder gives an end iterator instead of an exception, so an
  // install that never kept a track yields an empty list. The order of the entries is unspecified.
  for (const auto& e : fs::directory_iterator(home / "skyramp" / "tracks", ec))
    out.push_back(e.path());
  return out;
}

TEST(TrackCommands, GT1ExportedFromOneInstallImportsIntoAnother) {
  const fs::path a = Install("a"), b = Install("b");
  const Ran exported = Skyramp(a, "--export-track gt1 sunrise.json");
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_NE(exported.out.find("wrote gt1 (Sunrise Causeway) to sunrise.json"), std::string::npos)
      << exported.out;
  // The exported file is the only thing the two installs share.
  fs::copy_file(a / "sunrise.json", b / "sunrise.json");

  const Ran imported = Skyramp(b, "--import-track sunrise.json");
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  const std::vector<fs::path> kept = TracksIn(b);
  // An assertion, not an expectation, because kept[0] is read below.
  ASSERT_EQ(kept.size(), 1u);
  const skyramp::TrackFileRead back = skyramp::ReadTrackFile(kept[0]);
  ASSERT_TRUE(back.file) << back.error;
  EXPECT_EQ(back.file->name, "Sunrise Causeway");
  // The import must keep the file byte for byte, not merely the same track.
  EXPECT_EQ(Slurp(kept[0]), Slurp(b / "sunrise.json"));

  // Imported again: the same track, not a second one.
  EXPECT_EQ(Skyramp(b, "--import-track sunrise.json").exitCode, 0);
  EXPECT_EQ(TracksIn(b).size(), 1u);
  // Another track under the same id (edited elsewhere) is added beside it, under a new id.
  std::string edited = Slurp(b / "sunrise.json");
  // 26 is the length of the text searched for, quotes included. If the export spaced its JSON
  // differently, find would return npos and replace would throw.
  edited.replace(edited.find("\"name\": \"Sunrise Causeway\""), 26, "\"name\": \"Sunrise Remix\"");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // game reads it.
  std::ofstream(b / "remix.json") << edited;
  const Ran remix = Skyramp(b, "--import-track remix.json");
  EXPECT_EQ(remix.exitCode, 0) << remix.err;
  EXPECT_NE(remix.out.find("under a new id"), std::string::npos) << remix.out;
  EXPECT_EQ(TracksIn(b).size(), 2u);
  // The first track's file must be untouched by the import of the edited one.
  EXPECT_EQ(Slurp(kept[0]), Slurp(b / "sunrise.json"));
  // Exported by its id from the second install, it is the same file.
  const Ran again = Skyramp(b, "--export-track " + back.file->id + " again.json");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // Compares the whole round trip: export, copy, import and export by id must give the same bytes.
  EXPECT_EQ(Slurp(b / "again.json"), Slurp(b / "sunrise.json"));
}

TEST(TrackCommands, ABadFileIsRefusedWithExit1AndItsMessageAndNothingIsAdded) {
  const fs::path home = Install("home");
  // A sound closing piece for the track cases, so that the piece placed before it is what gets
  // refused.
  const std::string finish = R"({"type": "straight", "length": 40, "finish": 0.8})";
  auto file = [&](const std::string& pieces) {
    return R"({"format": 1, "id": "U00000000000000AB", "name": "Mine", "track": {"pieces": [)" +
           pieces + "]}}";
  };
  std::string many;
  // 2001 pieces here and the finish make 2002, over the limit of 2000. Each ends in a comma
  // because the finish follows.
  for (int i = 0; i < 2001; ++i) many += R"({"type": "straight", "length": 4},)";
  // Each file is paired with part of the message it must cause. The full turn of 360 degrees comes
  // back to where it began, at the end of the straight, and so meets piece 0. The last file is
  // 1048576 + 10 = 1048586 bytes of spaces, and the refusal must be for its size rather than its
  // content.
  const std::pair<std::string, std::string> cases[] = {
      {"nope {", "not a JSON file"},
      {R"({"format": 9, "id": "U00000000000000AB"})",
       "made by a newer version of Skyramp (track format 9"},
      {file(R"({"type": "corkscrew", "length": 9},)" + finish), "unknown piece type \"corkscrew\""},
      {file(R"({"type": "straight", "length": 5000},)" + finish),
       "field 'length': must be more than 0 and at most 1000"},
      {file(
           R"({"type": "straight", "length": 50}, {"type": "turn_left", "radius": 25, "angle": 360},)" +
           finish),
       "the road runs into piece 0"},
      {file(many + finish), "more than 2000 pieces"},
      {std::string((1 << 20) + 10, ' '), "too large (1048586 bytes; a track file is at most 1 MB)"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(expected);
    std::ofstream(home / "bad.json", std::ios::binary | std::ios::trunc) << text;
    const Ran r = Skyramp(home, "--import-track bad.json");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("skyramp: --import-track: bad.json: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    // Checked after every case, so a track added by one bad file is caught at that file.
    EXPECT_TRUE(TracksIn(home).empty());
  }
  const Ran missing = Skyramp(home, "--import-track nowhere.json");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nowhere.json: cannot be read"), std::string::npos) << missing.err;
  const Ran noLevel = Skyramp(home, "--export-track GT16 x.json");
  EXPECT_EQ(noLevel.exitCode, 1);
  EXPECT_NE(noLevel.err.find("no level 'GT16'"), std::string::npos) << noLevel.err;
  // An export refused for its level must not leave an output file behind.
  EXPECT_FALSE(fs::exists(home / "x.json"));
}

// Parses in this process without running the binary, so the paths named need not exist.
TEST(TrackCommands, TheCommandLineTakesThemAloneOrWithTheProfile) {
  std::string error;
  auto cl = sky::ParseCommandLine(
      {"--profile", "/p/profile.db", "--export-track", "GT1", "out.json"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->exportLevel, "GT1");
  EXPECT_EQ(cl->exportFile, "out.json");
  cl = sky::ParseCommandLine({"--import-track=in.json"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->importTrack, "in.json");
  // --export-track takes two values. In the second case --headless stands where the file belongs
  // and is not taken as one, so the message is the same as for a missing file.
  const std::pair<std::vector<std::string_view>, const char*> refused[] = {
      {{"--export-track", "GT1"},
       "--export-track needs a level (GT1 ... IMP15, or one of your track ids) and a file"},
      {{"--export-track", "GT1", "--headless"}, "--export-track needs a level"},
      {{"--import-track"}, "--import-track needs a track file"},
      {{"--export-track", "GT1", "a.json", "--import-track", "b.json"}, "cannot be used together"},
      {{"--import-track", "b.json", "--fresh"},
       "--import-track adds to your tracks; it cannot be used with --fresh"},
      {{"--import-track", "b.json", "--script", "s.skr"},
       "--script cannot be used with --import-track"},
  };
  for (const auto& [args, message] : refused) {
    EXPECT_FALSE(sky::ParseCommandLine(args, error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

// What the game reads at start: the good track is kept across restarts, the
// bad file is named in a notice and left exactly as it was.
TEST(TrackCommands, AtStartAGoodTrackIsKeptAndABadFileIsSkippedUnchanged) {
  const fs::path home = Install("home");
  // Export and import let the game itself make the tracks folder and a track it accepts; the
  // broken files below are written straight into that folder.
  ASSERT_EQ(Skyramp(home, "--export-track IMP2 tightrope.json").exitCode, 0);
  ASSERT_EQ(Skyramp(home, "--import-track tightrope.json").exitCode, 0);
  const fs::path tracks = home / "skyramp" / "tracks";
  const fs::path bad = tracks / "UBBBBBBBBBBBBBBBB.json";
  // Well-formed JSON with a number as its name, so it must be refused for that field and not as
  // unreadable.
  std::ofstream(bad) << R"({"format": 1, "id": "UBBBBBBBBBBBBBBBB", "name": 7, "track": {}})";
  // The time is kept as well as the text, since rewriting the same bytes would show only in the
  // time.
  const auto badTime = fs::last_write_time(bad);
  // More broken files: a few notices and a count, not one each.
  for (int i = 1; i <= 4; ++i) std::ofstream(tracks / ("x" + std::to_string(i) + ".json")) << "{";
  // Five files are broken. Three get a notice of their own, each dismissed with confirm before the
  // next is expected, and the other 5 - 3 = 2 are only counted. The log still names a counted one,
  // x4.json.
  std::ofstream(home / "start.skr")
      << "frames 2\n"
         "expect log \"tracks: " +
             tracks.string() + " (1 track)\"\n" +
             "expect notice \"UBBBBBBBBBBBBBBBB.json: field 'name': expected a text\"\n"
             "press-key confirm\nframes 2\n"
             "expect notice \"x1.json: not a JSON file\"\n"
             "press-key confirm\nframes 2\n"
             "expect notice \"x2.json: not a JSON file\"\n"
             "press-key confirm\nframes 2\n"
             "expect notice \"2 more track files were skipped\"\n"
             "expect log \"tracks: skipped " +
             (tracks / "x4.json").string() + "\"\n";
  // The second start must find the same files and give the same notices, which shows that the
  // first one neither repaired nor removed anything.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const Ran r = Skyramp(home, "--headless --script start.skr");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // One imported track, the file with the wrong name field and x1 to x4 make six.
    EXPECT_EQ(TracksIn(home).size(), 6u);
    EXPECT_EQ(Slurp(bad), R"({"format": 1, "id": "UBBBBBBBBBBBBBBBB", "name": 7, "track": {}})");
    EXPECT_EQ(fs::last_write_time(bad), badTime);
  }
}

}  // namespace
