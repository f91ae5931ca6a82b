// SPDX-License-Identifier: GPL-3.0-or-later
// Player track files: the format round-trips every built-in level, bad files
// are refused with the file and the fault, the content hash follows the road,
// and the tracks folder keeps good files and never touches bad ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackFile.h"
#include "game/tracks/TrackGeometry.h"
#include "platform/assets.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using skyramp::MyTracks;
using skyramp::TrackFile;

// Binary mode keeps line endings as they are, so two reads compare the exact bytes on disk. A file
// that cannot be opened comes back as an empty string, not as an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value. If loading
// fails the test is marked as failed but carries on with whatever the description holds.
skyramp::TrackDescription BuiltIn(const std::string& asset) {
  skyramp::TrackDescription d;
  std::string error;
  const std::string path = std::string(SKYRAMP_ASSET_DIR) + "/" + asset;
  EXPECT_TRUE(skyramp::LoadTrackFile(path, asset, d, error)) << error;
  return d;
}

// A small good file around `pieces`, with `header` fields added.
std::string FileWith(const std::string& pieces, const std::string& header = "") {
  // The header text is spliced in just before "track", so each field in it must end with a comma.
  // The pieces text is put between the brackets as it stands and must not end with one.
  return R"({"format": 1, "id": "U00000000000000AB", "name": "Mine", )" + header +
         R"("track": {"pieces": [)" + pieces + "]}}";
}
// Has no trailing comma, so it goes last in a piece list, after pieces that each bring their own.
const std::string kFinish = R"({"type": "straight", "length": 40, "finish": 0.8})";

TEST(TrackFile, EveryBuiltInLevelRoundTripsThroughTheFormat) {
  for (const char* set : {"GT", "IMP"})
    for (int n = 1; n <= 15; ++n) {
      const std::string level = set + std::to_string(n);
      SCOPED_TRACE(level);
      const std::optional<std::string> asset = skyramp::BuiltInTrackAsset(level);
      ASSERT_TRUE(asset);
      MyTracks folder(skytest::TempDir());
      TrackFile f = folder.CopyOf(BuiltIn(*asset), "Copy of " + level);
      // Has no exact binary form, so the number written must carry enough digits to read back as
      // the very same float.
      f.verifiedTime = 21.37f;
      const std::string text = skyramp::TrackFileText(f);
      const skyramp::TrackFileRead back = skyramp::ParseTrackFile(text, "x.json");
      ASSERT_TRUE(back.file) << back.error;
      // Writing the parsed file again must give identical text, which catches any field that
      // reading changes or drops.
      EXPECT_EQ(skyramp::TrackFileText(*back.file), text);
      // Compares with a fresh load of the asset, not with f. A field lost in CopyOf or on writing
      // would be missing from both texts above and go unnoticed there.
      EXPECT_EQ(skyramp::ContentHash(back.file->track), skyramp::ContentHash(BuiltIn(*asset)));
      EXPECT_EQ(back.file->verifiedTime, 21.37f);
      EXPECT_EQ(back.file->track.pieces.size(), BuiltIn(*asset).pieces.size());
    }
}

TEST(TrackFile, EveryListedBadFileIsRefusedNamingTheFileAndTheFault) {
  std::string tooMany;
  // 2001 pieces, and kFinish makes 2002, over the limit of 2000. The comma after each lets kFinish
  // close the list.
  for (int i = 0; i < 2001; ++i) tooMany += R"({"type": "straight", "length": 4},)";
  // A full circle of radius 30 returns to the point where it began, which is the end of the 50 m
  // straight. So piece 1 is the one reported, as running into piece 0.
  const std::string crossing =
      R"({"type": "straight", "length": 50}, {"type": "turn_right", "radius": 30, "angle": 360},)" +
      kFinish;
  // The expected text is searched for inside the message, so an entry may give just the part that
  // matters.
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  // Most entries carry one fault inside an otherwise good file. The bytes C0 AF are an overlong
  // UTF-8 form of "/", which a strict decoder refuses. The last entry's author field is far over
  // 40 characters too, so getting the size message shows that size is checked before the fields.
  // Its expected text stops at "1048" because the exact total depends on the text around the
  // 1048576 letters.
  const std::vector<Case> cases = {
      {"not JSON", "{\"format\": 1, \"id\": ", "mine.json: not a JSON file (at 1:"},
      {"not a track file", R"({"pieces": []})", "mine.json: not a Skyramp track file"},
      {"a newer format", R"({"format": 2, "id": "U00000000000000AB", "name": "Mine", "track": {}})",
       "mine.json: made by a newer version of Skyramp (track format 2; this game reads format 1)"},
      {"an unknown piece", FileWith(R"({"type": "corkscrew", "length": 10},)" + kFinish),
       "mine.json: track: piece 0, field 'type': unknown piece type \"corkscrew\""},
      {"a value out of range",
       FileWith(R"({"type": "straight", "length": 10, "width": 500},)" + kFinish),
       "mine.json: track: piece 0 (straight), field 'width': must be at least 2 and at most 60, "
       "got 500"},
      {"a start far away",
       R"({"format": 1, "id": "U00000000000000AB", "name": "M", "track": {"start": [0, 1e6, 0], "pieces": [)" +
           kFinish + "]}}",
       "mine.json: track: field 'start': must be at least -4000 and at most 4000"},
      {"a bad verified time", FileWith(kFinish, R"("verifiedTime": -3, )"),
       "field 'verifiedTime': must be more than 0"},
      {"a verified time with no finish",
       FileWith(R"({"type": "straight", "length": 40})", R"("verifiedTime": 20, )"),
       "field 'verifiedTime': the track has no finish"},
      {"a bad id",
       R"({"format": 1, "id": "../../profile", "name": "M", "track": {"pieces": [)" + kFinish +
           "]}}",
       "mine.json: field 'id': expected \"U\" and 16 hex digits"},
      {"a long name", FileWith(kFinish, R"("author": ")" + std::string(41, 'a') + R"(", )"),
       "field 'author': the text is longer than 40 characters"},
      {"a control character in the name",
       R"({"format": 1, "id": "U00000000000000AB", "name": "a\u001bb", "track": {"pieces": [)" +
           kFinish + "]}}",
       "field 'name': the text holds a control character"},
      {"bad UTF-8 in the name",
       "{\"format\": 1, \"id\": \"U00000000000000AB\", \"name\": \"\xC0\xAF\", \"track\": {}}",
       "mine.json: not a JSON file"},
      {"an obstacle named like a level object",
       FileWith(
           R"({"type": "straight", "length": 40, "finish": 0.8, "obstacles": [{"name": "SpawnPoint"}]})"),
       "field 'obstacles': the name \"SpawnPoint\" is not one of Hurdle<N>"},
      {"a track that crosses itself", FileWith(crossing),
       "mine.json: track: piece 1 (turn_right), field 'type': the road runs into piece 0"},
      {"too many pieces", FileWith(tooMany + kFinish),
       "mine.json: track: field 'pieces': more than 2000 pieces"},
      {"too large", FileWith(kFinish, R"("author": ")" + std::string(1 << 20, 'a') + R"(", )"),
       "mine.json: too large (1048"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const skyramp::TrackFileRead r = skyramp::ParseTrackFile(c.text, "mine.json");
    EXPECT_FALSE(r.file);
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    // A message must stay short even when the input is huge, as with the author field of a million
    // letters, so it can't quote the offending text whole.
    EXPECT_LT(r.error.size(), 400u) << r.error;
  }
  // The good file these are made from, with no finish yet (being built) or with one.
  EXPECT_TRUE(skyramp::ParseTrackFile(FileWith(kFinish), "mine.json").file);
  EXPECT_TRUE(
      skyramp::ParseTrackFile(FileWith(R"({"type": "straight", "length": 40})"), "mine.json").file);
  // A file too large is refused before it is read.
  const std::string big = skytest::WriteTempFile("big.json", std::string((1 << 20) + 1, ' '));
  // 1 << 20 is 1048576, and one space more gives the 1048577 in the message. A file of nothing but
  // spaces is not JSON either, so the size message shows that size is looked at first.
  EXPECT_NE(skyramp::ReadTrackFile(big).error.find("big.json: too large (1048577 bytes"),
            std::string::npos);
}

// The result is the index of the piece that runs into an earlier one, or nothing when the road
// stays clear of itself. An empty track counts as clear.
TEST(TrackFile, FirstCrossingPieceFindsWhereTheRoadRunsIntoItself) {
  auto track = [](std::vector<skyramp::TrackPiece> pieces) {
    skyramp::TrackDescription d;
    d.pieces = std::move(pieces);
    return d;
  };
  skyramp::TrackPiece straight, loop, left;
  straight.length = 50.0f;
  loop.type = skyramp::PieceType::TurnRight;
  loop.radius = 30.0f;
  loop.angle = 300.0f;
  // The length of a turn is its arc, radius times angle in radians: 30 × 5.236 is about 157 m for
  // the loop, and 30 × 1.571 about 47 m for the left turn. It has to be worked out again whenever
  // the angle changes, as it is for `left`.
  loop.length = loop.radius * glm::radians(loop.angle);
  left = loop;
  left.type = skyramp::PieceType::TurnLeft;
  left.angle = 90.0f;
  left.length = left.radius * glm::radians(left.angle);
  // After 300 degrees to the right the road is 15 m beside the first straight and heads back
  // towards it. The closing straight cuts across after about 17 m, so the answer is piece 2 and
  // not the loop.
  EXPECT_EQ(skyramp::FirstCrossingPiece(track({straight, loop, straight})), 2u);
  // Two left turns of 90 degrees make a U. The last straight runs back parallel to the first, 110
  // m away, so nothing meets.
  EXPECT_EQ(skyramp::FirstCrossingPiece(track({straight, left, straight, left, straight})),
            std::nullopt);
  EXPECT_EQ(skyramp::FirstCrossingPiece(track({})), std::nullopt);
  // The built-in overpasses keep their clearance.
  EXPECT_EQ(skyramp::FirstCrossingPiece(BuiltIn("tracks/gt06.json")), std::nullopt);
}

TEST(TrackFile, TheContentHashFollowsTheRoadNotTheName) {
  const skyramp::TrackDescription base = BuiltIn("tracks/gt01.json");
  const std::string h = skyramp::ContentHash(base);
  EXPECT_EQ(h.size(), 16u);
  skyramp::TrackDescription renamed = base;
  renamed.name = "Another name";
  EXPECT_EQ(skyramp::ContentHash(renamed), h);
  // Each edit changes one thing that matters to a run. Lambdas without captures convert to plain
  // function pointers, which lets them share one table. The results are only hashed, so they need
  // not be tracks that would build.
  const std::vector<std::pair<const char*, void (*)(skyramp::TrackDescription&)>> edits = {
      {"a longer piece", [](skyramp::TrackDescription& d) { d.pieces[0].length += 0.5f; }},
      {"a coin more",
       [](skyramp::TrackDescription& d) {
         d.pieces[0].coins.push_back({1, 0.5f, 0.5f, 0.0f});
       }},
      {"the finish moved",
       [](skyramp::TrackDescription& d) {
         // Moves the finish to the other half of its piece, 0.1 from above 0.5 and 0.9 otherwise,
         // so the value changes wherever the level had put it.
         for (auto& p : d.pieces)
           if (p.finish) *p.finish = *p.finish > 0.5f ? 0.1f : 0.9f;
       }},
      {"a piece added", [](skyramp::TrackDescription& d) { d.pieces.push_back(d.pieces.back()); }},
      {"the start moved", [](skyramp::TrackDescription& d) { d.start.y += 1.0f; }},
  };
  for (const auto& [what, edit] : edits) {
    // Starts from the base every time. Edits that piled up would let one that the hash misses hide
    // behind an earlier one.
    skyramp::TrackDescription d = base;
    edit(d);
    EXPECT_NE(skyramp::ContentHash(d), h) << what;
  }
}

// Ids run from 1 to 15 with no leading zero, in either case, while the asset name is in lower case
// with two digits. "GT01" is refused although gt01.json exists, so a level has one number form
// only, and path-like text finds nothing.
TEST(TrackFile, BuiltInLevelIdsMapToTheirTrackAssets) {
  EXPECT_EQ(skyramp::BuiltInTrackAsset("GT1"), "tracks/gt01.json");
  EXPECT_EQ(skyramp::BuiltInTrackAsset("imp15"), "tracks/imp15.json");
  for (const char* bad : {"GT0", "GT16", "GT01", "IMP", "GT1x", "../tracks/gt01", ""})
    EXPECT_EQ(skyramp::BuiltInTrackAsset(bad), std::nullopt) << bad;
}

TEST(MyTracksFolder, KeepsTracksAcrossARestartAndSkipsBadFilesUntouched) {
  const fs::path dir = fs::path(skytest::TempDir()) / "tracks";
  std::string id;
  {
    // The inner scope ends this MyTracks before the folder is read again, so what the second one
    // finds can only have come from disk.
    MyTracks folder(dir);
    TrackFile t = folder.NewTrack("First track");
    // A verified time needs a finish on the track; the format refuses one without the other.
    t.track.pieces.back().finish = 0.9f;
    t.verifiedTime = 12.5f;
    id = t.id;
    std::string error;
    ASSERT_TRUE(folder.Save(t, &error)) << error;
  }
  // Beside it: a damaged file, a file of another track's id, and a half-written temporary.
  std::ofstream(dir / "UAAAAAAAAAAAAAAAA.json") << "{\"format\": 1, \"id\": ";
  // The bytes and the write time are noted before the folder is loaded, to show afterwards that
  // the load neither repaired nor rewrote the damaged file.
  const std::string damaged = ReadAll(dir / "UAAAAAAAAAAAAAAAA.json");
  const auto damagedTime = fs::last_write_time(dir / "UAAAAAAAAAAAAAAAA.json");
  // The content is perfectly good, but the file name is not the id inside it. Accepting it would
  // list the same id twice.
  fs::copy_file(dir / (id + ".json"), dir / "copy.json");
  std::ofstream(dir / (id + ".json.tmp-1")) << "{";

  MyTracks again(dir);  // as at the next start
  std::vector<std::string> skipped;
  const std::vector<TrackFile> tracks = again.Load(&skipped);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].id, id);
  EXPECT_EQ(tracks[0].name, "First track");
  EXPECT_EQ(tracks[0].verifiedTime, 12.5f);
  EXPECT_EQ(tracks[0].gameVersion, skyramp::GameVersion());
  // Three stray files but two reports: the half-written temporary is passed over without a word.
  // The checks below also rely on the damaged file being reported before copy.json.
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_NE(skipped[0].find("UAAAAAAAAAAAAAAAA.json: not a JSON file"), std::string::npos)
      << skipped[0];
  EXPECT_NE(skipped[1].find("copy.json: its id " + id + " is not its file name"), std::string::npos)
      << skipped[1];
  EXPECT_EQ(ReadAll(dir / "UAAAAAAAAAAAAAAAA.json"), damaged);
  EXPECT_EQ(fs::last_write_time(dir / "UAAAAAAAAAAAAAAAA.json"), damagedTime);
  EXPECT_TRUE(fs::exists(dir / "copy.json"));

  ASSERT_TRUE(again.Find(id));
  std::string error;
  EXPECT_TRUE(again.Remove(id, &error)) << error;
  EXPECT_FALSE(again.Find(id));
  // The track is already gone, so a second removal must report failure rather than succeed
  // quietly.
  EXPECT_FALSE(again.Remove(id, &error));
}

TEST(MyTracksFolder, SavingABadTrackChangesNothingAndAGoodSaveLeavesNoTemporary) {
  const fs::path dir = fs::path(skytest::TempDir()) / "tracks";
  MyTracks folder(dir);
  TrackFile t = folder.NewTrack("Kept");
  std::string error;
  ASSERT_TRUE(folder.Save(t, &error)) << error;
  // Taken before the refused saves. The first two bad tracks share this id, so a save that wrote
  // before checking would alter this very file.
  const std::string before = ReadAll(folder.PathOf(t.id));

  TrackFile bad = t;
  bad.track.pieces[0].length = -1.0f;
  EXPECT_FALSE(folder.Save(bad, &error));
  EXPECT_NE(error.find("field 'length'"), std::string::npos) << error;
  TrackFile badName = t;
  badName.name = std::string(41, 'x');
  EXPECT_FALSE(folder.Save(badName, &error));
  TrackFile badId = t;
  // Joined to the folder path, this id would put the file one level up. The parent folder is
  // checked for escape.json below, as the folder's own content would not show it.
  badId.id = "../escape";
  EXPECT_FALSE(folder.Save(badId, &error));
  EXPECT_EQ(ReadAll(folder.PathOf(t.id)), before);
  EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.json"));

  TrackFile longer = t;
  // Appending an element of the same vector is allowed; push_back copes with its argument moving
  // when the storage grows. The new track began with one piece, hence the two expected later.
  longer.track.pieces.push_back(longer.track.pieces[0]);
  ASSERT_TRUE(folder.Save(longer, &error)) << error;
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  // One file accounts for everything: the second good save replaced the first under the same id,
  // the refused ones left nothing, and no temporary stayed behind.
  EXPECT_EQ(files, 1);
  EXPECT_EQ(folder.Find(t.id)->track.pieces.size(), 2u);

  // A copy is a new track: its own id, not verified.
  TrackFile verified = longer;
  // Set in memory only. The copy must drop it, because a verified time belongs to the track that
  // was driven and the copy starts a life of its own.
  verified.verifiedTime = 30.0f;
  const TrackFile copy = folder.CopyOf(verified, "Copy of Kept");
  EXPECT_NE(copy.id, t.id);
  EXPECT_TRUE(skyramp::IsTrackId(copy.id));
  EXPECT_FALSE(copy.verifiedTime);
  EXPECT_EQ(copy.name, "Copy of Kept");
  // Names are limited to 40 characters. CopyOf cuts a longer one down to that, while Save refuses
  // it, as the 41-letter name above shows.
  EXPECT_EQ(folder.CopyOf(t, std::string(60, 'n')).name, std::string(40, 'n'));
}

}  // namespace
