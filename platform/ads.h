// SPDX-License-Identifier: GPL-3.0-or-later
// Advert networks: the three kinds of ad SDK the game's ad mediation drives
// (the main SDK with banners, interstitials and the rewarded video; a second
// SDK with interstitials; a video SDK with plain and rewarded videos), and the
// built-in local simulation that stands in for all three. Nothing here talks
// to an outside service: fill, failures and what the viewer does come from
// AdSimSettings (a settings file and the harness `ads` command).
//
// Every SDK event is posted to the World's MainThreadQueue and reaches the
// game in step 2 of a frame, on the main thread, never inside the call that
// caused it. A real back end posts from its own threads the same way.
//
// The game draws what is on screen (the full-screen advert and the banners)
// from showing() and banners(), and passes the viewer's close and skip on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky {

// Work handed over from any thread and run on the main thread (frame step 2).
class MainThreadQueue {
 public:
  void Post(std::function<void()> fn);
  // Runs what was posted before this call, in order; what those calls post
  // waits for the next Deliver. Returns how many ran.
  size_t Deliver();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  std::vector<std::function<void()>> running_;
};

// Screen positions of the main SDK's banners (its own numbering).
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
enum class AdSize { Banner, MediumRectangle };
// Which SDK stands behind an advert; the simulation is set per SDK.
enum class AdSdk { Main, Second, Video };
enum class AdFormat { Banner, Interstitial, RewardedVideo, Video };

const char* AdSdkName(AdSdk sdk);  // "main", "second", "video"
std::optional<AdSdk> AdSdkFromName(std::string_view name);

// What a request carries to the network (key-value extras).
struct AdRequest {
  std::vector<std::pair<std::string, std::string>> extras;
  AdRequest& AddExtra(std::string key, std::string value) {
    extras.emplace_back(std::move(key), std::move(value));
    return *this;
  }
};

// One viewing of a rewarded advert earned its reward. `showId` names the
// viewing, so a second report of the same viewing can be told apart.
struct AdReward {
  uint64_t showId = 0;
  std::string type = "coins";
  double amount = 1.0;
};

// The callbacks an advert object can raise; each SDK raises its own subset
// (the main SDK: loaded, failedToLoad, opened, closing, closed,
// leftApplication, completed, rewarded; the second SDK: loaded, failedToLoad,
// impression, clicked, closed, activityDestroyed). `completed`: a rewarded
// video played to its end, so its reward is earned even when the `rewarded`
// report comes late.
struct AdEvents {
  std::function<void()> loaded;
  std::function<void(const std::string&)> failedToLoad;
  std::function<void()> opened, impression, clicked, closing, closed, leftApplication, activityDestroyed, completed;
  std::function<void(const AdReward&)> rewarded;
};

class AdNetworks;

// One advert object of the main or second SDK: a banner view, an
// interstitial, or the main SDK's shared rewarded video.
class AdUnit {
 public:
  AdUnit(AdNetworks& networks, AdSdk sdk, AdFormat format, std::string unitId, AdSize size,
         AdPosition position);
  AdUnit(const AdUnit&) = delete;
  AdUnit& operator=(const AdUnit&) = delete;

  AdEvents events;

  // Asks the network for an advert; `loaded` or `failedToLoad` follows.
  void LoadAd(const AdRequest& request, std::string unitId = {});
  bool IsLoaded() const { return loaded_ && !destroyed_; }
  // Puts a loaded interstitial or video on screen, or a banner in its place.
  // False (nothing shown) when it has no advert or the show fails.
  bool Show();
  void Hide();  // banners
  // The object is finished with: no more events, a banner leaves the screen.
  void Destroy();

  AdSdk sdk() const { return sdk_; }
  AdFormat format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool loading() const { return loading_; }
  bool visible() const { return visible_ && !destroyed_; }
  bool destroyed() const { return destroyed_; }
  const AdRequest& lastRequest() const { return request_; }
  int loadsRequested() const { return loads_; }

 private:
  friend class AdNetworks;
  AdNetworks& networks_;
  AdSdk sdk_;
  AdFormat format_;
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  AdRequest request_;
  bool loading_ = false, loaded_ = false, visible_ = false, destroyed_ = false;
  double loadDue_ = 0.0;
  int loads_ = 0;
};

// How a simulated SDK behaves. Defaults give the ordinary flow in an
// unattended run: adverts fill after a short delay and play to their end.
struct AdSimNetwork {
  bool fill = true;         // false: every load fails with "No fill"
  float fillDelay = 1.0f;   // seconds of real time from request to loaded
  bool failShow = false;    // a loaded advert cannot be shown
  enum class Viewer { Finish, Skip } viewer = Viewer::Finish;  // Skip: leaves as early as allowed
  // Twice: the report comes again a late reward's delay after the first.
  enum class Reward { Once, Twice, Late } reward = Reward::Once;
  bool supported = true;  // the video SDK only: it runs on this device
};

struct AdSimSettings {
  AdSimNetwork networks[3];         // by AdSdk
  float interstitialClosable = 5.0f;  // seconds until the close button shows
  float interstitialLength = 15.0f;   // closes itself after this
  float videoLength = 15.0f;          // a rewarded video plays this long to its reward
  float skipAfter = 2.0f;             // a viewer who skips leaves a video this early
  float lateRewardDelay = 5.0f;       // a late reward arrives this long after the close

  AdSimNetwork& of(AdSdk sdk) { return networks[static_cast<int>(sdk)]; }
  const AdSimNetwork& of(AdSdk sdk) const { return networks[static_cast<int>(sdk)]; }

  // Reads a settings file (JSON). Missing fields keep their value; a bad file
  // or field leaves the settings as they were and returns why, starting with
  // the file's path (or `name`) and, for a fault of the text, line and column.
  std::string LoadFile(const std::string& path);
  std::string LoadText(std::string_view json, const std::string& name = "ad settings");
  // One harness-style change: "SDK WORD [VALUE]" where SDK is main, second,
  // video or all and WORD is fill, nofill, fail-show, show-ok, skip, finish,
  // double-reward, late-reward, one-reward, delay S or reset. Empty when done,
  // otherwise what was wrong.
  std::string Apply(const std::vector<std::string>& words);
};

// The video SDK's answer after a video it showed is gone.
enum class VideoResult { Failed = 0, Skipped = 1, Finished = 2 };

// What covers the screen now: one full-screen advert at a time.
struct ShowingAdvert {
  uint64_t showId = 0;
  AdSdk sdk = AdSdk::Main;
  AdFormat format = AdFormat::Interstitial;
  bool rewarded = false;   // a rewarded video: leaving before the end pays nothing
  double elapsed = 0.0;    // seconds of real time on screen
  double closableAt = 0.0; // interstitials and plain videos: the close button from here
  double endsAt = 0.0;     // closes itself (interstitial) or pays and closes (rewarded)
  bool closable() const { return !rewarded && elapsed >= closableAt; }
  double remaining() const { return endsAt > elapsed ? endsAt - elapsed : 0.0; }
};

struct ShownBanner {
  AdSize size;
  AdPosition position;
};

// The three SDKs, simulated. Owned by the World; advanced in frame step 2.
class AdNetworks {
 public:
  explicit AdNetworks(MainThreadQueue& mainThread);
  ~AdNetworks();
  AdNetworks(const AdNetworks&) = delete;
  AdNetworks& operator=(const AdNetworks&) = delete;

  AdSimSettings& settings() { return settings_; }

  // --- the main SDK and the second SDK ---------------------------------------
  std::shared_ptr<AdUnit> CreateBanner(const std::string& unitId, AdSize size, AdPosition position);
  std::shared_ptr<AdUnit> CreateInterstitial(AdSdk sdk, const std::string& unitId);
  // The main SDK's one shared rewarded-video object.
  AdUnit& rewardedVideo();

  // --- the video SDK ------------------------------------------------------------
  bool VideoIsSupported() const;
  void VideoInitialize(const std::string& gameId);
  bool VideoIsInitialized() const { return videoInitialized_; }
  // An empty placement is the default one ("video").
  bool VideoIsReady(std::string_view placement = {}) const;
  // Shows a video of the placement; `result` (may be empty) comes after it is gone.
  void VideoShow(std::string_view placement, std::function<void(VideoResult)> result);

  // --- what is on screen ------------------------------------------------------------
  const ShowingAdvert* showing() const { return showing_ ? &*showing_ : nullptr; }
  // The banners on screen now, into `out` (cleared first; a steady frame allocates nothing).
  void Banners(std::vector<ShownBanner>& out) const;
  std::vector<ShownBanner> banners() const {
    std::vector<ShownBanner> out;
    Banners(out);
    return out;
  }
  // The viewer's close button: an interstitial or plain video once closable.
  bool CloseShowing();
  // The viewer leaves a rewarded video before its end: no reward.
  bool SkipShowing();
  // The viewer clicks through the advert on screen (the game opens its link):
  // the main SDK reports leftApplication, the second SDK clicked. False when
  // nothing is on screen.
  bool ClickShowing();
  // The screen that held the advert is gone while it shows: it ends without a
  // close by the viewer. The second SDK reports only activityDestroyed, the
  // main SDK closing and closed, the video SDK a failed show.
  bool TearDownShowing();
  // Adverts started so far (every successful show).
  uint64_t showsStarted() const { return nextShowId_ - 1; }

  // Moves the simulated networks on by `realSeconds` and posts the events due.
  void Advance(double realSeconds);
  double now() const { return now_; }

 private:
  friend class AdUnit;
  struct Placement {
    std::string name;
    bool loading = false, loaded = false;
    double due = 0.0;
  };
  struct LateReward {
    double due;
    std::function<void()> deliver;
  };
  void StartLoad(AdUnit& unit);
  bool ShowUnit(AdUnit& unit);
  void Post(const std::shared_ptr<AdUnit>& unit, std::function<void(AdUnit&)> fn);
  std::shared_ptr<AdUnit> Lock(const AdUnit& unit) const;
  void Open(ShowingAdvert ad);
  // The advert on screen goes: played to its end (`earned`), closed or left
  // by the viewer, or its screen torn down.
  void Finish(bool earned, bool tornDown = false);
  void Reward(uint64_t showId, AdSdk sdk, const std::shared_ptr<AdUnit>& unit,
              const std::function<void(VideoResult)>& result);
  Placement* FindPlacement(std::string_view name);
  const Placement* FindPlacement(std::string_view name) const;
  void LoadPlacement(Placement& p);

  MainThreadQueue& mainThread_;
  AdSimSettings settings_;
  double now_ = 0.0;
  std::vector<std::weak_ptr<AdUnit>> units_;
  std::shared_ptr<AdUnit> rewarded_;
  bool videoInitialized_ = false;
  std::vector<Placement> placements_;
  std::optional<ShowingAdvert> showing_;
  // Kept alive while it shows: the game may let go of an advert on screen,
  // and its close report must still reach it.
  std::shared_ptr<AdUnit> showingUnit_;
  std::function<void(VideoResult)> showingResult_;
  std::vector<LateReward> late_;
  uint64_t nextShowId_ = 1;
};

}  // namespace sky
