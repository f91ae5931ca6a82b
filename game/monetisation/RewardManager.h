// SPDX-License-Identifier: GPL-3.0-or-later
// The one dispatcher of rewarded adverts: it remembers which feature asked for
// each rewarded viewing (a free-cash offer, the doubled level reward or the
// revive) and credits that feature when the viewing pays, however late its
// report and whatever was asked for since. A feature asks with a
// RewardRequest that carries what to do when it is paid, so the dispatcher
// knows no feature. It lives for the whole run and is reached through Instance().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/translate.h"

namespace skyramp {

// What a rewarded viewing pays, and to whom. `requester`: the behaviour that
// asked (null for the free-cash offers, which are paid to the profile); once
// it is gone its request pays nothing and `paid` is never run.
struct RewardRequest {
  int kind = 0;  // one of RewardManager's reward kinds
  sky::Ref<sky::Behaviour> requester;
  std::function<void()> paid;  // run once, when the viewing pays
};

class RewardManager : public sky::Behaviour {
 public:
  // The live dispatcher: finds one in the loaded scenes when none is recorded
  // and keeps it across scene changes. Null when none exists: callers check.
  static sky::Ref<RewardManager> Instance(sky::World& world);
  static inline sky::Ref<RewardManager> _instance;

  // Reward kinds: 1-4 free-cash offer, 5 level reward (doubled coins), 6 revive, 0 none.
  static constexpr int kLevelReward = 5;
  static constexpr int kRevive = 6;
  // Why a rewarded advert the player asked for paid nothing. ReportLost: it
  // was watched to its end but its reward report never came.
  enum Missed { NotShown = 0, Failed = 1, Skipped = 2, ReportLost = 3 };
  // How long a reward report may take after its video left the screen (real time).
  static constexpr double kReportWaitSeconds = 10.0;

  // Which feature the next rewarded viewing pays (the kind asked for last).
  int RewardType = 0;
  // Offer 1-4 asked for an advert and waits for it.
  int is3000 = 0, is5000 = 0, is10000 = 0, is20000 = 0;
  // A doubled reward or a revive was just credited; a further report is ignored until reset.
  int abFreeTime = 0;
  int abRevive = 0;

  void Awake() override;

  // The next rewarded viewing pays `request` (an offer also waits for it).
  void Ask(RewardRequest request);

  // Credits the feature that asked last (RewardType), once: an offer that
  // is no longer waiting gets nothing.
  void ManageAllRewards();
  // Told by the ad mediation when a rewarded advert the player asked for
  // could not be shown at all (one of Missed).
  void RewardedAdMissed(int why);
  // The message for a missed advert the player asked for.
  static std::string MissedText(int why);
  static constexpr const char* kOnItsWay = sky::TrLater("Video watched: your reward is on its way");

  // --- rewarded viewings, told by the ad mediation (each viewing by its id) -----------
  // A rewarded video is on screen: it pays what RewardType and levelRequester
  // name now, whatever is asked for after it.
  void ViewingStarted(uint64_t showId);
  // Its reward was reported; the mediation passes on one report per viewing.
  void ViewingPaid(uint64_t showId);
  // It played to its end and left the screen, its report still on its way:
  // the player is told, and the reward is paid when the report comes.
  void ViewingDue(uint64_t showId);
  // It was left early or failed (one of Missed): it pays nothing.
  void ViewingMissed(uint64_t showId, int why);
  // A viewing `requester` asked for, paying `kind`, is on screen or its
  // report is on its way (for at most kReportWaitSeconds).
  bool RewardPending(const sky::Behaviour* requester, int kind) const;

  // A report that does not come within kReportWaitSeconds is a miss, said as such.
  void Update() override;

  void ResetABFreeTime() { abFreeTime = 0; }
  void ResetABRevive() { abRevive = 0; }

  static void Describe(sky::ClassInfo<RewardManager>& c);

 private:
  struct Viewing {
    uint64_t showId = 0;
    int kind = 0;
    sky::Ref<sky::Behaviour> requester;
    std::function<void()> paid;
    enum class Stage { Showing, Due, Settled } stage = Stage::Showing;
    double dueSince = 0.0;  // real time
    uint64_t notice = 0;    // the "on its way" notice
  };
  Viewing* Find(uint64_t showId);
  // Pays `kind` to its asker; `viewing`: one viewing's report (no waiting flag needed).
  void Credit(int kind, const sky::Ref<sky::Behaviour>& requester,
              const std::function<void()>& paid, bool viewing);
  void SayMissed(int kind, const sky::Ref<sky::Behaviour>& requester, int why);
  // Takes down a viewing's "on its way" notice.
  void ClearNotice(Viewing& v);
  // Started and not yet paid, kept so a late report still pays whom it was for.
  std::vector<Viewing> viewings_;
  // Who asked last and what paying them does (the kind is RewardType).
  sky::Ref<sky::Behaviour> requester_;
  std::function<void()> paid_;
};

}  // namespace skyramp
