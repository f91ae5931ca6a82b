// SPDX-License-Identifier: GPL-3.0-or-later
// The back key's order of answer (see back_key.h).
#include "platform/back_key.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/world.h"

namespace sky {

uint64_t BackKey::PushModal(std::string name, Close close, const Object* owner) {
  modals_.push_back(Modal{nextId_++, std::move(name), std::move(close), owner != nullptr,
                          owner ? owner->handle() : Handle{}});
  return modals_.back().id;
}

void BackKey::Remove(uint64_t id) {
  std::erase_if(modals_, [id](const Modal& m) { return m.id == id; });
}

std::vector<std::string> BackKey::modals() const {
  std::vector<std::string> out;
  for (const Modal& m : modals_)
    if (!m.owned || Object::Resolve(m.owner)) out.push_back(m.name);
  return out;
}

std::string BackKey::Dispatch(World& world) {
  std::erase_if(modals_, [](const Modal& m) { return m.owned && !Object::Resolve(m.owner); });
  if (!modals_.empty()) {
    // Copied: closing usually removes the entry.
    const Modal top = modals_.back();
    if (!top.close || top.close()) return top.name;
  }
  UiLayout layout;
  layout.Build(world, world.input().screenSize);
  const std::vector<UiNode>& nodes = layout.nodes();
  // A blocker (a first-run hint) holds the key for what is under it; a panel
  // the player opened over it still closes.
  int blocker = -1;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].object->GetComponent<BackKeyBlocker>()) blocker = static_cast<int>(i);
  layout.ReachableButtons(reachable_);
  for (auto it = reachable_.rbegin(); it != reachable_.rend(); ++it) {
    const UiNode& n = nodes[static_cast<size_t>(*it)];
    if (!n.object->GetComponent<BackButton>()) continue;
    if (*it < blocker) return "blocked";
    Log::Debug("back key: presses ", n.object->Path());
    n.button->Click();
    return "button " + n.object->name;
  }
  return blocker >= 0 ? "blocked" : std::string();
}

}  // namespace sky
