/*
 * Turns a finished rewarded advert into its reward. The asking feature sets RewardType beforehand,
 * and an offer also raises its waiting flag. ManageAllRewards branches on RewardType to
 * CreditOffer or to the live GamePlay, and RewardedAdMissed branches the same way to choose a
 * notice. A credit raises a guard flag that a delayed Invoke lowers after 1 second, so a repeated
 * report within that time is ignored.
 */
#include "game/monetisation/RewardManager.h"

#include "game/session/GamePlay.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// One offer's row of member pointers, which lets CreditOffer serve four sets of separately named
// flags with one body.
struct Offer {
  int RewardManager::*waiting;
  int RewardManager::*justCredited;
  void (RewardManager::*resetCredited)();
  void (RewardManager::*resetWaiting)();
  const char* countKey;
};

// Offer k at index k - 1. The names do not match the sums paid: offer 1 pays
// 3000 under "AdsIncrement2000".
constexpr Offer kOffers[4] = {
    {&RewardManager::is3000, &RewardManager::abFreeCash1, &RewardManager::ResetABFreeCash1,
     &RewardManager::ResetIS2000, "AdsIncrement2000"},
    {&RewardManager::is5000, &RewardManager::abFreeCash2, &RewardManager::ResetABFreeCash2,
     &RewardManager::ResetIS5000, "AdsIncrement5000"},
    {&RewardManager::is10000, &RewardManager::abFreeCash3, &RewardManager::ResetABFreeCash3,
     &RewardManager::ResetIS15000, "AdsIncrement10000"},
    {&RewardManager::is20000, &RewardManager::abFreeCash4, &RewardManager::ResetABFreeCash4,
     &RewardManager::ResetIS50000, "AdsIncrement20000"},
};

// The level that asked, if it is still the one being played.
GamePlay* RequestingLevel(const sky::Ref<sky::Behaviour>& requester) {
  // Both references must lead to the same object: if another level has become the live one since
  // the request, the result is null and that level gets no reward it did not ask for.
  GamePlay* live = GamePlay::instance.get();
  return live && requester.get() == live ? live : nullptr;
}

}  // namespace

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
    // The whole game object goes, not just this component. Returning here leaves _instance
    // pointing at the first copy.
    world().Destroy(&gameObject());
    return;
  }
  _instance = this;
  world().DontDestroyOnLoad(&gameObject());
}

// k must be 1 to 4, because it indexes kOffers at k - 1; ManageAllRewards checks that range. For k
// = 3 and a stored count of 4, "AdsIncrement10000" becomes 5. No coins are added here: the offer's
// PayoutCheck compares the count with its target and pays.
void RewardManager::CreditOffer(int k) {
  const Offer& o = kOffers[k - 1];
  if (this->*o.justCredited) return;
  // RewardType alone is not enough: an offer whose waiting flag was not raised by Watch gets no
  // count.
  if (this->*o.waiting != 1) return;
  this->*o.justCredited = 1;
  sky::ProfileStore& prefs = world().store();
  prefs.SetInt(o.countKey, prefs.GetInt(o.countKey) + 1);
  Invoke(o.resetCredited, 1.0f);
  Invoke(o.resetWaiting, 1.0f);
}

void RewardManager::ManageAllRewards() {
  if (RewardType >= 1 && RewardType <= 4) {
    CreditOffer(RewardType);
  } else if (RewardType == kLevelReward) {
    if (abFreeTime) return;
    GamePlay* level = RequestingLevel(levelRequester);
    if (!level) {
      sky::Log::Info("rewards: the level that asked for the doubled reward is gone; nothing to credit");
      return;
    }
    // Raised only once the level is found, so a report for a vanished level does not block the
    // next one.
    abFreeTime = 1;
    // Normal game speed is restored before the claim, whatever scale was in force during the
    // advert.
    world().time().timeScale = 1.0f;
    level->Claim2();
    Invoke(&RewardManager::ResetABFreeTime, 1.0f);
  } else if (RewardType == kRevive) {
    if (abRevive) return;
    GamePlay* level = RequestingLevel(levelRequester);
    if (!level) {
      sky::Log::Info("rewards: the level that asked for the revive is gone; nothing to credit");
      return;
    }
    abRevive = 1;
    level->ReviveReward();
    Invoke(&RewardManager::ResetABRevive, 1.0f);
  }
}

// Any value but Skipped, NotShown and Failed alike, gives the second text, so the result is never
// empty.
std::string RewardManager::MissedText(int why) {
  return why == Skipped ? "The video was skipped: no reward" : "No video could be shown";
}

// Only shows a message: RewardType, the waiting flags and the guards stay as they were. With
// RewardType 0 nothing is shown.
void RewardManager::RewardedAdMissed(int why) {
  if (RewardType >= 1 && RewardType <= 4) {
    // The player knows a skipped video pays nothing; a video that never came says so.
    if (why != Skipped) world().notices().Show(MissedText(why));
  } else if (RewardType == kLevelReward || RewardType == kRevive) {
    // Unlike the offers, a level request reports a skipped video too, but only while the level
    // that asked is still live.
    if (RequestingLevel(levelRequester)) world().notices().Show(MissedText(why));
  }
}

void RewardManager::Describe(sky::ClassInfo<RewardManager>& c) {
  c.field("RewardType", &RewardManager::RewardType)
      .method("ManageAllRewards", &RewardManager::ManageAllRewards)
      .method("ResetABFreeCash1", &RewardManager::ResetABFreeCash1)
      .method("ResetABFreeCash2", &RewardManager::ResetABFreeCash2)
      .method("ResetABFreeCash3", &RewardManager::ResetABFreeCash3)
      .method("ResetABFreeCash4", &RewardManager::ResetABFreeCash4)
      .method("ResetABFreeTime", &RewardManager::ResetABFreeTime)
      .method("ResetABRevive", &RewardManager::ResetABRevive)
      .method("ResetIS2000", &RewardManager::ResetIS2000)
      .method("ResetIS5000", &RewardManager::ResetIS5000)
      .method("ResetIS15000", &RewardManager::ResetIS15000)
      .method("ResetIS50000", &RewardManager::ResetIS50000);
}

}  // namespace skyramp
