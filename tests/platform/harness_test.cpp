// SPDX-License-Identifier: GPL-3.0-or-later
// The script harness against a small fixture scene: pressing, calling,
// conditions, frame-running commands and the messages of bad lines.
#include "platform/harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/class_info.h"
#include "platform/engine_classes.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace {

namespace fs = std::filesystem;

// Records what the harness called on it; counts frames into a profile key.
class HarnessProbe : public sky::Behaviour {
 public:
  // Counts Hit calls from every route the fixture offers: button presses, the pointer-down event
  // and a direct call. A test that mixes routes checks their sum.
  int hits = 0;
  int lastInt = 0;
  float lastFloat = 0.0f;
  bool lastBool = false;
  std::string lastString;
  sky::GameObject* lastObject = nullptr;
  // Lives in the probe, not in the store, so the count starts from zero with each new probe
  // object.
  int ticks = 0;

  void Hit() { ++hits; }
  void TakeInt(int v) { lastInt = v; }
  void TakeFloat(float v) { lastFloat = v; }
  void TakeBool(bool v) { lastBool = v; }
  void TakeString(const std::string& v) { lastString = v; }
  void TakeObject(sky::GameObject* o) { lastObject = o; }
  // Increments before storing, so the key reads 1 after the first frame. Scripts can then treat
  // "ticks" as the number of frames this probe has been updated.
  void Update() override { world().store().SetInt("ticks", ++ticks); }

  // The names given here are what scene JSON and the call command look up. Their order matters
  // too: a test expects the list of methods in a failure message to begin "Hit(), TakeInt(int)".
  static void Describe(sky::ClassInfo<HarnessProbe>& c) {
    c.method("Hit", &HarnessProbe::Hit)
        .method("TakeInt", &HarnessProbe::TakeInt)
        .method("TakeFloat", &HarnessProbe::TakeFloat)
        .method("TakeBool", &HarnessProbe::TakeBool)
        .method("TakeString", &HarnessProbe::TakeString)
        .method("TakeObject", &HarnessProbe::TakeObject);
  }
};

// Each object stands for one case. Play works; Locked refuses presses; Nitro has pointer events
// but no Button; Menu has Text but no Button. Back is active itself, yet hidden because its parent
// Panel is not. Targets use "#probe", the id, not the object's name. Changing a name, a text or
// the nesting changes the messages and paths the tests expect.
constexpr const char* kScene = R"({"name": "T", "objects": [
  {"id": "probe", "name": "Probe", "components": [{"type": "HarnessProbe"}]},
  {"name": "Menu", "components": [{"type": "Text", "text": "Hello"}], "children": [
    {"name": "Play", "components": [
      {"type": "Button", "onClick": [{"target": "#probe", "method": "Hit"}]}]},
    {"name": "Locked", "components": [{"type": "Button", "interactable": false}]},
    {"name": "Nitro", "components": [
      {"type": "PointerEvents", "onPointerDown": [{"target": "#probe", "method": "Hit"}]}]}]},
  {"name": "Panel", "active": false, "children": [
    {"name": "Back", "components": [{"type": "Button"}, {"type": "Text", "text": "Back"}]}]}
]})";

// One script line with its expected outcome. The message is looked at only when ok is false, so
// rows that should pass leave it empty.
struct LineCase {
  const char* line;
  bool ok;
  const char* message;  // a part of the failure message
};

// Each test gets a new world, output stream and harness, while the asset folder on disk is made
// once and shared by the whole suite.
class HarnessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The classes are registered before a scene is loaded, because the scene JSON names its
    // components by class name.
    sky::RegisterEngineClasses();
    sky::ClassRegistry::Get().Add<HarnessProbe>("HarnessProbe");
    std::string pattern = testing::TempDir() + "skyramp-harness-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the folder's
    // real name is known only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // An ofstream does not create missing folders, so the scenes folder has to exist before the
    // files below are written.
    fs::create_directories(dir_ + "/scenes");
    // The order of this list shows in a failure message: the load test expects "scenes: T, Other".
    std::ofstream(dir_ + "/build.json") << R"({"scenes": [
      {"name": "T", "path": "scenes/t.json"}, {"name": "Other", "path": "scenes/other.json"}]})";
    std::ofstream(dir_ + "/scenes/t.json") << kScene;
    std::ofstream(dir_ + "/scenes/other.json") << R"({"name": "Other", "objects": []})";
  }
  // Also removes the script files and the FIFO that single tests put into the shared folder.
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Static, because the constructor calls it while the members are still being initialised.
  static sky::WorldOptions Options() {
    sky::WorldOptions o;
    o.assetDir = dir_;
    o.seed = 1;
    return o;
  }

  HarnessTest() : world_(Options()), harness_(world_, out_) {}

  // The build list is loaded first, since LoadNow is given a scene's name and not its path. No
  // frame runs here, so tests start at frame 0 with "ticks" not yet written.
  void SetUp() override {
    ASSERT_TRUE(world_.scenes().LoadBuildList());
    ASSERT_TRUE(world_.scenes().LoadNow("T"));
    probe_ = world_.FindObjectOfType<HarnessProbe>();
    ASSERT_NE(probe_, nullptr);
  }

  bool Run(std::string_view line) { return harness_.RunLine(line, 7); }
  // The rows run in order on one harness and one world, so what a row changes is seen by those
  // after it. A row that fails does not stop the rest, and the trace names the line it came from.
  void ExpectLines(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(c.line);
      EXPECT_EQ(Run(c.line), c.ok) << harness_.lastError();
      if (!c.ok) {
        EXPECT_NE(harness_.lastError().find(c.message), std::string::npos) << harness_.lastError();
      }
    }
  }

  static inline std::string dir_;
  // Members are built in the order they are declared. harness_ takes world_ and out_ in its
  // constructor, so it must stay below both, and it is then also destroyed before them.
  sky::World world_;
  std::ostringstream out_;
  sky::Harness harness_;
  // Points at a component of scene T, so a test that loads another scene should not use it
  // afterwards.
  HarnessProbe* probe_ = nullptr;
};

TEST_F(HarnessTest, PressClicksOnlyActiveInteractableButtons) {
  ExpectLines({{"press Play", true, ""},
               {"press Menu/Play", true, ""},
               {"press Back", false, "inactive because 'Panel' is"},
               {"press Locked", false, "not interactable"},
               {"press Menu", false, "has no Button"},
               {"press Nobody", false, "no object has that name"},
               {"down Nitro", true, ""},
               {"up Back", false, "has no PointerEvents"}});
  EXPECT_EQ(probe_->hits, 3);  // two presses and the pointer down
  // A failed line is reported in two places: lastError() holds the reason, and the output stream
  // gets it with the line number in front.
  EXPECT_NE(out_.str().find("FAILED line 7: cannot press 'Locked'"), std::string::npos);
}

TEST_F(HarnessTest, ExpectConditions) {
  ASSERT_TRUE(Run("set-key coins int 5"));
  ASSERT_TRUE(Run("set-key speed float 0.1"));
  ASSERT_TRUE(Run(R"(set-key name string "Bob \"R\" Ray")"));
  ASSERT_TRUE(Run("frames 1"));
  // Logged before the rows run, because "expect log" looks for a line that is already there.
  sky::Log::Info("harness-test marker");
  // Numbers compare across types, as in int 5 >= 4.5, while text compares by character, so
  // "Bob..." < "Z". The speed == 0.1 row guards a rounding trap: a 32-bit 0.1 widened to double is
  // about 0.1000000015 and would not equal the double 0.1. A missing key equals both 0 and the
  // empty string but is not above 0, and an object that does not exist counts as inactive.
  ExpectLines({{"expect scene T", true, ""},
               {"expect scene Other", false, "expected scene Other, got scene T"},
               {"expect key coins == 5", true, ""},
               {"expect key coins >= 4.5", true, ""},
               {"expect key coins > 5", false, "got coins = 5 (int)"},
               {"expect key speed == 0.1", true, ""},
               {"expect key speed < 0.1", false, "(float)"},
               {R"(expect key name == "Bob \"R\" Ray")", true, ""},
               {"expect key name < Z", true, ""},
               {"expect key nothing == 0", true, ""},
               {R"(expect key nothing == "")", true, ""},
               {"expect key nothing > 0", false, "nothing missing"},
               {"expect key coins == lots", false, "'lots' is not a number"},
               {"expect active Play", true, ""},
               {"expect active Menu/Play", true, ""},
               {"expect active Back", false, "'Back' inactive (Panel/Back)"},
               {"expect inactive Back", true, ""},
               {"expect inactive Nowhere", true, ""},
               {"expect inactive Play", false, "active (Menu/Play)"},
               {R"(expect text Menu == "Hello")", true, ""},
               {R"(expect text Back == "Back")", true, ""},  // found while hidden
               {R"(expect text Menu != "Hello")", false, R"(got "Hello")"},
               {R"(expect text Play == "x")", false, "has no Text"},
               {"expect timescale == 1", true, ""},
               {"expect timescale < 1", false, "got timescale 1"},
               {R"(expect log "harness-test marker")", true, ""},
               {R"(expect log "never logged 9f3a")", false, "a log line containing"}});
}

TEST_F(HarnessTest, CallConvertsArgumentsAndExplainsMistakes) {
  // A target is either "@Class", which finds an object by its component, or an object's name or
  // path. An object argument may name a hidden object: Back is found under the inactive Panel.
  // Wrong or surplus arguments must be refused before the method is called.
  ExpectLines({{"call @HarnessProbe TakeInt -7", true, ""},
               {"call Probe TakeFloat 2.5", true, ""},
               {"call @HarnessProbe TakeBool true", true, ""},
               {R"(call @HarnessProbe TakeString "a b")", true, ""},
               {"call @HarnessProbe TakeObject Back", true, ""},
               {"call Menu/Play Hit", false, "has no method 'Hit'; its methods: Button: none"},
               {"call @HarnessProbe Jump", false,
                "class HarnessProbe has no method 'Jump'; its methods: Hit(), TakeInt(int)"},
               {"call @HarnessProbe TakeInt seven", false, "TakeInt takes an int; 'seven'"},
               {"call @HarnessProbe TakeInt", false, "TakeInt needs an int argument"},
               {"call @HarnessProbe Hit 3", false, "Hit takes no argument"},
               {"call @HarnessProbe TakeObject Nobody", false, "no object named 'Nobody'"},
               {"call @NoSuchClass Hit", false, "no class named 'NoSuchClass'"},
               {"call Nobody Hit", false, "no object named 'Nobody'"}});
  EXPECT_EQ(probe_->lastInt, -7);
  EXPECT_FLOAT_EQ(probe_->lastFloat, 2.5f);
  EXPECT_TRUE(probe_->lastBool);
  EXPECT_EQ(probe_->lastString, "a b");
  ASSERT_NE(probe_->lastObject, nullptr);
  EXPECT_EQ(probe_->lastObject->Path(), "Panel/Back");
  // "Hit 3" and the other refused Hit lines must not have reached the probe.
  EXPECT_EQ(probe_->hits, 0);

  // Comes last, because the rows above need an active probe. Lookup by class passes over inactive
  // objects but counts them for the message.
  world_.Find("Probe")->SetActive(false);
  EXPECT_FALSE(Run("call @HarnessProbe Hit"));
  EXPECT_NE(harness_.lastError().find("no active object has a HarnessProbe component (1 inactive)"),
            std::string::npos)
      << harness_.lastError();
}

TEST_F(HarnessTest, FrameCommandsAdvanceTheClocks) {
  ASSERT_TRUE(Run("wait 1"));
  // Waiting ends on a whole frame, so the clock may be off by up to one frame of 1/60 s.
  EXPECT_NEAR(world_.time().time, 1.0, 1.0 / 60);
  ASSERT_TRUE(Run("frames 30"));
  // The condition is checked between frames and the wait stops at the first frame that meets it.
  // About 90 frames have run by now, so the count must end at exactly 120, not merely at or above
  // it.
  ASSERT_TRUE(Run("until key ticks >= 120"));
  EXPECT_EQ(world_.store().GetInt("ticks"), 120);

  // Stays at zero for the rest of this test; the waits below depend on game time standing still.
  world_.time().timeScale = 0.0f;
  const double before = world_.time().time;
  ASSERT_TRUE(Run("wait-real 2"));  // real waits go on at time scale 0
  EXPECT_EQ(world_.time().time, before);
  // 120 frames of 1/60 s make 2 s, and the real wait adds 2 more.
  EXPECT_NEAR(harness_.driver().realSeconds(), 4.0, 0.05);

  // A failed wait says what was waited: on the virtual clock, frames and not wall time.
  EXPECT_FALSE(Run("until scene Other 2.5"));
  // The 2.5 s limit is counted in real seconds, which is why it runs out at time scale 0: 2.5 * 60
  // = 150 frames.
  EXPECT_NE(harness_.lastError().find("expected scene Other within 2.5 s, got scene T after 2.50 s "
                                      "of the virtual clock (150 frames of 1/60 s, "),
            std::string::npos)
      << harness_.lastError();
  // The failed wait used up its whole limit: 4.0 + 2.5 s.
  EXPECT_NEAR(harness_.driver().realSeconds(), 6.5, 0.05);

  EXPECT_FALSE(Run("wait 1"));  // would never end at time scale 0
  // A wait on game time gives up after 60 s without movement, which is 60 * 60 = 3600 frames on
  // the virtual clock.
  EXPECT_NE(harness_.lastError().find("game time stood still for 60.00 s of the virtual clock "
                                      "(3600 frames of 1/60 s, "),
            std::string::npos)
      << harness_.lastError();

  // A second driver on the same world, whose game time is still frozen, so the limit must come
  // from the wall clock. Only the start of the measured time is matched, as it varies from run to
  // run.
  sky::FrameDriver realtime(world_, sky::FrameDriver::Clock::Realtime);
  std::ostringstream out;
  sky::Harness paced(realtime, out);
  EXPECT_FALSE(paced.RunLine("until scene Other 0.2", 1));
  EXPECT_NE(paced.lastError().find("got scene T after 0.2"), std::string::npos)
      << paced.lastError();
  EXPECT_NE(paced.lastError().find(" s of real time ("), std::string::npos) << paced.lastError();
}

// Each press may build what is only freed at the frame's end, so one frame
// takes a bounded number; the next frame takes more.
TEST_F(HarnessTest, PressesBetweenTwoFramesAreBounded) {
  // Alternates the two commands to show that they draw on one shared allowance. Each adds one hit,
  // so the hits count the acts that ran.
  for (int i = 0; i < sky::kMaxActsPerFrame; ++i)
    ASSERT_TRUE(Run(i % 2 ? "press Play" : "call Probe Hit")) << harness_.lastError();
  // Key presses share the allowance as well. The expected text spells out 100, so it has to change
  // together with kMaxActsPerFrame.
  EXPECT_FALSE(Run("press-key confirm"));
  EXPECT_NE(harness_.lastError().find("more than 100 presses and calls before a frame runs"),
            std::string::npos)
      << harness_.lastError();
  EXPECT_FALSE(Run("press Play"));
  EXPECT_EQ(probe_->hits, sky::kMaxActsPerFrame) << "nothing past the bound ran";
  // Running a frame gives a new allowance, so the same press that was just refused goes through.
  ASSERT_TRUE(Run("frames 1"));
  EXPECT_TRUE(Run("press Play")) << harness_.lastError();
  EXPECT_TRUE(Run("expect key ticks >= 1")) << "checks do not count";
}

TEST_F(HarnessTest, LoadChangesSceneLikeTheGame) {
  ASSERT_TRUE(Run("load Other"));
  // The new scene is already active when the load command returns; no frame command is needed in
  // between.
  EXPECT_EQ(world_.scenes().activeName(), "Other");
  // Play went away with scene T, and an object that does not exist passes as inactive.
  EXPECT_TRUE(Run("expect inactive Play"));
  EXPECT_TRUE(Run("load Other")) << harness_.lastError();  // a reload is a load too
  EXPECT_FALSE(Run("load Nowhere"));
  EXPECT_NE(
      harness_.lastError().find("no scene named 'Nowhere' in the build list (scenes: T, Other)"),
      std::string::npos)
      << harness_.lastError();
}

TEST_F(HarnessTest, BadLinesNameTheProblem) {
  // Arguments are checked before anything acts on them. "until scene T 1e30" fails although scene
  // T is already active, and "input throttle 2" reports its range while 0.5 gets as far as the
  // missing vehicle layer. Limits are tested apart from parsing: 2147483647 fits an int but
  // exceeds the frame limit, while 99999999999 does not fit a 32-bit int at all.
  ExpectLines({{"jump 3", false, "unknown command 'jump' (commands: wait, wait-real"},
               {"wait", false, "usage: wait SECONDS"},
               {"wait -1", false, "usage: wait SECONDS"},
               {"wait soon", false, "usage: wait SECONDS"},
               {"frames 1.5", false, "usage: frames N"},
               {"frames 2147483647", false, "usage: frames N (a whole number from 0 to 10000000)"},
               {"wait 1e30", false, "a number from 0 to 3600"},
               {"wait 3600.5", false, "a number from 0 to 3600"},
               {"wait-real 1e30", false, "a number from 0 to 3600"},
               {"until scene T 1e30", false, "at most 3600"},
               {R"(set-key "" int 3)", false, "the key is empty"},
               {"expect", false, "missing condition"},
               {"expect sky blue", false, "unknown condition 'sky'"},
               {"expect key a ~ 3", false, "unknown comparison '~'"},
               {"expect key a ==", false, "usage: key KEY OP VALUE"},
               {"expect scene T now", false, "unexpected 'now' after the condition"},
               {"until scene T soon", false, "timeout after the condition must be a number"},
               {R"(expect text Menu < "a")", false, "text compares with == or != only"},
               {R"(press "Play)", false, "unterminated quote"},
               {"set-key k double 3", false, "unknown key type 'double'"},
               {"set-key k int 3.5", false, "'3.5' is not an int"},
               {"set-key k int 99999999999", false, "is not an int"},
               {"print colours", false, "usage: print keys"},
               {"input throttle 2", false, "needs a number from 0 to 1"},
               {"input throttle 0.5", false, "no vehicle layer in this build"},
               {"input gears 1", false, "unknown input 'gears'"},
               {"boost on", false, "no vehicle layer in this build"},
               {"autopilot maybe", false, "usage: autopilot on|off"},
               {"press-key jump", false, "usage: press-key left|right"},
               {"press-key back twice", false, "usage: press-key left|right"},
               {"press-key back", true, ""},
               {"screenshot shot.png", false, "no offscreen renderer in this build"},
               {"  # a comment", true, ""},
               {"", true, ""}});
  // None of these lines may run a frame, not even the refused waits or the accepted press-key.
  EXPECT_EQ(world_.time().frameCount, 0);
}

TEST_F(HarnessTest, HooksReceiveDriverInput) {
  std::vector<std::string> calls;
  sky::DriverHook hook;
  // A hook answers with an empty string when it accepted the input; other text is the reason for
  // the failure and becomes lastError().
  hook.steer = [&](float v) {
    calls.push_back("steer " + std::to_string(v));
    return std::string();
  };
  hook.autopilot = [&](bool on) {
    calls.push_back(on ? "autopilot on" : "autopilot off");
    return on ? std::string() : std::string("no car to hand back");
  };
  // Only steer and autopilot are filled in, so the throttle line below meets an empty hook.
  harness_.SetDriverHook(hook);
  EXPECT_TRUE(Run("input steer -0.5"));
  EXPECT_TRUE(Run("autopilot on"));
  EXPECT_FALSE(Run("autopilot off"));
  EXPECT_EQ(harness_.lastError(), "no car to hand back");
  EXPECT_FALSE(Run("input throttle 1"));  // a hook left out is still missing
  // std::to_string prints six decimals, hence -0.500000. The refused "autopilot off" is listed
  // because its hook did run; the throttle line left no entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"steer -0.500000", "autopilot on", "autopilot off"}));
}

TEST_F(HarnessTest, PrintShowsKeysTreeAndButtons) {
  ASSERT_TRUE(Run("set-key coins int 5"));
  ASSERT_TRUE(Run("set-key car string red"));
  // The "co" filter has to let coins through and keep car out.
  ASSERT_TRUE(Run("print keys co"));
  ASSERT_TRUE(Run("print tree"));
  ASSERT_TRUE(Run("print buttons"));
  const std::string out = out_.str();
  EXPECT_NE(out.find("  coins = 5 (int)\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("car = "), std::string::npos) << out;
  EXPECT_NE(out.find("scene T\n"), std::string::npos) << out;
  // Two more spaces of indent mark each level, and hidden objects are printed too, with the mark
  // on the one that is itself switched off.
  EXPECT_NE(out.find("  Panel (inactive)\n    Back [Button, Text \"Back\"]\n"), std::string::npos)
      << out;
  // The tree prints bare names, so a line with a full path comes from the button list. Locked is
  // missing there because it cannot be pressed.
  EXPECT_NE(out.find("  Menu/Play\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("  Menu/Locked\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("  Panel/Back "), std::string::npos) << out;
}

TEST_F(HarnessTest, ScriptEchoesStopsAtFirstFailureAndCounts) {
  // Mixes a comment, a blank line and a Windows line ending. The first two are neither echoed nor
  // counted, which leaves 3 commands, and the carriage return must not show up in the echo.
  // Waiting 0.5 s runs 30 frames, so ticks reaches 30.
  std::istringstream passing("# start\n\npress Play\r\nwait 0.5\nexpect key ticks >= 30\n");
  EXPECT_TRUE(harness_.RunScript(passing));
  EXPECT_NE(out_.str().find("[t=0.00] press Play\n[t=0.00] wait 0.5\n[t=0.50] expect key ticks"),
            std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("script passed: 3 commands\n1 passed, 0 failed\n"), std::string::npos);

  // Empties the output so that the next search cannot match text from the passing script.
  out_.str("");
  std::istringstream failing("press Play\n\nexpect scene Other\npress Play\n");
  EXPECT_FALSE(harness_.RunScript(failing));
  EXPECT_NE(
      out_.str().find("FAILED line 3: expected scene Other, got scene T\n0 passed, 1 failed\n"),
      std::string::npos)
      << out_.str();
  EXPECT_EQ(probe_->hits, 2);  // the line after the failure did not run

  EXPECT_FALSE(harness_.RunFile(dir_ + "/missing.skr"));
  EXPECT_NE(out_.str().find("cannot run script"), std::string::npos);
}

// A script is a regular file of at most 1 MB with lines of at most 4 KB;
// anything else is refused at once, before a single command runs.
TEST_F(HarnessTest, ScriptFilesOutsideTheLimitsAreRefused) {
  const std::string fifo = dir_ + "/fifo.skr";
  // mkfifo fails if the name already exists.
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // One byte over the limit. It is a single comment line, so only the file's size can be the
  // reason for the refusal.
  std::ofstream(dir_ + "/big.skr") << std::string(sky::kMaxScriptBytes + 1, '#');
  // The limit covers comment lines too: "# " and 4096 characters make 4098 bytes.
  std::ofstream(dir_ + "/longline.skr") << "press Play\n# " << std::string(sky::kMaxScriptLine, 'x') << "\npress Play\n";
  // Exactly at the limit: 2 + 4094 = 4096 bytes, which is still accepted.
  std::ofstream(dir_ + "/edge.skr") << "# " << std::string(sky::kMaxScriptLine - 2, 'x') << "\npress Play\n";
  const struct {
    std::string path;
    bool ok;
    const char* says;
  } cases[] = {
      {dir_, false, "it is a folder"},
      {"/dev/zero", false, "not a regular file"},
      {fifo, false, "not a regular file"},  // would block if opened
      {dir_ + "/big.skr", false, "larger than 1048576 bytes"},
      {dir_ + "/longline.skr", false, "FAILED line 2: line 2 is longer than 4096 bytes"},
      {dir_ + "/edge.skr", true, "script passed: 1 commands"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    out_.str("");
    // The probe is shared by all the cases, so each one is measured against the count before it.
    const int hits = probe_->hits;
    EXPECT_EQ(harness_.RunFile(c.path), c.ok);
    EXPECT_NE(out_.str().find(c.says), std::string::npos) << out_.str();
    if (!c.ok) {
      EXPECT_NE(out_.str().find("0 passed, 1 failed"), std::string::npos);
    }
    // Lines are checked as they are reached, so the press before the long line has run and the one
    // after it has not.
    if (c.path.ends_with("longline.skr")) {
      EXPECT_EQ(probe_->hits, hits + 1);
    }
  }
  // A stream has the same limits as a file.
  std::istringstream endless(std::string(sky::kMaxScriptBytes + 10, '\n'));
  // Only line breaks, so no line is too long and the limit on the total is what stops it.
  EXPECT_FALSE(harness_.RunScript(endless));
  EXPECT_NE(harness_.lastError().find("longer than 1048576 bytes"), std::string::npos);
}

}  // namespace
