#include "game/monetisation/FreeCashOffer.h"

#include <string>

#include "game/monetisation/AdManager.h"
#include "game/monetisation/RewardManager.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

void FreeCashOffer::CreateCount(const Terms& t) {
  sky::ProfileStore& prefs = world().store();
  if (!prefs.HasKey(t.countKey)) prefs.SetInt(t.countKey, 0);
}

void FreeCashOffer::PayoutCheck(const Terms& t) {
  sky::ProfileStore& prefs = world().store();
  // "Reached": a count above the target (written by an older build or by
  // hand) pays too instead of never paying again.
  if (prefs.GetInt(t.countKey) >= t.target && ad == 0) {
    ad = 1;
    // One frame, one commit: the count goes back to 0 and the coins arrive
    // together, so a crash never pays twice nor loses the count.
    prefs.SetInt(t.countKey, 0);
    prefs.SetInt("earn", prefs.GetInt("earn") + t.coins);
    if (sky::Text* text = FreeCashText.get()) text->text = t.popupText;
    if (sky::GameObject* popup = FreeCashPopup.get()) popup->SetActive(true);
    Invoke(&FreeCashOffer::ResetAD, 5.0f);
  }
  if (sky::Text* text = AdsText.get()) {
    const int count = prefs.GetInt(t.countKey);
    if (count != shownCount_ || text->text.empty()) {
      shownCount_ = count;
      text->text = std::to_string(count);
    }
  }
}

void FreeCashOffer::Watch(const Terms& t) {
  sky::World& w = world();
  RewardManager* rewards = RewardManager::Instance(w).get();
  if (rewards) {
    int RewardManager::*waiting[] = {&RewardManager::is3000, &RewardManager::is5000, &RewardManager::is10000,
                                     &RewardManager::is20000};
    rewards->*waiting[t.number - 1] = 1;
    rewards->RewardType = t.number;
  }
  // Asked for by the player: not gated by "ADD".
  if (AdManager* ads = AdManager::Instance(w).get()) ads->ShowSequence(4);
}

}  // namespace skyramp
