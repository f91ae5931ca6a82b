// The one dispatcher of rewarded adverts: it remembers which feature asked for
// the advert (a free-cash offer or the doubled level reward) and credits it when
// the advert pays. It lives for the whole run and is reached through Instance().
// Crediting arrives with the rewarded free-cash work; until then
// ManageAllRewards credits nothing.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class RewardManager : public sky::Behaviour {
 public:
  // The live dispatcher: finds one in the loaded scenes when none is recorded
  // and keeps it across scene changes. Null (calls do nothing) when none exists.
  static sky::Ref<RewardManager> Instance(sky::World& world);
  static inline sky::Ref<RewardManager> _instance;

  // Which feature the next paid advert rewards: 1-4 free-cash offer, 5 level reward, 0 none.
  int RewardType = 0;
  // Offer 1-4 asked for an advert and waits for it.
  int is3000 = 0, is5000 = 0, is10000 = 0, is20000 = 0;
  // A reward was just credited; further reports for it are ignored until reset.
  int abFreeCash1 = 0, abFreeCash2 = 0, abFreeCash3 = 0, abFreeCash4 = 0;
  int abFreeTime = 0;

  void Awake() override;

  void ManageAllRewards();
  void ResetABFreeCash1() { abFreeCash1 = 0; }
  void ResetABFreeCash2() { abFreeCash2 = 0; }
  void ResetABFreeCash3() { abFreeCash3 = 0; }
  void ResetABFreeCash4() { abFreeCash4 = 0; }
  void ResetABFreeTime() { abFreeTime = 0; }
  void ResetIS2000() { is3000 = 0; }
  void ResetIS5000() { is5000 = 0; }
  void ResetIS15000() { is10000 = 0; }
  void ResetIS50000() { is20000 = 0; }

  static void Describe(sky::ClassInfo<RewardManager>& c);
};

}  // namespace skyramp
