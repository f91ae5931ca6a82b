// SPDX-License-Identifier: GPL-3.0-or-later
// Who answers the back key (Esc, gamepad B / Start, Android back). In order:
// a notice waiting to be dismissed (see notices.h); then the topmost open
// modal overlay (an advert, a native dialog, a leaderboard: whatever opened
// last and is still open closes); then the running screen, whose UI says
// what the key presses with BackButton and when it does nothing with
// BackKeyBlocker (platform/ui.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/object.h"

namespace sky {

class World;

class BackKey {
 public:
  // Closes the overlay; true when it took the key (an overlay that cannot be
  // closed now still takes it, so the screen under it does not react).
  using Close = std::function<bool()>;

  // An overlay that opens pushes itself and removes itself when it closes.
  // With an owner, the entry also goes when the owner is destroyed, so a
  // forgotten entry never calls into freed memory. Returns the entry's id.
  uint64_t PushModal(std::string name, Close close, const Object* owner = nullptr);
  void Remove(uint64_t id);
  // Names of the open modals, bottom first (tests, the harness).
  std::vector<std::string> modals() const;

  // Answers one press of the back key; the world calls it in step 2 of the
  // frame. Returns what took it: the modal's name, "button NAME", "blocked"
  // (a hint is up), or "" when nothing did.
  std::string Dispatch(World& world);

 private:
  struct Modal {
    uint64_t id;
    std::string name;
    Close close;
    bool owned;
    Handle owner;
  };
  std::vector<Modal> modals_;
  uint64_t nextId_ = 1;
  std::vector<int> reachable_;
};

}  // namespace sky
