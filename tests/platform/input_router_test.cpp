// SPDX-License-Identifier: GPL-3.0-or-later
// The input router's decisions with no device: keys and pad buttons handed
// to it as events (and the harness's press-key), checked on the focus, the
// buttons they click, the colour picker and the game keys they hold.
#include "platform/input_router.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/class_info.h"
#include "platform/color_picker.h"
#include "platform/harness.h"
#include "platform/notices.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

using sky::InputEvent;
using sky::Key;
using sky::PadButton;
using sky::Scancode;

class RouterProbe : public sky::Component {
 public:
  static inline std::vector<std::string> calls;
  void Hit(const std::string& which) { calls.push_back(which); }
  static void Describe(sky::ClassInfo<RouterProbe>& c) { c.method("Hit", &RouterProbe::Hit); }
};

// A screen-filling image makes a menu screen, where arrows move the focus.
const std::string kBackdrop = R"({"name": "Backdrop", "components": [{"type": "Rect",
    "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]})";
const std::string kMenu = kBackdrop + "," + skytest::ProbeButton("Play", -150, 0) + "," +
                          skytest::ProbeButton("Shop", 150, 0);
const std::string kDriving = skytest::ProbeButton("Pause", -500, 250);

InputEvent Press(Scancode k, bool shift = false, bool repeat = false) {
  InputEvent e = InputEvent::KeyPress(k, true);
  e.shift = shift;
  e.repeat = repeat;
  return e;
}
InputEvent Pad(PadButton b) {
  InputEvent e;
  e.type = InputEvent::Type::PadDown;
  e.button = b;
  return e;
}
// The key with `c` on it on a US layout: letters from 4, digits 1..9 from 30, 0 at 39.
InputEvent Typed(char c) {
  InputEvent e = Press(c >= 'a'   ? Scancode(4 + (c - 'a'))
                       : c == '0' ? Scancode(39)
                                  : Scancode(30 + (c - '1')));
  e.keyChar = c;
  return e;
}

class Router : public ::testing::Test {
 protected:
  Router() : world(skytest::MakeWorld()) {
    sky::ClassRegistry::Get().Add<RouterProbe>("RouterProbe");
    RouterProbe::calls.clear();
  }
  void Ui(const std::string& widgets) {
    skytest::LoadScene(*world, R"({"name": "Ui", "objects": [
      {"id": "probe", "name": "Probe", "components": [{"type": "RouterProbe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                                   widgets + "]}]}");
    world->Frame(1.0f / 60.0f);
  }
  // Hands the events to the router in one frame.
  void Send(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) router().Queue(e);
    world->Frame(1.0f / 60.0f);
  }
  // Pressed and let go in one frame.
  void Tap(const InputEvent& e) {
    InputEvent up = e;
    up.type =
        e.type == InputEvent::Type::PadDown ? InputEvent::Type::PadUp : InputEvent::Type::KeyUp;
    Send({e, up});
  }
  sky::InputRouter& router() { return world->inputRouter(); }
  std::string Focused() {
    sky::UiLayout layout;
    layout.Build(*world, world->input().screenSize);
    const sky::Button* b = router().pointers().focused(layout);
    return b ? b->gameObject().name : "-";
  }

  std::unique_ptr<sky::World> world;
};

// Where the arrows, Tab, Enter and the pad go on each kind of screen.
TEST_F(Router, DecidesWhenKeysMoveTheFocusAndWhenTheyDrive) {
  const struct {
    const char* name;
    const std::string& screen;
    std::vector<InputEvent> events;  // each in a frame of its own
    const char* focused;
    std::vector<std::string> clicked;
    std::vector<Key> pressed;  // game keys pressed in the last frame
  } cases[] = {
      {"arrows walk a menu",
       kMenu,
       {Press(Scancode::Down), Press(Scancode::D)},
       "Shop",
       {},
       {Key::Right}},
      {"the first Enter on a menu shows the focus",
       kMenu,
       {Press(Scancode::Return)},
       "Play",
       {},
       {Key::Confirm}},
      {"a repeat with no focus shown walks nothing",
       kMenu,
       {Press(Scancode::Down, false, true)},
       "-",
       {},
       {}},
      {"arrows on a driving screen only steer",
       kDriving,
       {Press(Scancode::Return), Press(Scancode::Left)},
       "-",
       {},
       {Key::Left}},
      {"Tab reaches the buttons anywhere",
       kDriving,
       {Press(Scancode::Tab), Press(Scancode::Return)},
       "Pause",
       {"Pause"},
       {Key::Confirm}},
      {"Shift+Tab walks back",
       kMenu,
       {Press(Scancode::Tab), Press(Scancode::Tab), Press(Scancode::Tab, true)},
       "Play",
       {},
       {}},
      {"the d-pad's up and down reach the buttons anywhere",
       kDriving,
       {Pad(PadButton::DpadDown)},
       "Pause",
       {},
       {}},
      {"pad A is the nitro and presses the focus",
       kMenu,
       {Pad(PadButton::DpadDown), Pad(PadButton::DpadRight), Pad(PadButton::A)},
       "Shop",
       {"Shop"},
       {Key::Boost, Key::Confirm}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world = skytest::MakeWorld();
    RouterProbe::calls.clear();
    Ui(c.screen);
    for (const InputEvent& e : c.events) Tap(e);
    EXPECT_EQ(Focused(), c.focused);
    EXPECT_EQ(RouterProbe::calls, c.clicked);
    std::vector<Key> pressed;
    for (int k = 0; k < int(Key::Count); ++k)
      if (world->input().GetKeyDown(Key(k))) pressed.push_back(Key(k));
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_EQ(world->input().lastDevice, c.events.back().device());
  }
}

TEST_F(Router, AKeyTappedWithinAFrameCountsAndANoticeTakesEnterFirst) {
  Ui(kMenu);
  Send({InputEvent::KeyPress(Scancode::Space, true), InputEvent::KeyPress(Scancode::Space, false)});
  EXPECT_TRUE(world->input().GetKeyDown(Key::Boost));
  EXPECT_FALSE(world->input().GetKey(Key::Boost));
  // Keys the router never held are left as others set them.
  world->input().SetKey(Key::Up, true);
  Send({});
  EXPECT_TRUE(world->input().GetKey(Key::Up));

  world->notices().ShowDismissable("saved");
  Send({Press(Scancode::Return)});
  EXPECT_FALSE(world->notices().blocking());
  EXPECT_EQ(Focused(), "-");
  EXPECT_TRUE(RouterProbe::calls.empty());
}

// The paint view's keys with no device: Shift+Tab lands on the hex field,
// typed digits (the key's own character, as no text entry is on) replace its
// text, Enter applies; "a" and "d" are digits there, not steering.
TEST_F(Router, ThePickerTakesItsKeysFirst) {
  Ui(R"({"name": "Picker", "components": [{"type": "Rect", "sizeDelta": [430, 480]},
      {"type": "ColorPicker"}]})");
  auto* picker = world->Find("Picker")->GetComponent<sky::ColorPicker>();
  Send({Press(Scancode::Tab, true)});
  ASSERT_EQ(picker->focusPart(), sky::ColorPicker::Part::Hex);
  std::vector<InputEvent> typing;
  for (char c : std::string("ad0088")) typing.push_back(Typed(c));
  Send(typing);
  EXPECT_EQ(picker->hexText(), "AD0088");
  EXPECT_FALSE(world->input().GetKey(Key::Left));
  EXPECT_FALSE(world->input().GetKey(Key::Right));
  Send({Press(Scancode::Return)});
  EXPECT_EQ(picker->color(), glm::vec4(0xAD, 0x00, 0x88, 0xFF) / 255.0f);
  // Esc ends an edit and is no back key; then it is the back key again.
  Send({InputEvent::KeyPress(Scancode::Backspace, true)});
  ASSERT_TRUE(picker->editingHex());
  Send({Press(Scancode::Escape)});
  EXPECT_FALSE(picker->editingHex());
  EXPECT_FALSE(world->input().GetKeyDown(Key::Back));
  Send({InputEvent::KeyPress(Scancode::Escape, false), Press(Scancode::Escape)});
  EXPECT_TRUE(world->input().GetKeyDown(Key::Back));
}

// The harness's press-key is a press of the bound key through the router: on
// a menu it moves and presses the focus as a player's key does.
TEST_F(Router, PressKeyInAScriptGoesThroughTheRouter) {
  Ui(kMenu);
  std::ostringstream out;
  sky::Harness harness(*world, out);
  for (const char* line : {"press-key down", "frames 1", "press-key right", "frames 1",
                           "press-key confirm", "frames 1"})
    ASSERT_TRUE(harness.RunLine(line, 1)) << harness.lastError();
  EXPECT_EQ(RouterProbe::calls, std::vector<std::string>{"Shop"});
  EXPECT_EQ(world->input().lastDevice, sky::InputDevice::Keyboard);
}

}  // namespace
