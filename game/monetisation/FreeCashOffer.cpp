#include "game/monetisation/FreeCashOffer.h"

#include <string>

#include "game/monetisation/AdManager.h"
#include "game/monetisation/RewardManager.h"
#include "game/monetisation/adverts.h"
#include "platform/math.h"
#include "platform/profile_store.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

void FreeCashOffer::CreateCount(const Terms& t) {
  sky::ProfileStore& prefs = world().store();
  if (!prefs.HasKey(t.countKey)) prefs.SetInt(t.countKey, 0);
}

void FreeCashOffer::PayoutCheck(const Terms& t) {
  sky::ProfileStore& prefs = world().store();
  // "Reached": a count above the target (videos credited while the last
  // pop-up was fresh, or a count from an older build) pays every whole target
  // in it and keeps the rest, so no credited video is lost.
  if (const int count = prefs.GetInt(t.countKey); count >= t.target && ad == 0) {
    ad = 1;
    const int times = count / t.target;
    // One frame, one commit: the count goes down and the coins arrive
    // together, so a crash never pays twice nor loses the count.
    prefs.SetInt(t.countKey, count - times * t.target);
    const int64_t paid = int64_t{times} * t.coins;
    prefs.SetInt("earn", sky::ClampedAdd(prefs.GetInt("earn"), paid));
    if (sky::Text* text = FreeCashText.get()) text->text = times == 1 ? t.popupText : sky::FormatCount(paid);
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
  // No asker to call back: the dispatcher counts the viewing and PayoutCheck pays it out.
  if (rewards) rewards->Ask({.kind = t.number, .requester = nullptr, .paid = {}});
  // Asked for by the player: not gated by AdvertsOn.
  if (AdManager* ads = AdManager::Instance(w).get()) ads->ShowSequence(AdSequenceId::RewardedVideo);
}

}  // namespace skyramp
