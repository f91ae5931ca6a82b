// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard and gamepad through the real scenes, with the SDL input
// source reading the same events a window sends: the back key on every
// screen, the nitro key, the on-screen steering wheel, and the first-run
// driving hints.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "device/sdl_input.h"
#include "game/monetisation/RewardManager.h"
#include "game/session/Booster.h"
#include "game/session/CarEffects.h"
#include "game/session/GamePlay.h"
#include "game/session/Recover.h"
#include "platform/back_key.h"
#include "platform/input.h"
#include "platform/input_router.h"
#include "platform/physics.h"
#include "platform/steering_wheel.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/vehicle.h"
#include "tests/game/level_fixture.h"
#include "tests/game/menu_helpers.h"
#include "tests/test_support.h"

namespace {

using skyramp::Booster;

// The device layer's input on a world, fed with pushed SDL events.
struct Device {
  // The world must outlive the Device: it is held by reference, used by the destructor, and given
  // a plain pointer to the input that the Device owns.
  explicit Device(sky::World& w)
      : world(w), input(std::make_unique<sky::device::SdlInput>(nullptr)) {
    // The same size that `Centre` lays the screen out with, so its results can be sent as mouse
    // positions without scaling.
    input->SetScreenSize({1280, 720});
    world.SetInputSource(input.get());
    // SDL has one event queue for the whole process, so events left by an earlier test would
    // otherwise be read as input here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Takes the input source off the world before the `input` member is freed, so the world is not
  // left with a dangling pointer.
  ~Device() { world.SetInputSource(nullptr); }
  // SDL copies the event into its queue, so a local one will do. It returns 1 when the event was
  // queued, 0 when a filter dropped it and a negative number on an error. The assertion leaves
  // only this function; the calling test goes on.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Only queues the event; a frame has to run before the game can react. Leaving out the release
  // keeps the key held.
  void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    Push(e);
  }
  void Pad(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    Push(e);
  }
  void Mouse(Uint32 type, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the position has to go into the member that belongs to the event
    // type: `motion` for a move, `button` for a press or release.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = int(p.x);
      e.motion.y = int(p.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = int(p.x);
      e.button.y = int(p.y);
    }
    Push(e);
  }
  // Pressed and let go, then a frame to react.
  void Tap(SDL_Scancode sc) {
    // Both events are in the queue before the single frame runs, so a press and its release have
    // to work even when they arrive together.
    Key(sc, true);
    Key(sc, false);
    world.Frame(1.0f / 60.0f);
  }
  // The centre of an object on the 1280 x 720 screen, in window pixels.
  glm::vec2 Centre(const std::string& path) {
    // Built anew on each call, because a layout describes the screen only as it was when it was
    // built.
    sky::UiLayout layout;
    layout.Build(world, {1280, 720});
    const int i = layout.Find(skytest::FindAny(world, path));
    EXPECT_GE(i, 0) << path << " is not on screen";
    // The check above does not stop the test, so an object that was not found gives a point off
    // the screen instead of a negative index into the nodes.
    return i >= 0 ? layout.nodes()[size_t(i)].rect.center() : glm::vec2(-1.0f);
  }

  sky::World& world;
  std::unique_ptr<sky::device::SdlInput> input;
};

// --- the back key on the menu screens ------------------------------------------------

bool Shown(sky::World& w, const std::string& path) {
  // A missing object counts as not shown, and so does an active one under an inactive parent.
  sky::GameObject* o = skytest::FindAny(w, path);
  return o && o->activeInHierarchy();
}

// Each row opens its scene in a new world, presses the listed buttons, sends one Esc and then asks
// the row's `after` about the result.
TEST(BackKey, OnEveryMenuScreenItPressesThatScreensBackOrClosesTheOpenDialog) {
  using Check = std::function<bool(sky::World&)>;
  struct Case {
    const char* what;
    const char* scene;
    int tutStates;
    std::vector<std::string> first;  // buttons pressed before the key
    Check after;
  };
  auto scene = [](const char* name) {
    // Captures by value because the returned check outlives this call. What it copies is the
    // pointer, which stays valid since the names passed in are string literals.
    return [=](sky::World& w) { return w.scenes().activeName() == name; };
  };
  auto hidden = [](const char* path) { return [=](sky::World& w) { return !Shown(w, path); }; };
  const Case cases[] = {
      {"main menu: the exit dialog",
       "Main",
       16,
       {},
       [](sky::World& w) { return Shown(w, "Canvas/ExitPanel"); }},
      {"exit dialog closes", "Main", 16, {"Exit"}, hidden("Canvas/ExitPanel")},
      {"settings close", "Main", 16, {"Setting"}, hidden("Canvas/SettingPanel")},
      {"free coins close", "Main", 16, {"FreeCoins"}, hidden("Canvas/FreeCoinsPanel")},
      {"garage back to the menu",
       "Main",
       16,
       {"Play"},
       [](sky::World& w) { return Shown(w, "Canvas/MainBg") && !Shown(w, "Canvas/CarBg"); }},
      {"mode selection back", "ModeSelection", 16, {}, scene("Main")},
      {"level grid back", "LevelSelction", 16, {}, scene("Main")},
      {"stunt grid back", "LevelSelctionImpossibe", 16, {}, scene("Main")},
      {"vehicle selection back", "VehicalSelection", 16, {}, scene("Splash")},
      {"free roam pauses",
       "FreeMode",
       16,
       {},
       [](sky::World& w) { return w.time().timeScale == 0.0f; }},
      {"free roam resumes",
       "FreeMode",
       16,
       {"Paus"},
       [](sky::World& w) { return w.time().timeScale == 1.0f; }},
      // A panel opened over a first-run hint still closes.
      {"settings over the garage hint", "Main", 1, {"Setting"}, hidden("Canvas/SettingPanel")},
      // A first-run hint is up: nothing happens.
      {"welcome hint",
       "Main",
       0,
       {},
       [](sky::World& w) { return Shown(w, "Canvas/TutPanel0") && !Shown(w, "Canvas/ExitPanel"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The tutorial state is stored before the scene starts: 16 for rows without a first-run hint,
    // 0 or 1 for those with one.
    auto w =
        menutest::Open(c.scene, [&](sky::ProfileStore& p) { p.SetInt("TutStates", c.tutStates); });
    // Declared after the world so that it is destroyed first, as its destructor still uses the
    // world.
    Device d(*w);
    for (const std::string& b : c.first) menutest::Press(*w, b);
    // Lets the pressed buttons take effect, so that Esc meets the opened dialog or panel; the wait
    // after the key does the same for its result.
    skytest::RunFor(*w, 0.1);
    d.Tap(SDL_SCANCODE_ESCAPE);
    skytest::RunFor(*w, 0.1);
    EXPECT_TRUE(c.after(*w));
  }
}

TEST(BackKey, GamepadBAndStartAreTheBackKeyAndTheTopmostModalGoesFirst) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  Device d(*w);
  d.Pad(SDL_CONTROLLER_BUTTON_B, true);
  d.Pad(SDL_CONTROLLER_BUTTON_B, false);
  skytest::RunFor(*w, 0.1);
  EXPECT_TRUE(Shown(*w, "Canvas/ExitPanel"));
  // An overlay of another part (an advert, a dialog) opened over the screen
  // takes the key first and closes; the one opened last goes first.
  std::vector<std::string> closed;
  // Declared ahead of the callbacks, which capture them by reference: the id is known only when
  // `PushModal` returns, and it is read later, when the key is pressed.
  uint64_t advert = 0, dialog = 0;
  advert = w->backKey().PushModal("advert", [&] {
    closed.push_back("advert");
    w->backKey().Remove(advert);
    return true;
  });
  dialog = w->backKey().PushModal("dialog", [&] {
    closed.push_back("dialog");
    w->backKey().Remove(dialog);
    return true;
  });
  // One press closes one thing. The first takes the dialog, the second the advert, and the third
  // gets through to the exit panel that B opened.
  for (int i = 0; i < 3; ++i) {
    d.Pad(SDL_CONTROLLER_BUTTON_START, true);
    d.Pad(SDL_CONTROLLER_BUTTON_START, false);
    skytest::RunFor(*w, 0.1);
  }
  EXPECT_EQ(closed, (std::vector<std::string>{"dialog", "advert"}));
  EXPECT_FALSE(Shown(*w, "Canvas/ExitPanel")) << "the third press reached the exit dialog";
  // An entry whose owner is gone is skipped, never called.
  sky::GameObject* owner = w->CreateObject("Overlay");
  bool called = false;
  w->backKey().PushModal(
      "gone", [&] { return called = true; }, owner);
  w->Destroy(owner);
  // Lets the destruction go through before the key is sent. The exit panel was closed by the third
  // press above, so seeing it again shows that Esc passed the dead entry and reached the menu.
  skytest::RunFor(*w, 0.1);
  d.Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(called);
  EXPECT_TRUE(Shown(*w, "Canvas/ExitPanel"));
}

// The first run's menu hints say Enter to a keyboard player, and the first
// Enter on each screen presses the button the hint names: the welcome OK,
// PLAY, SELECT.
TEST(MenuKeys, TheFirstEnterOnEachFirstRunScreenPressesWhatItsHintNames) {
  auto w = menutest::Open("Main");
  Device d(*w);
  ASSERT_TRUE(Shown(*w, "Canvas/TutPanel0"));
  d.Tap(SDL_SCANCODE_RETURN);
  skytest::RunFor(*w, 0.1);
  EXPECT_FALSE(Shown(*w, "Canvas/TutPanel0")) << "the first Enter did not press OK";
  ASSERT_TRUE(Shown(*w, "Canvas/TutPanel1"));
  EXPECT_EQ(menutest::TextOf(*w, "Canvas/TutPanel1/Text"),
            "Press Enter on PLAY to open the garage");
  d.Tap(SDL_SCANCODE_RETURN);
  skytest::RunFor(*w, 0.1);
  ASSERT_TRUE(Shown(*w, "Canvas/CarBg")) << "the first Enter did not press PLAY";
  ASSERT_TRUE(Shown(*w, "Canvas/TutPanel3"));
  EXPECT_EQ(menutest::TextOf(*w, "Canvas/TutPanel3/Text"),
            "Press Enter on SELECT to drive this car");
  d.Pad(SDL_CONTROLLER_BUTTON_A, true);
  d.Pad(SDL_CONTROLLER_BUTTON_A, false);
  skytest::RunFor(*w, 0.1);
  EXPECT_FALSE(Shown(*w, "Canvas/TutPanel3")) << "the first A did not press SELECT";
  skytest::RunFor(*w, 3.2);
  EXPECT_EQ(w->scenes().activeName(), "ModeSelection");
}

// Short of coins: Enter on a locked car's BUY opens "Insufficient Coins", the
// next Enter presses its OK, and its FREE COINS leads to the offers.
TEST(MenuKeys, EnterPressesInsufficientCoinsOkAndItsFreeCoinsOpensTheOffers) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  Device d(*w);
  menutest::Press(*w, "Play");
  menutest::Press(*w, "RightArrow");
  skytest::RunFor(*w, 0.1);
  d.Tap(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(Shown(*w, "Canvas/LockPanel"));
  EXPECT_EQ(menutest::TextOf(*w, "Canvas/LockPanel/Box/Insufficient"), "Insufficient Coins");
  menutest::ExpectReachable(*w, {"LockOk", "LockFreeCoins"});
  d.Tap(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(Shown(*w, "Canvas/LockPanel")) << "the first Enter did not press OK";
  d.Tap(SDL_SCANCODE_RETURN);  // SELECT again, at once
  ASSERT_TRUE(Shown(*w, "Canvas/LockPanel"));
  d.Tap(SDL_SCANCODE_RIGHT);  // shows the focus on OK
  d.Tap(SDL_SCANCODE_RIGHT);
  d.Tap(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(Shown(*w, "Canvas/LockPanel"));
  EXPECT_TRUE(Shown(*w, "Canvas/FreeCoinsPanel"));
  d.Tap(SDL_SCANCODE_ESCAPE);
  skytest::RunFor(*w, 0.1);
  EXPECT_FALSE(Shown(*w, "Canvas/FreeCoinsPanel"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg")) << "closing the offers left the garage";
}

// The focus shown on the level grid goes with the grid: in the level the keys drive.
TEST(MenuKeys, TheGridsFocusIsNotCarriedIntoTheLevel) {
  auto w = menutest::Open("LevelSelction", [](sky::ProfileStore& p) {
    p.SetInt("TutStates", 16);
    p.SetInt("CarControl", 0);
  });
  Device d(*w);
  d.Tap(SDL_SCANCODE_RETURN);  // level 1
  for (int i = 0; i < 600 && w->scenes().activeName() != "LevelsScene"; ++i) w->Frame(1.0f / 60.0f);
  ASSERT_EQ(w->scenes().activeName(), "LevelsScene");
  skytest::RunFor(*w, 4.0);  // past the intro
  d.Key(SDL_SCANCODE_W, true);
  skytest::RunFor(*w, 0.5);
  d.Key(SDL_SCANCODE_W, false);
  d.Tap(SDL_SCANCODE_RETURN);
  skytest::RunFor(*w, 0.2);
  EXPECT_FALSE(w->inputRouter().pointers().focusShown());
  EXPECT_EQ(w->store().GetInt("CarControl"), 0) << "Enter pressed a steering-mode button";
}

// --- in a level ----------------------------------------------------------------------------

class LevelKeys : public skytest::LevelTest {
 protected:
  void Start(int tutStates, int carControl = 0, bool intro = false) {
    prefs().SetInt("TutStates", tutStates);
    prefs().SetInt("CarControl", carControl);
    device = std::make_unique<Device>(*world);
    Open("LevelsScene", intro);
  }
  void TearDown() override {
    device.reset();
    skytest::LevelTest::TearDown();
  }
  sky::VehicleController& vc() { return *car()->GetComponent<sky::VehicleController>(); }
  sky::VehicleInput& racer() {
    return *skytest::FindAny(*world, "Racer")->GetComponent<sky::VehicleInput>();
  }
  // The car drives through a nitro canister (on the first run: the nitro hint).
  void CollectCanister() {
    sky::GameObject* can = world->CreateObject("Canister");
    can->tag = "NOS";
    auto* box = can->AddComponent<sky::BoxCollider>();
    box->isTrigger = true;
    carController()->OnTriggerEnter(*box);
  }
  std::unique_ptr<Device> device;
};

TEST_F(LevelKeys, EscPausesAndResumesAndDoesNothingUnderOverlaysPanelsAndHints) {
  Start(16);
  device->Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(Shown("Loading")) << "Esc did not press Paus";
  device->Tap(SDL_SCANCODE_ESCAPE);  // under the loading overlay: nothing
  // Long enough for the 3 s overlay to give way to the panel. The second Esc, sent under the
  // overlay, must neither cancel the pause nor bring the overlay back.
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/PausePanel"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_EQ(world->time().timeScale, 0.0f);
  device->Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(Shown("Panels/PausePanel"));
  EXPECT_EQ(world->time().timeScale, 1.0f);

  // The fail panel: its buttons are reached by focus, Esc does nothing.
  gp().Fail();
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/FailPanel"));
  device->Tap(SDL_SCANCODE_ESCAPE);
  // Time for a wrongly accepted Esc to show itself as the loading overlay, which a pause would
  // bring up first.
  Run(0.2);
  EXPECT_TRUE(Shown("Panels/FailPanel"));
  EXPECT_FALSE(Shown("Loading"));
}

// On the pause panel the arrows go to the nearest button that way: Down from
// RESUME is RESTART (HOME beside it), then GHOST under them.
TEST_F(LevelKeys, ThePausePanelsArrowsGoToTheNearestButtonThatWay) {
  Start(16);
  device->Tap(SDL_SCANCODE_ESCAPE);
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/PausePanel"));
  auto focused = [&] {
    sky::UiLayout layout;
    layout.Build(*world, {1280, 720});
    const sky::Button* b = world->inputRouter().pointers().focused(layout);
    return b ? b->gameObject().name : std::string("-");
  };
  device->Tap(SDL_SCANCODE_DOWN);  // shows the focus
  ASSERT_EQ(focused(), "Resume");
  const struct {
    SDL_Scancode key;
    const char* want;
  } steps[] = {{SDL_SCANCODE_DOWN, "Restart"}, {SDL_SCANCODE_RIGHT, "Home"},
               {SDL_SCANCODE_DOWN, "Ghost"},   {SDL_SCANCODE_UP, "Restart"},
               {SDL_SCANCODE_UP, "Resume"},    {SDL_SCANCODE_UP, "Resume"}};
  for (const auto& s : steps) {
    device->Tap(s.key);
    EXPECT_EQ(focused(), s.want);
  }
}

TEST_F(LevelKeys, EscDoesNothingOnTheCompletePanelOrUnderTheFirstDrivingHint) {
  // State 6 with the intro brings up the first driving hint, which is expected after about 3 s.
  Start(6, 0, true);
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/TutPanel0"));
  device->Tap(SDL_SCANCODE_ESCAPE);
  Run(0.2);
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_TRUE(Shown("Panels/TutPanel0"));

  // Clears the hint by hand: the state moves past the tutorial, the panel goes and time runs
  // again, so the same level can be driven to its finish.
  prefs().SetInt("TutStates", 16);
  skytest::FindAny(*world, "Panels/TutPanel0")->SetActive(false);
  world->time().timeScale = 1.0f;
  FinishAt(30.0f);
  device->Tap(SDL_SCANCODE_ESCAPE);
  Run(0.2);
  EXPECT_TRUE(Shown("Panels/CompletePanel"));
  EXPECT_FALSE(Shown("Loading"));
}

// A revive after a fall gives the level back as it was: the HUD's top row,
// Esc and gamepad Start pausing, R recovering.
TEST_F(LevelKeys, AfterARevivedFallTheHudAndTheKeysAreAsBeforeTheFall) {
  // The run-wide advert and reward services, as the first screens place them.
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  Frames(1);
  world->CreateObject("Rewards")->AddComponent<skyramp::RewardManager>();
  prefs().SetInt("ADD", 0);  // no interstitials over the panels
  Start(16);
  Run(1.5);  // the rewarded video has loaded
  const auto topRow = [&] {
    std::vector<bool> shown;
    for (const auto& o : gp().hudTopRow) shown.push_back(o->activeInHierarchy());
    return shown;
  };
  const std::vector<bool> before = topRow();
  DriveInto("Checkpoint1");
  DriveInto("GameOverZone");
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/FailPanel/Card/Revive"));
  Press("Panels/FailPanel/Card/Revive");
  Frames(1);
  ASSERT_NE(world->ads().showing(), nullptr);
  for (int i = 0; i < 60 * 20 && world->ads().showing(); ++i) Frames(1);
  Frames(2);
  ASSERT_FALSE(Shown("Panels/FailPanel"));
  EXPECT_EQ(topRow(), before);
  EXPECT_FALSE(Shown("Panels/UpperBar"));

  auto recovers = [&] {
    return skytest::FindAny(*world, "Recover")->GetComponent<skyramp::Recover>()->recovers;
  };
  device->Tap(SDL_SCANCODE_R);
  Run(0.6);
  EXPECT_EQ(recovers(), 1);
  device->Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(Shown("Loading")) << "Esc did not pause";
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/PausePanel"));
  device->Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(Shown("Panels/PausePanel"));
  device->Pad(SDL_CONTROLLER_BUTTON_START, true);
  device->Pad(SDL_CONTROLLER_BUTTON_START, false);
  Frames(1);
  EXPECT_TRUE(Shown("Loading")) << "Start did not pause";
}

// The pause panel opened while the first-run nitro hint shows is drawn over
// the hint and closes with the back key (Esc, B, Start).
TEST_F(LevelKeys, ThePausePanelOverTheNitroHintClosesWithTheBackKey) {
  for (const SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN}) {
    SCOPED_TRACE(key == SDL_SCANCODE_ESCAPE ? "Esc" : "gamepad Start");
    SetUp();
    Start(7);
    CollectCanister();
    ASSERT_TRUE(Shown("Panels/TutPanel1"));
    Press("HUD/Paus");
    Run(11.0);  // three seconds of game time in the hint's slow motion
    ASSERT_TRUE(Shown("Panels/PausePanel"));
    sky::UiLayout layout;
    layout.Build(*world, {1280, 720});
    EXPECT_LT(layout.Find(skytest::FindAny(*world, "Panels/TutPanel1")),
              layout.Find(skytest::FindAny(*world, "Panels/PausePanel/Card")))
        << "the hint is drawn over the pause panel";
    if (key == SDL_SCANCODE_ESCAPE) {
      device->Tap(key);
    } else {
      device->Pad(SDL_CONTROLLER_BUTTON_START, true);
      device->Pad(SDL_CONTROLLER_BUTTON_START, false);
      Frames(1);
    }
    EXPECT_FALSE(Shown("Panels/PausePanel"));
    EXPECT_TRUE(Shown("Panels/TutPanel1")) << "the hint waits for the nitro";
    EXPECT_EQ(world->time().timeScale, 0.3f) << "back to the hint's slow motion";
    TearDown();
  }
  SetUp();
}

// What holding the nitro does, read off the level.
struct Boost {
  // The plain values are read half a second into the hold and the `released` ones 0.2 s after
  // letting go. `cameraPull` is how far the camera distance grew over its value before the press.
  int tutStates = 0;
  float timeScale = 0.0f;
  bool hint = false, draining = false, bar = false;
  float topSpeed = 0.0f, torque = 0.0f, cameraPull = 0.0f;
  float releasedTopSpeed = 0.0f, releasedTorque = 0.0f;
  bool releasedDraining = true;
};

TEST_F(LevelKeys, RAndGamepadYRecoverWhereTheButtonCanBeReachedBackspaceAndGamepadBackRestart) {
  Start(16, 0, true);
  // Finds the object again on every call and reads its running count, so one tap has to raise the
  // result by exactly one.
  auto recovers = [&] {
    return skytest::FindAny(*world, "Recover")->GetComponent<skyramp::Recover>()->recovers;
  };
  device->Tap(SDL_SCANCODE_R);  // the intro: no driving controls yet
  Run(0.6);
  EXPECT_EQ(recovers(), 0);
  Run(3.0);
  ASSERT_TRUE(Shown("Controls/Recover"));
  device->Tap(SDL_SCANCODE_R);
  Run(0.6);
  EXPECT_EQ(recovers(), 1);
  device->Pad(SDL_CONTROLLER_BUTTON_Y, true);
  device->Pad(SDL_CONTROLLER_BUTTON_Y, false);
  Run(0.6);
  EXPECT_EQ(recovers(), 2);
  // Called directly, which puts the panel up without waiting out the 3 s overlay.
  gp().PauseDelay();  // under the pause panel: nothing
  device->Tap(SDL_SCANCODE_R);
  Run(0.6);
  EXPECT_EQ(recovers(), 2);

  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "gamepad Back" : "Backspace");
    // Kept only for comparison and not dereferenced: a restart destroys the old instance and sets
    // another one.
    const skyramp::GamePlay* before = skyramp::GamePlay::instance.get();
    if (pad) {
      device->Pad(SDL_CONTROLLER_BUTTON_BACK, true);
      device->Pad(SDL_CONTROLLER_BUTTON_BACK, false);
      // `Pad` only queues events, so the frame that `Tap` runs by itself has to be run here.
      world->Frame(1.0f / 60.0f);
    } else {
      device->Tap(SDL_SCANCODE_BACKSPACE);
    }
    Frames(2);
    EXPECT_NE(skyramp::GamePlay::instance.get(), before) << "the level did not start again";
    EXPECT_FALSE(Shown("Loading")) << "Back restarts; it does not pause";
  }
}

TEST_F(LevelKeys, SpaceAndGamepadADoExactlyWhatHoldingTheNosButtonDoes) {
  enum class Way { Mouse, Space, PadA };
  auto play = [&](Way way) {
    SetUp();
    Start(7);
    // A nitro canister on the first run: the nitro hint in slow motion.
    CollectCanister();
    EXPECT_TRUE(Shown("Panels/TutPanel1"));
    const float rest = world->physics().followCamera()->distance;
    const glm::vec2 nos = device->Centre("HUD/NOS");
    auto hold = [&](bool down) {
      if (way == Way::Mouse) device->Mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, nos);
      if (way == Way::Space) device->Key(SDL_SCANCODE_SPACE, down);
      if (way == Way::PadA) device->Pad(SDL_CONTROLLER_BUTTON_A, down);
    };
    hold(true);
    Run(0.5);
    Boost b;
    b.tutStates = prefs().GetInt("TutStates");
    b.timeScale = world->time().timeScale;
    b.hint = Shown("Panels/TutPanel1");
    b.draining = Booster::instance->IsFillAmount;
    b.bar = Shown("HUD/NOS/NosBg");
    b.topSpeed = vc().topSpeed;
    b.torque = vc().engineTorque;
    b.cameraPull = world->physics().followCamera()->distance - rest;
    hold(false);
    Run(0.2);
    b.releasedTopSpeed = vc().topSpeed;
    b.releasedTorque = vc().engineTorque;
    b.releasedDraining = Booster::instance->IsFillAmount;
    TearDown();
    return b;
  };
  const Boost button = play(Way::Mouse);
  EXPECT_EQ(button.tutStates, 8);
  EXPECT_FALSE(button.hint);
  EXPECT_EQ(button.timeScale, 1.0f);
  EXPECT_TRUE(button.draining && button.bar);
  EXPECT_EQ(button.topSpeed, 195.0f);
  EXPECT_GT(button.cameraPull, 1.0f);
  EXPECT_EQ(button.releasedTopSpeed, 100.0f);
  for (Way way : {Way::Space, Way::PadA}) {
    SCOPED_TRACE(way == Way::Space ? "Space" : "gamepad A");
    const Boost k = play(way);
    EXPECT_EQ(k.tutStates, button.tutStates);
    EXPECT_EQ(k.timeScale, button.timeScale);
    EXPECT_EQ(k.hint, button.hint);
    EXPECT_EQ(k.draining, button.draining);
    EXPECT_EQ(k.bar, button.bar);
    EXPECT_EQ(k.topSpeed, button.topSpeed);
    EXPECT_EQ(k.torque, button.torque);
    EXPECT_NEAR(k.cameraPull, button.cameraPull, 0.2f);
    EXPECT_EQ(k.releasedTopSpeed, button.releasedTopSpeed);
    EXPECT_EQ(k.releasedTorque, button.releasedTorque);
    EXPECT_EQ(k.releasedDraining, button.releasedDraining);
  }
  SetUp();  // the fixture tears down once more
}

// Before any canister the nitro button is hidden: Space and A give no boost,
// no flames and no speed streaks.
TEST_F(LevelKeys, NoNitroKeyBeforeANitroWasCollected) {
  Start(16);
  ASSERT_FALSE(Shown("HUD/NOS"));
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "gamepad A" : "Space");
    if (pad)
      device->Pad(SDL_CONTROLLER_BUTTON_A, true);
    else
      device->Key(SDL_SCANCODE_SPACE, true);
    Run(0.5);
    EXPECT_FALSE(vc().boosting());
    EXPECT_FALSE(skyramp::CarEffects::instance->boosting()) << "flames and streaks";
    EXPECT_FALSE(Shown("HUD/NosPartical"));
    if (pad)
      device->Pad(SDL_CONTROLLER_BUTTON_A, false);
    else
      device->Key(SDL_SCANCODE_SPACE, false);
    Frames(2);
  }
}

TEST_F(LevelKeys, SpaceDoesNothingWhereTheNosButtonCannotBePressed) {
  Start(16);
  Press("Paus");
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/PausePanel"));
  device->Key(SDL_SCANCODE_SPACE, true);
  Run(0.3);
  EXPECT_FALSE(Booster::instance->IsFillAmount);
  EXPECT_FALSE(vc().boosting());
  device->Key(SDL_SCANCODE_SPACE, false);
}

// --- steering ---------------------------------------------------------------------------

// From the top of the rim a quarter turn round to the right, held there;
// returns the wheel's centre.
glm::vec2 TurnWheelQuarterRight(Device& device) {
  const glm::vec2 c = device.Centre("Controls/Touch/SteeringWheel/Wheel");
  device.Mouse(SDL_MOUSEBUTTONDOWN, c + glm::vec2(0, -90));
  device.world.Frame(1.0f / 60.0f);
  for (int k = 1; k <= 6; ++k) {
    const float a = glm::radians(15.0f * float(k));
    device.Mouse(SDL_MOUSEMOTION, c + glm::vec2(std::sin(a), -std::cos(a)) * 90.0f);
    device.world.Frame(1.0f / 60.0f);
  }
  return c;
}

TEST_F(LevelKeys, TheWheelTurnsTheCarByDragAndSpringsBack) {
  Start(16, 3);
  ASSERT_TRUE(Shown("Controls/Touch/SteeringWheel/Wheel"));
  EXPECT_FALSE(Shown("Controls/Touch/Left"));
  EXPECT_FALSE(Shown("Controls/Touch/Right"));
  auto* wheel = skytest::FindAny(*world, "Controls/Touch/SteeringWheel")
                    ->GetComponent<sky::SteeringWheelControl>();
  auto* knob = skytest::FindAny(*world, "Controls/Touch/SteeringWheel/Wheel/Knob0")
                   ->GetComponent<sky::Rect>();
  const glm::vec2 c = TurnWheelQuarterRight(*device);
  EXPECT_NEAR(wheel->angle(), 90.0f, 3.0f);
  EXPECT_NEAR(racer().steeringWheel, 90.0f / 135.0f, 0.03f);
  EXPECT_GT(knob->anchoredPosition.x, 90.0f) << "the wheel is not drawn turned";
  Run(0.3);
  EXPECT_GT(vc().steerInput(), 0.3f) << "the car does not steer by the wheel";
  device->Mouse(SDL_MOUSEBUTTONUP, c + glm::vec2(90, 0));
  Run(0.3);
  EXPECT_EQ(wheel->angle(), 0.0f);
  EXPECT_EQ(racer().steeringWheel, 0.0f);
  EXPECT_NEAR(knob->anchoredPosition.x, 0.0f, 0.01f);

  // Back to the buttons: the wheel goes, the buttons come back.
  Press("Tilday");
  Press("LRbtn");
  Frames(1);
  EXPECT_FALSE(Shown("Controls/Touch/SteeringWheel/Wheel"));
  EXPECT_TRUE(Shown("Controls/Touch/Left"));
}

// Free roam after a level left in the wheel mode, and after its own WHEEL
// button: the wheel is there and steers the car.
TEST_F(LevelKeys, InFreeRoamTheWheelModeSteersByTheWheel) {
  for (const bool fromLevel : {true, false}) {
    SCOPED_TRACE(fromLevel ? "after a level in the wheel mode" : "free roam's WHEEL button");
    SetUp();
    Start(16, fromLevel ? 3 : 0);
    ASSERT_TRUE(world->scenes().LoadNow("FreeMode"));
    Frames(2);
    if (!fromLevel) Press("HUD/Steering");
    Frames(1);
    ASSERT_TRUE(Shown("Controls/Touch/SteeringWheel/Wheel"));
    EXPECT_FALSE(Shown("Controls/Touch/Left"));
    const glm::vec2 c = TurnWheelQuarterRight(*device);
    Run(0.3);
    auto* car = world->FindWithTag("Player")->GetComponent<sky::VehicleController>();
    EXPECT_GT(car->steerInput(), 0.3f) << "the car does not steer by the wheel";
    device->Mouse(SDL_MOUSEBUTTONUP, c + glm::vec2(90, 0));
    Frames(1);
    TearDown();
  }
  SetUp();
}

TEST_F(LevelKeys, TheKeyboardSteersInEverySteeringMode) {
  for (int mode : {0, 1, 3}) {
    SCOPED_TRACE(mode);
    // A new level for each mode, because the mode is stored before the level opens.
    SetUp();
    Start(16, mode);
    device->Key(SDL_SCANCODE_D, true);
    Run(0.4);
    EXPECT_GT(vc().steerInput(), 0.5f);
    device->Key(SDL_SCANCODE_D, false);
    Run(0.1);
    TearDown();
  }
  // The loop has torn down its last level, and the test framework will call the tear-down once
  // more, so there has to be a level for it.
  SetUp();
}

// --- the first-run driving hints --------------------------------------------------------

TEST_F(LevelKeys, TheFirstHintStillShowsWhenTheThrottleIsHeldThroughTheIntro) {
  Start(6, 0, true);
  // Pressed during the intro and not released, so the throttle is already down when the hint
  // appears.
  device->Key(SDL_SCANCODE_W, true);
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/TutPanel0")) << "the hint was skipped";
  EXPECT_EQ(prefs().GetInt("TutStates"), 6);
  EXPECT_EQ(menutest::TextOf(*world, "Panels/TutPanel0/Hint"), "Hold GAS or W / Up to drive!");
  Run(1.0);
  EXPECT_TRUE(Shown("Panels/TutPanel0")) << "held on from before, it stays to be read";
  // Now 1.7 s after the hint was first seen. A throttle held from before closes it only after a
  // reading time, somewhere between the two checks, and that moves the state from 6 to 7.
  Run(0.7);
  EXPECT_FALSE(Shown("Panels/TutPanel0"));
  EXPECT_EQ(prefs().GetInt("TutStates"), 7);
  EXPECT_EQ(world->time().timeScale, 1.0f);
}

// The on-screen controls and the first driving hint by the last input: drawn
// until the player drives with the pad or the keyboard, then hidden (the hint
// names the buttons or keys alone) until a click on where they were; a click
// anywhere else leaves them hidden.
TEST_F(LevelKeys, DrivingWithAPadOrKeysHidesTheTouchControlsUntilAClickOnThem) {
  Start(6, 0, true);
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/TutPanel0"));
  const auto text = [&] { return menutest::TextOf(*world, "Panels/TutPanel0/Hint"); };
  const glm::vec2 gas = device->Centre("Controls/Touch/Gas");
  auto* nos = skytest::FindAny(*world, "HUD/NOS")->GetComponent<sky::Image>();
  const float nosAlpha = nos->color.a;
  EXPECT_EQ(text(), "Hold GAS to drive!");
  struct Step {
    std::function<void()> input;
    bool shown;
    const char* hint;
  };
  const std::vector<Step> steps = {
      {[&] { device->Tap(SDL_SCANCODE_TAB); }, true, "Hold GAS or W / Up to drive!"},  // no driving
      {[&] {
         device->Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
         device->Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
       },
       false, "Hold RT to drive!"},
      {[&] { device->Tap(SDL_SCANCODE_LEFT); }, false, "Hold W / Up to drive!"},
      {[&] {
         device->Mouse(SDL_MOUSEBUTTONDOWN, {640, 300});
         device->Mouse(SDL_MOUSEBUTTONUP, {640, 300});
       },
       false, "Hold W / Up to drive!"},
      {[&] {
         device->Mouse(SDL_MOUSEBUTTONDOWN, gas);
         device->Mouse(SDL_MOUSEBUTTONUP, gas);
       },
       true, "Hold GAS to drive!"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    steps[i].input();
    Frames(2);
    EXPECT_EQ(Shown("Controls/Touch/Gas"), steps[i].shown);
    EXPECT_EQ(Shown("Controls/Touch/Left"), steps[i].shown);
    EXPECT_EQ(nos->color.a, steps[i].shown ? nosAlpha : 0.0f) << "the nitro disc";
    EXPECT_TRUE(Shown("Controls/Recover")) << "R presses it: it stays";
    EXPECT_EQ(text(), steps[i].hint);
  }
  device->Key(SDL_SCANCODE_UP, true);
  Frames(3);
  EXPECT_FALSE(Shown("Panels/TutPanel0"));
  EXPECT_EQ(prefs().GetInt("TutStates"), 7);
  device->Key(SDL_SCANCODE_UP, false);
}

// Hidden, they stay hidden in the next level and in free roam; on a touch
// screen driving with keys leaves them.
TEST_F(LevelKeys, HiddenTouchControlsStayHiddenInTheNextScenesAndStayOnATouchScreen) {
  for (const bool touchScreen : {false, true}) {
    SCOPED_TRACE(touchScreen ? "touch screen" : "desktop");
    SetUp();
    Start(16);
    world->input().touchControls().SetTouchScreen(touchScreen);
    device->Key(SDL_SCANCODE_W, true);
    Frames(2);
    device->Key(SDL_SCANCODE_W, false);
    Frames(1);
    EXPECT_EQ(Shown("Controls/Touch"), touchScreen);
    for (const char* scene : {"ImpossibleStunts", "FreeMode"}) {
      ASSERT_TRUE(world->scenes().LoadNow(scene));
      world->input().touchControls().SetTouchScreen(touchScreen);
      Run(4.0);  // past the intro
      EXPECT_EQ(Shown("Controls/Touch"), touchScreen) << scene;
    }
    TearDown();
  }
  SetUp();
}

// A pedal held by the mouse while a key drives is not hidden from under the
// pointer (its release would be lost and the gas stay on).
TEST_F(LevelKeys, APedalHeldWhenAKeyDrivesHidesOnlyOnceLetGo) {
  Start(16);
  const glm::vec2 gas = device->Centre("Controls/Touch/Gas");
  device->Mouse(SDL_MOUSEBUTTONDOWN, gas);
  Frames(1);
  ASSERT_EQ(racer().gas, 1.0f);
  device->Tap(SDL_SCANCODE_LEFT);
  Frames(1);
  EXPECT_TRUE(Shown("Controls/Touch/Gas"));
  device->Mouse(SDL_MOUSEBUTTONUP, gas);
  Frames(2);
  EXPECT_EQ(racer().gas, 0.0f);
  EXPECT_FALSE(Shown("Controls/Touch/Gas"));
}

}  // namespace
