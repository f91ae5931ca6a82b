#include "game/monetisation/RewardManager.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "platform/notices.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {

struct Offer {
  int RewardManager::*waiting;
  const char* countKey;
};

// Offer k at index k - 1. The names do not match the sums paid: offer 1 pays
// 3000 under "AdsIncrement2000".
constexpr Offer kOffers[4] = {
    {&RewardManager::is3000, "AdsIncrement2000"},
    {&RewardManager::is5000, "AdsIncrement5000"},
    {&RewardManager::is10000, "AdsIncrement10000"},
    {&RewardManager::is20000, "AdsIncrement20000"},
};

bool IsOffer(int kind) { return kind >= 1 && kind <= 4; }

// Viewings kept: far more than a player can watch while late reports are on their way.
constexpr size_t kViewingsKept = 16;

// A level's request pays only while the level that asked is still there.
bool Asking(const sky::Ref<sky::Behaviour>& requester) { return requester.get() != nullptr; }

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

void RewardManager::Ask(RewardRequest request) {
  RewardType = request.kind;
  requester_ = std::move(request.requester);
  paid_ = std::move(request.paid);
  if (IsOffer(RewardType)) this->*kOffers[RewardType - 1].waiting = 1;
}

void RewardManager::ManageAllRewards() { Credit(RewardType, requester_, paid_, false); }

void RewardManager::Credit(int kind, const sky::Ref<sky::Behaviour>& requester,
                           const std::function<void()>& paid, bool viewing) {
  if (IsOffer(kind)) {
    const Offer& o = kOffers[kind - 1];
    // Each viewing's report reaches here once (the mediation sees to that),
    // so it always counts; a bare report counts only for an offer that waits.
    if (!viewing && this->*o.waiting != 1) return;
    const bool stillWatching = std::any_of(viewings_.begin(), viewings_.end(), [&](const Viewing& v) {
      return v.kind == kind && v.stage != Viewing::Stage::Settled;
    });
    if (!stillWatching) this->*o.waiting = 0;
    sky::ProfileStore& prefs = world().store();
    prefs.SetInt(o.countKey, prefs.GetInt(o.countKey) + 1);
  } else if (kind == kLevelReward || kind == kRevive) {
    // Each pays once, whatever further reports say, until reset a second later.
    const bool doubled = kind == kLevelReward;
    int& credited = doubled ? abFreeTime : abRevive;
    if (credited) return;
    if (!Asking(requester) || !paid) {
      sky::Log::Debug("rewards: the level that asked for the ", doubled ? "doubled reward" : "revive",
                     " is gone; nothing to credit");
      return;
    }
    credited = 1;
    paid();
    Invoke(doubled ? &RewardManager::ResetABFreeTime : &RewardManager::ResetABRevive, 1.0f);
  }
}

std::string RewardManager::MissedText(int why) {
  switch (why) {
    case Skipped:
      return sky::Tr("The video was skipped: no reward");
    case ReportLost:
      return sky::Tr("The video's reward did not arrive: no reward");
    default:
      return sky::Tr("No video could be shown");
  }
}

void RewardManager::RewardedAdMissed(int why) { SayMissed(RewardType, requester_, why); }

void RewardManager::SayMissed(int kind, const sky::Ref<sky::Behaviour>& requester, int why) {
  if (IsOffer(kind)) {
    // The player knows a skipped video pays nothing; a video that never came says so.
    if (why != Skipped) world().notices().Show(MissedText(why));
  } else if (kind == kLevelReward || kind == kRevive) {
    if (Asking(requester)) world().notices().Show(MissedText(why));
  }
}

RewardManager::Viewing* RewardManager::Find(uint64_t showId) {
  for (Viewing& v : viewings_)
    if (v.showId == showId) return &v;
  return nullptr;
}

void RewardManager::ClearNotice(Viewing& v) {
  if (v.notice) world().notices().Remove(std::exchange(v.notice, 0));
}

void RewardManager::ViewingStarted(uint64_t showId) {
  if (Find(showId)) return;
  Viewing v;
  v.showId = showId;
  v.kind = RewardType;
  v.requester = requester_;
  v.paid = paid_;
  viewings_.push_back(std::move(v));
  if (viewings_.size() > kViewingsKept) viewings_.erase(viewings_.begin());
}

void RewardManager::ViewingPaid(uint64_t showId) {
  Viewing* v = Find(showId);
  if (!v) {
    // Not seen starting (no record): the feature that asked last.
    ManageAllRewards();
    return;
  }
  ClearNotice(*v);
  const int kind = v->kind;
  const sky::Ref<sky::Behaviour> requester = v->requester;
  const std::function<void()> paid = std::move(v->paid);
  std::erase_if(viewings_, [&](const Viewing& x) { return x.showId == showId; });
  Credit(kind, requester, paid, true);
}

void RewardManager::ViewingDue(uint64_t showId) {
  Viewing* v = Find(showId);
  if (!v || v->stage != Viewing::Stage::Showing) return;
  v->stage = Viewing::Stage::Due;
  v->dueSince = world().time().realtimeSinceStartup;
  if (IsOffer(v->kind) || Asking(v->requester))
    v->notice = world().notices().Show(sky::Tr(kOnItsWay), static_cast<float>(kReportWaitSeconds));
}

void RewardManager::ViewingMissed(uint64_t showId, int why) {
  Viewing* v = Find(showId);
  if (!v) {
    RewardedAdMissed(why);
    return;
  }
  if (v->stage == Viewing::Stage::Settled) return;
  // Kept: should the network report a reward after all, it still pays its asker.
  v->stage = Viewing::Stage::Settled;
  ClearNotice(*v);
  SayMissed(v->kind, v->requester, why);
}

bool RewardManager::RewardPending(const sky::Behaviour* requester, int kind) const {
  return std::any_of(viewings_.begin(), viewings_.end(), [&](const Viewing& v) {
    return v.kind == kind && v.requester.get() == requester && v.stage != Viewing::Stage::Settled;
  });
}

void RewardManager::Update() {
  const double now = world().time().realtimeSinceStartup;
  for (Viewing& v : viewings_) {
    if (v.stage != Viewing::Stage::Due || now - v.dueSince < kReportWaitSeconds) continue;
    sky::Log::Debug("rewards: no reward report for video ", v.showId, " after ", kReportWaitSeconds, " s");
    v.stage = Viewing::Stage::Settled;
    ClearNotice(v);
    SayMissed(v.kind, v.requester, ReportLost);
  }
}

void RewardManager::Describe(sky::ClassInfo<RewardManager>& c) {
  c.field("RewardType", &RewardManager::RewardType)
      .method("ManageAllRewards", &RewardManager::ManageAllRewards)
      .method("ResetABFreeTime", &RewardManager::ResetABFreeTime)
      .method("ResetABRevive", &RewardManager::ResetABRevive);
}

}  // namespace skyramp
