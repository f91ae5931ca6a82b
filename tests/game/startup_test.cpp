// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the splash and transit scenes and the loading overlays, driven
// through real scenes in a headless world.
#include <gtest/gtest.h>

#include "game/monetisation/AdManager.h"
#include "game/monetisation/adverts.h"
#include "game/startup/LoadingScript.h"
#include "game/startup/Loading_Garage.h"
#include "game/startup/SplashScript.h"
#include "game/startup/progress_bar.h"
#include "platform/audio.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/test_support.h"

namespace {

using skyramp::AdManager;
using skyramp::LoadingScript;
using skyramp::SplashScript;

// Dereferences both results unchecked, so the path must name a findable object that carries a
// Text. Inactive objects do not count, as Find passes over them.
sky::Text& TextOf(sky::World& w, const std::string& path) {
  return *w.Find(path)->GetComponent<sky::Text>();
}

// Frame(1/60) and RunFor(5.9) add up to about 5.92 seconds, just short of six, and 0.2 more makes
// about 6.12. The scene name is read on both sides of that limit, so a hand-over that comes early
// fails as well as one that comes late.
TEST(Splash, FreshProfileWritesTheMusicDefaultAndHandsOverToMainAfterSixRealSeconds) {
  auto world = skytest::MakeWorld();
  world->store().SetInt("ADD", 1);
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  world->time().timeScale = 0.0f;  // the hand-over counts real time
  world->Frame(1 / 60.0f);
  // Nothing was stored under "Music", so the 0.5 can only come from the splash's first frame. The
  // audio source below must already play at the same value.
  EXPECT_FLOAT_EQ(world->store().GetFloat("Music"), 0.5f);
  EXPECT_EQ(world->render().sleepTimeout(), sky::RenderSettings::kNeverSleep);
  // Taken while the splash still exists. The Ref turns false once its object is destroyed, so
  // testing it again in Main shows whether the music player outlived the scene change.
  sky::Ref<sky::GameObject> music = SplashScript::instance->music;
  ASSERT_TRUE(music);
  EXPECT_FLOAT_EQ(music->GetComponent<sky::AudioSource>()->volume, 0.5f);

  skytest::RunFor(*world, 5.9);
  EXPECT_EQ(world->scenes().activeName(), "Splash");
  EXPECT_EQ(TextOf(*world, "Canvas/ProgressText").text, "0%");  // the bar stands still at scale 0
  skytest::RunFor(*world, 0.2);
  EXPECT_EQ(world->scenes().activeName(), "Main");
  // The music player and the ad manager survive; the splash itself is gone.
  EXPECT_TRUE(music);
  EXPECT_EQ(SplashScript::instanceMusic.get(), music.get());
  EXPECT_TRUE(AdManager::instance);
}

// Three seconds at full speed give 30%. Two more at half speed count as one second of game time
// and give 40%. The five real seconds in total stay under the six-second hand-over, so the label
// still exists when it is read.
TEST(Splash, ProgressGainsTenPercentPerSecondOfGameTime) {
  auto world = skytest::MakeWorld();
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  skytest::RunFor(*world, 3.0);
  EXPECT_EQ(TextOf(*world, "Canvas/ProgressText").text, "30%");
  world->time().timeScale = 0.5f;
  skytest::RunFor(*world, 2.0);
  EXPECT_EQ(TextOf(*world, "Canvas/ProgressText").text, "40%");
}

// 0.2 differs from the 0.5 default, so a splash that wrote its default over a stored value would
// show up both in the store and in the audio source.
TEST(Splash, AStoredMusicVolumeIsKept) {
  auto world = skytest::MakeWorld();
  world->store().SetFloat("Music", 0.2f);
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  world->Frame(1 / 60.0f);
  EXPECT_FLOAT_EQ(world->store().GetFloat("Music"), 0.2f);
  EXPECT_FLOAT_EQ(SplashScript::instance->music->GetComponent<sky::AudioSource>()->volume, 0.2f);
}

TEST(Splash, BannersFollowTheAdvertsFlag) {
  // Each flag value gets its own world, so no banner state carries over from the first round to
  // the second.
  for (int add : {0, 1}) {
    auto world = skytest::MakeWorld();
    world->store().SetInt("ADD", add);
    ASSERT_TRUE(world->scenes().LoadNow("Splash"));
    AdManager* ads = world->FindObjectOfType<AdManager>();
    // Gives the flag-off case something to lose. With ADD=1 the splash must take this banner down
    // and show the other two; with ADD=0 it must leave it up and show nothing.
    ads->ShowBanner02();  // as if another screen had shown it
    world->Frame(1 / 60.0f);
    EXPECT_EQ(ads->isShowingRectangle, add == 1) << "ADD=" << add;
    EXPECT_EQ(ads->isShowingBanner, add == 1) << "ADD=" << add;
    EXPECT_EQ(ads->isShowingBanner02, add == 0) << "ADD=" << add;
  }
}

// Callers name the sequence they ask for; the scene lists them by position.
TEST(Splash, TheSceneHasEverySequenceTheCallersNameAndOnlyTheRewardedOnePaysVideos) {
  auto world = skytest::MakeWorld();
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  const AdManager* ads = world->FindObjectOfType<AdManager>();
  ASSERT_NE(ads, nullptr);
  const int rewarded = static_cast<int>(skyramp::AdSequenceId::RewardedVideo);
  // The rewarded id is the last one, so the list must hold exactly that many entries plus one. It
  // is an ASSERT because the loop below indexes the list by id and would read past the end of a
  // shorter one.
  ASSERT_EQ(ads->adSequences.size(), size_t(rewarded) + 1);
  auto paysAVideo = [](skyramp::AdNetwork n) {
    return n == skyramp::AdNetwork::ADMOBREWARDEDVIDEO ||
           n == skyramp::AdNetwork::QUARNADSREWARDEDVIDEO ||
           n == skyramp::AdNetwork::FACEBOOKREWARDEDVIDEO;
  };
  for (int id = 0; id <= rewarded; ++id) {
    const skyramp::AdSequence& s = ads->adSequences[size_t(id)];
    for (skyramp::AdNetwork n : s.adSequence) {
      // Checks both directions at once: a paying network in an ordinary sequence fails, and so
      // does a network that pays no video in the rewarded one.
      EXPECT_EQ(paysAVideo(n), id == rewarded) << "sequence " << id;
    }
    if (id == rewarded) {
      EXPECT_FALSE(s.skipFirst) << "a video the player asks for is served at once";
    }
  }
}

// 0.375 and 0.125 are exact in binary, so 37.5 and 12.5 are true ties. They go to the even
// neighbours 38 and 12, where rounding halves up would turn the second into 13%.
TEST(Splash, PercentLabelsRoundHalvesToEven) {
  const std::pair<float, const char*> cases[] = {
      {0.375f, "38%"}, {0.125f, "12%"}, {0.0f, "0%"}, {1.0f, "100%"}, {0.994f, "99%"}, {0.995f, "100%"}};
  for (const auto& [fill, label] : cases) EXPECT_EQ(skyramp::ProgressLabel(fill), label) << fill;
}

// The two runs add up to 1.1 and then 1.3 seconds, either side of the 1.2 second hand-over. The
// time scale is zero, so only a delay counted in real time can reach Main.
TEST(Transit, SplashVariantAndTransitSceneReachMainAfterOnePointTwoSeconds) {
  const char* scenes[] = {
      R"({"objects": [{"id": "m", "name": "Music", "components": [{"type": "AudioSource"}]},
                      {"name": "S", "components": [{"type": "Splaash", "music": "#m"}]}]})",
      R"({"objects": [{"name": "T", "components": [{"type": "TransitScript"}]}]})"};
  for (const char* json : scenes) {
    auto world = skytest::MakeWorld();
    ASSERT_TRUE(skytest::LoadScene(*world, json, "Variant"));
    world->time().timeScale = 0.0f;
    skytest::RunFor(*world, 1.1);
    EXPECT_EQ(world->scenes().activeName(), "Variant");
    skytest::RunFor(*world, 0.2);
    EXPECT_EQ(world->scenes().activeName(), "Main") << json;
  }
}

// With "created" set, the music object is destroyed within the first frame, yet the 0.5 default is
// still written to the store. The Ref is taken before that frame, since afterwards there is no
// object left to find.
TEST(Transit, SplashVariantWithCreatedSetDropsItsMusic) {
  auto world = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
      {"id": "m", "name": "Music", "components": [{"type": "AudioSource"}]},
      {"name": "S", "components": [{"type": "Splaash", "music": "#m", "created": true}]}]})"));
  sky::Ref<sky::GameObject> music(world->Find("Music"));
  world->Frame(1 / 60.0f);
  EXPECT_FALSE(music);
  EXPECT_FLOAT_EQ(world->store().GetFloat("Music"), 0.5f);
}

// A level overlay with the four panels, and the ad manager.
constexpr const char* kOverlayScene = R"({"objects": [
  {"name": "Ads", "components": [{"type": "AdManager"}]},
  {"id": "overlay", "name": "Overlay", "active": false,
   "components": [{"type": "LoadingScript",
     "LoadingPanels": ["#p0", "#p1", "#p2", "#p3"],
     "slider": ["#b0", "#b1", "#b2", "#b3"],
     "ProgressText": ["#t0", "#t1", "#t2", "#t3"]}],
   "children": [
     {"id": "p0", "name": "Leave", "children": [{"id": "b0", "name": "Bar", "components": [{"type": "Image", "fillAmount": 0}]},
                                                {"id": "t0", "name": "Text", "components": [{"type": "Text"}]}]},
     {"id": "p1", "name": "Finish", "children": [{"id": "b1", "name": "Bar", "components": [{"type": "Image", "fillAmount": 0}]},
                                                 {"id": "t1", "name": "Text", "components": [{"type": "Text"}]}]},
     {"id": "p2", "name": "Pause", "children": [{"id": "b2", "name": "Bar", "components": [{"type": "Image", "fillAmount": 0}]},
                                                {"id": "t2", "name": "Text", "components": [{"type": "Text"}]}]},
     {"id": "p3", "name": "GameOver", "children": [{"id": "b3", "name": "Bar", "components": [{"type": "Image", "fillAmount": 0}]},
                                                   {"id": "t3", "name": "Text", "components": [{"type": "Text"}]}]}]},
  {"id": "garage", "name": "GarageOverlay", "active": false,
   "components": [{"type": "Loading_Garage", "slider": "#gb", "ProgressText": "#gt"}],
   "children": [{"id": "gb", "name": "Bar", "components": [{"type": "Image"}]},
                {"id": "gt", "name": "Text", "components": [{"type": "Text"}]}]}]})";

// Each test gets a new world whose overlay starts inactive. A test sets the loading index or the
// adverts flag first and then activates the overlay, because both are acted on at the moment it is
// shown or hidden.
class Overlay : public testing::Test {
 protected:
  void SetUp() override {
    world = skytest::MakeWorld();
    world->store().SetInt("ADD", 1);
    ASSERT_TRUE(skytest::LoadScene(*world, kOverlayScene));
    // The overlay is inactive in the scene, so it takes FindAny to reach it; Find would return
    // null.
    overlay = skytest::FindAny(*world, "Overlay");
    ads = world->FindObjectOfType<AdManager>();
  }
  // Reads the panel's own flag and not that of the overlay above it, so a panel reported as hidden
  // after the overlay closes was itself switched off.
  bool PanelShown(const char* name) {
    return overlay->transform().Find(name)->gameObject().activeSelf();
  }
  std::string PanelText(const char* name) {
    return overlay->transform().Find(std::string(name) + "/Text")->gameObject().GetComponent<sky::Text>()->text;
  }
  std::unique_ptr<sky::World> world;
  sky::GameObject* overlay = nullptr;
  AdManager* ads = nullptr;
};

TEST_F(Overlay, ShowsOnlyThePanelOfTheLoadingIndexAndFillsItsBar) {
  // The index is static and outlives the world, so it is set before the overlay is shown. The
  // panel checks follow with no frame in between: the choice has to be made on activation.
  LoadingScript::Loading_Index = 2;
  overlay->SetActive(true);
  EXPECT_FALSE(PanelShown("Leave"));
  EXPECT_FALSE(PanelShown("Finish"));
  EXPECT_TRUE(PanelShown("Pause"));
  EXPECT_FALSE(PanelShown("GameOver"));
  skytest::RunFor(*world, 3.0);
  EXPECT_EQ(PanelText("Pause"), "30%");
  // Two more seconds at time scale zero must leave the bar at 30%, so the overlay's progress runs
  // on game time.
  world->time().timeScale = 0.0f;
  skytest::RunFor(*world, 2.0);
  EXPECT_EQ(PanelText("Pause"), "30%");
  // Closing clears the text and switches the panel off, so the next opening, perhaps with another
  // index, does not start with this one still showing.
  overlay->SetActive(false);
  EXPECT_EQ(PanelText("Pause"), "");
  EXPECT_FALSE(PanelShown("Pause"));
}

TEST_F(Overlay, HidingItWithIndexZeroHidesTheBannersOtherIndicesLeaveThem) {
  for (int index : {0, 1, 2, 3}) {
    LoadingScript::Loading_Index = index;
    overlay->SetActive(true);
    EXPECT_TRUE(ads->isShowingBanner);
    EXPECT_TRUE(ads->isShowingRectangle);
    overlay->SetActive(false);
    EXPECT_EQ(ads->isShowingBanner, index != 0) << index;
    EXPECT_EQ(ads->isShowingRectangle, index != 0) << index;
    // Indices 1 to 3 leave both banners up. Without taking them down here, the checks after the
    // next SetActive(true) would pass even if opening showed nothing.
    ads->HideBanner();
    ads->HideAdmobBannerRectangle();
  }
}

TEST_F(Overlay, WithAdvertsOffNoBannerChanges) {
  world->store().SetInt("ADD", 0);
  // Sets the flag directly and not through the show call. It must still be true at the end, so
  // neither opening nor closing may touch this banner while adverts are off.
  ads->isShowingBanner02 = true;
  overlay->SetActive(true);
  overlay->SetActive(false);
  EXPECT_FALSE(ads->isShowingBanner);
  EXPECT_FALSE(ads->isShowingRectangle);
  EXPECT_TRUE(ads->isShowingBanner02);
}

TEST_F(Overlay, AnIndexWithoutAPanelIsReportedNotFollowed) {
  LoadingScript::Loading_Index = 7;
  overlay->SetActive(true);
  // The scene has panels 0 to 3 only. Running on for half a second also covers the per-frame
  // filling of the bar, where index 7 would be used again after the opening.
  skytest::RunFor(*world, 0.5);
  for (const char* p : {"Leave", "Finish", "Pause", "GameOver"}) EXPECT_FALSE(PanelShown(p));
  EXPECT_TRUE(sky::Log::Contains("loading index 7 has no panel"));
}

TEST_F(Overlay, GarageBarOpensAtTwentyTwoPercent) {
  sky::GameObject* garage = world->Find("GarageOverlay");
  EXPECT_EQ(garage, nullptr);  // inactive: not found
  garage = skytest::FindAny(*world, "GarageOverlay");
  garage->SetActive(true);
  world->Frame(1 / 60.0f);
  // At ten percent a second, one frame adds under 0.2 to the opening 22%, so the label still
  // rounds to 22. A further second brings it to 32%.
  EXPECT_EQ(garage->transform().Find("Text")->gameObject().GetComponent<sky::Text>()->text, "22%");
  skytest::RunFor(*world, 1.0);
  EXPECT_EQ(garage->transform().Find("Text")->gameObject().GetComponent<sky::Text>()->text, "32%");
  garage->SetActive(false);
  auto* bar = garage->transform().Find("Bar")->gameObject().GetComponent<sky::Image>();
  // Closing puts the fill back to 0.22 from about 0.32, so each showing starts from the same
  // point.
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.22f);
}

}  // namespace
