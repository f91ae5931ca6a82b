// SPDX-License-Identifier: GPL-3.0-or-later
// The names hints give keys, from a keyboard layout's labels: the bound
// physical keys named as the player's layout labels them.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace {

using sky::Key;
using sky::Scancode;

// A layout as a table of the labels that differ from the US ones (lower
// case, as a system keymap gives letters).
class TableLayout : public sky::KeyLayout {
 public:
  explicit TableLayout(std::map<int, std::string> labels) : labels_(std::move(labels)) {}
  std::string Label(Scancode key) const override {
    const auto it = labels_.find(int(key));
    if (it != labels_.end()) return it->second;
    const int code = int(key);
    if (code >= 4 && code <= 29) return std::string(1, char('a' + code - 4));
    return {};
  }

 private:
  std::map<int, std::string> labels_;
};

const TableLayout kQwerty({});
// French AZERTY: A and Q, W and Z swap places, M sits where QWERTY has ';'.
const TableLayout kAzerty(
    {{int(Scancode::A), "q"}, {20, "a"}, {int(Scancode::W), "z"}, {29, "w"}, {51, "m"}});

TEST(KeyNames, TheBoundKeysAreNamedByTheLayoutsLabelAtTheirPosition) {
  struct Case {
    const sky::KeyLayout* layout;
    const char* layoutName;
    Key key;
    const char* name;
  };
  const Case cases[] = {
      {nullptr, "none", Key::Up, "W / Up"},
      {&kQwerty, "QWERTY", Key::Up, "W / Up"},
      {&kQwerty, "QWERTY", Key::Left, "A / Left"},
      {&kQwerty, "QWERTY", Key::Down, "S / Down"},
      {&kQwerty, "QWERTY", Key::Right, "D / Right"},
      {&kAzerty, "AZERTY", Key::Up, "Z / Up"},
      {&kAzerty, "AZERTY", Key::Left, "Q / Left"},
      {&kAzerty, "AZERTY", Key::Down, "S / Down"},
      {&kAzerty, "AZERTY", Key::Right, "D / Right"},
      {&kAzerty, "AZERTY", Key::Recover, "R"},
      {&kAzerty, "AZERTY", Key::Boost, "Space"},
      {&kAzerty, "AZERTY", Key::Confirm, "Enter"},
      {&kAzerty, "AZERTY", Key::Back, "Esc"},
      {&kAzerty, "AZERTY", Key::Restart, "Backspace"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sky::BoundKeysName(c.key, c.layout), c.name) << c.layoutName << " key " << int(c.key);
}

TEST(KeyNames, OnlyTypingKeysAskTheLayoutAndAnEmptyLabelFallsBack) {
  // A layout that labels the arrows too is not asked for them ("Up" stays).
  const TableLayout odd(
      {{int(Scancode::Up), "Haut"}, {int(Scancode::D), ""}, {int(Scancode::Space), "Espace"}});
  EXPECT_EQ(sky::KeyName(Scancode::Up, &odd), "Up");
  EXPECT_EQ(sky::KeyName(Scancode::Space, &odd), "Space");
  EXPECT_EQ(sky::KeyName(Scancode::D, &odd), "D");
  EXPECT_EQ(sky::KeyName(Scancode(51), &kAzerty), "M");
  EXPECT_EQ(sky::KeyName(Scancode(51), nullptr), ";");
}

TEST(KeyNames, AHintsPlaceholdersNameTheKeysAndAnythingElseIsLeft) {
  struct Case {
    const char* text;
    const char* qwerty;
    const char* azerty;
  };
  const Case cases[] = {
      {"Hold GAS or {Up} to drive!", "Hold GAS or W / Up to drive!",
       "Hold GAS or Z / Up to drive!"},
      {"{Left} and {Right} steer", "A / Left and D / Right steer", "Q / Left and D / Right steer"},
      {"Hold {Boost} to boost!", "Hold Space to boost!", "Hold Space to boost!"},
      {"{Nope} {Up", "{Nope} {Up", "{Nope} {Up"},
      {"no keys", "no keys", "no keys"},
      {"{}{Recover}", "{}R", "{}R"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sky::NameKeys(c.text, &kQwerty), c.qwerty) << c.text;
    EXPECT_EQ(sky::NameKeys(c.text, &kAzerty), c.azerty) << c.text;
  }
}

}  // namespace
