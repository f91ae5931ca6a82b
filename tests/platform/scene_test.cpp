// SPDX-License-Identifier: GPL-3.0-or-later
// Scene files: the loader's checks, scene replacement, objects that survive
// it, loads by name and build position, at once and in the background.
#include <set>

#include <gtest/gtest.h>

#include "platform/scene.h"
#include "platform/notices.h"
#include "platform/ui.h"
#include "tests/test_support.h"

using skytest::Recorder;

namespace {

// Runs each test on a fresh world over a small asset folder written to disk, so scene loads go
// through the real build list and file reader. SetUp registers the components and lists three
// scenes, one of which names a component that doesn't exist. Tests then load by name, position or
// path, step frames, and judge the result from the world's objects, the recorded calls and the
// log.
class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    // Component types have to be registered before a load, since the scene files refer to
    // TestRecorder by name.
    skytest::RegisterAll();
    // The call record is static and outlives a single test, so calls left by an earlier one would
    // otherwise show up in this one.
    Recorder::calls.clear();
    const std::string dir = skytest::TempDir();
    skytest::WriteTempFile("build.json", R"({"scenes": [
      {"name": "One", "path": "one.json"}, {"name": "Two", "path": "two.json"},
      {"name": "Broken", "path": "broken.json"}]})");
    skytest::WriteTempFile("one.json", R"({"name": "One", "objects": [
      {"name": "keeper", "components": [{"type": "TestRecorder"}]},
      {"name": "local", "components": [{"type": "TestRecorder"}]}]})");
    skytest::WriteTempFile("two.json", R"({"name": "Two", "objects": [
      {"name": "second", "components": [{"type": "TestRecorder"}]}]})");
    skytest::WriteTempFile("broken.json", R"({"name": "Broken", "objects": [
      {"name": "x", "components": [{"type": "NoSuchThing"}]}]})");
    sky::WorldOptions options;
    options.assetDir = dir;
    world = std::make_unique<sky::World>(std::move(options));
    // The list loads although broken.json can't: a scene's content is checked when that scene is
    // loaded, not here.
    ASSERT_TRUE(world->scenes().LoadBuildList());
  }
  std::unique_ptr<sky::World> world;
};

TEST_F(SceneTest, ASceneChangeReplacesTheSceneAndKeepsSurvivors) {
  ASSERT_TRUE(world->scenes().LoadNow("One"));
  world->DontDestroyOnLoad(world->Find("keeper"));
  // Held as Refs because the scene change destroys one of the two objects. A Ref then tests false,
  // where a raw pointer would dangle.
  sky::Ref<sky::GameObject> keeper(world->Find("keeper"));
  sky::Ref<sky::GameObject> local(world->Find("local"));
  // Lets the first scene run a frame before the record is cleared, so its own start-up calls stay
  // out of the list compared below.
  world->Frame(1 / 60.0f);

  Recorder::calls.clear();
  world->scenes().Load("Two");
  EXPECT_EQ(world->scenes().activeName(), "One");  // applies at the start of the next frame
  world->Frame(1 / 60.0f);
  EXPECT_EQ(world->scenes().activeName(), "Two");
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(local);
  // The order matters: the old scene's object is disabled and destroyed before the new one wakes.
  // The keeper must not appear at all, as it is neither torn down nor woken again.
  EXPECT_EQ((std::vector<std::string>{"local:OnDisable", "local:OnDestroy", "second:Awake",
                                      "second:OnEnable", "second:Start"}),
            Recorder::calls);
  EXPECT_EQ(world->Find("keeper"), keeper.get());

  // By build position, and in the background.
  world->scenes().LoadAsync(0);
  // One frame has to be enough for the background load to take effect. Position 0 is "One", the
  // first entry in build.json.
  world->Frame(1 / 60.0f);
  EXPECT_EQ(world->scenes().activeName(), "One");
  EXPECT_EQ(world->scenes().active().buildIndex(), 0);
}

TEST_F(SceneTest, ABrokenSceneLeavesTheRunningSceneAsItWas) {
  ASSERT_TRUE(world->scenes().LoadNow("Two"));
  world->scenes().Load("Broken");
  // Load only queues the request, so the failure comes out in this frame.
  world->Frame(1 / 60.0f);
  EXPECT_EQ(world->scenes().activeName(), "Two");
  // The name alone would not prove it: the old scene's objects must still be there too.
  EXPECT_NE(world->Find("second"), nullptr);
  EXPECT_TRUE(sky::Log::Contains("unknown component type 'NoSuchThing'"));
  EXPECT_TRUE(sky::Log::Contains("was not loaded; staying in 'Two'"));
  // Unknown names and positions change nothing either, and each is told
  // like a broken file.
  world->scenes().Load("Nowhere");
  world->Frame(1 / 60.0f);
  world->scenes().LoadAsync(42);
  world->Frame(1 / 60.0f);
  EXPECT_EQ(world->scenes().activeName(), "Two");
  // One each for "Broken", "Nowhere" and position 42. Every request got its own frame, so none
  // could replace another before it was tried.
  EXPECT_EQ(world->scenes().failedLoads(), 3);
  EXPECT_TRUE(sky::Log::Contains("scene 'Nowhere' could not be opened: no scene of that name"));
  EXPECT_TRUE(sky::Log::Contains("scene '#42' could not be opened: no scene at that build position"));
  EXPECT_TRUE(world->notices().Contains(sky::Scenes::kCannotOpen));
}

TEST_F(SceneTest, TheLoaderNamesFileObjectAndKeyForEveryFault) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"objects": [{"name": "a", "colour": 1}]})", "object 'a': unknown key 'colour'"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Text", "txt": "x"}]}]})",
       "object 'a', Text: unknown field 'txt'"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Text", "fontSize": "big"}]}]})",
       "object 'a', Text.fontSize: expected a whole number"},
      {R"({"objects": [{"name": "a", "components": [{"type": "TestRecorder", "other": "#nope"}]}]})",
       "no object with id 'nope'"},
      {R"({"objects": [{"name": "a", "components": [{"type": "TestRecorder", "peer": "#b"}]},
                       {"id": "b", "name": "b"}]})",
       "object 'b' has no skytest::Recorder component"},
      {R"({"objects": [{"id": "t", "name": "t"}, {"name": "a", "components": [{"type": "Button",
           "onClick": [{"target": "#t", "method": "Poke"}]}]}]})",
       "object 't' has no component with a scene-callable method 'Poke'"},
      {R"({"objects": [{"id": "t", "name": "t", "components": [{"type": "TestRecorder"}]},
           {"name": "a", "components": [{"type": "Button",
           "onClick": [{"target": "#t", "method": "SetValue", "arg": "five"}]}]}]})",
       "method 'SetValue' takes an argument of kind int"},
      {R"({"objects": [{"id": "x", "name": "a"}, {"id": "x", "name": "b"}]})",
       "id 'x' is used twice"},
      {R"({"objects": {}})", "key 'objects': expected a list"},
      {R"({"objects": [], "extra": 1})", "unknown top-level key 'extra'"},
  };
  for (const Case& c : cases) {
    // Without this, a message logged for an earlier case could satisfy the checks for this one.
    sky::Log::ClearRecent();
    const std::string path = skytest::WriteTempFile("case.json", c.json);
    // Some cases fail only after a sound object has been described, such as the second use of id
    // 'x', so the count must return to what it was before the load.
    const size_t before = world->objects().size();
    EXPECT_FALSE(world->scenes().LoadFileNow(path, "Case")) << c.json;
    EXPECT_TRUE(sky::Log::Contains(c.message)) << "expected \"" << c.message << "\" for " << c.json;
    EXPECT_TRUE(sky::Log::Contains(path)) << "the message names the file";
    EXPECT_EQ(world->objects().size(), before) << "nothing half-built is kept";
  }
}

TEST_F(SceneTest, ParseErrorsGiveLineAndColumn) {
  const std::string path = skytest::WriteTempFile("bad.json", "{\n  \"objects\": [\n    {,}\n  ]\n}");
  std::string error;
  EXPECT_FALSE(sky::SceneLoader::ReadJson(path, error));
  EXPECT_NE(error.find(path + ":3:"), std::string::npos) << error;
}

// What broke the game once: a number beyond double range threw past the
// reader, deep nesting overflowed the stack. Every reader of content files
// (scenes, prefabs, build.json, tracks) goes through ReadJson.
TEST_F(SceneTest, EveryParserFaultIsAMessageNamingTheFile) {
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"number beyond double range", R"({"objects": [], "x": 1e999})",
       ":1:22: not valid JSON (number overflow"},
      {"negative overflow", "{\"a\": \"-1e999\",\n \"objects\": [-1e999]}",
       ":2:14: not valid JSON (number overflow"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'),
       "nested more than 64 levels"},
      {"deep nesting cut short", std::string(5000, '{'), "nested more than 64 levels"},
      {"invalid UTF-8", "{\"name\": \"\xff\xfe\"}", "invalid string"},
      {"empty file", "", "unexpected end of input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = skytest::WriteTempFile("attack.json", c.text);
    std::string error;
    EXPECT_FALSE(sky::SceneLoader::ReadJson(path, error));
    // rfind with position 0 matches only at the very start, so the message must begin with the
    // path.
    EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The nesting input is up to 200000 characters long and must not be echoed whole. The path
    // counts towards the 400.
    EXPECT_LT(error.size(), 400u) << "the message is not bounded";
  }
  // A device would be read forever; a folder is no file.
  for (const std::string& odd : {std::string("/dev/zero"), skytest::TempDir()}) {
    std::string why;
    EXPECT_FALSE(sky::SceneLoader::ReadJson(odd, why));
    EXPECT_NE(why.find(odd + ": not a regular file"), std::string::npos) << why;
  }
  // Nesting up to the limit is still content.
  const std::string path = skytest::WriteTempFile("deep.json", std::string(64, '[') + std::string(64, ']'));
  std::string error;
  // The root here is a list, not an object: ReadJson checks syntax and depth, and leaves the shape
  // of the content to its callers.
  EXPECT_TRUE(sky::SceneLoader::ReadJson(path, error)) << error;

  // Overwrites the list from SetUp; the same world reads the file again on the next call.
  skytest::WriteTempFile("build.json", R"({"scenes": [{"name": "One", "path": "one.json", "x": 1e999}]})");
  EXPECT_FALSE(world->scenes().LoadBuildList());
  EXPECT_TRUE(sky::Log::Contains("build.json:1:54: not valid JSON (number overflow"));
}

TEST_F(SceneTest, ABadBuildListIsRefused) {
  skytest::WriteTempFile("build.json", R"({"scenes": [{"name": "One"}]})");
  EXPECT_FALSE(world->scenes().LoadBuildList());
  EXPECT_TRUE(sky::Log::Contains("needs a \"name\" and a \"path\""));
  // Scenes are loaded by name, so two entries called "A" would be ambiguous even with different
  // paths.
  skytest::WriteTempFile("build.json", R"({"scenes": [{"name": "A", "path": "a"}, {"name": "A", "path": "b"}]})");
  EXPECT_FALSE(world->scenes().LoadBuildList());
}

TEST(RealScenes, EveryBuiltInSceneLoads) {
  auto world = skytest::MakeWorld();
  // An empty list would let the loop below pass without loading anything.
  ASSERT_FALSE(world->scenes().buildList().empty());
  for (const sky::BuildEntry& e : world->scenes().buildList()) {
    sky::Log::ClearRecent();
    EXPECT_TRUE(world->scenes().LoadNow(e.name)) << e.name;
    // Runs the scene for a frame so that errors logged after the load itself are caught as well.
    world->Frame(1 / 60.0f);
    // Only lines that begin with "error:" count; the word further along a line does not.
    for (const std::string& line : sky::Log::Recent())
      EXPECT_EQ(line.rfind("error:", 0), std::string::npos) << e.name << ": " << line;
  }
}

}  // namespace
