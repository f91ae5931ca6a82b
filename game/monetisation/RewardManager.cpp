#include "game/monetisation/RewardManager.h"

#include "platform/world.h"

namespace skyramp {

sky::Ref<RewardManager> RewardManager::Instance(sky::World& world) {
  if (!_instance) {
    if (RewardManager* found = world.FindObjectOfType<RewardManager>()) {
      _instance = found;
      world.DontDestroyOnLoad(&found->gameObject());
    }
  }
  return _instance;
}

void RewardManager::Awake() {
  // First copy wins: the copy in a scene loaded again removes itself.
  if (_instance && _instance.get() != this) {
    world().Destroy(&gameObject());
    return;
  }
  _instance = this;
  world().DontDestroyOnLoad(&gameObject());
}

// Crediting belongs to the rewarded free-cash work; no advert pays yet.
void RewardManager::ManageAllRewards() {}

void RewardManager::Describe(sky::ClassInfo<RewardManager>& c) {
  c.field("RewardType", &RewardManager::RewardType)
      .method("ManageAllRewards", &RewardManager::ManageAllRewards);
}

}  // namespace skyramp
