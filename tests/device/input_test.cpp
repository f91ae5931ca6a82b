// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL input source: real SDL events pushed into SDL's queue and read in a
// world's frame, checked in the Input model and on the UI they work.
#include "device/sdl_input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/class_info.h"
#include "platform/input_router.h"
#include "platform/notices.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

using sky::Key;
using sky::TouchPhase;

// Stands in for game code: the scenes name its methods as targets of their UI events, and each
// call leaves a line in a list that the tests compare, order included.
class InputProbe : public sky::Component {
 public:
  // Static because the scene creates the component, so a test can read the list without finding
  // the object. It outlives each test and must be cleared for the next.
  static inline std::vector<std::string> calls;
  void Hit(const std::string& which) { calls.push_back("hit " + which); }
  void Down() { calls.push_back("down"); }
  void Up() { calls.push_back("up"); }
  static void Describe(sky::ClassInfo<InputProbe>& c) {
    // The names given here are the ones that "method" in the scene text refers to.
    c.method("Hit", &InputProbe::Hit)
        .method("Down", &InputProbe::Down)
        .method("Up", &InputProbe::Up);
  }
};

// Anchored positions count from the middle of the canvas with y up, so on a 1280x720 screen (500,
// -200) is the SDL point (1140, 560). "#probe" is the id that Ui() gives the probe object.
const std::string kNitro =
    R"({"name": "Nitro", "components": [{"type": "Rect", "sizeDelta": [160, 160],
    "anchoredPosition": [500, -200]}, {"type": "Image"}, {"type": "PointerEvents",
    "onPointerDown": [{"target": "#probe", "method": "Down"}],
    "onPointerUp": [{"target": "#probe", "method": "Up"}]}]})";
// Anchors from 0 to 1 with no extra size stretch it over the whole canvas. Its presence makes the
// screen a menu, where arrows move the focus instead of only steering.
const std::string kBackdrop = R"({"name": "Backdrop", "components": [{"type": "Rect",
    "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": "#2E8BDA"}]})";

class DeviceInput : public ::testing::Test {
 protected:
  DeviceInput() {
    world = skytest::MakeWorld();
    // Has to come before Ui(), whose scene asks for the component by this name.
    sky::ClassRegistry::Get().Add<InputProbe>("InputProbe");
    InputProbe::calls.clear();
    input = std::make_unique<sky::device::SdlInput>(nullptr);
    // SDL gives finger positions as fractions of the window, and this size turns them into pixels.
    input->SetScreenSize({1280, 720});
    input->OnFocus([this](bool f) { focusCalls.push_back(f); });
    world->SetInputSource(input.get());
    // SDL has one event queue for the whole process, so events left by earlier tests would
    // otherwise be read in this test's first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Members are destroyed in reverse order, so input goes before world. The world must drop its
  // plain pointer to it first.
  ~DeviceInput() override { world->SetInputSource(nullptr); }

  void Ui(const std::string& widgets) {
    // widgets is one or more JSON objects joined by commas; they become the children of the
    // canvas.
    skytest::LoadScene(*world, R"({"name": "Ui", "objects": [
      {"id": "probe", "name": "Probe", "components": [{"type": "InputProbe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                                   widgets + "]}]}");
  }
  // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
  // number on an error. A failed ASSERT here leaves this helper, not the test.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Step() { world->Frame(1.0f / 60.0f); }

  // Only the scancode is filled in, not the keycode, so the tests cover keys by their place on the
  // keyboard.
  static SDL_Event KeyEvent(bool down, SDL_Scancode sc, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
  }
  // Both events fall in the same frame, so after it GetKeyDown() is true while GetKey() is already
  // false.
  void Tap(SDL_Scancode sc, Uint16 mod = 0) {
    Push(KeyEvent(true, sc, mod));
    Push(KeyEvent(false, sc, mod));
    Step();
  }
  // Positions are SDL's, in pixels with y pointing down. dx and dy matter for motion alone; a
  // button event has no such fields.
  static SDL_Event Mouse(Uint32 type, int x, int y, int dx = 0, int dy = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.xrel = dx;
      e.motion.yrel = dy;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // x, y, dx and dy are fractions of the window from 0 to 1, not pixels, with y pointing down.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0,
                          float dy = 0) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = dx;
    e.tfinger.dy = dy;
    return e;
  }
  // what is an axis for a motion event and a button otherwise; value runs from -32768 to 32767 and
  // is used for an axis alone.
  static SDL_Event Pad(Uint32 type, Uint8 what, Sint16 value = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_CONTROLLERAXISMOTION) {
      e.caxis.axis = what;
      e.caxis.value = value;
    } else {
      e.cbutton.button = what;
    }
    return e;
  }
  sky::Input& in() { return world->input(); }
  // Builds the layout afresh, since the focused button is looked up in one; "-" means that no
  // button shows the focus.
  std::string Focused() {
    sky::UiLayout layout;
    layout.Build(*world, {1280, 720});
    const sky::Button* b = world->inputRouter().pointers().focused(layout);
    return b ? b->gameObject().name : "-";
  }

  std::unique_ptr<sky::World> world;
  std::unique_ptr<sky::device::SdlInput> input;
  std::vector<bool> focusCalls;
};

TEST_F(DeviceInput, MouseIsOneTouchThatWorksButtons) {
  Ui(skytest::ProbeButton("Play", 0, 0));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 640, 360));
  Step();
  ASSERT_EQ(in().touchCount(), 1);
  // The mouse has touch number 0; fingers count from 1, so the two cannot be mixed up.
  EXPECT_EQ(in().touches[0].id, 0);
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Began);
  EXPECT_TRUE(in().mouseDown);
  // Movement comes with y pointing up, as the game reads it.
  Push(Mouse(SDL_MOUSEMOTION, 670, 350, 30, -10));
  Step();
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in().touches[0].deltaPosition, glm::vec2(30, 10));
  // The y is flipped against the screen height: 720 - 350 = 370. The delta changes sign in the
  // same way, from -10 to 10.
  EXPECT_EQ(in().touches[0].position, glm::vec2(670, 370));
  EXPECT_EQ(in().pointerDelta, glm::vec2(30, 10));
  // The axis gives a tenth of the movement in pixels: 30 becomes 3.0.
  EXPECT_FLOAT_EQ(in().GetAxis("Mouse X"), 3.0f);
  // A frame without events: the touch stays, but its movement must not carry over from the frame
  // before.
  Step();
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(in().pointerDelta, glm::vec2(0.0f));
  Push(Mouse(SDL_MOUSEBUTTONUP, 670, 350));
  Step();
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Ended);
  EXPECT_FALSE(in().mouseDown);
  EXPECT_EQ(InputProbe::calls, (std::vector<std::string>{"hit Play"}));
  // An ended touch is still listed for the frame in which it ends and is gone in the next.
  Step();
  EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(DeviceInput, FingersAreTouchesOfTheirOwn) {
  Ui(skytest::ProbeButton("Pause", -500, 250) + "," + kNitro);
  // The y offset changes sign on the way from the canvas to SDL: Nitro at -200 is touched at 360 +
  // 200, Pause at 250 at 360 - 250.
  Push(Finger(SDL_FINGERDOWN, 77, (640.0f + 500) / 1280, (360.0f + 200) / 720));  // thumb on nitro
  Push(Finger(SDL_FINGERDOWN, 99, (640.0f - 500) / 1280, (360.0f - 250) / 720));  // finger on pause
  Step();
  ASSERT_EQ(in().touchCount(), 2);
  // SDL's own finger ids, 77 and 99, can be any number; the game sees small ones, given in the
  // order the fingers come down.
  EXPECT_EQ(in().touches[0].id, 1);
  EXPECT_EQ(in().touches[1].id, 2);
  Push(Finger(SDL_FINGERUP, 99, (640.0f - 500) / 1280, (360.0f - 250) / 720));
  Push(Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f, -0.1f, 0.0f));
  Step();
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in().touches[1].phase, TouchPhase::Ended);
  // A tenth of the width to the left: -0.1 * 1280 = -128 pixels.
  EXPECT_FLOAT_EQ(in().touches[0].deltaPosition.x, -128.0f);
  Push(Finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
  Step();
  // The thumb slid from the nitro button to the middle of the screen before it lifted, and the
  // button still got its "up". Without that the boost would stay on.
  EXPECT_EQ(InputProbe::calls, (std::vector<std::string>{"down", "hit Pause", "up"}));
  // A finger that comes down next takes the lowest free number.
  Push(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
  Step();
  EXPECT_EQ(in().touches.back().id, 1);
}

TEST_F(DeviceInput, KeysMapToTheGameKeysAndAQuickTapCounts) {
  const struct {
    SDL_Scancode code;
    Key key;
  } map[] = {{SDL_SCANCODE_LEFT, Key::Left},      {SDL_SCANCODE_A, Key::Left},
             {SDL_SCANCODE_RIGHT, Key::Right},    {SDL_SCANCODE_D, Key::Right},
             {SDL_SCANCODE_UP, Key::Up},          {SDL_SCANCODE_W, Key::Up},
             {SDL_SCANCODE_DOWN, Key::Down},      {SDL_SCANCODE_S, Key::Down},
             {SDL_SCANCODE_SPACE, Key::Boost},    {SDL_SCANCODE_ESCAPE, Key::Back},
             {SDL_SCANCODE_RETURN, Key::Confirm}, {SDL_SCANCODE_KP_ENTER, Key::Confirm}};
  for (const auto& m : map) {
    // Each key goes through three frames: pressed, repeating and let go. It has to be released
    // before the next row, as two rows can share one action.
    Push(KeyEvent(true, m.code));
    Step();
    EXPECT_TRUE(in().GetKey(m.key) && in().GetKeyDown(m.key)) << SDL_GetScancodeName(m.code);
    Push(KeyEvent(true, m.code, 0, true));  // the key repeating is not a new press
    Step();
    EXPECT_TRUE(in().GetKey(m.key) && !in().GetKeyDown(m.key)) << SDL_GetScancodeName(m.code);
    Push(KeyEvent(false, m.code));
    Step();
    EXPECT_FALSE(in().GetKey(m.key)) << SDL_GetScancodeName(m.code);
  }
  // Two keys on one action: letting go of one keeps it held.
  Push(KeyEvent(true, SDL_SCANCODE_LEFT));
  Push(KeyEvent(true, SDL_SCANCODE_A));
  // Left is released while A is still down, so the state has to be kept for each key and not as
  // one flag for the action.
  Push(KeyEvent(false, SDL_SCANCODE_LEFT));
  Step();
  EXPECT_TRUE(in().GetKey(Key::Left));
  Push(KeyEvent(false, SDL_SCANCODE_A));
  // Pressed and let go between two frames.
  Tap(SDL_SCANCODE_SPACE);
  // The press must be noted although the key is up again by the time the frame reads the queue, or
  // a quick tap would be lost.
  EXPECT_TRUE(in().GetKeyDown(Key::Boost));
  EXPECT_FALSE(in().GetKey(Key::Boost));
  EXPECT_FALSE(in().GetKey(Key::Left));
}

TEST_F(DeviceInput, ArrowsMoveTheFocusOnMenusAndSteerOtherwise) {
  Ui(kBackdrop + "," + skytest::ProbeButton("Play", -150, 0) + "," +
     skytest::ProbeButton("Shop", 150, 0));
  Tap(SDL_SCANCODE_DOWN);  // shows the focus on the first button
  EXPECT_EQ(Focused(), "Play");
  // The first key only made the focus visible; from the second on it moves. D acts as the right
  // arrow here, from x -150 to x 150.
  Tap(SDL_SCANCODE_D);
  EXPECT_EQ(Focused(), "Shop");
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(InputProbe::calls, (std::vector<std::string>{"hit Shop"}));
  Push(Mouse(SDL_MOUSEMOTION, 10, 10, 5, 5));  // the mouse hides it
  Step();
  EXPECT_EQ(Focused(), "-");

  // In a driving screen (no backdrop) the arrows only steer; Tab still reaches the buttons.
  InputProbe::calls.clear();
  Ui(skytest::ProbeButton("Pause", -500, 250));
  Tap(SDL_SCANCODE_LEFT);
  // With no focus showing, Enter has no button to press, so a driver steering with the arrows
  // cannot set off Pause by accident.
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Focused(), "-");
  EXPECT_TRUE(InputProbe::calls.empty());
  Tap(SDL_SCANCODE_TAB);
  EXPECT_EQ(Focused(), "Pause");
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(InputProbe::calls, (std::vector<std::string>{"hit Pause"}));
}

TEST_F(DeviceInput, TiltFollowsTheSteeringKeysWithoutAnAccelerometer) {
  // With a real sensor the tilt would not come from the keys, so the values below hold only
  // without one.
  ASSERT_FALSE(input->hasAccelerometer());
  Push(KeyEvent(true, SDL_SCANCODE_RIGHT));
  Step();
  const float first = in().acceleration.x;
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 0.6f);  // eases in, as a hand tilts
  skytest::RunFor(*world, 0.5);
  EXPECT_NEAR(in().acceleration.x, 0.6f, 1e-4f);
  // The vector keeps the length of gravity, 1 g: with 0.6 on x, the other axes together make up
  // 0.8, as 0.36 + 0.64 = 1.
  EXPECT_NEAR(glm::length(in().acceleration), 1.0f, 1e-4f);
  Push(KeyEvent(false, SDL_SCANCODE_RIGHT));
  skytest::RunFor(*world, 0.5);
  EXPECT_NEAR(in().acceleration.x, 0.0f, 1e-4f);
}

TEST_F(DeviceInput, GamepadDrivesAndWorksTheMenus) {
  Push(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTX, -32000));
  Push(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000));
  Push(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000));
  Push(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  Step();
  EXPECT_TRUE(in().GetKey(Key::Left));
  EXPECT_TRUE(in().GetKey(Key::Up));
  EXPECT_TRUE(in().GetKey(Key::Down));
  EXPECT_TRUE(in().GetKey(Key::Boost));
  skytest::RunFor(*world, 0.5);
  // -32000 of 32768 is about -0.98, well past the 0.6 at which a steering key stops.
  EXPECT_LT(in().acceleration.x, -0.9f);  // the stick tilts all the way
  Push(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTX, 0));
  Push(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));
  Push(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0));
  Push(Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
  Push(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START));
  Step();
  EXPECT_FALSE(in().GetKey(Key::Left) || in().GetKey(Key::Up) || in().GetKey(Key::Boost));
  EXPECT_TRUE(in().GetKeyDown(Key::Back));
  // Start is let go here, so that the new press of Back at the end can only come from B.
  Push(Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START));
  Step();

  Ui(kBackdrop + "," + skytest::ProbeButton("Play", 0, 100) + "," +
     skytest::ProbeButton("Garage", 0, -100));
  // These events are all read in one frame and must act in their order: the focus shows on Play,
  // the stick moves it to Garage, then A presses that button. Any other order would not give a
  // single "hit Garage".
  Push(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN));   // shows the focus
  Push(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTY, 30000));  // a flick down
  Push(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  Push(Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
  Push(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B));
  Step();
  EXPECT_EQ(InputProbe::calls, (std::vector<std::string>{"hit Garage"}));
  EXPECT_TRUE(in().GetKeyDown(Key::Back)) << "B goes back";
}

TEST_F(DeviceInput, LosingFocusLetsGoOfEverythingAndQuitEndsTheRun) {
  Ui(kNitro);
  Push(KeyEvent(true, SDL_SCANCODE_UP));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 640 + 500, 360 + 200));
  Step();
  ASSERT_TRUE(in().GetKey(Key::Up));
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(lost);
  Step();
  // No key-up was sent: once the window has lost the focus, SDL may not report the release, and
  // the car would go on driving.
  EXPECT_FALSE(in().GetKey(Key::Up));
  ASSERT_EQ(in().touchCount(), 1);
  // Canceled and not Ended, so that the game can tell it from a real release; the nitro button
  // gets its "up" all the same.
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Canceled);
  EXPECT_EQ(InputProbe::calls, (std::vector<std::string>{"down", "up"}));
  SDL_Event back = lost;
  back.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(back);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  Step();
  // The return of the focus and the quit were read in the same frame, and neither hid the other.
  // The quit is a request noted in the world, which still finishes its frame.
  EXPECT_EQ(focusCalls, (std::vector<bool>{false, true}));
  EXPECT_TRUE(world->quitRequested());
}

}  // namespace

namespace {

TEST_F(DeviceInput, ANoticeToDismissTakesTheClickAndTheKeysBeforeTheScreen) {
  Ui(skytest::ProbeButton("Play", 0, 0));
  Step();
  sky::Notices& notices = world->notices();
  // A click on the button under the notice only dismisses the notice.
  notices.ShowDismissable("first");
  // Press and release arrive in one frame. The press takes the notice away, and the release after
  // it must not fall through to the button below.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 640, 360));
  Push(Mouse(SDL_MOUSEBUTTONUP, 640, 360));
  Step();
  EXPECT_FALSE(notices.blocking());
  EXPECT_TRUE(InputProbe::calls.empty());
  // Enter and Esc dismiss without moving or using the focus.
  for (SDL_Scancode sc : {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE}) {
    // Shown anew for each key, because the one before has dismissed it.
    notices.ShowDismissable("again");
    Tap(sc);
    EXPECT_FALSE(notices.blocking()) << SDL_GetScancodeName(sc);
    EXPECT_TRUE(InputProbe::calls.empty()) << SDL_GetScancodeName(sc);
    EXPECT_EQ(Focused(), "-") << SDL_GetScancodeName(sc);
  }
  // Nothing up: the click reaches the button.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 640, 360));
  Push(Mouse(SDL_MOUSEBUTTONUP, 640, 360));
  Step();
  // The same click at the same point as above, so it was the notice alone that held it back.
  EXPECT_EQ(InputProbe::calls, std::vector<std::string>{"hit Play"});
}

}  // namespace
