// SPDX-License-Identifier: GPL-3.0-or-later
// The ad mediation, the rewarded free cash, the doubled claim and the revive,
// driven through the simulated ad networks in headless worlds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "game/monetisation/AdManager.h"
#include "game/monetisation/AdOverlay.h"
#include "game/monetisation/FreeCash1.h"
#include "game/monetisation/RewardManager.h"
#include "game/monetisation/TestScript.h"
#include "platform/ads.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

using skyramp::AdManager;
using skyramp::RewardManager;

// A manager with the given sequences (JSON list) and the reward dispatcher.
struct Mediation {
  // The world is declared first and owns the scene; `ads` and `rewards` are borrowed from the
  // static instances, so use them only while this struct lives.
  std::unique_ptr<sky::World> world = skytest::MakeWorld();
  AdManager* ads = nullptr;
  RewardManager* rewards = nullptr;

  // `sequences` must be a JSON list. `extra` is pasted straight behind it, so it has to start with
  // a comma, as in `, "Day": 15`, or the scene text no longer parses.
  explicit Mediation(const std::string& sequences, const std::string& extra = "") {
    // Emptied before the scene loads, so that a later `Contains` cannot match a line left by an
    // earlier test.
    sky::Log::ClearRecent();
    const std::string json = R"({"objects": [
      {"name": "Ads", "components": [{"type": "AdManager", "adSequences": )" + sequences + extra + R"(,
        "aSAdmobBannerID": "b1", "aSAdmobBannerID02": "b2", "aSAdmobRectangleBannerID": "r",
        "aSAdmobInterstitialID": "i", "aSAdmobRewardedID": "v", "aSQuarnAdsID": "g", "FbInterstitialID": "f"}]},
      {"name": "Rewards", "components": [{"type": "RewardManager"}]}]})";
    EXPECT_TRUE(skytest::LoadScene(*world, json));
    skytest::RunFrames(*world, 1);
    ads = AdManager::instance.get();
    rewards = RewardManager::_instance.get();
  }
  const sky::ShowingAdvert* showing() { return world->ads().showing(); }
  void Run(double s) { skytest::RunFor(*world, s); }
  // Lets the advert on screen run to its end (or close itself).
  void Finish() {
    // 60 * 20 frames is 20 s, more than the 15 s after which an interstitial closes itself. The
    // cap keeps an advert that does not close from hanging the test.
    for (int i = 0; i < 60 * 20 && showing(); ++i) skytest::RunFrames(*world, 1);
    skytest::RunFrames(*world, 2);  // the close callbacks
  }
};

// `count` is the turn to use next. For the two-element list it goes 0 (first request skipped), 1
// (interstitial shown), 0 (EMPTY used, wrapped round).
TEST(Mediation, SequencesSkipTheirFirstRequestCycleAndUseEmptyTurns) {
  // The first sequence leaves `skipFirst` out and so checks its default; the second turns it off.
  Mediation m(R"([{"adSequence": ["FACEBOOKINTERSTITIAL", "EMPTY"], "failOver": "QUARNADS"},
                  {"adSequence": ["ADMOBREWARDEDVIDEO"], "skipFirst": false}])");
  m.Run(3.5);  // the second SDK's first load starts 2 s after start
  AdManager& a = *m.ads;
  a.ShowSequence(0);
  EXPECT_EQ(m.showing(), nullptr) << "the first request of a skip-first sequence";
  EXPECT_EQ(a.adSequences[0].count, 0);
  a.ShowSequence(0);
  ASSERT_NE(m.showing(), nullptr);
  EXPECT_EQ(m.showing()->sdk, sky::AdSdk::Second);
  EXPECT_EQ(a.adSequences[0].count, 1);
  m.Finish();
  a.ShowSequence(0);  // EMPTY: the turn is used, no fallback
  EXPECT_EQ(m.showing(), nullptr);
  EXPECT_EQ(a.adSequences[0].count, 0);
  // There are just the sequences 0 and 1, so 7 has to be turned away without replacing the current
  // sequence number, still 0 from the last good call.
  a.ShowSequence(7);  // beyond the sequences: nothing
  EXPECT_EQ(a.currentSeqNum, 0);

  for (int i = 0; i < 2; ++i) {  // one element, not skipped: its network every time
    a.ShowSequence(1);
    ASSERT_NE(m.showing(), nullptr) << i;
    EXPECT_TRUE(m.showing()->rewarded);
    // With a single element the next turn wraps straight back to 0, so the same network is asked
    // again.
    EXPECT_EQ(a.adSequences[1].count, 0);
    // Ending the video early saves waiting for its full length. The run after it is needed, as the
    // second pass would otherwise find no video loaded.
    m.world->ads().SkipShowing();
    m.Run(1.5);  // the next video loads on close
  }
}

TEST(Mediation, TheFirstMainInterstitialRequestFallsOverAndAShownOneSaysAlreadyShowed) {
  Mediation m(R"([{"adSequence": ["ADMOBINTERSTITIAL"], "failOver": "QUARNADS", "skipFirst": false}])");
  // The sequence names this network just as its fallback. It is started here and given 1.5 s to
  // load, so that a video is there when the main interstitial is not ready.
  m.ads->initAdNetwork(skyramp::AdNetwork::QUARNADS);
  m.Run(1.5);
  // This request finds no interstitial and shows the fallback, but it also gets the interstitial
  // loading, which is why the same call succeeds once the video is over.
  m.ads->ShowSequence(0);
  EXPECT_TRUE(sky::Log::Contains("Interstitial is not ready yet."));
  ASSERT_NE(m.showing(), nullptr) << "fell over to the video";
  EXPECT_EQ(m.showing()->sdk, sky::AdSdk::Video);
  m.Finish();

  m.ads->ShowSequence(0);  // loaded by now
  ASSERT_NE(m.showing(), nullptr);
  EXPECT_EQ(m.showing()->sdk, sky::AdSdk::Main);
  EXPECT_FALSE(m.showing()->closable());
  // Asked again while the interstitial is still on screen: the guard is up, so the call ends in a
  // log line.
  m.ads->ShowSequence(0);
  EXPECT_TRUE(sky::Log::Contains("Interstitial already showed"));
  // Just past the 5 s mark; the check right after the showing found the same advert not yet
  // closable.
  m.Run(5.1);
  ASSERT_TRUE(m.showing() && m.showing()->closable()) << "closable after 5 s";
  EXPECT_TRUE(m.world->ads().CloseShowing());
  m.Run(1.5);  // closed: reloaded, the guard cleared
  EXPECT_FALSE(m.ads->adMob->interstitialShowed);
  // This second showing is left alone instead of being closed by hand, to reach the self-closing
  // at 15 s.
  m.ads->ShowSequence(0);
  ASSERT_NE(m.showing(), nullptr);
  m.Run(15.1);
  EXPECT_EQ(m.showing(), nullptr) << "closes itself after 15 s";
}

TEST(Mediation, SecondSdkBeforeItsFirstLoadAndTheMainInterstitialStopsAfterTwentyFailures) {
  Mediation m(R"([{"adSequence": ["ADMOBINTERSTITIAL"], "skipFirst": false}])");
  // No time has passed since the scene started, so nothing can be loaded yet. The call reports
  // false but leaves a load running, which ends within the next 1.5 s and sets `isLoaded`.
  EXPECT_FALSE(m.ads->ShowFbInterstitial());
  const auto first = m.ads->interstitialAd;
  ASSERT_NE(first, nullptr) << "a load was started";
  EXPECT_FALSE(m.ads->isLoaded);
  m.Run(1.5);
  EXPECT_TRUE(m.ads->isLoaded);

  m.world->ads().settings().of(sky::AdSdk::Main).fill = false;
  m.ads->ShowSequence(0);  // requests the interstitial, which fails to fill every second
  // At one failure a second, 25 s leaves room for more than 21 of them. The counter standing at 21
  // therefore means that the retries stopped by themselves: twenty are tolerated and the next one
  // ends them.
  m.Run(25.0);
  EXPECT_EQ(m.ads->adMob->interstitialFailedCounter, 21);
  EXPECT_TRUE(m.ads->adMob->interstitialStopped);
  // Filling works again from here, and two seconds would be enough for another retry, so the
  // refusal below shows that a stopped interstitial does not recover by itself.
  m.world->ads().settings().of(sky::AdSdk::Main).fill = true;
  m.Run(2.0);
  sky::Log::ClearRecent();
  // No interstitial is on screen, yet the stopped state gives the same answer as one already
  // shown. The log was emptied just before, so the line comes from this call.
  EXPECT_FALSE(m.ads->ShowAdmobInterstitial());
  EXPECT_TRUE(sky::Log::Contains("Interstitial already showed"));
}

TEST(Mediation, BannersShowOnceComeBackFreshAndFollowTheReleaseDate) {
  Mediation m("[]", R"(, "Day": 15, "Month": 7, "Year": 2026, "admobBannerPosition": 1)");
  AdManager& a = *m.ads;
  a.ShowBanner();
  // Kept to compare against twice: the second show must leave this view in place, while the show
  // after a hide must replace it.
  const auto view = a.adMob->bannerView;
  a.ShowBanner();
  EXPECT_EQ(a.adMob->bannerView, view) << "a second show requests nothing";
  // The banner counts as showing once its load has come through, so the list is read after this
  // wait.
  m.Run(1.5);
  ASSERT_EQ(m.world->ads().banners().size(), 1u);
  EXPECT_EQ(m.world->ads().banners()[0].position, sky::AdPosition::Bottom);
  ASSERT_EQ(view->lastRequest().extras.size(), 1u);
  EXPECT_EQ(view->lastRequest().extras[0], (std::pair<std::string, std::string>{"color_bg", "9B30FF"}));
  a.HideBanner();
  EXPECT_TRUE(m.world->ads().banners().empty());
  a.ShowBanner();
  EXPECT_NE(a.adMob->bannerView, view) << "a fresh view after a hide";

  struct Case {
    int y, mo, d;
    bool shows;
  };
  // The day before, the release day itself and a later year. 1 January 2027 has a smaller month
  // and day than 15 July 2026, so it passes only if the year is weighed first.
  const Case dates[] = {{2026, 7, 14, false}, {2026, 7, 15, true}, {2027, 1, 1, true}};
  for (const Case& c : dates) {
    m.world->app().fixedNow = sky::LocalDateTime{c.y, c.mo, c.d, 0, 0, 0};
    EXPECT_EQ(a.ShowAdsForTimeCheck(), c.shows) << c.y << "-" << c.mo << "-" << c.d;
  }
  Mediation bad("[]", R"(, "Day": 31, "Month": 2, "Year": 2026)");
  // 1990 lies long before the configured year, so a true answer here cannot come from a date
  // comparison that happened to succeed.
  bad.world->app().fixedNow = sky::LocalDateTime{1990, 1, 1, 0, 0, 0};
  EXPECT_TRUE(bad.ads->ShowAdsForTimeCheck()) << "not a calendar date: always true";
}

TEST(Mediation, TestPanelButtons) {
  Mediation m(R"([{"adSequence": ["FACEBOOKINTERSTITIAL"], "skipFirst": false}])");
  sky::GameObject* o = m.world->CreateObject("Panel");
  auto* panel = o->AddComponent<skyramp::TestScript>();
  // The second SDK begins its first load 2 s after the start; 3.5 s gives it time to finish, so
  // that `Showint` below has an interstitial to show.
  m.Run(3.5);
  panel->ShowFBBanner();
  panel->ShowBanner();
  // Both flags are tested after both buttons, so this tells that the pair of buttons raises the
  // pair of flags, not which button raises which.
  EXPECT_TRUE(m.ads->isShowingRectangle && m.ads->isShowingBanner02);
  panel->HideFBBanner();
  panel->HideBanner();
  EXPECT_FALSE(m.ads->isShowingRectangle || m.ads->isShowingBanner02);
  panel->Showint();
  EXPECT_NE(m.showing(), nullptr);
}

// The real splash scene: the run-long manager and its advert overlay.
struct Splash {
  std::unique_ptr<sky::World> world = skytest::MakeWorld();
  AdManager* ads = nullptr;
  Splash() {
    sky::Log::ClearRecent();
    EXPECT_TRUE(world->scenes().LoadNow("Splash"));
    skytest::RunFor(*world, 3.5);  // the second SDK's first load starts 2 s after start
    ads = AdManager::instance.get();
  }
  const sky::ShowingAdvert* showing() { return world->ads().showing(); }
  skyramp::AdOverlay* overlay() { return skytest::FindAny(*world, "AdManager/AdCanvas")->GetComponent<skyramp::AdOverlay>(); }
  // The second SDK's interstitial through its sequence (3: back and home; its first request is skipped).
  void ShowSecond() {
    ads->ShowSequence(3);
    if (!showing()) ads->ShowSequence(3);
    ASSERT_NE(showing(), nullptr);
    ASSERT_EQ(showing()->sdk, sky::AdSdk::Second);
    skytest::RunFrames(*world, 1);
  }
};

TEST(Mediation, TheSecondSdksInterstitialHearsItsCloseAfterTheReloadReplacedIt) {
  Splash s;
  s.ShowSecond();
  const std::weak_ptr<sky::AdUnit> shown = s.ads->interstitialAd;
  skytest::RunFor(*s.world, 6.0);  // the next one is loaded 5 s after the show
  ASSERT_NE(s.ads->interstitialAd, shown.lock()) << "replaced while it shows";
  ASSERT_NE(s.showing(), nullptr);
  EXPECT_FALSE(sky::Log::Contains("Interstitial ad did close."));
  ASSERT_TRUE(s.world->ads().CloseShowing());
  skytest::RunFrames(*s.world, 2);
  EXPECT_TRUE(sky::Log::Contains("Interstitial ad did close."));
  EXPECT_TRUE(s.ads->didClose);
  EXPECT_FALSE(sky::Log::Contains("destroyed without being closed first"));
  EXPECT_TRUE(shown.expired()) << "let go of once closed";
}

TEST(Mediation, AClickThroughOpensTheAdvertsLinkAndTheNetworkHearsOfIt) {
  Splash s;
  s.ShowSecond();
  s.overlay()->ClickThrough();
  skytest::RunFrames(*s.world, 1);
  EXPECT_TRUE(sky::Log::Contains("Interstitial ad clicked."));
  ASSERT_EQ(s.world->app().openedUrls().size(), 1u);
  EXPECT_EQ(s.world->app().openedUrls()[0].rfind("https://example.com/skyramp/adverts/", 0), 0u)
      << s.world->app().openedUrls()[0];
  EXPECT_NE(s.showing(), nullptr) << "the advert stays up";
  s.world->ads().TearDownShowing();

  // The main SDK's interstitial says the player left the game.
  s.world->ads().settings().of(sky::AdSdk::Main).fillDelay = 0.0f;
  s.ads->initializeAdmobInterstitial();
  skytest::RunFrames(*s.world, 2);
  ASSERT_TRUE(s.ads->ShowAdmobInterstitial());
  s.overlay()->ClickThrough();
  skytest::RunFrames(*s.world, 1);
  EXPECT_TRUE(sky::Log::Contains("HandleInterstitialLeftApplication event received"));
  EXPECT_EQ(s.world->app().openedUrls().size(), 2u);
}

TEST(Mediation, AnAdvertScreenGoneWithItsSceneEndsTheAdvertUnclosed) {
  auto world = skytest::MakeWorld();
  sky::Log::ClearRecent();
  // An overlay of its own in a scene that is not kept, over the run-long manager.
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
    {"name": "Ads", "components": [{"type": "AdManager", "FbInterstitialID": "f",
      "adSequences": [{"adSequence": ["FACEBOOKINTERSTITIAL"], "skipFirst": false}]}]},
    {"name": "Screen", "components": [{"type": "AdOverlay"}]}]})"));
  skytest::RunFor(*world, 3.5);
  AdManager::instance->ShowSequence(0);
  ASSERT_NE(world->ads().showing(), nullptr);
  skytest::RunFrames(*world, 1);
  EXPECT_TRUE(world->audio().held());
  ASSERT_TRUE(world->scenes().LoadNow("Main"));
  skytest::RunFrames(*world, 2);
  EXPECT_EQ(world->ads().showing(), nullptr);
  EXPECT_FALSE(world->audio().held()) << "the sound comes back";
  EXPECT_TRUE(sky::Log::Contains("Interstitial activity destroyed without being closed first."));
  EXPECT_TRUE(sky::Log::Contains("Game should resume."));
  EXPECT_FALSE(sky::Log::Contains("Interstitial ad did close."));
}

// --- rewards ----------------------------------------------------------------------

TEST(Rewards, CreditingFollowsTheRewardTypeAndASecondBareReportFindsTheOfferCredited) {
  Mediation m("[]");
  RewardManager& r = *m.rewards;
  sky::ProfileStore& prefs = m.world->store();
  struct Case {
    const char* what;
    int type;
    int reports;
    int count1, count2;
  };
  const Case cases[] = {
      {"no reward type", 0, 1, 0, 0},
      {"offer 1, reported twice", 1, 2, 1, 0},
      {"offer 2 asked last", 2, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.SetInt("AdsIncrement2000", 0);
    prefs.SetInt("AdsIncrement5000", 0);
    r.is3000 = 1;  // offer 1 pressed first, offer 2 (if any) after it
    r.is5000 = c.type == 2;
    r.RewardType = c.type;
    for (int i = 0; i < c.reports; ++i) r.ManageAllRewards();
    EXPECT_EQ(prefs.GetInt("AdsIncrement2000"), c.count1);
    EXPECT_EQ(prefs.GetInt("AdsIncrement5000"), c.count2);
    if (c.type == 2) {
      EXPECT_EQ(r.is3000, 1) << "offer 1 stays waiting";
    }
    m.Run(1.1);
  }
  EXPECT_EQ(r.is3000, 1) << "offer 1 still waits";
  EXPECT_EQ(r.is5000, 0) << "offer 2 was credited";
}

// Any behaviour may ask: its request carries what paying it does. The
// viewing started for a request pays it once, whatever was asked for since,
// and nothing once its asker is gone.
TEST(Rewards, ARequestPaysItsAskerOnceAndNothingOnceTheAskerIsGone) {
  Mediation m("[]");
  RewardManager& r = *m.rewards;
  sky::GameObject* holder = m.world->CreateObject("Asker");
  sky::Behaviour* asker = holder->AddComponent<skyramp::TestScript>();
  int doubled = 0, revived = 0;
  r.Ask({.kind = RewardManager::kLevelReward, .requester = asker, .paid = [&] { ++doubled; }});
  r.ViewingStarted(1);
  r.Ask({.kind = 1, .requester = nullptr, .paid = {}});
  EXPECT_EQ(r.is3000, 1) << "an offer that asks waits";
  r.ViewingPaid(1);
  EXPECT_EQ(doubled, 1);
  EXPECT_EQ(m.world->store().GetInt("AdsIncrement2000"), 0) << "the offer asked later is not paid";

  r.Ask({.kind = RewardManager::kRevive, .requester = asker, .paid = [&] { ++revived; }});
  r.ViewingStarted(2);
  m.world->Destroy(holder);
  m.Run(0.1);
  r.ViewingPaid(2);
  EXPECT_EQ(revived, 0);
  EXPECT_EQ(doubled, 1);
}

TEST(Rewards, OffersCreateTheirCountAndPayAtTheirTarget) {
  auto world = skytest::MakeWorld();
  world->store().SetInt("AdsIncrement5000", 4);
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
    {"id": "t", "name": "Count", "components": [{"type": "Text"}]},
    {"id": "p", "name": "Popup", "active": false, "children": [
      {"id": "pt", "name": "Sum", "components": [{"type": "Text"}]}]},
    {"name": "O4", "components": [{"type": "FreeCash4", "AdsText": "#t", "FreeCashPopup": "#p", "FreeCashText": "#pt"}]},
    {"name": "O2", "components": [{"type": "FreeCash2"}]}]})"));
  sky::ProfileStore& prefs = world->store();
  EXPECT_TRUE(prefs.HasKey("AdsIncrement20000"));
  EXPECT_EQ(prefs.GetInt("AdsIncrement20000"), 0);
  EXPECT_EQ(prefs.GetInt("AdsIncrement5000"), 4) << "a stored count is kept";
  prefs.SetInt("AdsIncrement20000", 19);
  skytest::RunFrames(*world, 2);
  EXPECT_EQ(prefs.GetInt("earn"), 0) << "19 of 20";
  prefs.SetInt("AdsIncrement20000", 20);
  skytest::RunFrames(*world, 1);
  EXPECT_EQ(prefs.GetInt("earn"), 50000);
  EXPECT_EQ(prefs.GetInt("AdsIncrement20000"), 0);
  EXPECT_TRUE(skytest::FindAny(*world, "Popup")->activeSelf());
  EXPECT_EQ(skytest::FindAny(*world, "Popup/Sum")->GetComponent<sky::Text>()->text, "50000");
  EXPECT_EQ(skytest::FindAny(*world, "Count")->GetComponent<sky::Text>()->text, "0");

  // Videos credited while the pop-up was fresh are kept: every whole target pays, the rest stays.
  prefs.SetInt("AdsIncrement20000", 45);
  skytest::RunFrames(*world, 1);
  EXPECT_EQ(prefs.GetInt("earn"), 50000) << "not while the pop-up is fresh";
  skytest::RunFor(*world, 5.1);
  EXPECT_EQ(prefs.GetInt("earn"), 150000);
  EXPECT_EQ(prefs.GetInt("AdsIncrement20000"), 5);
  EXPECT_EQ(skytest::FindAny(*world, "Popup/Sum")->GetComponent<sky::Text>()->text, "100000");
}

// The real splash (the manager and its overlay) and the real main menu.
class FreeCoins : public testing::Test {
 protected:
  void SetUp() override {
    world = skytest::MakeWorld();
    // Set before the scenes load, so that the menu starts with the tutorial already behind it.
    world->store().SetInt("TutStates", 16);
    // The order matters: the splash brings the ad manager and its overlay, which have to live on
    // into the main menu, where the videos are asked for.
    ASSERT_TRUE(world->scenes().LoadNow("Splash"));
    skytest::RunFrames(*world, 1);
    ASSERT_TRUE(world->scenes().LoadNow("Main"));
    skytest::RunFrames(*world, 2);
    Press("FreeCoins");
    skytest::RunFrames(*world, 1);
  }
  // Takes the first active object of that name whose button accepts the click; namesakes without a
  // button, or with one that refuses, are passed over. If none is found the test is marked failed
  // but runs on.
  void Press(const std::string& name) {
    for (sky::GameObject* o : world->objects())
      if (o->name == name && o->activeInHierarchy())
        if (auto* b = o->GetComponent<sky::Button>(); b && b->Click()) return;
    ADD_FAILURE() << "no active button " << name;
  }
  bool Open() { return world->ads().showing() != nullptr; }
  void WatchToTheEnd() {
    for (int i = 0; i < 60 * 20 && Open(); ++i) skytest::RunFrames(*world, 1);
    skytest::RunFrames(*world, 2);
  }
  int earn() { return world->store().GetInt("earn"); }
  std::unique_ptr<sky::World> world;
};

TEST_F(FreeCoins, ThreeFinishedVideosPayOfferOneOnce) {
  // The network reports each reward twice, so a count that follows reports instead of videos would
  // be ahead by the first check.
  world->ads().settings().of(sky::AdSdk::Main).reward = sky::AdSimNetwork::Reward::Twice;
  const int before = earn();
  for (int k = 1; k <= 3; ++k) {
    // A watched video is used up, so each turn of the loop has to wait for the next one.
    skytest::RunFor(*world, 1.2);  // the next video loads
    Press("Watch1");
    skytest::RunFrames(*world, 1);
    ASSERT_TRUE(Open()) << "video " << k;
    EXPECT_TRUE(world->audio().held()) << "the game's sound waits";
    EXPECT_TRUE(skytest::FindAny(*world, "AdvertScreen")->activeInHierarchy());
    WatchToTheEnd();
    EXPECT_FALSE(world->audio().held());
    EXPECT_FALSE(skytest::FindAny(*world, "AdvertScreen")->activeInHierarchy()) << "nothing left covering";
    // The third video reaches the target, and by now the payout has already put the count back to
    // 0. The counts seen are 1, 2, 0, which is why the last one is checked after the loop.
    if (k < 3) {
      EXPECT_EQ(world->store().GetInt("AdsIncrement2000"), k) << "each video counts once";
    }
  }
  EXPECT_EQ(earn(), before + 3000);
  EXPECT_EQ(world->store().GetInt("AdsIncrement2000"), 0);
  EXPECT_TRUE(skytest::FindAny(*world, "FreeCashPopup")->activeInHierarchy());
  EXPECT_EQ(skytest::FindAny(*world, "Canvas/FreeCoinsPanel/Box/FreeCashPopup/Box/Text")->GetComponent<sky::Text>()->text, "3000");
  EXPECT_EQ(skytest::FindAny(*world, "Canvas/FreeCoinsPanel/Box/Offer1/Count")->GetComponent<sky::Text>()->text, "0");
  // Long enough for a delayed second report or a repeated payout to show up in the coins.
  skytest::RunFor(*world, 6.0);
  EXPECT_EQ(earn(), before + 3000) << "paid once";
  Press("PopupOk");
  skytest::RunFrames(*world, 1);
  EXPECT_FALSE(skytest::FindAny(*world, "FreeCashPopup")->activeInHierarchy());
}

// The cases share one world and one count. It must still be 0 after the first three, which is what
// makes the 1 at the end the credit of the late video alone.
TEST_F(FreeCoins, SkippedFailedAndLateVideos) {
  sky::AdSimSettings& sim = world->ads().settings();
  skytest::RunFor(*world, 1.2);
  // Skipped: nothing counted; the sound comes back as it was (paused here on purpose).
  world->audio().SetPaused(true);
  sim.of(sky::AdSdk::Main).viewer = sky::AdSimNetwork::Viewer::Skip;
  Press("Watch1");
  skytest::RunFrames(*world, 1);
  ASSERT_TRUE(Open());
  WatchToTheEnd();
  EXPECT_EQ(world->store().GetInt("AdsIncrement2000"), 0);
  EXPECT_TRUE(world->audio().paused());
  world->audio().SetPaused(false);

  // The back key leaves a rewarded video early: unpaid, and it reaches nothing below.
  sim.of(sky::AdSdk::Main).viewer = sky::AdSimNetwork::Viewer::Finish;
  skytest::RunFor(*world, 1.2);
  Press("Watch1");
  // Half a second in, so the video is open but far from its end when the back key comes.
  skytest::RunFrames(*world, 30);
  ASSERT_TRUE(Open());
  struct BackPress : sky::InputSource {
    int frame = 0;
    // True for the first poll and false afterwards: a single press followed by a release, not a
    // key held down over the three frames.
    void Poll(sky::World& w) override { w.input().SetKey(sky::Key::Back, frame++ == 0); }
  } back;
  // `back` lives on this block's stack, so the world is given null again as soon as the press is
  // through.
  world->SetInputSource(&back);
  skytest::RunFrames(*world, 3);
  world->SetInputSource(nullptr);
  EXPECT_FALSE(Open());
  EXPECT_TRUE(skytest::FindAny(*world, "Canvas/FreeCoinsPanel")->activeInHierarchy()) << "the panel stays";
  EXPECT_EQ(world->store().GetInt("AdsIncrement2000"), 0);

  // No fill anywhere: a short message, nothing counted.
  sim.Apply({"all", "nofill"});
  sim.of(sky::AdSdk::Main).viewer = sky::AdSimNetwork::Viewer::Finish;
  skytest::RunFor(*world, 1.2);
  sky::Log::ClearRecent();
  Press("Watch1");
  skytest::RunFrames(*world, 1);
  EXPECT_FALSE(Open());
  EXPECT_TRUE(world->notices().Contains("No video could be shown"));

  // A late report, after the player went on to the garage: credited once, then.
  sim.Apply({"all", "fill"});
  // Settings add up: the first word picks a network or all of them, the second what changes. All
  // fill again, and the main one also delays its reward report.
  sim.Apply({"main", "late-reward"});
  skytest::RunFor(*world, 1.2);
  Press("Watch1");
  skytest::RunFrames(*world, 1);
  WatchToTheEnd();
  // The video is over but its report is still on the way. The scene is changed at this point, so
  // the credit has to come through objects that outlive the menu.
  EXPECT_EQ(world->store().GetInt("AdsIncrement2000"), 0);
  ASSERT_TRUE(world->scenes().LoadNow("ModeSelection"));
  skytest::RunFor(*world, 6.0);
  EXPECT_EQ(world->store().GetInt("AdsIncrement2000"), 1);
}

// However the reports are timed against the next press, each finished video
// counts once: a late report arriving while the next video plays, or the next
// video started (through the fallback network) right after a credit.
TEST_F(FreeCoins, EachFinishedVideoCountsOnceWhateverTheTiming) {
  struct Case {
    const char* what;
    const char* reward;
    double nextPressAfter;  // seconds after the first video closed
  };
  const Case cases[] = {{"late reports", "late-reward", 1.2}, {"prompt reports, quick press", "one-reward", 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    world->ads().settings().Apply({"all", c.reward});
    AdManager::instance->initAdNetwork(skyramp::AdNetwork::QUARNADSREWARDEDVIDEO);
    skytest::RunFor(*world, 1.2);
    for (int k = 0; k < 2; ++k) {
      Press("Watch1");
      skytest::RunFrames(*world, 1);
      ASSERT_TRUE(Open()) << "video " << k + 1;
      WatchToTheEnd();
      skytest::RunFor(*world, c.nextPressAfter);
    }
    skytest::RunFor(*world, 7.0);  // the last report comes
    EXPECT_EQ(world->store().GetInt("AdsIncrement2000"), 2);
  }
}

// --- the level: doubled claim and revive ---------------------------------------------

class LevelAdverts : public skytest::LevelTest {
 protected:
  void OpenWithAdverts() {
    prefs().SetInt("TutStates", 16);
    // Takes effect because it is stored before the level opens, like the tutorial state.
    prefs().SetInt("ADD", 0);  // no interstitials over the panels in these cases
    ASSERT_TRUE(world->scenes().LoadNow("Splash"));
    Frames(1);
    // The rewards object is made by hand and then marked to survive scene changes; otherwise
    // opening the level below would destroy it and no finished video could be credited.
    world->CreateObject("Rewards")->AddComponent<RewardManager>();
    world->DontDestroyOnLoad(skytest::FindAny(*world, "Rewards"));
    Open();
    Run(1.5);  // the rewarded video has loaded
  }
  void WatchToTheEnd() {
    for (int i = 0; i < 60 * 20 && world->ads().showing(); ++i) Frames(1);
    Frames(2);
  }
};

TEST_F(LevelAdverts, ClaimTimesTwoDoublesOnlyForAFinishedVideo) {
  struct Case {
    const char* setting;
    int earn;
    const char* notice;
  };
  // A level finished at 20 s is worth 1275 coins, so a doubled claim gives 2550. A null notice
  // marks the case where the doubling goes through; the others must show their message and leave
  // the plain claim to be pressed.
  const Case cases[] = {{"finish", 2550, nullptr},
                        {"skip", 1275, "The video was skipped: no reward"},
                        {"nofill", 1275, "No video could be shown"},
                        {"fail-show", 1275, "No video could be shown"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // A new world for each case, because `earn` is compared as a total and would otherwise carry
    // the coins of the case before.
    world = skytest::MakeWorld();
    OpenWithAdverts();
    world->ads().settings().Apply({"all", c.setting});
    // The setting acts when a video is loaded, and `OpenWithAdverts` has already loaded one. That
    // one has to be replaced by a new request, or it would still play and double the claim.
    if (std::string(c.setting) == "nofill") {
      world->ads().rewardedVideo().LoadAd({}, "v");  // the loaded one goes; nothing new fills
      Run(1.5);
    }
    FinishAt(20.0f);
    sky::Log::ClearRecent();
    Press("Claim*2");
    WatchToTheEnd();
    if (c.notice) {
      EXPECT_TRUE(world->notices().Contains(c.notice));
      EXPECT_TRUE(Shown("Panels/CompletePanel/Card/ClaimButtons/Claim")) << "Claim stays available";
      // Had the failed doubling paid anything, this plain claim would bring the total above 1275.
      Press("Claim");
    }
    Run(1.5);
    EXPECT_EQ(prefs().GetInt("earn"), c.earn);
  }
}

// A video watched to its end is never called skipped: while its report is on
// its way the player is told so, a "Claim" pressed meanwhile waits for it, and
// only a report that never comes (here: later than the game waits) is a miss.
TEST_F(LevelAdverts, ALateReportIsOwedAndAClaimWaitsForIt) {
  struct Case {
    const char* what;
    sky::AdSdk sdk;
    float delay;  // of the report after the video closed
    int earn;
  };
  const Case cases[] = {{"main network, 5 s", sky::AdSdk::Main, 5.0f, 2550},
                        {"video network, 5 s", sky::AdSdk::Video, 5.0f, 2550},
                        {"a report that never comes in time", sky::AdSdk::Main, 30.0f, 1275}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world = skytest::MakeWorld();
    OpenWithAdverts();
    sky::AdSimSettings& sim = world->ads().settings();
    sim.Apply({"all", "late-reward"});
    sim.lateRewardDelay = c.delay;
    if (c.sdk == sky::AdSdk::Video) {  // the main network has nothing: the fallback plays
      AdManager::instance->initAdNetwork(skyramp::AdNetwork::QUARNADSREWARDEDVIDEO);
      sim.Apply({"main", "nofill"});
      world->ads().rewardedVideo().LoadAd({}, "v");
      Run(1.5);
    }
    FinishAt(20.0f);
    Press("Claim*2");
    Frames(1);
    ASSERT_NE(world->ads().showing(), nullptr);
    EXPECT_EQ(world->ads().showing()->sdk, c.sdk);
    WatchToTheEnd();
    EXPECT_FALSE(world->notices().Contains("skipped"));
    EXPECT_TRUE(world->notices().Contains(RewardManager::kOnItsWay));
    Press("Claim");  // as the panel invites
    Run(2.0);
    EXPECT_EQ(prefs().GetInt("earn"), 0) << "the claim waits for the report";
    Run(c.delay < 10.0f ? 4.0 : 9.0);
    EXPECT_EQ(prefs().GetInt("earn"), c.earn);
    EXPECT_FALSE(world->notices().Contains(RewardManager::kOnItsWay));
    if (c.earn == 1275) {
      EXPECT_TRUE(world->notices().Contains("did not arrive"));
      Run(25.0);  // it comes after all: the claim is made
      EXPECT_EQ(prefs().GetInt("earn"), 1275);
    }
    EXPECT_FALSE(world->notices().Contains("skipped"));
  }
}

TEST_F(LevelAdverts, ALateReviveReportPutsTheCarBackWhenItComes) {
  OpenWithAdverts();
  world->ads().settings().Apply({"main", "late-reward"});
  DriveInto("Checkpoint1");
  DriveInto("GameOverZone");
  Run(3.1);
  Press("Revive");
  Frames(1);
  ASSERT_NE(world->ads().showing(), nullptr);
  WatchToTheEnd();
  EXPECT_FALSE(world->notices().Contains("skipped"));
  EXPECT_TRUE(world->notices().Contains(RewardManager::kOnItsWay));
  EXPECT_TRUE(Shown("Panels/FailPanel")) << "still failed until the report";
  Press("Revive");
  Frames(1);
  EXPECT_EQ(world->ads().showing(), nullptr) << "one revive is on its way already";
  Run(5.5);
  EXPECT_FALSE(Shown("Panels/FailPanel"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  EXPECT_FALSE(world->notices().Contains(RewardManager::kOnItsWay));
}

TEST_F(LevelAdverts, ALateRewardAfterTheLevelIsGoneCreditsNothing) {
  OpenWithAdverts();
  world->ads().settings().Apply({"main", "late-reward"});
  world->ads().settings().lateRewardDelay = 30.0f;  // later than the claim waits
  FinishAt(20.0f);
  Press("Claim*2");
  WatchToTheEnd();
  Press("Claim");
  Run(11.5);
  EXPECT_EQ(prefs().GetInt("earn"), 1275);
  Press("Next");  // the level is left before the report arrives
  Run(20.0);
  EXPECT_EQ(prefs().GetInt("earn"), 1275);
}

TEST_F(LevelAdverts, ReviveIsOfferedAfterACheckpointAndAFinishedVideoPutsTheCarBack) {
  OpenWithAdverts();
  DriveInto("GameOverZone");
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/FailPanel"));
  EXPECT_FALSE(Shown("Panels/FailPanel/Card/Revive")) << "no checkpoint passed";

  // Replacing the world ends the first attempt and its whole scene, so the checkpoint is looked up
  // afresh in the new one.
  world = skytest::MakeWorld();
  OpenWithAdverts();
  DriveInto("Checkpoint1");
  const sky::GameObject* cp = skytest::FindAny(*world, "Levels/Level1/Built/Checkpoint1");
  DriveInto("GameOverZone");
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/FailPanel/Card/Revive"));
  // Noted while the fail panel is up, to tell a clock that goes on from one that starts again at
  // 0.
  const float clock = gp().timer;
  Press("Revive");
  Frames(1);
  ASSERT_NE(world->ads().showing(), nullptr);
  // Two separate states: the game has paused its sound, and the advert holds it as well. Both have
  // to be lifted once the video ends, or the revived run would be silent.
  EXPECT_TRUE(world->audio().paused() && world->audio().held());
  WatchToTheEnd();
  EXPECT_FALSE(Shown("Panels/FailPanel"));
  EXPECT_FALSE(Shown("Panels/UpperBar"));
  EXPECT_FALSE(world->audio().paused() || world->audio().held());
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  EXPECT_LT(glm::distance(car()->transform().position(), cp->transform().position()), 0.01f);
  EXPECT_LT(glm::length(car()->GetComponent<sky::Rigidbody>()->velocity()), 0.5f) << "at rest on the road";
  // The clock is read again after half a second of driving time, since it could still equal the
  // noted value right after the revive.
  Run(0.5);
  EXPECT_GT(gp().timer, clock) << "the clock goes on";
  EXPECT_EQ(prefs().GetInt("earn"), 0) << "a revive pays no coins";
}

}  // namespace

// --- a crash around a reward -------------------------------------------------------------

// Runs the game as a child process on a real profile file and kills it with
// SIGKILL at random moments while it watches offer-1 videos; after each kill a
// clean run settles the offer. The offer pays exactly 3000 per three credited
// videos, the credited count never goes back, and nothing pays twice.
TEST(RewardCrash, AKillAtAnyMomentNeverPaysTwiceNorUndoesACommittedCredit) {
  const std::string dir = skytest::TempDir();
  const std::string profile = dir + "/profile.db";
  // Short load delays and 0.3 s videos let a child earn several credits before it is killed.
  const std::string settings = skytest::WriteTempFile(
      "ads.json", R"({"main": {"fillDelay": 0.05}, "video": {"fillDelay": 0.05}, "videoLength": 0.3})");
  std::string watch = "until scene Main 8\nset-key TutStates int 16\nload Main\nwait 0.2\npress FreeCoins\n";
  // Sixty turns of at least 0.1 s real waiting take 6 s or more, while the latest possible kill is
  // at 900 + 100 * 39 = 4800 ms, so the script does not run out of videos first.
  for (int i = 0; i < 60; ++i) watch += "wait-real 0.1\npress Watch1\nuntil inactive AdvertScreen 5\n";
  const std::string watchScript = skytest::WriteTempFile("watch.skr", watch);
  // This run watches nothing. It just opens the offers for a moment, so a change in the coins can
  // come only from a count that had already reached its target.
  const std::string settleScript = skytest::WriteTempFile(
      "settle.skr", "until scene Main 8\nload Main\nwait 0.2\npress FreeCoins\nwait 0.5\n");

  // Starts the game with `script` and waits for it to end. A negative `killAfterMs` lets it run to
  // its own end. Returns the raw status from `waitpid`, to be taken apart with the WIF macros.
  auto run = [&](const std::string& script, int killAfterMs) {
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(SKYRAMP_BINARY, SKYRAMP_BINARY, "--headless", "--seed", "1", "--profile", profile.c_str(),
            "--ad-settings", settings.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
      // Reached only if `execl` failed. `_exit` leaves without running the test program's exit
      // handlers in the child, and the 127 makes the settle check fail.
      _exit(127);
    }
    if (killAfterMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
      // SIGKILL cannot be caught, so the game gets no chance to save anything on the way out. A
      // child that has already ended keeps its process number until `waitpid`, so the signal
      // cannot hit another process.
      kill(child, SIGKILL);
    }
    int status = 0;
    // Waiting here also makes sure the child is gone before the profile is opened by the test or
    // by the next child.
    waitpid(child, &status, 0);
    return status;
  };
  auto read = [&](int& earn, int& count) {
    auto store = sky::ProfileStore::Open(profile);
    earn = store->GetInt("earn");
    count = store->GetInt("AdsIncrement2000");
  };

  // A fixed seed repeats the same series of delays; how far the child has got by then still varies
  // with the machine.
  std::mt19937 rng(7);
  int credited = 0;  // 3 per payout plus the count, after the last settle
  // Kill moments spread over start-up and the videos; on a loaded machine (or
  // under the sanitizers) a child gets less far, so go on until two payouts'
  // worth was credited, at least ten rounds.
  for (int round = 0; round < 40 && (round < 10 || credited < 6); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The upper end grows with the round: 150 to 900 ms in round 0, 150 to 1900 ms in round 10.
    // Early rounds tend to hit the start-up, later ones reach the videos and payouts. The status
    // is ignored, as a kill is expected.
    run(watchScript, std::uniform_int_distribution<int>(150, 900 + 100 * round)(rng));
    int earn = 0, count = 0;
    // Read between the kill and the settle run, so this is what the killed child had managed to
    // commit.
    read(earn, count);
    const int status = run(settleScript, -1);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the settle run failed";
    int settledEarn = 0, settledCount = 0;
    read(settledEarn, settledCount);
    EXPECT_EQ(settledEarn % 3000, 0) << "a payout is 3000, whole";
    EXPECT_LT(settledCount, 3) << "a reached target pays at the next start";
    // For example 3000 coins and a count of 2 make 3 + 2 = 5 credits. The sum does not change when
    // a payout turns three counts into coins, so it can be compared across rounds.
    const int now = settledEarn / 1000 + settledCount;  // 3000 coins stand for 3 credits
    EXPECT_GE(now, credited) << "a committed credit was lost";
    // A child killed at a count of 3 before paying leaves 0 + 3; settled, it is 3 + 0. Paying
    // twice would give 6, and losing the payout 0.
    EXPECT_EQ(settledEarn / 1000 + settledCount, earn / 1000 + count) << "settling pays what was counted, once";
    credited = now;
  }
  // Without this the rounds could all pass with nothing ever credited.
  EXPECT_GE(credited, 6) << "the children got far enough to pay";
}
