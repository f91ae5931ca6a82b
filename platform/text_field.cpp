/*
 * Edits one line of UTF-8 text in place from key, text and pad events. BeginEdit saves the old
 * value and hands the field to the input router; Handle then turns events into Type, a deletion or
 * EndEdit, and Show refreshes the drawn text after a change. TakeSubmitted reports a kept edit
 * once.
 */
#include "platform/text_field.h"

#include "platform/input_events.h"
#include "platform/input_router.h"
#include "platform/translate.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky {
namespace {

// Counts every byte except UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, and only C3 counts.
int Characters(const std::string& s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// During an edit before_ stays as it was, so a cancel still returns to the text BeginEdit saved.
void TextField::SetValue(std::string value) {
  value_ = std::move(value);
  Show();
}

void TextField::BeginEdit() {
  if (editing_) return;
  editing_ = true;
  before_ = value_;
  world().inputRouter().Edit(this);
  if (InputSource* host = world().inputSource()) host->SetTextEntry(true);
  Show();
}

void TextField::EndEdit(bool keep) {
  // Once an edit has ended, a later cancel can't undo a keep.
  if (!editing_) return;
  editing_ = false;
  if (!keep) value_ = before_;
  // A cancelled edit also clears a kept result not yet taken.
  submitted_ = keep;
  if (InputSource* host = world().inputSource()) host->SetTextEntry(false);
  Show();
}

bool TextField::TakeSubmitted() {
  return std::exchange(submitted_, false);
}

void TextField::Type(const std::string& utf8) {
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;  // no control characters in a line
    // Only a character's first byte is held to the limit, so the last one that fits still gets its
    // continuation bytes.
    if ((u & 0xC0) != 0x80 && Characters(value_) >= maxChars) break;
    value_ += c;
  }
  Show();
}

bool TextField::Handle(const InputEvent& e, InputSource* host) {
  if (!editing_) return false;
  switch (e.type) {
    case InputEvent::Type::Text:
      Type(e.text);
      return true;
    case InputEvent::Type::KeyDown:
      if (e.key == Scancode::Return || e.key == Scancode::KeypadEnter || e.key == Scancode::Tab) {
        EndEdit(true);
      } else if (e.key == Scancode::Escape || e.key == Scancode::AppBack) {
        EndEdit(false);
      } else if (e.key == Scancode::Backspace) {
        // The last character, all of its bytes.
        while (!value_.empty() && (static_cast<unsigned char>(value_.back()) & 0xC0) == 0x80)
          value_.pop_back();
        // What remains at the end is the character's first byte, or nothing.
        if (!value_.empty()) value_.pop_back();
        Show();
      } else if (e.keyChar && !e.ctrl && !e.alt && !(host && host->textEntryActive())) {
        // Without text entry (no device gives one) the key brings its own character.
        Type(std::string(1, e.keyChar));
      }
      // Every key press counts as used while editing, even one that changed nothing.
      return true;
    case InputEvent::Type::PadDown:
      if (e.button == PadButton::A) EndEdit(true);
      if (e.button == PadButton::B || e.button == PadButton::Back) EndEdit(false);
      return true;
    case InputEvent::Type::KeyUp:
    case InputEvent::Type::PadUp:
    case InputEvent::Type::PadAxis:
      return false;
  }
  return false;
}

void TextField::Show() {
  Text* t = text.get();
  if (!t) return;
  if (editing_)
    t->text = value_ + "_";
  else
    t->text = value_.empty() ? std::string(Tr(placeholder.c_str())) : value_;
}

void TextField::Describe(ClassInfo<TextField>& c) {
  c.field("text", &TextField::text)
      .field("placeholder", &TextField::placeholder)
      .field("maxChars", &TextField::maxChars)
      .field("pressKeeps", &TextField::pressKeeps);
}

}  // namespace sky
