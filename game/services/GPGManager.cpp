#include "game/services/GPGManager.h"

#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

sky::Ref<GPGManager> GPGManager::Instance(sky::World& world) {
  if (!_instance) {
    if (GPGManager* found = world.FindObjectOfType<GPGManager>()) {
      _instance = found;
      world.DontDestroyOnLoad(&found->gameObject());
    }
  }
  return _instance;
}

void GPGManager::Awake() {
  // First copy wins: the copy in a scene loaded again removes itself.
  if (_instance && _instance.get() != this) {
    world().Destroy(&gameObject());
  } else {
    _instance = this;
    world().DontDestroyOnLoad(&gameObject());
  }
  sky::ProfileStore& prefs = world().store();
  if (!prefs.HasKey("GPGLoggedIn")) prefs.SetInt("GPGLoggedIn", 0);
}

// No games service is wired yet: nothing signs in, so the player is never
// authenticated and every report below is skipped, as it is when signed out.
void GPGManager::GPGSignIn() {}
bool GPGManager::IsAppInstalled(const std::string& /*bundleID*/) {
  return false;
}
void GPGManager::OnDialogPopUp() {}
void GPGManager::postScore(int /*score*/) {}
void GPGManager::ShowLeaderboard() {}
void GPGManager::ShowAchievement() {}
void GPGManager::Unlock(int /*k*/) {}

void GPGManager::UnlockAchievment01() {
  Unlock(1);
}
void GPGManager::UnlockAchievment02() {
  Unlock(2);
}
void GPGManager::UnlockAchievment03() {
  Unlock(3);
}
void GPGManager::UnlockAchievment04() {
  Unlock(4);
}
void GPGManager::UnlockAchievment05() {
  Unlock(5);
}
void GPGManager::UnlockAchievment06() {
  Unlock(6);
}
void GPGManager::UnlockAchievment07() {
  Unlock(7);
}
void GPGManager::UnlockAchievment08() {
  Unlock(8);
}
void GPGManager::UnlockAchievment09() {
  Unlock(9);
}
void GPGManager::UnlockAchievment10() {
  Unlock(10);
}
void GPGManager::UnlockAchievment11() {
  Unlock(11);
}
void GPGManager::UnlockAchievment12() {
  Unlock(12);
}
void GPGManager::UnlockAchievment13() {
  Unlock(13);
}
void GPGManager::UnlockAchievment14() {
  Unlock(14);
}
void GPGManager::UnlockAchievment15() {
  Unlock(15);
}
void GPGManager::UnlockAchievment16() {
  Unlock(16);
}
void GPGManager::UnlockAchievment17() {
  Unlock(17);
}
void GPGManager::UnlockAchievment18() {
  Unlock(18);
}
void GPGManager::UnlockAchievment19() {
  Unlock(19);
}
void GPGManager::UnlockAchievment20() {
  Unlock(20);
}
void GPGManager::UnlockAchievment21() {
  Unlock(21);
}
void GPGManager::UnlockAchievment22() {
  Unlock(22);
}
void GPGManager::UnlockAchievment23() {
  Unlock(23);
}

void GPGManager::Describe(sky::ClassInfo<GPGManager>& c) {
  c.field("LeaderboardID", &GPGManager::LeaderboardID)
      .field("AchievementIDs", &GPGManager::AchievementIDs)
      .method("GPGSignIn", &GPGManager::GPGSignIn)
      .method("ShowLeaderboard", &GPGManager::ShowLeaderboard)
      .method("ShowAchievement", &GPGManager::ShowAchievement);
}

}  // namespace skyramp
