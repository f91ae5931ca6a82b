// SPDX-License-Identifier: GPL-3.0-or-later
// Tracks, cars and the autopilot: bad track files, what the builder puts in a
// level, a road without holes, the centre line's speeds, the ten car
// prefabs, the harness's driving commands and a full autopilot run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "game/cars/CarBody.h"
#include "game/tracks/Autopilot.h"
#include "game/tracks/DriverHook.h"
#include "game/tracks/TestTrackRecorder.h"
#include "game/tracks/TrackBuilder.h"
#include "game/tracks/TrackDescription.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "tests/test_support.h"

namespace {

using skyramp::TrackDescription;

// Runs a track through both stages, the parser and then the geometry builder, and returns the
// first message. An empty result therefore means that both accepted it. The text must be
// well-formed JSON, because json::parse throws on a syntax error instead of filling in the error
// string.
std::string ParseError(const std::string& text) {
  TrackDescription d;
  std::string error;
  const auto doc = nlohmann::json::parse(text);
  if (!skyramp::ParseTrack(doc, "tracks/bad.json", d, error)) return error;
  skyramp::TrackGeometry g;
  if (!skyramp::BuildTrackGeometry(d, g, error)) return error;
  return "";
}

TEST(Track, BadTrackFilesAreRefusedWithFilePieceAndField) {
  // Carries the one finish a track needs, so a case fails for its own mistake and not for a
  // missing finish. In the last case, whose piece has a finish too, this becomes the second one.
  const std::string ok = R"({"type": "straight", "length": 20, "finish": 0.5})";
  struct Case {
    std::string pieces;
    std::string expected;
  };
  // The radius message shows the default road width at work: these tracks give no width, and the
  // limit of 6 is half of 10 m plus 1 m. A change of that default changes the expected text.
  const std::vector<Case> cases = {
      {R"({"type": "loop", "length": 10})", "piece 0, field 'type': unknown piece type \"loop\""},
      {R"({"type": "straight"})", "piece 0 (straight), field 'length': missing"},
      {R"({"type": "straight", "length": -5})", "piece 0 (straight), field 'length': must be more than 0"},
      {R"({"type": "straight", "length": 10, "lenght": 3})", "piece 0 (straight), field 'lenght': unknown key"},
      {R"({"type": "straight", "length": 10}, {"type": "turn_left", "radius": 4})",
       "piece 1 (turn_left), field 'radius': must be more than half the road width plus 1 m (6)"},
      {R"({"type": "straight", "length": 10}, {"type": "ramp_up", "length": 10})",
       "piece 1 (ramp_up), field 'height': missing"},
      {R"({"type": "straight", "length": 10, "checkpoint": 1.5})",
       "piece 0 (straight), field 'checkpoint': must be at least 0 and at most 1, got 1.5"},
      {R"({"type": "straight", "length": 10, "coins": {"count": 0}})",
       "piece 0 (straight), field 'coins.count': a coin count must be a whole number 1 to 100"},
      {R"({"type": "gap", "length": 10})", "piece 0 (gap), field 'type': a track cannot start with a gap"},
      {R"({"type": "straight", "length": 10}, {"type": "gap", "length": 10})",
       "piece 1 (gap), field 'drop': a gap needs a ramp_up before it"},
      {R"({"type": "ramp_up", "length": 10, "height": 1}, {"type": "gap", "length": 400})",
       "piece 1 (gap), field 'length': a 400 m gap cannot be jumped"},
      {R"({"type": "straight", "length": 10, "finish": 0.2})", "field 'pieces': more than one piece has a \"finish\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces);
    // The case's pieces go before the good one, so the piece numbers in the expected messages
    // count from 0 within the case itself.
    const std::string error = ParseError(R"({"pieces": [)" + c.pieces + "," + ok + "]}");
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind("tracks/bad.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  EXPECT_NE(ParseError(R"({"pieces": [{"type": "straight", "length": 10}]})").find("no piece has a \"finish\""),
            std::string::npos);
  EXPECT_NE(ParseError(R"({"width": "wide", "pieces": [)" + ok + "]}").find("field 'width': expected a number"),
            std::string::npos);
  // The good piece alone must pass both stages; otherwise the refusals above could come from it.
  EXPECT_EQ(ParseError(R"({"pieces": [)" + ok + "]}"), "");
}

// Attacks on a track file: each is a short message naming the file, never a crash.
TEST(Track, HostileTrackFilesGiveShortMessages) {
  const std::string ok = R"({"type": "straight", "length": 20, "finish": 0.5})";
  // The 60 lists sit inside the outer object, the pieces list and the piece, which makes 63
  // levels. That stays under the limit of 64, so the text gets as far as the check of the length
  // field and fails there on its type.
  const std::string deep = std::string(60, '[') + std::string(60, ']');
  // Used as a piece type and as a key. Both names would normally be quoted in the message, so they
  // show whether it gets cut.
  const std::string longText(100000, 'x');
  const struct {
    std::string text;
    std::string says;
  } cases[] = {
      {R"({"pieces": [{"type": "straight", "length": 1e999, "finish": 0.5}]})", "not valid JSON (number overflow"},
      {R"({"pieces": [{"type": "straight", "length": )" + deep + R"(, "finish": 0.5}]})",
       "field 'length': expected a number, got a list of 1"},
      {R"({"pieces": [{"type": ")" + longText + R"("}, )" + ok + "]}", "unknown piece type \"xxxx"},
      {R"({"pieces": [{"type": "straight", "length": 10, ")" + longText + R"(": 1}, )" + ok + "]}", "unknown key"},
      {R"({"pieces": [{"type": "straight", "length": 10, "coins": 99999999999}, )" + ok + "]}",
       "a coin count must be 1 to 100"},
      {std::string(200000, '{'), "nested more than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // These texts go through a real file and LoadTrackFile, not ParseError, whose plain
    // json::parse would throw on the overflowing number and on the unclosed braces.
    const std::string path = skytest::WriteTempFile("hostile.json", c.text);
    TrackDescription d;
    std::string error;
    // The first argument is the path that is opened, the second the name that messages must use.
    // The temp path should not show up as the prefix.
    EXPECT_FALSE(skyramp::LoadTrackFile(path, "tracks/hostile.json", d, error));
    // No colon is part of this prefix, since a JSON error goes on with a line and column
    // (":1:44:") while a field error goes on with ": ".
    EXPECT_EQ(error.rfind("tracks/hostile.json", 0), 0u) << error.substr(0, 300);
    // Only the first 300 characters are printed, so a failure stays readable even when the message
    // has swallowed the 100000-character name.
    EXPECT_NE(error.find(c.says), std::string::npos) << error.substr(0, 300);
    EXPECT_LT(error.size(), 400u) << "the message is not bounded";
  }
}

TEST(Track, ABadTrackInALevelIsReportedAndNothingIsBuilt) {
  // The world gets an asset folder of its own, so the track paths in the scene resolve to the file
  // written here and missing.json really is absent.
  const std::string dir = skytest::TempDir() + "/assets";
  std::filesystem::create_directories(dir + "/tracks");
  std::ofstream(dir + "/tracks/bad.json")
      << R"({"pieces": [{"type": "straight", "length": 30, "finish": 0.5}, {"type": "turn_left", "radius": 2}]})";
  skytest::RegisterAll();
  sky::WorldOptions options;
  options.assetDir = dir;
  sky::World world(std::move(options));
  // Clears older lines, so the messages found below come from this scene.
  sky::Log::ClearRecent();
  ASSERT_TRUE(skytest::LoadScene(world, R"({"objects": [
    {"name": "Level", "components": [{"type": "TrackBuilder", "track": "tracks/bad.json"}]},
    {"name": "Other", "components": [{"type": "TrackBuilder", "track": "tracks/missing.json"}]}]})"));
  skytest::RunFrames(world, 3);
  EXPECT_TRUE(sky::Log::Contains("tracks/bad.json: piece 1 (turn_left), field 'radius'"));
  EXPECT_TRUE(sky::Log::Contains("tracks/missing.json: cannot open the file"));
  // The first piece of bad.json is valid and only the second fails. A builder that created objects
  // while still reading would leave a SpawnPoint behind.
  EXPECT_EQ(world.Find("SpawnPoint"), nullptr);
  EXPECT_FALSE(world.FindObjectOfType<skyramp::TrackBuilder>()->built());
}

// Tracks the level generator would refuse are refused at load too: a road
// that runs through itself, past the size limits, or too far out. A road that
// passes over itself with the generator's clearance (gt06, imp13) is fine.
TEST(Track, SelfCrossingAndOversizedTracksAreRefused) {
  const std::string fin = R"({"type": "straight", "length": 20, "finish": 0.5})";
  // A half circle of radius 30 turns the road round and moves it 60 m sideways. In the first case
  // the road goes out to 120 m, comes back to 60 m, and the second loop returns it to its first
  // line, where the last straight covers 60 to 160 m and so hits the 20 to 120 m straight. With
  // the 15 m rise in the way back, the same stretch passes overhead.
  const std::string loop = R"({"type": "turn_right", "radius": 30, "angle": 180})";
  // Leaves a separator after the last copy too, so that more pieces can follow directly. The loop
  // below strips it when nothing does.
  auto many = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece + ", ";
    return out;
  };
  // The numbers lie just past each limit: 200 pieces plus the finish make 201, 11 times 1000 m
  // plus 20 m make 11020 m, 7 times 300 coins make 2100, and 17 times 6 canisters make 102. The 11
  // km and 7 km roads also end more than 4000 m out, so these cases pass only if the totals are
  // reported before the distance.
  const struct {
    std::string pieces;
    std::string says;  // "" = accepted
  } cases[] = {
      // Out along +Z, back across the start: a flat figure of a road through itself.
      {fin + ", " + R"({"type": "straight", "length": 100}, )" + loop + ", " + R"({"type": "straight", "length": 60}, )" +
           loop + ", " + R"({"type": "straight", "length": 100})",
       "the road runs into piece"},
      // The same loop 15 m higher where it passes over the start: an overpass.
      {fin + ", " + R"({"type": "straight", "length": 100}, )" + loop + ", " +
           R"({"type": "rise", "length": 60, "height": 15}, )" + loop + ", " + R"({"type": "straight", "length": 100})",
       ""},
      {fin + ", " + many(R"({"type": "straight", "length": 1})", 200), "more than 200 pieces"},
      {fin + ", " + many(R"({"type": "straight", "length": 1000})", 11), "m long (at most 10000)"},
      {fin + R"(, {"type": "straight", "length": 10, "coins": [{"count": 11}]})", "11 coins on 10 m of road"},
      {fin + ", " + many(R"({"type": "straight", "length": 1000, "coins": [100, 100, 100]})", 7),
       "2100 coins (at most 2000)"},
      {fin + ", " + many(R"({"type": "straight", "length": 50, "nos": [0.1, 0.2, 0.3, 0.4, 0.5, 0.6]})", 17),
       "102 nitro canisters"},
      {fin + ", " + many(R"({"type": "straight", "length": 1000})", 4) + R"({"type": "straight", "length": 5})",
       "more than 4000 m from the origin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says.empty() ? "overpass" : c.says);
    // A copy, because the trailing separators are cut off here and JSON allows no comma before the
    // closing bracket.
    std::string pieces = c.pieces;
    while (pieces.ends_with(", ")) pieces.resize(pieces.size() - 2);
    // The width is fixed at 12 m, so the legs of the loops, 60 m apart, stay well clear of each
    // other and only the intended crossing counts.
    const std::string error = ParseError(R"({"width": 12, "pieces": [)" + pieces + "]}");
    if (c.says.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error.rfind("tracks/bad.json: ", 0), 0u) << error;
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

// A level whose track is refused does not start on an empty map: the player
// goes back to the level grid, and the log says why.
TEST(Track, ALevelWithABrokenTrackGoesBackToTheLevelGrid) {
  const std::string dir = skytest::TempDir() + "/assets";
  std::filesystem::create_directories(dir + "/tracks");
  std::filesystem::create_directories(dir + "/scenes");
  std::ofstream(dir + "/tracks/bad.json") << R"({"pieces": [{"type": "straight", "length": 1e999}]})";
  std::ofstream(dir + "/build.json") << R"({"scenes": [{"name": "LevelsScene", "path": "scenes/level.json"},
    {"name": "LevelSelction", "path": "scenes/grid.json"}]})";
  std::ofstream(dir + "/scenes/grid.json") << R"({"name": "LevelSelction", "objects": []})";
  // The level object starts inactive and GamePlay refers to it by its id, "#lv". Its place in the
  // levels list gives the "level 1" of the log line.
  std::ofstream(dir + "/scenes/level.json") << R"({"name": "LevelsScene", "objects": [
    {"id": "lv", "name": "Level1", "active": false,
     "components": [{"type": "TrackBuilder", "track": "tracks/bad.json"}]},
    {"name": "GamePlay", "components": [{"type": "GamePlay", "levels": ["#lv"]}]}]})";
  skytest::RegisterAll();
  sky::WorldOptions options;
  options.assetDir = dir;
  sky::World world(std::move(options));
  // LoadNow is given scene names, and the build list is what ties those names to files, so it has
  // to be read first.
  ASSERT_TRUE(world.scenes().LoadBuildList());
  sky::Log::ClearRecent();
  // The scene itself loads; only its track is bad. The return to the grid is checked after the
  // frames below.
  ASSERT_TRUE(world.scenes().LoadNow("LevelsScene"));
  skytest::RunFrames(world, 3);
  // Column 44 is where the number 1e999 begins in the single line written above, so editing that
  // text moves the expected position.
  EXPECT_TRUE(sky::Log::Contains("tracks/bad.json:1:44: not valid JSON (number overflow"));
  EXPECT_TRUE(sky::Log::Contains("level 1 cannot be played: its track tracks/bad.json did not load"));
  EXPECT_EQ(world.scenes().activeName(), "LevelSelction");
}

// Builds the sample track in a level placed away from the origin, so a mix-up of level and world
// coordinates shows. The centre line is in level coordinates: tests that compare it with the world
// add the level's position.
class SampleTrack : public testing::Test {
 protected:
  void SetUp() override {
    world = skytest::MakeWorld();
    ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
      {"name": "Level", "transform": {"position": [30, 0, -20]},
       "components": [{"type": "TrackBuilder", "track": "tracks/sample.json"}]}]})"));
    builder = world->FindObjectOfType<skyramp::TrackBuilder>();
    ASSERT_TRUE(builder && builder->built());
    // The tests ask for joined() and cast rays without running a frame themselves, so pending
    // physics changes are applied here.
    world->physics().Flush();
  }
  std::vector<sky::GameObject*> Tagged(const char* tag) { return world->FindGameObjectsWithTag(tag); }
  std::unique_ptr<sky::World> world;
  skyramp::TrackBuilder* builder = nullptr;
};

TEST_F(SampleTrack, BuildsTheObjectsTheGameLooksFor) {
  // These counts belong to tracks/sample.json and have to be changed together with it.
  EXPECT_EQ(Tagged("Coins").size(), 38u);
  EXPECT_EQ(Tagged("NOS").size(), 1u);
  EXPECT_EQ(Tagged("checkpoint").size(), 3u);
  EXPECT_EQ(Tagged("Finish").size(), 1u);
  EXPECT_EQ(Tagged("Enabler").size(), 1u);
  EXPECT_EQ(Tagged("gameover").size(), 1u);
  for (const char* name : {"SpawnPoint", "TriggerEnter", "TriggerExit", "ObstacleSlot1", "FinishCameraPos"})
    EXPECT_TRUE(world->Find(name)) << name;
  EXPECT_EQ(world->Find("NOS"), nullptr);  // that name is the game's nitro button
  // Every volume is a trigger that reaches the chassis, whatever the car does on the road.
  for (const char* tag : {"Coins", "NOS", "checkpoint", "Finish", "Enabler"}) {
    for (sky::GameObject* o : Tagged(tag)) {
      const auto* box = o->GetComponent<sky::BoxCollider>();
      ASSERT_TRUE(box && box->isTrigger) << o->Path();
      // Half the height either way from the centre gives the box's span, which must cover 0 to 3
      // m. A box with centre 1.5 and height 3 just passes; raising its centre alone would open a
      // space underneath.
      EXPECT_LE(box->center.y - box->size.y * 0.5f, 0.0f) << o->Path();
      EXPECT_GE(box->center.y + box->size.y * 0.5f, 3.0f) << o->Path();
      EXPECT_TRUE(box->joined()) << o->Path();
    }
  }
  // The finish camera looks at the gate; the fall zone lies under all the road.
  const glm::vec3 gate = Tagged("Finish")[0]->transform().position();
  const sky::Transform& cam = Tagged("FinishCameraPos")[0]->transform();
  // The dot product of two unit vectors is the cosine of the angle between them, so 0.9 allows the
  // gate to be about 25 degrees off the camera's axis.
  EXPECT_GT(glm::dot(glm::normalize(gate - cam.position()), cam.forward()), 0.9f);
  // The zone's position plus 5 m is taken as its upper edge, and the road must stay more than 10 m
  // above that: with the zone at -20 the road must lie above -5. Level heights can be compared
  // with world heights here because the level sits at y = 0.
  const float lowest = Tagged("gameover")[0]->transform().position().y + 5.0f;
  for (const skyramp::CentrePoint& p : builder->centreLine()) EXPECT_LT(lowest, p.position.y - 10.0f);
  // The level sits where its object is.
  EXPECT_NEAR(world->Find("SpawnPoint")->transform().position().x, 30.0f, 0.01f);
  int roads = 0;
  for (sky::Transform* t : world->Find("Level/Built/Road")->transform().children()) {
    ++roads;
    EXPECT_TRUE(t->gameObject().GetComponent<sky::MeshRenderer>()->mesh);
    EXPECT_TRUE(t->gameObject().GetComponent<sky::MeshCollider>()->joined());
  }
  EXPECT_EQ(roads, 19);  // 21 pieces, two of them gaps
}

// The renderer skips the road's back faces: that is right only while every
// face is wound counter-clockwise seen from the side it shows (its normal's).
TEST_F(SampleTrack, EveryRoadFaceIsWoundTowardTheSideItShows) {
  int faces = 0;
  for (sky::Transform* t : world->Find("Level/Built/Road")->transform().children()) {
    const sky::Mesh& m = *t->gameObject().GetComponent<sky::MeshRenderer>()->mesh;
    EXPECT_TRUE(m.seenFromOutside) << t->gameObject().name;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                      c = m.positions[m.indices[i + 2]];
      // The cross product points to the side from which a, b, c run counter-clockwise. For
      // (0,0,0), (0,0,1), (1,0,0) it is (0,1,0), so that face shows upward.
      const glm::vec3 wound = glm::cross(b - a, c - a);
      // A triangle with no area has no direction, and its dot product of 0 would fail the check
      // below.
      if (glm::length(wound) < 1e-6f) continue;
      ++faces;
      EXPECT_GT(glm::dot(wound, m.normals[m.indices[i]]), 0.0f)
          << t->gameObject().name << " triangle " << i / 3;
    }
  }
  // Keeps the test from passing on empty or degenerate meshes, where the loop would compare
  // nothing.
  EXPECT_GT(faces, 1000);
}

TEST_F(SampleTrack, TheRoadIsSolidAlongTheLineAndOpenOverGaps) {
  const glm::vec3 origin = world->Find("Level")->transform().position();
  const auto& line = builder->centreLine();
  int checked = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    for (float t : {0.0f, 0.5f}) {  // on the points and between them (seams fall on points)
      const skyramp::CentrePoint& a = line[i];
      // A ray exactly on the edge where the road begins again may hit or miss, so the landing is
      // first tested at the segment's midpoint.
      if (t == 0.0f && i > 0 && !line[i - 1].onRoad) continue;  // the very edge after a gap
      const glm::vec3 p = origin + glm::mix(a.position, line[i + 1].position, t);
      // Crossing up with forward gives a level sideways direction. On a slope the product is
      // shorter than 1, so it is normalized to keep the lane offsets true.
      const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), a.forward));
      // The outer lanes lie just inside the road's edges: with a half width of 5 m they are 4.75 m
      // from the centre.
      for (float lane : {-0.95f, 0.0f, 0.95f}) {
        const glm::vec3 from = p + side * (lane * a.halfWidth) + glm::vec3(0, 3, 0);
        sky::RaycastHit hit;
        // The ray starts 3 m above the line and is 4 m long, so it finds a surface down to 1 m
        // below the line, and ground further down does not count as road.
        const bool solid = world->physics().Raycast(from, {0, -1, 0}, 4.0f, hit);
        // The first point of a gap is also the end of the ramp before it, so nothing is asserted
        // there. Only the midpoints must be open.
        const bool overGap = !a.onRoad && t > 0.0f;
        if (overGap) {
          EXPECT_FALSE(solid) << "road in gap at point " << i;
        } else if (a.onRoad) {
          ASSERT_TRUE(solid) << "hole at point " << i << " (piece " << a.piece << ") t " << t << " lane " << lane;
          EXPECT_NEAR(hit.point.y, p.y, 0.15f) << "point " << i;
          ++checked;
        }
      }
    }
  }
  // A road segment gives up to six checks, two positions by three lanes. The minimum shows that
  // the skips above did not empty the test.
  EXPECT_GT(checked, 1000);
}

TEST_F(SampleTrack, TheCentreLineSlowsForTurnsAndCarriesEnoughSpeedToJump) {
  const auto& line = builder->centreLine();
  const auto* geometry = builder->geometry();
  TrackDescription d;
  std::string error;
  // The pieces are read again from the file, since a centre point holds only an index into them.
  // Both reads must use the same file for c.piece to fit.
  ASSERT_TRUE(skyramp::LoadTrackFile(world->assets().FullPath("tracks/sample.json"), "sample", d, error));
  float fastest = 0.0f;
  for (size_t i = 0; i < line.size(); ++i) {
    const skyramp::CentrePoint& c = line[i];
    const skyramp::TrackPiece& p = d.pieces[size_t(c.piece)];
    fastest = std::max(fastest, c.targetSpeed);
    if (p.type == skyramp::PieceType::TurnLeft || p.type == skyramp::PieceType::TurnRight) {
      // The limit is the speed at which a turn needs 7 m/s^2 sideways, the square root of 7 times
      // the radius, turned into km/h. A radius of 28 m gives 14 m/s, or 50.4 km/h.
      EXPECT_LE(c.targetSpeed, std::sqrt(7.0f * p.radius) * 3.6f) << "turn at point " << i;
    }
    if (i + 1 < line.size()) {
      EXPECT_GT(line[i + 1].distance, c.distance);
      // Never slower ahead than the car can brake for (4.5 m/s^2 planned).
      const float v = c.targetSpeed / 3.6f, vn = line[i + 1].targetSpeed / 3.6f;
      // Braking at a over a distance s lowers the square of the speed by 2as. Over 10 m it may
      // fall by 90, for example from 20 m/s to about 17.6 m/s. The 0.01 covers rounding.
      EXPECT_LE(v * v - vn * vn, 2.0f * 4.5f * (line[i + 1].distance - c.distance) + 0.01f) << i;
    }
    // Leaving a kicker the speed clears the gap ahead.
    if (p.type == skyramp::PieceType::RampUp && size_t(c.piece) + 1 < d.pieces.size()) {
      // Takes the piece after a ramp_up to be its gap, so the sample track has to keep the two
      // together.
      const skyramp::TrackPiece& gap = d.pieces[size_t(c.piece) + 1];
      // Twice the average slope, which is the slope at the end of a parabola that starts flat. A
      // rise of 2 m over 10 m averages 0.2 but leaves at 0.4, about 22 degrees. The speed is
      // required at each centre point of the ramp, not just at its end.
      const float slope = std::atan(2.0f * p.height / p.length);
      EXPECT_GE(c.targetSpeed / 3.6f, skyramp::JumpSpeed(slope, gap.length, gap.drop)) << i;
    }
  }
  EXPECT_GE(fastest, 120.0f);
  EXPECT_EQ(line.back().targetSpeed, 0.0f);  // the road ends
  EXPECT_NEAR(geometry->length, line.back().distance, 1e-3f);
}

TEST(Cars, TheTenPrefabsAreDistinctAndComplete) {
  auto world = skytest::MakeWorld();
  std::string objects;
  for (int i = 0; i < 10; ++i)
    objects += std::string(i ? "," : "") + R"({"prefab": "prefabs/car)" + std::to_string(i) +
               R"(.json", "transform": {"position": [)" + std::to_string(i * 5) + R"(, 0, 0]}})";
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [)" + objects + "]}"));
  std::set<std::string> paints;
  std::set<std::pair<size_t, int>> looks;  // (body triangles, rounded size) tell the bodies apart
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    sky::GameObject* car = world->Find("Car" + std::to_string(i));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->tag, "Player");
    EXPECT_TRUE(car->GetComponent<sky::Rigidbody>());
    EXPECT_TRUE(car->GetComponent<sky::CameraConfig>());
    const auto* vc = car->GetComponent<sky::VehicleController>();
    const auto* body = car->GetComponent<skyramp::CarBody>();
    ASSERT_TRUE(vc && body);
    // Compared exactly: the controller and the body each hold a radius, and a prefab that changes
    // one must change the other.
    EXPECT_EQ(vc->wheelRadius, body->wheelRadius);
    // The steering wheel goes through the same checks as the four road wheels: the reference must
    // be set and lead to a real mesh.
    for (const sky::Ref<sky::GameObject>* w : {&vc->wheelFrontLeft, &vc->wheelFrontRight, &vc->wheelRearLeft,
                                               &vc->wheelRearRight, &vc->steeringWheel}) {
      ASSERT_TRUE(w->get());
      EXPECT_GT((*w)->GetComponent<sky::MeshRenderer>()->mesh->triangleCount(), 10u) << (*w)->Path();
    }
    const auto* shell = car->transform().Find("Body")->gameObject().GetComponent<sky::MeshRenderer>();
    ASSERT_TRUE(shell->mesh && shell->material);
    paints.insert(shell->material->path());
    EXPECT_EQ(shell->material->path(), "materials/car" + std::to_string(i) + "_paint.json");
    // Length in tenths of a metre plus height in hundredths, with the fraction dropped: 4.5 m and
    // 1.25 m give 45 + 125 = 170. Different sizes can share a sum, so the triangle count is part
    // of the key.
    looks.insert({shell->mesh->triangleCount(), int(body->bodyLength * 10 + body->bodyHeight * 100)});
    EXPECT_GT(car->transform().Find("Trim")->gameObject().GetComponent<sky::MeshRenderer>()->mesh->triangleCount(),
              10u);
  }
  EXPECT_EQ(paints.size(), 10u);  // painting one car leaves the others alone
  EXPECT_EQ(looks.size(), 10u);
}

// The test track with the harness's driving commands.
class TestTrack : public testing::Test {
 protected:
  void SetUp() override {
    world = skytest::MakeWorld();
    ASSERT_TRUE(world->scenes().LoadNow("TestTrack"));
    skytest::RunFrames(*world, 2);
    // The hook's commands return an empty string on success and otherwise the reason, which is why
    // the tests compare their results with "".
    hook = skyramp::MakeDriverHook(*world);
    car = world->FindWithTag("Player");
    ASSERT_TRUE(car);
  }
  std::unique_ptr<sky::World> world;
  sky::DriverHook hook;
  sky::GameObject* car = nullptr;
};

TEST_F(TestTrack, TheAutopilotFinishesTheSampleTrack) {
  sky::Log::ClearRecent();
  ASSERT_EQ(hook.autopilot(true), "");
  // Runs second by second and stops at the log line, with 80 simulated seconds as the cap. The log
  // was cleared first, so an earlier finish line cannot end the loop at once.
  for (int s = 0; s < 80 && !sky::Log::Contains("finish reached"); ++s) skytest::RunFor(*world, 1.0);
  const auto* run = car->GetComponent<skyramp::TestTrackRecorder>();
  ASSERT_TRUE(run->finished);
  EXPECT_EQ(run->falls, 0);
  EXPECT_EQ(run->checkpoints, 3);
  // The track holds 38 coins, and the autopilot may miss up to 8 of them. The checkpoints and the
  // canister must all be collected.
  EXPECT_GE(run->coins, 30);
  EXPECT_EQ(run->canisters, 1);
  EXPECT_GT(run->finishTime, 30.0f);
  EXPECT_LT(run->finishTime, 60.0f);
  skytest::RunFor(*world, 12.0);  // killed and stopped on the run-out, still on the road
  EXPECT_LT(std::abs(car->GetComponent<sky::VehicleController>()->speedKmh()), 1.0f);
  // Checked a second time because the car keeps rolling after the finish and could still drop off
  // the end of the road.
  EXPECT_EQ(run->falls, 0);
}

TEST_F(TestTrack, DrivingCommandsGoThroughThePlayersInput) {
  auto* input = world->physics().vehicleInput();
  ASSERT_EQ(input->gameObject().name, "Controls");
  ASSERT_EQ(hook.autopilot(true), "");
  skytest::RunFor(*world, 2.0);
  EXPECT_GT(input->gas, 0.0f);  // the autopilot writes what the player's controls would
  ASSERT_EQ(hook.steer(0.5f), "");
  // A manual command has to switch the autopilot off, as both write to the same input and the next
  // frame would replace the 0.5 steering.
  EXPECT_FALSE(car->GetComponent<skyramp::Autopilot>()->enabled());  // taking the wheel back
  ASSERT_EQ(hook.throttle(0.0f), "");
  ASSERT_EQ(hook.brake(1.0f), "");
  EXPECT_EQ(input->steer, 0.5f);
  EXPECT_EQ(input->brake, 1.0f);
  // Boost presses the on-screen nitro button when the scene has one, else the input.
  ASSERT_EQ(hook.boost(true), "");
  EXPECT_TRUE(input->pressed);
  ASSERT_EQ(hook.boost(false), "");
  // Boost finds the button by this object name, which is why the track's canisters carry NOS only
  // as a tag. The earlier boost was released first, so the check on the input below sees only the
  // new press.
  sky::GameObject* nos = world->CreateObject("NOS");
  auto* button = nos->AddComponent<sky::PointerEvents>();
  ASSERT_EQ(hook.boost(true), "");
  EXPECT_TRUE(button->pressed);
  EXPECT_FALSE(input->pressed);
  // No car, no driving.
  car->SetActive(false);
  // The hook was made while the car was active, so it has to look for the car again on each
  // command to notice that it has gone.
  EXPECT_NE(hook.throttle(1.0f).find("no car in this scene"), std::string::npos);
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [{"prefab": "prefabs/car0.json"}]})"));
  // The same hook now meets a new scene with a car but no TrackBuilder. The message names the
  // track, not the car, which shows that the new car was found.
  EXPECT_NE(hook.autopilot(true).find("no built track"), std::string::npos);
}

}  // namespace
