// SPDX-License-Identifier: GPL-3.0-or-later
// The bindings table on its own: the game-controller names it keeps pad
// inputs under, and swaps on the pad, where a stick or trigger cannot go to
// an action that only presses.
#include "platform/bindings.h"

#include <gtest/gtest.h>

namespace {

using sky::Action;
using sky::Bindings;
using sky::PadAxis;
using sky::PadButton;
using sky::PadInput;

TEST(Bindings, EveryPadInputIsKeptUnderANameThatReadsBack) {
  for (int b = 0; b < int(PadButton::Other); ++b) {
    const PadInput in = PadInput::Of(PadButton(b));
    EXPECT_EQ(sky::PadInputNamed(sky::PadInputName(in)), in) << sky::PadInputName(in);
  }
  for (int a = 0; a < int(PadAxis::Other); ++a)
    for (int sign : {-1, 1}) {
      const PadInput in = PadInput::Of(PadAxis(a), sky::IsTrigger(PadAxis(a)) ? 1 : sign);
      EXPECT_EQ(sky::PadInputNamed(sky::PadInputName(in)), in) << sky::PadInputName(in);
    }
  // The names are the game controllers' own.
  EXPECT_EQ(sky::PadInputName(PadInput::Of(PadButton::DpadLeft)), "dpleft");
  EXPECT_EQ(sky::PadInputName(PadInput::Of(PadAxis::LeftX, -1)), "-leftx");
  EXPECT_EQ(sky::PadInputName(PadInput::Of(PadAxis::RightTrigger)), "righttrigger");
  for (const char* bad : {"", "+", "leftx", "-righttrigger", "A", "dpad", "+a"})
    EXPECT_FALSE(sky::PadInputNamed(bad)) << bad;
}

TEST(Bindings, APadSwapNeverHandsAStickToAnActionThatOnlyPresses) {
  struct Case {
    const char* what;
    Action action;
    int slot;
    PadInput in;
    Bindings::Result result;
    Action other;
    Bindings::PadSlots otherAfter;
  };
  const PadInput kA = PadInput::Of(PadButton::A), kRB = PadInput::Of(PadButton::RightShoulder);
  const PadInput kY = PadInput::Of(PadButton::Y), kRT = PadInput::Of(PadAxis::RightTrigger);
  const Case cases[] = {
      // Nitro keeps RB, and the trigger it cannot take leaves A's slot empty.
      {"A onto the throttle's trigger",
       Action::Throttle,
       0,
       kA,
       Bindings::Result::Done,
       Action::Nitro,
       {PadInput{}, kRB}},
      // Recover's only button would go: refused.
      {"Y onto the brake's trigger",
       Action::Brake,
       0,
       kY,
       Bindings::Result::Refused,
       Action::Recover,
       {kY, PadInput{}}},
      // Button for button: the two trade.
      {"Y onto nitro's RB",
       Action::Nitro,
       1,
       kY,
       Bindings::Result::Done,
       Action::Recover,
       {kRB, PadInput{}}},
      {"the trigger onto nitro",
       Action::Nitro,
       1,
       kRT,
       Bindings::Result::Refused,
       Action::Throttle,
       {kRT, PadInput{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bindings b;
    EXPECT_EQ(b.SwapPad(c.action, c.slot, c.in), c.result);
    EXPECT_EQ(b.pad(c.other), c.otherAfter);
    if (c.result == Bindings::Result::Done)
      EXPECT_EQ(b.pad(c.action)[size_t(c.slot)], c.in);
    else
      EXPECT_TRUE(b.IsDefault(sky::BindDevice::Gamepad)) << "a refused swap changed the table";
  }
}

}  // namespace
