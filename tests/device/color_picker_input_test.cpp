// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker through real SDL events: typing into its hex field (Esc
// cancels without reaching the back key), and keys and pad buttons on its
// parts. (The clipboard needs a desktop session; it is tried by hand.)
#include <cstring>

#include <gtest/gtest.h>

#include "device/sdl_input.h"
#include "platform/color_picker.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

class PickerInput : public ::testing::Test {
 protected:
  PickerInput() {
    world = skytest::MakeWorld();
    input = std::make_unique<sky::device::SdlInput>(nullptr);
    input->SetScreenSize({1280, 720});
    world->SetInputSource(input.get());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    skytest::LoadScene(*world, R"({"name": "Ui", "objects": [{"name": "Canvas",
      "components": [{"type": "Canvas"}], "children": [{"name": "Picker", "components": [
        {"type": "Rect", "sizeDelta": [430, 480]},
        {"type": "ColorPicker", "presets": ["#FF0000", "#0000FF"]}]}]}]})");
    picker = world->Find("Picker")->GetComponent<sky::ColorPicker>();
    picker->AddListener([this](const glm::vec4&) { ++events; });
    Step();
  }
  ~PickerInput() override { world->SetInputSource(nullptr); }

  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Step() { world->Frame(1.0f / 60.0f); }
  void Key(SDL_Scancode sc, Uint16 mod = 0, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    Push(e);
    e.type = SDL_KEYUP;
    Push(e);
  }
  void Type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    Push(e);
  }
  void Pad(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    Push(e);
    e.type = SDL_CONTROLLERBUTTONUP;
    Push(e);
  }
  void Click(glm::vec2 p) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(p.x);
    e.button.y = int(p.y);
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
  }
  sky::ColorPickerLayout Layout() {
    sky::UiLayout layout;
    layout.Build(*world, {1280, 720});
    const sky::UiNode& n = layout.nodes()[size_t(layout.Find(&picker->gameObject()))];
    return sky::ColorPickerLayout::Of(n.rect, n.scale, picker->showAlpha, picker->presets.size());
  }

  std::unique_ptr<sky::World> world;
  std::unique_ptr<sky::device::SdlInput> input;
  sky::ColorPicker* picker = nullptr;
  int events = 0;
};

TEST_F(PickerInput, TypingIntoTheHexFieldAppliesOnEnterAndEscCancelsWithoutGoingBack) {
  Click(Layout().hex.center());
  Step();
  ASSERT_TRUE(picker->editingHex());
  EXPECT_TRUE(SDL_IsTextInputActive());
  // "a" and "d" are hex digits here, not steering keys.
  Key(SDL_SCANCODE_A);
  Type("a");
  Key(SDL_SCANCODE_D);
  Type("d");
  Type("8");
  Step();
  EXPECT_EQ(picker->hexText(), "AD8");
  EXPECT_FALSE(world->input().GetKeyDown(sky::Key::Left));
  EXPECT_FALSE(world->input().GetKeyDown(sky::Key::Right));
  Key(SDL_SCANCODE_HOME, KMOD_SHIFT);
  Step();
  EXPECT_EQ(picker->SelectedHex(), "AD8");
  Key(SDL_SCANCODE_END);
  Key(SDL_SCANCODE_BACKSPACE);
  Type("a");
  Step();
  EXPECT_EQ(picker->hexText(), "ADA");
  Key(SDL_SCANCODE_RETURN);
  Step();
  EXPECT_FALSE(picker->editingHex());
  EXPECT_FALSE(SDL_IsTextInputActive());
  EXPECT_EQ(picker->color(), glm::vec4(0xAA, 0xDD, 0xAA, 0xFF) / 255.0f);
  EXPECT_EQ(events, 1);
  // Esc while the field has focus drops the edit and is no back key.
  Click(Layout().hex.center());
  Type("123");
  Key(SDL_SCANCODE_ESCAPE);
  Step();
  EXPECT_FALSE(picker->editingHex());
  EXPECT_EQ(picker->hexText(), "#AADDAA");
  EXPECT_FALSE(world->input().GetKeyDown(sky::Key::Back));
  EXPECT_EQ(events, 1);
  // Esc with the field not in use is the back key again.
  Key(SDL_SCANCODE_ESCAPE);
  Step();
  EXPECT_TRUE(world->input().GetKeyDown(sky::Key::Back));
}

// Shift+Tab from nothing focused lands on the hex field: typing goes in at once.
// Text entry is off there (as on a desktop after an earlier edit), so the
// first key brings its own character and starts text entry for the rest.
TEST_F(PickerInput, TypingAfterTabbingToTheHexFieldReplacesItsText) {
  SDL_StopTextInput();
  Key(SDL_SCANCODE_TAB, KMOD_SHIFT);
  Step();
  ASSERT_EQ(picker->focusPart(), sky::ColorPicker::Part::Hex);
  ASSERT_FALSE(picker->editingHex());
  Key(SDL_SCANCODE_F, 0, SDLK_f);
  Step();
  EXPECT_TRUE(picker->editingHex());
  EXPECT_TRUE(SDL_IsTextInputActive());
  Key(SDL_SCANCODE_F, 0, SDLK_f);
  Type("f");
  Key(SDL_SCANCODE_8, 0, SDLK_8);
  Type("8");
  Type("000");
  Step();
  EXPECT_EQ(picker->hexText(), "FF8000");
  Key(SDL_SCANCODE_RETURN);
  Step();
  EXPECT_EQ(picker->color(), glm::vec4(0xFF, 0x80, 0x00, 0xFF) / 255.0f);
  EXPECT_EQ(events, 1);
  // With text entry on, the character comes from its text event alone.
  SDL_StartTextInput();
  Type("1");
  Step();
  EXPECT_EQ(picker->hexText(), "1");
  Key(SDL_SCANCODE_ESCAPE);
  Step();
  // Backspace on the focused field clears it for a new code, and restarts nothing.
  Key(SDL_SCANCODE_BACKSPACE);
  Step();
  EXPECT_TRUE(picker->editingHex());
  EXPECT_EQ(picker->hexText(), "");
  EXPECT_FALSE(world->input().GetKeyDown(sky::Key::Restart));
}

TEST_F(PickerInput, KeysAndThePadWorkTheParts) {
  // With nothing focused, the first arrow gives the picker the keys: the box first.
  Key(SDL_SCANCODE_DOWN);
  Step();
  EXPECT_EQ(picker->focusPart(), sky::ColorPicker::Part::Box);
  Key(SDL_SCANCODE_DOWN);  // darker
  Step();
  EXPECT_LT(picker->value(), 1.0f);
  Key(SDL_SCANCODE_TAB);
  Key(SDL_SCANCODE_TAB);
  Step();
  EXPECT_EQ(picker->focusPart(), sky::ColorPicker::Part::Red);
  const float red = picker->color().r;
  Key(SDL_SCANCODE_LEFT, KMOD_SHIFT);  // a big step
  Step();
  EXPECT_NEAR(picker->color().r, red - 0.1f, 1e-5f);
  Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // on to the next part
  Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Step();
  EXPECT_EQ(picker->focusPart(), sky::ColorPicker::Part::Presets);
  Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  Pad(SDL_CONTROLLER_BUTTON_A);
  Step();
  EXPECT_EQ(picker->color(), glm::vec4(0, 0, 1, 1));
  Pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  Pad(SDL_CONTROLLER_BUTTON_A);  // the hex field: an edit starts
  Step();
  EXPECT_TRUE(picker->editingHex());
  Pad(SDL_CONTROLLER_BUTTON_B);  // and B drops it
  Step();
  EXPECT_FALSE(picker->editingHex());
  Pad(SDL_CONTROLLER_BUTTON_X);  // the keys go back to the buttons
  Step();
  EXPECT_EQ(picker->focusPart(), sky::ColorPicker::Part::None);
}

}  // namespace
