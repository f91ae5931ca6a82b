// SPDX-License-Identifier: GPL-3.0-or-later
// The CONTROLS page of the main menu's settings, through the real scene and
// the input router: a binding made by pressing the new key or pad input takes
// effect at once, a clash asks to swap or cancel, a device resets, bindings
// and the dead zone are kept in the profile across a restart, and stored
// bindings the game does not know are ignored.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/register.h"
#include "game/settings/ControlsPage.h"
#include "platform/bindings.h"
#include "platform/input_router.h"
#include "platform/key_names.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "tests/game/menu_helpers.h"
#include "tests/test_support.h"

namespace {

using menutest::Press;
using menutest::Shown;
using menutest::TextOf;
using sky::Action;
using sky::InputEvent;
using sky::Key;
using sky::PadAxis;
using sky::PadButton;
using sky::Scancode;

const std::string kPage = "Canvas/ControlsPanel";
const std::string kBox = kPage + "/Box/";
const std::string kPrompt = kPage + "/Prompt";

void PastFirstRun(sky::ProfileStore& p) {
  p.SetInt("TutStates", 16);
}

// The main menu with the settings' CONTROLS page open.
std::unique_ptr<sky::World> OpenPage(std::unique_ptr<sky::World> w = nullptr) {
  if (!w) w = menutest::Open("Main", PastFirstRun);
  Press(*w, "Setting");
  skytest::RunFrames(*w, 2);
  Press(*w, "Controls");
  skytest::RunFrames(*w, 2);
  EXPECT_TRUE(Shown(*w, kPage));
  EXPECT_FALSE(Shown(*w, "Canvas/SettingPanel")) << "the page covers the panel it came from";
  return w;
}

// A key or pad input handed to the router as the device would, one frame.
void Key_(sky::World& w, Scancode k, bool down) {
  w.inputRouter().Queue(InputEvent::KeyPress(k, down));
  skytest::RunFrames(w, 1);
}
void Tap(sky::World& w, Scancode k) {
  Key_(w, k, true);
  Key_(w, k, false);
}
void PadPress(sky::World& w, PadButton b, bool down) {
  InputEvent e;
  e.type = down ? InputEvent::Type::PadDown : InputEvent::Type::PadUp;
  e.button = b;
  w.inputRouter().Queue(e);
  skytest::RunFrames(w, 1);
}
void Axis(sky::World& w, PadAxis a, float v) {
  InputEvent e;
  e.type = InputEvent::Type::PadAxis;
  e.axis = a;
  e.value = v;
  w.inputRouter().Queue(e);
  skytest::RunFrames(w, 1);
}

std::string SlotText(sky::World& w, Action a, int slot) {
  return TextOf(w, kBox + "Bind" + std::to_string(int(a)) + "_" + std::to_string(slot) + "/Label");
}
void PressSlot(sky::World& w, Action a, int slot) {
  Press(w, "Bind" + std::to_string(int(a)) + "_" + std::to_string(slot));
  skytest::RunFrames(w, 1);
}
// Whether a key held down holds the game key (the key is let go after).
bool Holds(sky::World& w, Scancode k, Key key) {
  Key_(w, k, true);
  const bool held = w.input().GetKey(key);
  Key_(w, k, false);
  return held;
}

TEST(ControlsPage, AKeyBoundOnThePageDrivesAtOnceAndTheHintsNameIt) {
  auto w = OpenPage();
  EXPECT_EQ(SlotText(*w, Action::Throttle, 0), "Up");
  EXPECT_EQ(SlotText(*w, Action::Throttle, 1), "W");
  PressSlot(*w, Action::Throttle, 1);
  EXPECT_TRUE(Shown(*w, kPrompt));
  EXPECT_NE(TextOf(*w, kPrompt + "/Box/Message").find("THROTTLE"), std::string::npos);
  Tap(*w, Scancode(12));  // I
  skytest::RunFrames(*w, 1);
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_EQ(SlotText(*w, Action::Throttle, 1), "I");
  EXPECT_EQ(w->store().GetString("KeyBinding.Throttle"), "82 12");

  EXPECT_TRUE(Holds(*w, Scancode(12), Key::Up));
  EXPECT_FALSE(Holds(*w, Scancode::W, Key::Up)) << "the old key still throttles";
  EXPECT_TRUE(Holds(*w, Scancode::Up, Key::Up)) << "the other slot went";
  EXPECT_EQ(sky::NameKeys("{Up} to speed", nullptr, &w->inputRouter().bindings()),
            "I / Up to speed");
  // W still moves the focus: it is the menus' binding, not the throttle's.
  EXPECT_TRUE(w->inputRouter().bindings().IsBound(Scancode::W, Action::FocusUp));
}

// The first run's hint names the Confirm bound now, for the keys and for the pad.
TEST(ControlsPage, TheHintsNameTheBindingsOfNow) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 1); });
  sky::Bindings& b = w->inputRouter().bindings();
  ASSERT_EQ(b.BindKey(Action::Confirm, 0, Scancode(12)), sky::Bindings::Result::Done);
  ASSERT_EQ(b.BindPad(Action::Confirm, 0, sky::PadInput::Of(PadButton::X)),
            sky::Bindings::Result::Done);
  Tap(*w, Scancode::Escape);  // any key: the hint now speaks to a keyboard player
  skytest::RunFor(*w, 0.1);
  EXPECT_EQ(TextOf(*w, "Canvas/TutPanel1/Text"), "Press I on PLAY to open the garage");
  PadPress(*w, PadButton::Y, true);
  PadPress(*w, PadButton::Y, false);
  skytest::RunFor(*w, 0.1);
  EXPECT_EQ(TextOf(*w, "Canvas/TutPanel1/Text"), "Press X on PLAY to open the garage");
}

TEST(ControlsPage, AKeyBoundElsewhereAsksAndSwapsOrCancels) {
  auto w = OpenPage();
  PressSlot(*w, Action::Throttle, 1);
  Tap(*w, Scancode::S);  // the brake's
  skytest::RunFrames(*w, 1);
  ASSERT_TRUE(Shown(*w, kPrompt));
  EXPECT_TRUE(Shown(*w, kPrompt + "/Box/Swap"));
  EXPECT_NE(TextOf(*w, kPrompt + "/Box/Message").find("BRAKE"), std::string::npos);
  Press(*w, "Cancel");
  skytest::RunFrames(*w, 1);
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_EQ(SlotText(*w, Action::Throttle, 1), "W");
  EXPECT_EQ(SlotText(*w, Action::Brake, 1), "S");
  EXPECT_FALSE(w->store().HasKey("KeyBinding.Throttle")) << "a cancelled binding was kept";

  PressSlot(*w, Action::Throttle, 1);
  Tap(*w, Scancode::S);
  skytest::RunFrames(*w, 1);
  Press(*w, "Swap");
  skytest::RunFrames(*w, 1);
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_EQ(SlotText(*w, Action::Throttle, 1), "S");
  EXPECT_EQ(SlotText(*w, Action::Brake, 1), "W");
  EXPECT_EQ(w->store().GetString("KeyBinding.Throttle"), "82 22");
  EXPECT_EQ(w->store().GetString("KeyBinding.Brake"), "81 26");
  EXPECT_TRUE(Holds(*w, Scancode::S, Key::Up));
  EXPECT_TRUE(Holds(*w, Scancode::W, Key::Down));
  EXPECT_FALSE(Holds(*w, Scancode::S, Key::Down));

  // The back key (Esc) on the question is its CANCEL, not the page's BACK.
  PressSlot(*w, Action::Throttle, 0);
  Tap(*w, Scancode::D);
  skytest::RunFrames(*w, 1);
  ASSERT_TRUE(Shown(*w, kPrompt));
  Tap(*w, Scancode::Escape);
  skytest::RunFrames(*w, 2);
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_TRUE(Shown(*w, kPage));
  EXPECT_EQ(SlotText(*w, Action::Throttle, 0), "Up");
}

// BACK pressed (by the mouse) while a binding waits leaves the page and calls
// the binding off: the next key drives as before, and the page opens clean.
TEST(ControlsPage, LeavingThePageWhileABindingWaitsCallsItOff) {
  auto w = OpenPage();
  PressSlot(*w, Action::Throttle, 1);
  ASSERT_TRUE(w->inputRouter().capturing());
  Press(*w, "ControlsBack");
  skytest::RunFrames(*w, 2);
  EXPECT_FALSE(Shown(*w, kPage));
  EXPECT_TRUE(Shown(*w, "Canvas/SettingPanel"));
  EXPECT_FALSE(w->inputRouter().capturing());
  Tap(*w, Scancode::D);
  EXPECT_FALSE(w->store().HasKey("KeyBinding.Throttle")) << "the key after leaving was taken";
  w = OpenPage(std::move(w));
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_EQ(SlotText(*w, Action::Throttle, 1), "W");
}

TEST(ControlsPage, NoActionIsLeftWithoutABinding) {
  auto w = OpenPage();
  sky::Bindings& b = w->inputRouter().bindings();
  // Nitro's empty slot takes R: handing Recover the empty slot is refused.
  PressSlot(*w, Action::Nitro, 1);
  Tap(*w, Scancode::R);
  skytest::RunFrames(*w, 1);
  Press(*w, "Swap");
  skytest::RunFrames(*w, 1);
  EXPECT_TRUE(Shown(*w, kPrompt)) << "the refusal is told";
  EXPECT_FALSE(Shown(*w, kPrompt + "/Box/Swap"));
  EXPECT_TRUE(b.IsBound(Scancode::R, Action::Recover));
  EXPECT_FALSE(b.IsBound(Scancode::R, Action::Nitro));
  Press(*w, "Cancel");
  skytest::RunFrames(*w, 1);

  // Clearing is offered only while the other slot holds a key.
  PressSlot(*w, Action::Recover, 0);
  EXPECT_FALSE(Shown(*w, kPrompt + "/Box/Clear"));
  EXPECT_FALSE(b.ClearKey(Action::Recover, 0));
  Tap(*w, Scancode::Escape);  // calls the wait off
  skytest::RunFrames(*w, 1);
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_EQ(SlotText(*w, Action::Recover, 0), "R");
  PressSlot(*w, Action::Throttle, 1);
  ASSERT_TRUE(Shown(*w, kPrompt + "/Box/Clear"));
  Press(*w, "Clear");
  skytest::RunFrames(*w, 1);
  EXPECT_EQ(SlotText(*w, Action::Throttle, 1), "-");
  EXPECT_EQ(w->store().GetString("KeyBinding.Throttle"), "82");
}

TEST(ControlsPage, TabAndTheSystemsBackKeyKeepTheirJobs) {
  auto w = OpenPage();
  sky::Bindings& b = w->inputRouter().bindings();
  // Back moved off Esc: Android's back key still goes back.
  PressSlot(*w, Action::Back, 0);
  Tap(*w, Scancode(12));
  skytest::RunFrames(*w, 1);
  ASSERT_FALSE(b.IsBound(Scancode::Escape, Action::Back));
  for (Scancode reserved : {Scancode::Tab, Scancode::AppBack}) {
    SCOPED_TRACE(int(reserved));
    PressSlot(*w, Action::Nitro, 1);
    Tap(*w, reserved);
    skytest::RunFrames(*w, 1);
    EXPECT_FALSE(b.IsBound(reserved, Action::Nitro));
    if (Shown(*w, kPrompt)) Press(*w, "Cancel");
    skytest::RunFrames(*w, 1);
    EXPECT_FALSE(Shown(*w, kPrompt));
  }
  EXPECT_EQ(SlotText(*w, Action::Nitro, 1), "-");
  EXPECT_TRUE(Holds(*w, Scancode::AppBack, Key::Back));
  skytest::RunFrames(*w, 2);
  EXPECT_FALSE(Shown(*w, kPage)) << "the back key did not leave the page";
}

TEST(ControlsPage, ResetPutsBackOneDevicesDefaults) {
  auto w = OpenPage();
  sky::Bindings& b = w->inputRouter().bindings();
  PressSlot(*w, Action::Recover, 1);
  Tap(*w, Scancode(12));
  skytest::RunFrames(*w, 1);
  Press(*w, "Gamepad");
  PressSlot(*w, Action::Recover, 1);
  PadPress(*w, PadButton::X, true);
  PadPress(*w, PadButton::X, false);
  ASSERT_EQ(SlotText(*w, Action::Recover, 1), "X");

  Press(*w, "Reset");  // the gamepad's page is showing
  skytest::RunFrames(*w, 1);
  EXPECT_TRUE(b.IsDefault(sky::BindDevice::Gamepad));
  EXPECT_EQ(SlotText(*w, Action::Recover, 1), "-");
  EXPECT_EQ(w->store().GetString("PadBinding.Recover"), "y");
  EXPECT_TRUE(b.IsBound(Scancode(12), Action::Recover)) << "the keyboard's were reset too";

  Press(*w, "Keyboard");
  Press(*w, "Reset");
  skytest::RunFrames(*w, 1);
  EXPECT_TRUE(b.IsDefault(sky::BindDevice::Keyboard));
  EXPECT_EQ(SlotText(*w, Action::Recover, 1), "-");
  EXPECT_EQ(w->store().GetString("KeyBinding.Recover"), "21");
}

// A world on a profile file, as the game opens it at start.
std::unique_ptr<sky::World> WorldOn(const std::string& profile) {
  skytest::RegisterAll();
  skyramp::ResetRunState();
  sky::WorldOptions options;
  options.seed = 1;
  options.store = sky::ProfileStore::Open(profile);
  auto w = std::make_unique<sky::World>(std::move(options));
  w->scenes().LoadBuildList();
  PastFirstRun(w->store());
  EXPECT_TRUE(w->scenes().LoadNow("Main"));
  skytest::RunFor(*w, 0.6);
  return w;
}

TEST(ControlsPage, BindingsTheDeadZoneAndTheSteeringModeAreKeptAcrossARestart) {
  const std::string profile = skytest::TempDir() + "/controls_restart.db";
  {
    auto w = OpenPage(WorldOn(profile));
    PressSlot(*w, Action::Nitro, 1);
    Tap(*w, Scancode(25));  // V
    skytest::RunFrames(*w, 1);
    Press(*w, "Gamepad");
    PressSlot(*w, Action::SteerLeft, 1);
    PadPress(*w, PadButton::LeftShoulder, true);
    PadPress(*w, PadButton::LeftShoulder, false);
    Press(*w, "DeadZoneUp");
    Press(*w, "DeadZoneUp");
    Press(*w, "SteeringWheel");
    ASSERT_TRUE(w->store().Commit());
  }
  auto w = WorldOn(profile);
  const sky::Bindings& b = w->inputRouter().bindings();
  EXPECT_TRUE(b.IsBound(Scancode(25), Action::Nitro));
  EXPECT_EQ(b.pad(Action::SteerLeft)[1], sky::PadInput::Of(PadButton::LeftShoulder));
  EXPECT_NEAR(b.deadZone(), 0.3f, 1e-4f);
  EXPECT_EQ(w->store().GetInt("CarControl"), 3);
  EXPECT_TRUE(Holds(*w, Scancode(25), Key::Boost)) << "the kept key drives from the start";
  OpenPage(std::move(w));
}

TEST(ControlsPage, APadAxisBindingFollowsTheDeadZone) {
  auto w = OpenPage();
  Press(*w, "Gamepad");
  EXPECT_TRUE(Shown(*w, kBox + "DeadZoneValue"));
  EXPECT_EQ(TextOf(*w, kBox + "DeadZoneValue"), "20 %");
  // Pushing the right stick up binds it to the throttle, in place of RT.
  PressSlot(*w, Action::Throttle, 0);
  Axis(*w, PadAxis::RightY, -0.9f);
  skytest::RunFrames(*w, 1);
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_EQ(SlotText(*w, Action::Throttle, 0), "RS up");
  EXPECT_EQ(w->store().GetString("PadBinding.Throttle"), "-righty");
  Axis(*w, PadAxis::RightY, 0.0f);
  EXPECT_FALSE(w->input().GetKey(Key::Up));

  struct Case {
    float push;
    int deadZoneSteps;  // presses of ">" from 20 %
    bool throttles;
  };
  // Past the dead zone the travel is spread over 0..1; the key counts from 0.35 of it.
  const Case cases[] = {
      {-0.45f, 0, false}, {-0.5f, 0, true}, {0.9f, 0, false}, {-0.5f, 2, false}, {-0.6f, 2, true}};
  int steps = 0;
  for (const Case& c : cases) {
    for (; steps < c.deadZoneSteps; ++steps) Press(*w, "DeadZoneUp");
    Axis(*w, PadAxis::RightY, c.push);
    EXPECT_EQ(w->input().GetKey(Key::Up), c.throttles)
        << "push " << c.push << " with the dead zone at " << TextOf(*w, kBox + "DeadZoneValue");
    Axis(*w, PadAxis::RightY, 0.0f);
  }
  EXPECT_NEAR(w->store().GetFloat("PadDeadZone"), 0.3f, 1e-4f);
  Axis(*w, PadAxis::RightTrigger, 1.0f);
  EXPECT_FALSE(w->input().GetKey(Key::Up)) << "the trigger it replaced still throttles";
  Axis(*w, PadAxis::RightTrigger, -1.0f);
  // A stick cannot be bound to an action that only presses.
  PressSlot(*w, Action::Nitro, 1);
  Axis(*w, PadAxis::RightX, 1.0f);
  EXPECT_TRUE(Shown(*w, kPrompt)) << "a stick was taken for a button";
  PadPress(*w, PadButton::X, true);
  PadPress(*w, PadButton::X, false);
  EXPECT_EQ(SlotText(*w, Action::Nitro, 1), "X");
}

TEST(ControlsPage, ThePadGoingWhileABindingWaitsCallsItOff) {
  auto w = OpenPage();
  Press(*w, "Gamepad");
  PressSlot(*w, Action::Recover, 1);
  ASSERT_TRUE(Shown(*w, kPrompt));
  w->inputRouter().PadRemoved(*w, 0);
  skytest::RunFrames(*w, 1);
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_FALSE(w->inputRouter().capturing());
  // The next press is routed again, not bound.
  PadPress(*w, PadButton::X, true);
  PadPress(*w, PadButton::X, false);
  EXPECT_EQ(SlotText(*w, Action::Recover, 1), "-");

  // Left alone, a wait calls itself off.
  PressSlot(*w, Action::Recover, 1);
  skytest::RunFor(*w, skyramp::ControlsPage::kCaptureSeconds + 0.5);
  EXPECT_FALSE(Shown(*w, kPrompt));
  EXPECT_FALSE(w->inputRouter().capturing());
}

TEST(ControlsPage, StoredBindingsTheGameDoesNotKnowAreIgnored) {
  struct Case {
    const char* what;
    std::function<void(sky::ProfileStore&)> store;
    const char* key;
  };
  const Case cases[] = {
      {"a number", [](sky::ProfileStore& p) { p.SetInt("KeyBinding.Throttle", 12); },
       "KeyBinding.Throttle"},
      {"a scancode out of range",
       [](sky::ProfileStore& p) { p.SetString("KeyBinding.Throttle", "82 9000"); },
       "KeyBinding.Throttle"},
      {"not a number", [](sky::ProfileStore& p) { p.SetString("KeyBinding.Throttle", "up w"); },
       "KeyBinding.Throttle"},
      {"three keys", [](sky::ProfileStore& p) { p.SetString("KeyBinding.Throttle", "82 26 12"); },
       "KeyBinding.Throttle"},
      {"empty", [](sky::ProfileStore& p) { p.SetString("KeyBinding.Throttle", " "); },
       "KeyBinding.Throttle"},
      {"a key of another action",
       [](sky::ProfileStore& p) { p.SetString("KeyBinding.Throttle", "44"); },
       "KeyBinding.Throttle"},
      {"an unknown pad name",
       [](sky::ProfileStore& p) { p.SetString("PadBinding.Throttle", "bigtrigger"); },
       "PadBinding.Throttle"},
      {"a stick for a press",
       [](sky::ProfileStore& p) { p.SetString("PadBinding.Nitro", "+leftx"); }, "PadBinding.Nitro"},
      {"a stick without a direction",
       [](sky::ProfileStore& p) { p.SetString("PadBinding.SteerLeft", "leftx"); },
       "PadBinding.SteerLeft"},
      {"a dead zone out of range", [](sky::ProfileStore& p) { p.SetFloat("PadDeadZone", 0.95f); },
       "PadDeadZone"},
      {"a dead zone of the wrong type",
       [](sky::ProfileStore& p) { p.SetString("PadDeadZone", "0.3"); }, "PadDeadZone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sky::Log::ClearRecent();
    auto w = menutest::Open("Main", [&](sky::ProfileStore& p) {
      PastFirstRun(p);
      c.store(p);
    });
    // The world read the profile before the setup wrote it: read it again, as a start would.
    sky::Bindings& b = w->inputRouter().bindings();
    const sky::ProfileValue kept = w->store().Values().at(c.key);
    b.Load(w->store());
    EXPECT_TRUE(b.IsDefault(sky::BindDevice::Keyboard));
    EXPECT_TRUE(b.IsDefault(sky::BindDevice::Gamepad));
    EXPECT_TRUE(sky::Log::Contains(c.key)) << "no log line names " << c.key;
    EXPECT_EQ(w->store().Values().at(c.key), kept) << "the profile's value was changed";
    EXPECT_TRUE(Holds(*w, Scancode::W, Key::Up));
  }
  // One bad action leaves the others' stored bindings standing.
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
    PastFirstRun(p);
    p.SetString("KeyBinding.Throttle", "nonsense");
    p.SetString("KeyBinding.Recover", "12");
  });
  sky::Bindings& b = w->inputRouter().bindings();
  b.Load(w->store());
  EXPECT_TRUE(b.IsBound(Scancode(12), Action::Recover));
  EXPECT_TRUE(b.IsBound(Scancode::W, Action::Throttle));
  // Binding other actions, and the dead zone, leaves the bad value as it was.
  w->store().SetFloat("PadDeadZone", 7.0f);
  OpenPage(std::move(w)).swap(w);
  PressSlot(*w, Action::Nitro, 1);
  Tap(*w, Scancode(25));
  skytest::RunFrames(*w, 1);
  Press(*w, "Gamepad");
  PressSlot(*w, Action::Recover, 1);
  PadPress(*w, PadButton::X, true);
  PadPress(*w, PadButton::X, false);
  EXPECT_EQ(w->store().GetString("KeyBinding.Nitro"), "44 25");
  EXPECT_EQ(w->store().GetString("KeyBinding.Throttle"), "nonsense");
  EXPECT_EQ(w->store().GetFloat("PadDeadZone"), 7.0f);
}

}  // namespace
