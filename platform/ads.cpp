// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated advert networks and the main-thread queue their events go through.
#include "platform/ads.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace sky {

// ---------------------------------------------------------------------------
// MainThreadQueue

void MainThreadQueue::Post(std::function<void()> fn) {
  // Deliver calls what it finds without checking, and calling an empty std::function throws, so
  // empty ones are dropped here.
  if (!fn) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(fn));
}

// Takes the whole batch under the lock and runs it after letting go, so a function may Post again;
// what it posts waits for the next Deliver. A function in the batch must not call Deliver itself,
// as that could swap the list being walked.
size_t MainThreadQueue::Deliver() {
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return 0;
    // The previous call left running_ empty, so the swap empties queue_ and hands it storage that
    // can be reused.
    running_.swap(queue_);
  }
  const size_t n = running_.size();
  for (std::function<void()>& fn : running_) fn();
  running_.clear();
  return n;
}

// Counts what is waiting for the next Deliver; a batch being run has already left queue_.
size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

// ---------------------------------------------------------------------------
// Names and settings

const char* AdSdkName(AdSdk sdk) {
  switch (sdk) {
    case AdSdk::Main:
      return "main";
    case AdSdk::Second:
      return "second";
    case AdSdk::Video:
      return "video";
  }
  return "?";
}

// Compares with AdSdkName so that the spellings live in one place. The match is exact, and a new
// network has to be added to this list to be found.
std::optional<AdSdk> AdSdkFromName(std::string_view name) {
  for (AdSdk s : {AdSdk::Main, AdSdk::Second, AdSdk::Video})
    if (name == AdSdkName(s)) return s;
  return std::nullopt;
}

namespace {

// A missing key is fine and leaves `out` at its earlier value; `why` is written only on failure.
bool ReadSeconds(const nlohmann::json& j, const char* key, float& out, std::string& why) {
  if (!j.contains(key)) return true;
  const nlohmann::json& v = j[key];
  // The type test has to come first, because get<double>() throws on a string or an object.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0) {
    why = std::string("'") + key + "' must be a number of seconds, 0 or more";
    return false;
  }
  out = v.get<float>();
  return true;
}

bool ReadBool(const nlohmann::json& j, const char* key, bool& out, std::string& why) {
  if (!j.contains(key)) return true;
  if (!j[key].is_boolean()) {
    why = std::string("'") + key + "' must be true or false";
    return false;
  }
  out = j[key].get<bool>();
  return true;
}

// Returns an empty string on success. Values go into `n` as they are read, so a refusal can leave
// it half changed; LoadParsed therefore hands in a copy.
std::string ReadNetwork(const nlohmann::json& j, AdSimNetwork& n) {
  if (!j.is_object()) return "must be an object";
  static constexpr const char* kKeys[] = {"fill", "fillDelay", "failShow", "viewer", "reward", "supported"};
  // Unknown keys are refused so that a misspelt one is reported instead of quietly having no
  // effect.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it.key() == k; }) ==
        std::end(kKeys))
      return "unknown key '" + it.key() + "' (keys: fill, fillDelay, failShow, viewer, reward, supported)";
  std::string why;
  if (!ReadBool(j, "fill", n.fill, why) || !ReadSeconds(j, "fillDelay", n.fillDelay, why) ||
      !ReadBool(j, "failShow", n.failShow, why) || !ReadBool(j, "supported", n.supported, why))
    return why;
  if (j.contains("viewer")) {
    // A value that is not a string ends in the same refusal as an unknown word.
    const std::string v = j["viewer"].is_string() ? j["viewer"].get<std::string>() : "";
    if (v == "finish")
      n.viewer = AdSimNetwork::Viewer::Finish;
    else if (v == "skip")
      n.viewer = AdSimNetwork::Viewer::Skip;
    else
      return "'viewer' must be \"finish\" or \"skip\"";
  }
  if (j.contains("reward")) {
    const std::string v = j["reward"].is_string() ? j["reward"].get<std::string>() : "";
    if (v == "once")
      n.reward = AdSimNetwork::Reward::Once;
    else if (v == "twice")
      n.reward = AdSimNetwork::Reward::Twice;
    else if (v == "late")
      n.reward = AdSimNetwork::Reward::Late;
    else
      return "'reward' must be \"once\", \"twice\" or \"late\"";
  }
  return {};
}

// The settings of a parsed file into `next`; empty, or why not.
std::string ReadSettings(const nlohmann::json& j, AdSimSettings& next) {
  if (!j.is_object()) return "must be a JSON object, got " + JsonForMessage(j);
  std::string why;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (std::optional<AdSdk> sdk = AdSdkFromName(key)) {
      // Each level puts its own name in front, so a bad value in a file x.json reads "x.json:
      // 'main': 'fill' must be true or false".
      if (std::string e = ReadNetwork(*it, next.of(*sdk)); !e.empty()) return "'" + key + "': " + e;
    } else if (key == "interstitialClosable" || key == "interstitialLength" || key == "videoLength" ||
               key == "skipAfter" || key == "lateRewardDelay") {
      // The outer condition lets just five keys in, so the last branch can only be
      // lateRewardDelay. A sixth time needs a place in both chains.
      float* slot = key == "interstitialClosable" ? &next.interstitialClosable
                    : key == "interstitialLength" ? &next.interstitialLength
                    : key == "videoLength"        ? &next.videoLength
                    : key == "skipAfter"          ? &next.skipAfter
                                                  : &next.lateRewardDelay;
      if (!ReadSeconds(j, key.c_str(), *slot, why)) return why;
    } else if (key != "comment") {
      return "unknown key '" + key +
             "' (keys: main, second, video, interstitialClosable, interstitialLength, videoLength, "
             "skipAfter, lateRewardDelay, comment)";
    }
  }
  return {};
}

// A parsed file (or its parse error) into `settings`: all of it, or nothing.
std::string LoadParsed(AdSimSettings& settings, const std::optional<nlohmann::json>& parsed,
                       const std::string& name, const std::string& parseError) {
  if (!parsed) return parseError;
  // The copy starts from the current settings, so keys the file leaves out keep their values and
  // files loaded in turn add up.
  AdSimSettings next = settings;
  if (std::string why = ReadSettings(*parsed, next); !why.empty()) return name + ": " + why;
  settings = next;
  return {};
}

}  // namespace

std::string AdSimSettings::LoadText(std::string_view text, const std::string& name) {
  std::string error;
  std::optional<nlohmann::json> parsed = ParseJsonText(text, name, error);
  return LoadParsed(*this, parsed, name, error);
}

std::string AdSimSettings::LoadFile(const std::string& path) {
  std::string error;
  std::optional<nlohmann::json> parsed = SceneLoader::ReadJson(path, error);
  return LoadParsed(*this, parsed, path, error);
}

std::string AdSimSettings::Apply(const std::vector<std::string>& w) {
  constexpr std::string_view kUsage =
      "ads main|second|video|all fill|nofill|fail-show|show-ok|skip|finish|double-reward|late-reward|"
      "one-reward|reset|delay S";
  if (w.size() < 2) return "usage: " + std::string(kUsage);
  std::vector<AdSdk> sdks;
  if (w[0] == "all")
    sdks = {AdSdk::Main, AdSdk::Second, AdSdk::Video};
  else if (std::optional<AdSdk> s = AdSdkFromName(w[0]))
    sdks = {*s};
  else
    return "unknown ad network '" + w[0] + "' (main, second, video or all)";
  const std::string& word = w[1];
  float seconds = 0.0f;
  if (word == "delay") {
    if (w.size() != 3) return "usage: ads NETWORK delay SECONDS";
    auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), seconds);
    // The whole word must be used up: "2.5" passes, while "2.5s" stops before the s and is
    // refused. from_chars also reads "inf" and "nan", hence the test for a finite number.
    if (ec != std::errc() || end != w[2].data() + w[2].size() || !std::isfinite(seconds) || seconds < 0.0f)
      return "delay needs a number of seconds, 0 or more; got '" + w[2] + "'";
  } else if (w.size() != 2) {
    return "usage: " + std::string(kUsage);
  }
  // The word is the same for every network, so an unknown one is refused on the first pass, before
  // anything has changed.
  for (AdSdk s : sdks) {
    // "reset" puts back the defaults of AdSimNetwork, not the values of a loaded file, and leaves
    // the shared times alone.
    AdSimNetwork& n = of(s);
    if (word == "fill") n.fill = true;
    else if (word == "nofill") n.fill = false;
    else if (word == "fail-show") n.failShow = true;
    else if (word == "show-ok") n.failShow = false;
    else if (word == "skip") n.viewer = AdSimNetwork::Viewer::Skip;
    else if (word == "finish") n.viewer = AdSimNetwork::Viewer::Finish;
    else if (word == "double-reward") n.reward = AdSimNetwork::Reward::Twice;
    else if (word == "late-reward") n.reward = AdSimNetwork::Reward::Late;
    else if (word == "one-reward") n.reward = AdSimNetwork::Reward::Once;
    else if (word == "reset") n = AdSimNetwork{};
    else if (word == "delay") n.fillDelay = seconds;
    else return "unknown ad setting '" + word + "'; usage: " + std::string(kUsage);
  }
  return {};
}

// ---------------------------------------------------------------------------
// AdUnit

AdUnit::AdUnit(AdNetworks& networks, AdSdk sdk, AdFormat format, std::string unitId, AdSize size,
               AdPosition position)
    : networks_(networks), sdk_(sdk), format_(format), unitId_(std::move(unitId)), size_(size),
      position_(position) {}

// An empty id keeps the one the unit already has. The unit must be one that AdNetworks created,
// since StartLoad looks up its owner in units_.
void AdUnit::LoadAd(const AdRequest& request, std::string unitId) {
  if (destroyed_) return;
  if (!unitId.empty()) unitId_ = std::move(unitId);
  request_ = request;
  ++loads_;
  networks_.StartLoad(*this);
}

bool AdUnit::Show() { return !destroyed_ && networks_.ShowUnit(*this); }

// The load state is untouched, so a hidden banner can be shown again without a new load.
void AdUnit::Hide() { visible_ = false; }

// LoadAd and Show refuse from here on, and events already queued for the unit are dropped when
// their turn comes.
void AdUnit::Destroy() {
  destroyed_ = true;
  visible_ = false;
  loading_ = false;
  loaded_ = false;
}

// ---------------------------------------------------------------------------
// AdNetworks

AdNetworks::AdNetworks(MainThreadQueue& mainThread) : mainThread_(mainThread) {
  // Both names matter elsewhere: FindPlacement falls back to "video", and VideoShow treats
  // "rewardedVideo" as the one that pays. Neither loads before VideoInitialize.
  placements_.push_back({"video"});
  placements_.push_back({"rewardedVideo"});
}

AdNetworks::~AdNetworks() = default;

// units_ keeps only a weak reference, so the caller owns the banner; once it lets go, Banners no
// longer lists it and Advance clears the entry.
std::shared_ptr<AdUnit> AdNetworks::CreateBanner(const std::string& unitId, AdSize size, AdPosition position) {
  auto unit = std::make_shared<AdUnit>(*this, AdSdk::Main, AdFormat::Banner, unitId, size, position);
  units_.push_back(unit);
  return unit;
}

std::shared_ptr<AdUnit> AdNetworks::CreateInterstitial(AdSdk sdk, const std::string& unitId) {
  if (sdk == AdSdk::Video) sdk = AdSdk::Main;  // the video SDK has no interstitial objects
  auto unit = std::make_shared<AdUnit>(*this, sdk, AdFormat::Interstitial, unitId, AdSize::Banner,
                                       AdPosition::Center);
  units_.push_back(unit);
  return unit;
}

// One unit made on first use and kept alive by rewarded_. It starts without an id, so the first
// LoadAd has to bring one or the load fails.
AdUnit& AdNetworks::rewardedVideo() {
  if (!rewarded_) {
    rewarded_ = std::make_shared<AdUnit>(*this, AdSdk::Main, AdFormat::RewardedVideo, std::string(),
                                         AdSize::Banner, AdPosition::Center);
    units_.push_back(rewarded_);
  }
  return *rewarded_;
}

// Finds the owning pointer for a plain reference by comparing addresses; null if the unit is not
// listed.
std::shared_ptr<AdUnit> AdNetworks::Lock(const AdUnit& unit) const {
  for (const std::weak_ptr<AdUnit>& w : units_)
    if (std::shared_ptr<AdUnit> u = w.lock(); u.get() == &unit) return u;
  return nullptr;
}

// The queued event holds the unit weakly and tests it at delivery, so a unit released or destroyed
// after posting gets no call. A null unit drops the event as well.
void AdNetworks::Post(const std::shared_ptr<AdUnit>& unit, std::function<void(AdUnit&)> fn) {
  std::weak_ptr<AdUnit> weak = unit;
  mainThread_.Post([weak, fn = std::move(fn)] {
    if (std::shared_ptr<AdUnit> u = weak.lock(); u && !u->destroyed()) fn(*u);
  });
}

void AdNetworks::StartLoad(AdUnit& unit) {
  // A new load gives up an advert that was ready, and one asked for while loading starts the wait
  // again.
  unit.loaded_ = false;
  std::shared_ptr<AdUnit> self = Lock(unit);
  if (unit.unitId_.empty()) {
    unit.loading_ = false;
    // The failure is queued, not called here, so LoadAd returns before the game hears of it.
    Post(self, [](AdUnit& u) {
      if (u.events.failedToLoad) u.events.failedToLoad("no ad unit id");
    });
    return;
  }
  unit.loading_ = true;
  // The delay is fixed now: at 10 with a delay of 2 the load is due at 12. Whether it fills is
  // read from the settings only then, in Advance.
  unit.loadDue_ = now_ + settings_.of(unit.sdk_).fillDelay;
}

bool AdNetworks::ShowUnit(AdUnit& unit) {
  if (unit.format_ == AdFormat::Banner) {
    // A banner may be shown before it has loaded; Banners lists it once both are true.
    unit.visible_ = true;
    return true;
  }
  if (!unit.loaded_) return false;
  if (showing_) {
    Log::Debug("ads: another advert is on screen; this one waits");
    return false;
  }
  if (settings_.of(unit.sdk_).failShow) {
    Log::Debug("ads: ", AdSdkName(unit.sdk_), ": the advert could not be shown");
    return false;
  }
  // Used up only after every refusal above, so an advert that was refused stays loaded for a later
  // Show.
  unit.loaded_ = false;
  ShowingAdvert ad;
  ad.sdk = unit.sdk_;
  ad.format = unit.format_;
  ad.rewarded = unit.format_ == AdFormat::RewardedVideo;
  Open(ad);
  // Has to follow Open, which clears showingUnit_.
  showingUnit_ = Lock(unit);
  Post(showingUnit_, [](AdUnit& u) {
    if (u.events.opened) u.events.opened();
    if (u.events.impression) u.events.impression();
  });
  return true;
}

// Puts an advert on screen for both kinds of caller and forgets the owner of the last one, so
// callers set their unit or result afterwards.
void AdNetworks::Open(ShowingAdvert ad) {
  ad.showId = nextShowId_++;
  ad.elapsed = 0.0;
  if (ad.rewarded) {
    // A rewarded video becomes closable only at its end.
    ad.closableAt = ad.endsAt = settings_.videoLength;
  } else {
    ad.closableAt = settings_.interstitialClosable;
    // The end is never before the moment it can be closed: a length of 5 with closable at 8 ends
    // at 8.
    ad.endsAt = std::max(settings_.interstitialLength, settings_.interstitialClosable);
  }
  Log::Debug("ads: ", AdSdkName(ad.sdk), ad.rewarded ? " rewarded video" : ad.format == AdFormat::Video ? " video" : " interstitial",
            " ", ad.showId, " on screen");
  showing_ = ad;
  showingUnit_.reset();
  showingResult_ = nullptr;
}

bool AdNetworks::VideoIsSupported() const { return settings_.of(AdSdk::Video).supported; }

// Calls after the first success do nothing. An empty id leaves the videos off, but a later call
// with an id still starts them.
void AdNetworks::VideoInitialize(const std::string& gameId) {
  if (!VideoIsSupported() || videoInitialized_) return;
  if (gameId.empty()) {
    Log::Warn("ads: video: no game id; the video adverts stay off");
    return;
  }
  videoInitialized_ = true;
  for (Placement& p : placements_) LoadPlacement(p);
}

void AdNetworks::LoadPlacement(Placement& p) {
  p.loaded = false;
  p.loading = true;
  p.due = now_ + settings_.of(AdSdk::Video).fillDelay;
}

AdNetworks::Placement* AdNetworks::FindPlacement(std::string_view name) {
  if (name.empty()) name = "video";
  for (Placement& p : placements_)
    if (p.name == name) return &p;
  return nullptr;
}

const AdNetworks::Placement* AdNetworks::FindPlacement(std::string_view name) const {
  // The lookup changes nothing, and the const return type keeps callers from writing through the
  // result.
  return const_cast<AdNetworks*>(this)->FindPlacement(name);
}

bool AdNetworks::VideoIsReady(std::string_view placement) const {
  const Placement* p = FindPlacement(placement);
  return videoInitialized_ && p && p->loaded;
}

void AdNetworks::VideoShow(std::string_view placement, std::function<void(VideoResult)> result) {
  Placement* p = FindPlacement(placement);
  // Refusals are answered through the queue too, so the callback does not run inside VideoShow.
  // `result` is still whole here, as it is moved only after the last check.
  auto fail = [&](const char* why) {
    Log::Debug("ads: video: ", why);
    if (result) mainThread_.Post([result] { result(VideoResult::Failed); });
  };
  if (!p || !videoInitialized_ || !p->loaded) return fail("no video is ready for this placement");
  if (showing_) return fail("another advert is on screen");
  if (settings_.of(AdSdk::Video).failShow) return fail("the video could not be shown");
  p->loaded = false;
  ShowingAdvert ad;
  ad.sdk = AdSdk::Video;
  ad.format = p->name == "rewardedVideo" ? AdFormat::RewardedVideo : AdFormat::Video;
  ad.rewarded = ad.format == AdFormat::RewardedVideo;
  Open(ad);
  // After Open for the same reason as in ShowUnit: Open sets showingResult_ to null.
  showingResult_ = std::move(result);
  LoadPlacement(*p);  // the next one loads while this one plays
}

void AdNetworks::Banners(std::vector<ShownBanner>& out) const {
  out.clear();
  for (const std::weak_ptr<AdUnit>& w : units_)
    if (std::shared_ptr<AdUnit> u = w.lock())
      if (u->format_ == AdFormat::Banner && u->loaded_ && u->visible()) out.push_back({u->size_, u->position_});
}

bool AdNetworks::CloseShowing() {
  if (!showing_ || !showing_->closable()) return false;
  Finish(false);
  return true;
}

// A rewarded video can be left at any moment, at the cost of the reward; other adverts still have
// to be closable.
bool AdNetworks::SkipShowing() {
  if (!showing_) return false;
  if (!showing_->rewarded) return CloseShowing();
  Finish(false);
  return true;
}

// The advert stays on screen. The second network reports a click, the others that the player left
// the app; a video shown through VideoShow has no unit and is only logged.
bool AdNetworks::ClickShowing() {
  if (!showing_) return false;
  Log::Debug("ads: advert ", showing_->showId, " clicked through");
  if (showingUnit_) {
    Post(showingUnit_, [](AdUnit& u) {
      if (u.sdk() == AdSdk::Second) {
        if (u.events.clicked) u.events.clicked();
      } else if (u.events.leftApplication) {
        u.events.leftApplication();
      }
    });
  }
  return true;
}

bool AdNetworks::TearDownShowing() {
  if (!showing_) return false;
  Log::Debug("ads: the screen of advert ", showing_->showId, " is gone");
  Finish(false, true);
  return true;
}

void AdNetworks::Reward(uint64_t showId, AdSdk sdk, const std::shared_ptr<AdUnit>& unit,
                        const std::function<void(VideoResult)>& result) {
  // Captures by value because it may run long after Finish has cleared the showing state.
  auto deliver = [this, unit, result, showId] {
    if (unit) {
      Post(unit, [showId](AdUnit& u) {
        if (u.events.rewarded) u.events.rewarded(AdReward{showId});
      });
    } else if (result) {
      mainThread_.Post([result] { result(VideoResult::Finished); });
    }
  };
  switch (settings_.of(sdk).reward) {
    case AdSimNetwork::Reward::Once:
      deliver();
      break;
    case AdSimNetwork::Reward::Twice:
      deliver();
      // With a delay of 3 at time 40, one reward goes out now and another at 43, both with the
      // same showId, by which a receiver can tell the repeat.
      late_.push_back({now_ + settings_.lateRewardDelay, deliver});
      break;
    case AdSimNetwork::Reward::Late:
      late_.push_back({now_ + settings_.lateRewardDelay, deliver});
      break;
  }
}

// Needs an advert on screen; the callers check. The queue keeps the posting order, so a unit hears
// completed, then a prompt reward, then closing and closed. A late reward comes after those.
void AdNetworks::Finish(bool earned, bool tornDown) {
  const ShowingAdvert ad = *showing_;
  std::shared_ptr<AdUnit> unit = std::move(showingUnit_);
  std::function<void(VideoResult)> result = std::move(showingResult_);
  showing_.reset();
  showingUnit_.reset();
  // A moved-from std::function may hold anything, so it is cleared by hand.
  showingResult_ = nullptr;
  const bool paid = ad.rewarded && earned;
  if (paid && unit) {
    Post(unit, [](AdUnit& u) {
      if (u.events.completed) u.events.completed();
    });
  }
  if (paid) Reward(ad.showId, ad.sdk, unit, result);
  if (unit) {
    // Held, not weak: the game may have let go of the advert while it showed.
    const bool destroyedOnly = tornDown && unit->sdk() == AdSdk::Second;
    mainThread_.Post([unit, destroyedOnly] {
      if (unit->destroyed()) return;
      if (!destroyedOnly) {
        if (unit->events.closing) unit->events.closing();
        if (unit->events.closed) unit->events.closed();
      }
      if (unit->events.activityDestroyed) unit->events.activityDestroyed();
    });
  } else if (result && !paid) {
    // A finished rewarded video answers through Reward().
    const VideoResult r = tornDown ? VideoResult::Failed
                          : ad.rewarded ? VideoResult::Skipped
                                        : VideoResult::Finished;
    // A plain video answers Finished even when closed early, as it has nothing to earn; a rewarded
    // one left early answers Skipped, and a torn down screen Failed.
    mainThread_.Post([result, r] { result(r); });
  }
}

void AdNetworks::Advance(double realSeconds) {
  // Written this way round so that NaN counts as 0 as well as negative steps, and the clock cannot
  // run backwards.
  if (!(realSeconds >= 0.0)) realSeconds = 0.0;
  now_ += realSeconds;

  std::erase_if(units_, [](const std::weak_ptr<AdUnit>& w) { return w.expired(); });
  for (size_t i = 0; i < units_.size(); ++i) {
    std::shared_ptr<AdUnit> u = units_[i].lock();
    if (!u || !u->loading_ || now_ < u->loadDue_) continue;
    u->loading_ = false;
    if (settings_.of(u->sdk_).fill) {
      u->loaded_ = true;
      Post(u, [](AdUnit& x) {
        if (x.events.loaded) x.events.loaded();
      });
    } else {
      Post(u, [](AdUnit& x) {
        if (x.events.failedToLoad) x.events.failedToLoad("No fill");
      });
    }
  }
  for (Placement& p : placements_) {
    if (!p.loading || now_ < p.due) continue;
    p.loading = false;
    if (settings_.of(AdSdk::Video).fill) {
      p.loaded = true;
    } else {  // the SDK keeps asking on its own
      p.loading = true;
      // At least a second between tries, so a delay of 0 does not ask again on every call.
      p.due = now_ + std::max(1.0f, settings_.of(AdSdk::Video).fillDelay);
    }
  }

  if (showing_) {
    showing_->elapsed += realSeconds;
    // Read on each call, so a changed viewer setting also reaches the advert already on screen.
    const bool skipper = settings_.of(showing_->sdk).viewer == AdSimNetwork::Viewer::Skip;
    if (showing_->rewarded) {
      // The skip is tested before the end: with skipAfter 5 and a 15 second video, a single step
      // of 20 counts as skipped and pays nothing.
      if (skipper && showing_->elapsed >= settings_.skipAfter)
        Finish(false);
      else if (showing_->elapsed >= showing_->endsAt)
        Finish(true);
    } else if ((skipper && showing_->closable()) || showing_->elapsed >= showing_->endsAt) {
      Finish(false);
    }
  }

  // Runs after the advert has been dealt with, so a late reward with a delay of 0 still goes out
  // in the same call. The index stays put after an erase, because the next entry has moved into
  // its place.
  for (size_t i = 0; i < late_.size();) {
    if (now_ >= late_[i].due) {
      std::function<void()> deliver = std::move(late_[i].deliver);
      late_.erase(late_.begin() + static_cast<std::ptrdiff_t>(i));
      deliver();
    } else {
      ++i;
    }
  }
}

}  // namespace sky
