// The one wrapper over the games services (sign-in, leaderboard, achievements).
// It lives for the whole run and is reached through Instance(). The service
// itself arrives with the games-services work; until then the sign-in, the two
// screens, the score post and the achievement unlocks do nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class GPGManager : public sky::Behaviour {
 public:
  // The live wrapper: finds one in the loaded scenes when none is recorded and
  // keeps it across scene changes. Null (calls do nothing) when no scene has one.
  static sky::Ref<GPGManager> Instance(sky::World& world);
  static inline sky::Ref<GPGManager> _instance;

  std::string LeaderboardID;
  std::vector<std::string> AchievementIDs;  // entry k-1 belongs to achievement k

  void Awake() override;

  void GPGSignIn();
  bool IsAppInstalled(const std::string& bundleID);
  void OnDialogPopUp();
  void postScore(int score);
  void ShowLeaderboard();
  void ShowAchievement();
  void UnlockAchievment01();
  void UnlockAchievment02();
  void UnlockAchievment03();
  void UnlockAchievment04();
  void UnlockAchievment05();
  void UnlockAchievment06();
  void UnlockAchievment07();
  void UnlockAchievment08();
  void UnlockAchievment09();
  void UnlockAchievment10();
  void UnlockAchievment11();
  void UnlockAchievment12();
  void UnlockAchievment13();
  void UnlockAchievment14();
  void UnlockAchievment15();
  void UnlockAchievment16();
  void UnlockAchievment17();
  void UnlockAchievment18();
  void UnlockAchievment19();
  void UnlockAchievment20();
  void UnlockAchievment21();
  void UnlockAchievment22();
  void UnlockAchievment23();

  static void Describe(sky::ClassInfo<GPGManager>& c);

 private:
  // Reports progress 100 for achievement k (1-based) once the service exists.
  void Unlock(int k);
};

}  // namespace skyramp
