// SPDX-License-Identifier: GPL-3.0-or-later
// The Settings pages and the DISPLAY page, played through the real main menu:
// opening a page and backing out by button, key and pad; a mode the display
// refuses; KEEP, REVERT and the count-down; what is stored and read back.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/settings/DisplayPage.h"
#include "game/settings/SettingsPages.h"
#include "platform/command_line.h"
#include "platform/display_settings.h"
#include "platform/input_events.h"
#include "platform/input_router.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/reading_settings.h"
#include "platform/render_settings.h"
#include "platform/translate.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;
using menutest::Shown;
using sky::WindowMode;

// A display with two fullscreen sizes that refuses what it is told to.
class FakeDisplay : public sky::DisplayDevice {
 public:
  // With the desktop size {0, 0} as the first choice, the page's size row runs Desktop, 1920 x
  // 1080, 1280 x 720 and round again; the tests count their steps on this order.
  std::vector<glm::ivec2> sizes{{1920, 1080}, {1280, 720}};
  // Compared with the whole mode, window kind and size together, so refusing Fullscreen at {0, 0}
  // still lets Fullscreen at 1280 x 720 through.
  std::vector<sky::DisplayMode> refused;
  sky::DisplayMode shown;  // what the window shows now
  bool vsync = true;
  int cap = 0;
  std::vector<glm::ivec2> FullscreenSizes() override { return sizes; }
  // A refusal fills in the reason and returns before shown is touched, so shown still holds the
  // last mode that was accepted. The tests rely on this to see that the old picture stayed up.
  bool SetMode(const sky::DisplayMode& mode, std::string& why) override {
    for (const sky::DisplayMode& r : refused)
      if (r == mode) {
        why = "no such mode";
        return false;
      }
    shown = mode;
    return true;
  }
  void SetVsync(bool on) override { vsync = on; }
  void SetFrameCap(int fps) override { cap = fps; }
};

// Starts each test on the open DISPLAY page of a fresh main menu, with the fake display already
// attached, so the page's first mode change goes to the fake.
class DisplayPageTest : public ::testing::Test {
 public:
  void SetUp() override {
    world = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
    world->display().SetDevice(&device);
    Press(*world, "Setting");
    Press(*world, "OpenDisplayPage");
    skytest::RunFrames(*world, 2);
  }
  // Takes the fake display away but leaves the world alive. A test may therefore call this itself
  // and the framework can still call it once more at the end.
  void TearDown() override { world->display().SetDevice(nullptr); }

  // Queues the press and the release together, then runs two frames so that the menu has acted on
  // the tap before the caller looks at it.
  void Key(sky::Scancode key) {
    world->inputRouter().Queue(sky::InputEvent::KeyPress(key, true));
    world->inputRouter().Queue(sky::InputEvent::KeyPress(key, false));
    skytest::RunFrames(*world, 2);
  }
  // The same tap for a pad: one event is queued twice with its type changed from down to up, so
  // both halves name the same button.
  void Pad(sky::PadButton button) {
    sky::InputEvent e;
    e.type = sky::InputEvent::Type::PadDown;
    e.button = button;
    world->inputRouter().Queue(e);
    e.type = sky::InputEvent::Type::PadUp;
    world->inputRouter().Queue(e);
    skytest::RunFrames(*world, 2);
  }
  // Builds the path of a row's value text from the row's name: "Mode" reads
  // Canvas/DisplayPage/Box/ModeValue.
  std::string Value(const std::string& row) {
    return menutest::TextOf(*world, "Canvas/DisplayPage/Box/" + row + "Value");
  }
  // The prompt hangs beside the page under Canvas, not inside it, so its visibility is asked for
  // separately.
  bool Asking() { return Shown(*world, "Canvas/DisplayConfirm"); }
  // Asks whether the key exists, not what it holds. That tells a setting that was not written from
  // one written with its default value.
  bool Stored(std::string_view key) { return world->store().HasKey(key); }
  // Gives an empty text when there is no notice, because back() on an empty list is undefined; a
  // search in the empty text then simply finds nothing and the check fails with a readable
  // message.
  std::string LastNotice() {
    const auto& timed = world->notices().timed();
    return timed.empty() ? std::string() : timed.back().text;
  }

  // Declared before world, so it is destroyed after it: the world's display holds a pointer to
  // this object.
  FakeDisplay device;
  std::unique_ptr<sky::World> world;
};

TEST_F(DisplayPageTest, APageOpensInThePanelsPlaceAndEveryWayBackReturnsToIt) {
  struct Way {
    const char* name;
    std::function<void(DisplayPageTest&)> back;
  };
  const Way ways[] = {
      {"BACK", [](DisplayPageTest& t) { Press(*t.world, "PageBack"); }},
      {"Esc", [](DisplayPageTest& t) { t.Key(sky::Scancode::Escape); }},
      {"pad B", [](DisplayPageTest& t) { t.Pad(sky::PadButton::B); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // SetUp opened the page for the first way back; later rounds depend on the reopening at the
    // end of the loop.
    ASSERT_TRUE(Shown(*world, "Canvas/DisplayPage"));
    EXPECT_FALSE(Shown(*world, "Canvas/SettingPanel"));
    menutest::ExpectReachable(*world, {"ModeUp", "ResolutionDown", "VsyncUp", "FrameCapUp",
                                       "RenderScaleDown", "PageBack"});
    way.back(*this);
    EXPECT_FALSE(Shown(*world, "Canvas/DisplayPage"));
    EXPECT_TRUE(Shown(*world, "Canvas/SettingPanel")) << "back lands on the Settings panel";
    Press(*world, "OpenDisplayPage");
    skytest::RunFrames(*world, 2);
  }
}

TEST_F(DisplayPageTest, ThePageOpensByKeyboardFromTheSettingsPanel) {
  // SetUp leaves the DISPLAY page open, so the test has to back out to the panel before it can
  // open the page by keyboard.
  Press(*world, "PageBack");
  skytest::RunFrames(*world, 2);
  // Down through the panel to the page button, Enter on it.
  for (int i = 0; i < 8 && !Shown(*world, "Canvas/DisplayPage"); ++i) {
    // Enter acts on whatever has the focus, so the walk may trigger other controls of the panel on
    // its way down. The limit of eight rounds makes the test end with a failure if the focus does
    // not reach the page button.
    Key(sky::Scancode::Down);
    Key(sky::Scancode::Return);
    if (!Shown(*world, "Canvas/DisplayPage") && !Shown(*world, "Canvas/SettingPanel")) {
      Press(*world, "Setting");  // Enter landed on CLOSE: open the panel again and go on
      skytest::RunFrames(*world, 2);
    }
  }
  EXPECT_TRUE(Shown(*world, "Canvas/DisplayPage"));
}

TEST_F(DisplayPageTest, AModeTheDisplayRefusesLeavesThePreviousOnWithANotice) {
  // The size {0, 0} stands for the desktop size, so this refuses the very mode the first step up
  // from Window asks for.
  device.refused = {{WindowMode::Fullscreen, {0, 0}}};
  Press(*world, "ModeUp");  // Window -> Fullscreen
  EXPECT_EQ(world->display().current().mode.window, WindowMode::Window);
  EXPECT_EQ(device.shown.window, WindowMode::Window);
  EXPECT_EQ(Value("Mode"), "Window");
  EXPECT_FALSE(Asking()) << "nothing changed, so nothing to keep";
  EXPECT_NE(LastNotice().find("cannot show Fullscreen Desktop"), std::string::npos) << LastNotice();
  EXPECT_FALSE(Stored("DisplayWindow"));
  // The next one along is still offered.
  Press(*world, "ModeUp");
  // Stepping goes on from the refused Fullscreen although the row shows Window. If it started from
  // the mode in use, the second press would try Fullscreen again and Borderless could not be
  // reached in this direction.
  EXPECT_EQ(Value("Mode"), "Borderless");
  EXPECT_TRUE(Asking());
}

TEST_F(DisplayPageTest, ARefusedSizeInFullscreenKeepsTheSizeThatWasOn) {
  Press(*world, "ModeUp");  // Fullscreen at the desktop size
  // Keeping Fullscreen first makes it the mode to fall back on; otherwise the refused size below
  // would be tried while the change from Window was still waiting for an answer.
  Press(*world, "Keep");
  device.refused = {{WindowMode::Fullscreen, {1920, 1080}}};
  Press(*world, "ResolutionUp");
  // The row went from Desktop to the refused 1920 x 1080, and the mode in use is still Fullscreen
  // at {0, 0}, not Window.
  EXPECT_EQ(world->display().current().mode, (sky::DisplayMode{WindowMode::Fullscreen, {0, 0}}));
  EXPECT_EQ(Value("Resolution"), "Desktop");
  Press(*world, "ResolutionUp");  // on to 1280 x 720, which it has
  EXPECT_EQ(device.shown, (sky::DisplayMode{WindowMode::Fullscreen, {1280, 720}}));
}

TEST_F(DisplayPageTest, ANewModeIsKeptOnlyWhenThePlayerSaysSo) {
  struct Case {
    const char* name;
    std::function<void(DisplayPageTest&)> answer;
    bool kept;
  };
  // Four of the five answers must undo the change, KEEP being the exception. The silent case runs
  // 10.2 seconds, just past the ten-second count-down.
  const Case cases[] = {
      {"KEEP", [](DisplayPageTest& t) { Press(*t.world, "Keep"); }, true},
      {"REVERT", [](DisplayPageTest& t) { Press(*t.world, "Revert"); }, false},
      {"Esc", [](DisplayPageTest& t) { t.Key(sky::Scancode::Escape); }, false},
      {"no answer for 10 s", [](DisplayPageTest& t) { skytest::RunFor(*t.world, 10.2); }, false},
      {"the page closed by the back key twice",
       [](DisplayPageTest& t) {
         // The first Esc answers the prompt and the second closes the page behind it; leaving the
         // page must not bring the new mode back.
         t.Key(sky::Scancode::Escape);
         t.Key(sky::Scancode::Escape);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each answer, since KEEP stores Borderless and the next case has to begin at
    // Window with an empty DisplayWindow key. The device is shared by the rounds and carries its
    // last mode over.
    SetUp();
    // Down from Window, the first mode, wraps to Borderless, the last.
    Press(*world, "ModeDown");  // Window -> Borderless
    ASSERT_TRUE(Asking());
    EXPECT_EQ(device.shown.window, WindowMode::Borderless) << "applied at once";
    c.answer(*this);
    EXPECT_FALSE(Asking());
    const WindowMode expect = c.kept ? WindowMode::Borderless : WindowMode::Window;
    EXPECT_EQ(device.shown.window, expect);
    EXPECT_EQ(world->display().current().mode.window, expect);
    // After a revert the key must be absent, not written back as Window: the new mode reaches the
    // profile on KEEP and not before.
    EXPECT_EQ(Stored("DisplayWindow"), c.kept);
    if (c.kept) {
      // Window kinds are stored by number: 1 is Fullscreen and 2 is Borderless.
      EXPECT_EQ(world->store().GetInt("DisplayWindow"), 2);
    }
    TearDown();
  }
}

TEST_F(DisplayPageTest, TheCountDownShowsTheSecondsLeftAndTwoChangesRevertToTheFirstMode) {
  Press(*world, "ModeUp");  // Fullscreen
  // After 3.5 of the 10 seconds 6.5 are left, and the text says 7, so the count is rounded up. At
  // 9.5 seconds the half second left reads as 1, with the singular "second".
  skytest::RunFor(*world, 3.5);
  EXPECT_EQ(menutest::TextOf(*world, "Canvas/DisplayConfirm/Box/Countdown"),
            "Reverting in 7 seconds");
  skytest::RunFor(*world, 6.0);
  EXPECT_EQ(menutest::TextOf(*world, "Canvas/DisplayConfirm/Box/Countdown"),
            "Reverting in 1 second");
  // The prompt covers the page; a change through the page's own calls while it
  // asks still goes back to the mode before both.
  world->FindObjectOfType<skyramp::DisplayPage>()->StepSize(1);
  EXPECT_EQ(device.shown, (sky::DisplayMode{WindowMode::Fullscreen, {1920, 1080}}));
  // Long enough for a full count-down even if the second change started it afresh.
  skytest::RunFor(*world, 10.2);
  // The goal is the Window mode from before the first change, not Fullscreen at the desktop size,
  // which was merely tried in between and not kept.
  EXPECT_EQ(device.shown, (sky::DisplayMode{WindowMode::Window, {0, 0}}));
}

TEST_F(DisplayPageTest, VsyncCapAndScaleApplyAndAreStoredAtOnce) {
  Press(*world, "VsyncUp");
  EXPECT_FALSE(device.vsync);
  EXPECT_EQ(Value("Vsync"), "Off");
  // The cap goes round: from no cap through 30, 60, 120 and 144 to 0 and on to 30. The sixth press
  // ends on 30, so the one step down that follows lands on 0, shown as Off.
  for (const int want : {30, 60, 120, 144, 0, 30}) {
    Press(*world, "FrameCapUp");
    EXPECT_EQ(device.cap, want);
  }
  Press(*world, "FrameCapDown");
  EXPECT_EQ(Value("FrameCap"), "Off");
  // Seven steps of 10 are more than the way from 100 down to 50, so the last presses push against
  // the low end. Unlike the cap, the scale does not wrap.
  for (int i = 0; i < 7; ++i) Press(*world, "RenderScaleDown");
  EXPECT_EQ(Value("RenderScale"), "50 %") << "stops at the low end";
  EXPECT_FLOAT_EQ(world->render().playerRenderScale(), 0.5f);
  Press(*world, "RenderScaleUp");
  EXPECT_FLOAT_EQ(world->render().playerRenderScale(), 0.6f);
  EXPECT_FALSE(Asking()) << "only a window mode or size asks to be kept";
  // Read back without a press on Keep, which shows that these three settings are stored as they
  // change. The scale is stored in whole percent, 60, while the renderer is given the fraction
  // 0.6.
  const sky::DisplaySettings read = sky::ReadDisplaySettings(world->store());
  EXPECT_FALSE(read.vsync);
  EXPECT_EQ(read.frameCap, 0);
  EXPECT_EQ(read.renderScale, 60);
}

// A new run reads what the last one kept; bad values are skipped one by one
// and left in the profile as they were.
TEST(DisplaySettingsStore, KeptValuesComeBackAndBadOnesAreIgnored) {
  {
    auto world = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
    FakeDisplay device;
    world->display().SetDevice(&device);
    Press(*world, "Setting");
    Press(*world, "OpenDisplayPage");
    Press(*world, "ModeUp");
    Press(*world, "ResolutionDown");  // back round to 1280 x 720
    // One KEEP settles both pending changes, the window mode and the size.
    Press(*world, "Keep");
    // Down from no cap wraps to 144, the highest, and needs no KEEP.
    Press(*world, "FrameCapDown");
    const std::string path = skytest::TempDir() + "/display_profile.db";
    // A file left by an earlier run would add its old values to the ones under test.
    std::remove(path.c_str());
    {
      // The inner block ends this store's life before the same file is opened again, so the
      // settings below are read from what was committed to disk. Whole numbers are enough to copy,
      // as the display settings are stored in that type.
      auto disk = sky::ProfileStore::Open(path);
      for (const auto& [key, value] : world->store().Values())
        if (std::holds_alternative<int32_t>(value)) disk->SetInt(key, std::get<int32_t>(value));
      disk->Commit();
    }
    auto again = sky::ProfileStore::Open(path);
    const sky::DisplaySettings read = sky::ReadDisplaySettings(*again);
    EXPECT_EQ(read.mode, (sky::DisplayMode{WindowMode::Fullscreen, {1280, 720}}));
    EXPECT_EQ(read.frameCap, 144);
    // The device was declared after the world and so is destroyed before it; the pointer must be
    // cleared while both still exist.
    world->display().SetDevice(nullptr);
  }
  struct Bad {
    const char* name;
    std::function<void(sky::ProfileStore&)> store;
    std::string_view key;
  };
  // Each entry spoils one setting by range, by type or, for the size, as a pair: 1920 x 0 and -5 x
  // 600 are both dropped whole, with no single side taken over.
  const Bad bad[] = {
      {"unknown window mode", [](sky::ProfileStore& p) { p.SetInt("DisplayWindow", 7); },
       "DisplayWindow"},
      {"window mode as text", [](sky::ProfileStore& p) { p.SetString("DisplayWindow", "full"); },
       "DisplayWindow"},
      {"a cap the page has not", [](sky::ProfileStore& p) { p.SetInt("DisplayFrameCap", 75); },
       "DisplayFrameCap"},
      {"vsync 2", [](sky::ProfileStore& p) { p.SetInt("DisplayVsync", 2); }, "DisplayVsync"},
      {"scale below 50", [](sky::ProfileStore& p) { p.SetInt("RenderScale", 20); }, "RenderScale"},
      {"scale as a float", [](sky::ProfileStore& p) { p.SetFloat("RenderScale", 80.0f); },
       "RenderScale"},
      {"a size with one side",
       [](sky::ProfileStore& p) {
         p.SetInt("DisplayWidth", 1920);
         p.SetInt("DisplayHeight", 0);
       },
       "DisplayWidth"},
      {"a negative size",
       [](sky::ProfileStore& p) {
         p.SetInt("DisplayWidth", -5);
         p.SetInt("DisplayHeight", 600);
       },
       "DisplayWidth"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    sky::ProfileStore store;
    b.store(store);
    // Puts a good value that differs from the default next to the bad one, to show that one bad
    // key does not discard the rest. When vsync is itself the bad key, its 2 is written back
    // unchanged.
    store.SetInt("DisplayVsync", b.key == "DisplayVsync" ? store.GetInt("DisplayVsync") : 0);
    const auto before = store.Values();
    const sky::DisplaySettings read = sky::ReadDisplaySettings(store);
    sky::DisplaySettings expect;
    if (b.key != "DisplayVsync") expect.vsync = false;  // the good value beside it is still read
    // Comparing the whole struct also catches a bad value that spills into another field.
    EXPECT_EQ(read, expect);
    EXPECT_EQ(store.Values(), before) << "the profile keeps what it held";
  }
}

TEST(DisplaySettingsStore, TheCommandLineWinsForTheRunAndTheStoredValuesStay) {
  sky::ProfileStore store;
  store.SetInt("DisplayWindow", 1);
  store.SetInt("DisplayVsync", 1);
  store.SetInt("DisplayFrameCap", 60);
  store.SetInt("RenderScale", 70);
  const sky::DisplaySettings stored = sky::ReadDisplaySettings(store);
  struct Case {
    std::vector<std::string_view> args;
    WindowMode window;
    bool vsync;
    int cap;
  };
  // An option replaces just the setting it names; the rest comes from the profile. The option
  // --fullscreen gives Borderless even over a stored Fullscreen, and a cap of 0 counts as given,
  // so it replaces the stored 60 with no cap.
  const Case cases[] = {
      {{}, WindowMode::Fullscreen, true, 60},
      {{"--window"}, WindowMode::Window, true, 60},
      {{"--fullscreen"}, WindowMode::Borderless, true, 60},
      {{"--no-vsync", "--fps-cap", "0"}, WindowMode::Fullscreen, false, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto cl = sky::ParseCommandLine(c.args, error);
    ASSERT_TRUE(cl) << error;
    sky::ProfileStore runStore;
    sky::RenderSettings render;
    sky::Display display(render);
    // No device is attached here: current() reports the applied settings even so, and the scale of
    // 70 percent reaches the render settings as 0.7.
    display.Apply(sky::WithOverrides(stored, sky::DisplayOverridesOf(*cl)));
    EXPECT_EQ(display.current().mode.window, c.window);
    EXPECT_EQ(display.current().vsync, c.vsync);
    EXPECT_EQ(display.current().frameCap, c.cap);
    EXPECT_FLOAT_EQ(render.playerRenderScale(), 0.7f);
  }
  EXPECT_EQ(sky::ReadDisplaySettings(store), stored);
  std::string error;
  EXPECT_FALSE(sky::ParseCommandLine({"--window", "--fullscreen"}, error));
  EXPECT_EQ(error, "--fullscreen and --window cannot be used together");
}

// A new window opens at its size where it fits, and smaller in proportion
// where the display (less its panels and the window's frame) is smaller.
TEST(DisplaySettingsStore, ANewWindowFitsTheDisplay) {
  struct Case {
    glm::ivec2 wanted, usable, opens;
  };
  // The usable area loses 16 in width and 48 in height before the fit. At 1024 x 768 the width
  // 1008 decides, and 1008 * 720 / 1280 = 567. At 1366 x 720 the height 672 decides, and 672 *
  // 1280 / 720 = 1194.67 is cut to 1194. Where nothing is left, as with 10 x 10, the wanted size
  // is returned as it is.
  const Case cases[] = {
      {{1280, 720}, {1920, 1080}, {1280, 720}},
      {{1280, 720}, {1024, 768}, {1008, 567}},
      {{1280, 720}, {800, 600}, {784, 441}},
      {{1280, 720}, {1366, 720}, {1194, 672}},
      {{1280, 720}, {0, 0}, {1280, 720}},  // the display's size unknown
      {{1280, 720}, {10, 10}, {1280, 720}},  // no room at all: SDL places it as it can
  };
  for (const Case& c : cases)
    EXPECT_EQ(sky::FitWindowSize(c.wanted, c.usable), c.opens)
        << c.usable.x << "x" << c.usable.y;
}

// A kept mode the display refuses at start is named in the player's language.
TEST(DisplaySettingsStore, AKeptModeTheDisplayRefusesIsNamedInThePlayersLanguage) {
  // The locale folder and the language are global to the process, so both are put back at the end;
  // otherwise later tests would read German texts.
  sky::SetLocaleDir(SKYRAMP_TEST_LOCALE_DIR);
  ASSERT_TRUE(sky::SetLanguage("de"));
  FakeDisplay device;
  sky::RenderSettings render;
  sky::Display display(render);
  display.SetDevice(&device);
  sky::DisplaySettings kept;
  kept.mode = {WindowMode::Fullscreen, {0, 0}};
  device.refused = {kept.mode};
  // Apply hands the message back as its result, so the caller can show it. The text names the
  // refused mode and says that the game runs in a window.
  EXPECT_EQ(display.Apply(kept),
            "Der gespeicherte Modus (Vollbild Desktop-Größe) ist nicht darstellbar. Das Spiel läuft im Fenster.");
  display.SetDevice(nullptr);
  sky::SetLanguage(sky::kEnglish);
  sky::SetLocaleDir("");
}

TEST(ReadingPage, ScaleTextSizeAndPaletteApplyByButtonAreKeptAndBadValuesIgnored) {
  auto world = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  Press(*world, "Setting");
  Press(*world, "OpenReadingPage");
  EXPECT_TRUE(Shown(*world, "Canvas/ReadingPage"));
  menutest::ExpectReachable(*world, {"InterfaceScaleDown", "InterfaceScaleUp", "TextSizeDown",
                                     "TextSizeUp", "ColoursDown", "ColoursUp", "PageBack"});
  // Taken before the palette changes, so that the check below can tell that the colour really
  // differs and not just the flag.
  const glm::vec4 standardBehind = world->reading().behindColour();
  Press(*world, "ColoursUp");
  EXPECT_TRUE(world->reading().colourSafe);
  EXPECT_EQ(menutest::TextOf(*world, "Canvas/ReadingPage/Box/ColoursValue"), "Colour-safe");
  EXPECT_NE(world->reading().behindColour(), standardBehind);
  EXPECT_TRUE(sky::ReadReadingSettings(world->store()).colourSafe) << "kept at once";
  Press(*world, "ColoursDown");
  EXPECT_FALSE(sky::ReadReadingSettings(world->store()).colourSafe);
  // Interface scale: 100, 90, 85, 75 %, and no further; the page's own buttons shrink with it.
  sky::UiLayout full;
  full.Build(*world, {1280.0f, 720.0f});
  // The button's size at 100 percent, measured before the scale is touched; it is the base for the
  // 0.75 comparison.
  const sky::ScreenRect backBefore = full.nodes()[size_t(full.Find(world->Find("PageBack")))].rect;
  // The fourth press stays at 75: the row stops at its end and does not wrap.
  for (const int want : {90, 85, 75, 75}) {
    Press(*world, "InterfaceScaleDown");
    EXPECT_EQ(world->reading().interfaceScale, want);
  }
  EXPECT_EQ(menutest::TextOf(*world, "Canvas/ReadingPage/Box/InterfaceScaleValue"), "75 %");
  EXPECT_EQ(sky::ReadReadingSettings(world->store()).interfaceScale, 75);
  sky::UiLayout after;
  // Laid out at the same 1280 x 720 as before, so the interface scale is what changes the button's
  // width.
  after.Build(*world, {1280.0f, 720.0f});
  const sky::ScreenRect backAfter = after.nodes()[size_t(after.Find(world->Find("PageBack")))].rect;
  EXPECT_FLOAT_EQ(backAfter.size().x, backBefore.size().x * 0.75f);
  // Text size: 100, 115, 130, 150 %, and no further.
  for (const int want : {115, 130, 150, 150}) {
    Press(*world, "TextSizeUp");
    EXPECT_EQ(world->reading().textSize, want);
  }
  EXPECT_EQ(menutest::TextOf(*world, "Canvas/ReadingPage/Box/TextSizeValue"), "150 %");
  EXPECT_EQ(sky::ReadReadingSettings(world->store()).textSize, 150);
  // Every text laid out now takes the player's size.
  sky::UiLayout layout;
  layout.Build(*world, {1280.0f, 720.0f});
  // The stored 150 percent arrives in the layout as the factor 1.5.
  for (const sky::UiNode& n : layout.nodes()) ASSERT_FLOAT_EQ(n.textGrow, 1.5f);
  Press(*world, "PageBack");
  EXPECT_TRUE(Shown(*world, "Canvas/SettingPanel"));

  // The bad values fail in different ways: 3 is no switch value, 120 lies between the steps 115
  // and 130, 150 is a step for text size but not for interface scale, and 150.0 has a valid amount
  // in the wrong type.
  for (const auto& bad : std::vector<std::function<void(sky::ProfileStore&)>>{
           [](sky::ProfileStore& p) { p.SetInt("ColourSafe", 3); },
           [](sky::ProfileStore& p) { p.SetString("ColourSafe", "yes"); },
           [](sky::ProfileStore& p) { p.SetInt("TextSize", 120); },
           [](sky::ProfileStore& p) { p.SetInt("InterfaceScale", 150); },
           [](sky::ProfileStore& p) { p.SetFloat("TextSize", 150.0f); }}) {
    sky::ProfileStore store;
    bad(store);
    const auto before = store.Values();
    // With nothing else in the store, a skipped value must leave the plain defaults.
    EXPECT_EQ(sky::ReadReadingSettings(store), sky::ReadingSettings{});
    EXPECT_EQ(store.Values(), before);
  }
}

}  // namespace
