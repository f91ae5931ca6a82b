// SPDX-License-Identifier: GPL-3.0-or-later
// A line the player types (a server's address, a name), on a button: a press
// starts the edit, and while it lasts the input router hands the field every
// key, typed text and pad button. Enter (pad A) keeps what was typed, Esc
// (pad B) puts the old text back, a press elsewhere keeps it too (unless
// `pressKeeps` is off: a panel with its own keep and cancel buttons ends the
// edit from them).
#pragma once

#include <string>

#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {

struct InputEvent;
class InputSource;
class Text;

class TextField : public Component {
 public:
  Ref<Text> text;           // shows the value, with a caret while editing
  std::string placeholder;  // shown while the value is empty and not edited
  int maxChars = 64;        // UTF-8 characters
  bool pressKeeps = true;   // a press elsewhere ends the edit, keeping the text

  const std::string& value() const { return value_; }
  void SetValue(std::string value);
  bool editing() const { return editing_; }
  // Starts the edit (its button's press); the router sends it the input.
  void BeginEdit();
  // Ends the edit: `keep` the typed text, else the text from before.
  void EndEdit(bool keep);
  // One event while editing; true when the field used it.
  bool Handle(const InputEvent& e, InputSource* host);
  // The edit ended with the text kept since the last call.
  bool TakeSubmitted();

  static void Describe(ClassInfo<TextField>& c);

 private:
  void Show();
  void Type(const std::string& utf8);
  std::string value_, before_;
  bool editing_ = false, submitted_ = false;
};

}  // namespace sky
