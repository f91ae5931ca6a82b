// SPDX-License-Identifier: GPL-3.0-or-later
// A typed line: the router hands it the keys while it is edited, and it keeps
// or gives back what was typed.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/input_router.h"
#include "platform/text_field.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

// One Text event can carry several characters as UTF-8, so the field has to split what it receives
// itself.
sky::InputEvent Typed(const std::string& text) {
  sky::InputEvent e;
  e.type = sky::InputEvent::Type::Text;
  e.text = text;
  return e;
}

sky::InputEvent Pad(sky::PadButton b) {
  sky::InputEvent e;
  e.type = sky::InputEvent::Type::PadDown;
  e.button = b;
  return e;
}

sky::InputEvent Key(sky::Scancode k) { return sky::InputEvent::KeyPress(k, true); }

// Each case starts from "old" with room for 8 characters. Seven two-byte letters typed after it
// leave five, since 3 + 5 = 8, which shows that the limit counts characters and not bytes.
TEST(TextField, TakesTypingWhileEditedAndKeepsOrGivesBackTheText) {
  struct Case {
    const char* what;
    std::vector<sky::InputEvent> events;
    std::string value;  // after them
    bool submitted;
  };
  const Case cases[] = {
      {"typed, then Enter", {Typed("ab"), Typed("c"), Key(sky::Scancode::Return)}, "old" "abc", true},
      {"Backspace takes a whole character",
       {Typed("n\u00e9"), Key(sky::Scancode::Backspace), Key(sky::Scancode::Return)}, "oldn", true},
      {"no more than maxChars", {Typed("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"),
                                 Key(sky::Scancode::Return)}, "old\u00e9\u00e9\u00e9\u00e9\u00e9", true},
      {"no control characters", {Typed("a\x01\tb"), Key(sky::Scancode::Return)}, "oldab", true},
      {"Esc gives the old text back", {Typed("zz"), Key(sky::Scancode::Escape)}, "old", false},
      {"pad B gives it back", {Typed("zz"), Pad(sky::PadButton::B)}, "old", false},
      {"pad A keeps it", {Typed("zz"), Pad(sky::PadButton::A)}, "oldzz", true},
  };
  for (const Case& c : cases) {
    auto world = skytest::MakeWorld();
    sky::GameObject* o = world->CreateObject("Field");
    auto* text = o->AddComponent<sky::Text>();
    auto* field = o->AddComponent<sky::TextField>();
    // The field writes what it holds into this Text, which is why text->text is compared with
    // value() at the end.
    field->text = sky::Ref<sky::Text>(text);
    field->maxChars = 8;
    field->SetValue("old");
    field->BeginEdit();
    // The whole sequence is queued before the single frame runs, so typing and the key that ends
    // the edit are handled in order within that frame.
    for (const sky::InputEvent& e : c.events) world->inputRouter().Queue(e);
    skytest::RunFrames(*world, 1);
    EXPECT_EQ(field->value(), c.value) << c.what;
    EXPECT_FALSE(field->editing()) << c.what;
    // TakeSubmitted() clears the flag as it reads it, so the order of this call and the next one
    // matters. A cancelled edit answers false both times.
    EXPECT_EQ(field->TakeSubmitted(), c.submitted) << c.what;
    EXPECT_FALSE(field->TakeSubmitted()) << c.what << ": reported once";
    EXPECT_EQ(text->text, c.value) << c.what;
    // Esc and pad B went to the field, not to the screen behind it.
    EXPECT_FALSE(world->input().GetKeyDown(sky::Key::Back)) << c.what;
  }
}

// This field has no Text attached, so editing has to work without one.
TEST(TextField, APressElsewhereEndsTheEditKeepingTheText) {
  auto world = skytest::MakeWorld();
  sky::GameObject* o = world->CreateObject("Field");
  auto* field = o->AddComponent<sky::TextField>();
  field->BeginEdit();
  world->inputRouter().Queue(Typed("kept"));
  skytest::RunFrames(*world, 1);
  EXPECT_TRUE(field->editing());
  // Pointer calls act on the router at once instead of waiting in its queue, so the edit is over
  // without another frame.
  world->inputRouter().PointerDown(*world, 0, {5.0f, 5.0f});
  world->inputRouter().PointerUp(*world, 0, {5.0f, 5.0f}, false);
  EXPECT_FALSE(field->editing());
  EXPECT_EQ(field->value(), "kept");
  EXPECT_TRUE(field->TakeSubmitted());
}

}  // namespace
