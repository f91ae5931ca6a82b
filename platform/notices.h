// SPDX-License-Identifier: GPL-3.0-or-later
// Short messages to the player, drawn by the device layer on top of every
// screen: a timed notice that goes by itself after a few seconds ("Not enough
// coins"), and a notice that stays until the player dismisses it (a profile
// warning). Both run on real time, so they come and go while a pause or a
// panel has stopped the game's clock. Tests and the harness read what is up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Input;
class World;

struct Notice {
  uint64_t id = 0;
  std::string text;
  bool dismissable = false;
  double shownAt = 0.0;  // real seconds since the world started
  float seconds = 0.0f;  // how long a timed notice stays; 0 for a dismissable one
};

class Notices {
 public:
  static constexpr float kDefaultSeconds = 3.0f;
  // Timed notices on screen at once; a newer one pushes the oldest off.
  static constexpr size_t kMaxTimed = 3;

  explicit Notices(World& world) : world_(world) {}

  // A message that goes after `seconds` of real time. Posting a text that is
  // already up restarts its time instead of showing it twice. Returns its id.
  uint64_t Show(std::string_view text, float seconds = kDefaultSeconds);
  // A message that stays until dismissed (Enter, Esc, gamepad A / B, a click
  // or a tap). Several wait their turn, oldest first.
  uint64_t ShowDismissable(std::string_view text);

  // The timed notices up now, oldest first.
  const std::vector<Notice>& timed() const { return timed_; }
  // The dismissable notice shown now; null when there is none.
  const Notice* dismissable() const { return waiting_.empty() ? nullptr : &waiting_.front(); }
  // A dismissable notice is up: it takes the confirm and back keys and
  // pointer presses before anything under it.
  bool blocking() const { return !waiting_.empty(); }

  // Dismisses the dismissable notice shown now; false when there is none.
  bool Dismiss();
  // Takes down one notice (timed or dismissable) by id; false when it is gone.
  bool Remove(uint64_t id);
  void Clear();

  // Some notice up now holds `substring`.
  bool Contains(std::string_view substring) const;
  // How far a timed notice is through its life, 0..1 (for fading in and out).
  float Age(const Notice& n) const;

  // Once a frame, after the input source: a shown dismissable notice takes
  // this frame's confirm or back press (and it reaches nothing else), and
  // timed notices whose time is up are taken down.
  void Update(Input& input);

 private:
  double Now() const;

  World& world_;
  std::vector<Notice> timed_;
  std::vector<Notice> waiting_;
  uint64_t nextId_ = 1;
};

}  // namespace sky
