// SPDX-License-Identifier: GPL-3.0-or-later
// The player going away (the window minimised or out of focus, the gamepad
// being played with unplugged) pauses a level and free roam on their pause
// panels, through the real scenes; coming back leaves the pause as it is, and
// nothing is drawn while the window is minimised.
#include <functional>

#include <gtest/gtest.h>

#include "game/session/GamePlay.h"
#include "game/freeroam/freeMode.h"
#include "game/startup/LoadingScript.h"
#include "platform/audio.h"
#include "platform/input_router.h"
#include "tests/game/level_fixture.h"
#include "tests/game/menu_helpers.h"
#include "tests/test_support.h"

namespace {

// The pad that drives in these tests; kPad + 1 stands for one that has sent no input.
constexpr int kPad = 3;

// Drives with the right trigger of pad `pad`, as a pad player does.
void PullTrigger(sky::World& w, int pad) {
  // Passing the event through the router is what makes `pad` the one being played with, and
  // PadRemoved pauses only for that pad.
  sky::InputEvent e;
  e.type = sky::InputEvent::Type::PadAxis;
  e.axis = sky::PadAxis::RightTrigger;
  e.value = 1.0f;
  e.pad = pad;
  w.inputRouter().Handle(w, e);
}

// `go` takes the player away and `back` returns them; `back` is empty where the router is told
// nothing on return.
struct Away {
  const char* name;
  std::function<void(sky::World&)> go, back;
};

const Away kAways[] = {
    {"focus lost", [](sky::World& w) { w.inputRouter().PlayerAway(w); }, [](sky::World&) {}},
    {"minimised", [](sky::World& w) { w.inputRouter().WindowMinimised(w, true); },
     [](sky::World& w) { w.inputRouter().WindowMinimised(w, false); }},
    {"pad unplugged",
     [](sky::World& w) {
       // The trigger has to come first: unplugging a pad that is not in use pauses nothing.
       PullTrigger(w, kPad);
       w.inputRouter().PadRemoved(w, kPad);
     },
     [](sky::World&) {}},
};

class LevelAway : public skytest::LevelTest {};

TEST_F(LevelAway, PausesAtOnceAndStaysPausedOnReturn) {
  for (const Away& away : kAways) {
    SCOPED_TRACE(away.name);
    world = skytest::MakeWorld();
    Open();
    Run(1.0);
    // No frame runs between this call and the checks, so the pause must happen inside the call and
    // not through the three-second overlay.
    away.go(*world);
    EXPECT_TRUE(Shown("Panels/PausePanel"));
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_FLOAT_EQ(world->time().timeScale, 0.0f);
    EXPECT_TRUE(world->audio().paused());
    const float stopped = gp().timer;
    // A second on each side of `back`: the first shows the pause holding while the player is away,
    // the second that the return does not lift it.
    Run(1.0);
    away.back(*world);
    Run(1.0);
    EXPECT_FLOAT_EQ(gp().timer, stopped);
    EXPECT_TRUE(Shown("Panels/PausePanel"));
    Press("Resume");
    Run(0.5);
    EXPECT_GT(gp().timer, stopped);
  }
}

TEST_F(LevelAway, CutsThePauseOverlayShortAndResumeIsNotUndoneByIt) {
  Open();
  Press("Paus");
  Run(1.0);
  // Comes with about two of the overlay's three seconds left, so the panel seen next cannot be the
  // overlay's own ending.
  world->inputRouter().PlayerAway(*world);
  EXPECT_TRUE(Shown("Panels/PausePanel"));
  EXPECT_FALSE(Shown("Loading"));
  Press("Resume");
  // Had the wait outlived the cut, its last two seconds would run out in here and bring the panel
  // up again after Resume.
  Run(4.0);  // past the overlay's three seconds
  EXPECT_FALSE(Shown("Panels/PausePanel"));
  EXPECT_GT(world->time().timeScale, 0.0f);
}

TEST_F(LevelAway, APadNotBeingPlayedWithLeavesTheLevelRunning) {
  Open();
  PullTrigger(*world, kPad);
  world->inputRouter().PadRemoved(*world, kPad + 1);  // a spare pad
  EXPECT_FALSE(Shown("Panels/PausePanel"));
  // A key press makes the keyboard the device in use, so removing the very pad that drove a moment
  // ago no longer counts as the player leaving.
  world->inputRouter().Handle(*world, sky::InputEvent::KeyPress(sky::Scancode::Up, true));
  world->inputRouter().PadRemoved(*world, kPad);  // put down for the keyboard
  EXPECT_FALSE(Shown("Panels/PausePanel"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
}

TEST_F(LevelAway, TheFinishIsLeftToItsPanel) {
  Open();
  // The level is already over when the player leaves, so the pause panel must not open on top of
  // the finish.
  FinishAt(30.0f);
  world->inputRouter().PlayerAway(*world);
  EXPECT_FALSE(Shown("Panels/PausePanel"));
}

TEST(FreeRoamAway, PausesAndStaysPausedOnReturn) {
  for (const Away& away : kAways) {
    SCOPED_TRACE(away.name);
    auto world = skytest::MakeWorld(1);
    ASSERT_TRUE(world->scenes().LoadNow("FreeMode"));
    skytest::RunFrames(*world, 2);
    skyramp::freeMode* fm = skyramp::freeMode::instance.get();
    ASSERT_NE(fm, nullptr);
    skytest::RunFor(*world, 1.0);
    away.go(*world);
    EXPECT_TRUE(menutest::Shown(*world, "Panels/PausePanel"));
    EXPECT_FLOAT_EQ(world->time().timeScale, 0.0f);
    EXPECT_TRUE(world->audio().paused());
    // Compared exactly further down: a timer that stands still picks up no rounding.
    const float left = fm->timer;
    skytest::RunFor(*world, 1.0);
    away.back(*world);
    skytest::RunFor(*world, 1.0);
    EXPECT_EQ(fm->timer, left);
    EXPECT_TRUE(menutest::Shown(*world, "Panels/PausePanel"));
  }
}

// Draws nothing and counts the calls, so a skipped frame shows as a number that stays put.
class CountingRenderer : public sky::Renderer {
 public:
  void Render(sky::World&) override { ++frames; }
  int frames = 0;
};

TEST(WindowMinimised, NothingIsDrawnUntilTheWindowIsBack) {
  auto world = skytest::MakeWorld();
  CountingRenderer renderer;
  world->SetRenderer(&renderer);
  // One Render per frame: 3 frames give 3, the 5 minimised ones add none, and 2 more give 5, so
  // skipped frames are not made up later.
  skytest::RunFrames(*world, 3);
  EXPECT_EQ(renderer.frames, 3);
  world->inputRouter().WindowMinimised(*world, true);
  skytest::RunFrames(*world, 5);
  EXPECT_EQ(renderer.frames, 3);
  world->inputRouter().WindowMinimised(*world, false);
  skytest::RunFrames(*world, 2);
  EXPECT_EQ(renderer.frames, 5);
  // `renderer` is declared after `world` and so is destroyed first; detaching it keeps the world
  // from holding a dangling pointer while it is torn down.
  world->SetRenderer(nullptr);
}

}  // namespace
