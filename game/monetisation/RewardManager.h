// The one dispatcher of rewarded adverts: it remembers which feature asked for
// the advert (a free-cash offer, the doubled level reward or the revive) and
// credits it when the advert pays. It lives for the whole run and is reached
// through Instance().
#pragma once

#include <string>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class RewardManager : public sky::Behaviour {
 public:
  // The live dispatcher: finds one in the loaded scenes when none is recorded
  // and keeps it across scene changes. Null when none exists: callers check.
  static sky::Ref<RewardManager> Instance(sky::World& world);
  static inline sky::Ref<RewardManager> _instance;

  // Reward kinds: 1-4 free-cash offer, 5 level reward (doubled coins), 6 revive, 0 none.
  static constexpr int kLevelReward = 5;
  static constexpr int kRevive = 6;
  // Why a rewarded advert the player asked for paid nothing.
  enum Missed { NotShown = 0, Failed = 1, Skipped = 2 };

  // Which feature the next paid advert rewards.
  int RewardType = 0;
  // Offer 1-4 asked for an advert and waits for it.
  int is3000 = 0, is5000 = 0, is10000 = 0, is20000 = 0;
  // A reward was just credited; further reports for it are ignored until reset.
  int abFreeCash1 = 0, abFreeCash2 = 0, abFreeCash3 = 0, abFreeCash4 = 0;
  int abFreeTime = 0;
  int abRevive = 0;
  // The level controller that asked for the level reward or the revive: a
  // report that arrives once that level is gone credits nothing.
  sky::Ref<sky::Behaviour> levelRequester;

  void Awake() override;

  void ManageAllRewards();
  // Told by the ad mediation when a rewarded advert could not be shown,
  // failed, or was left before its end (one of Missed).
  void RewardedAdMissed(int why);
  // The message for a missed advert the player asked for; empty for none.
  static std::string MissedText(int why);

  void ResetABFreeCash1() { abFreeCash1 = 0; }
  void ResetABFreeCash2() { abFreeCash2 = 0; }
  void ResetABFreeCash3() { abFreeCash3 = 0; }
  void ResetABFreeCash4() { abFreeCash4 = 0; }
  void ResetABFreeTime() { abFreeTime = 0; }
  void ResetABRevive() { abRevive = 0; }
  void ResetIS2000() { is3000 = 0; }
  void ResetIS5000() { is5000 = 0; }
  void ResetIS15000() { is10000 = 0; }
  void ResetIS50000() { is20000 = 0; }

  static void Describe(sky::ClassInfo<RewardManager>& c);

 private:
  void CreditOffer(int k);
};

}  // namespace skyramp
