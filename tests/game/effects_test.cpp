// SPDX-License-Identifier: GPL-3.0-or-later
// The effects that answer the driver, on the real level scene: nitro flames
// and streaks come and go with the button, a coin sparkles and sounds, a
// landing raises dust and nods the camera (no dust at Low), sliding tyres
// mark the road, the finish throws confetti; what the player hears follows
// the effects and music settings, never clips, and the levels have music of
// their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/session/Booster.h"
#include "game/session/CarEffects.h"
#include "game/startup/SplashScript.h"
#include "game/tracks/DriverHook.h"
#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/physics.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/vehicle.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

using skyramp::CarEffects;

// Shared helpers for the effects tests. The accessors look up the car and its effects on each
// call, so they still point at the current level after a test replaces `world` in the middle of a
// loop.
class Effects : public skytest::LevelTest {
 protected:
  // Both settings are stored before the level opens, so the scene starts with them. Music is off
  // by default, which leaves recordings to the effects alone.
  void OpenLevel(float sound = 1.0f, float music = 0.0f) {
    prefs().SetFloat("Sound", sound);
    prefs().SetFloat("Music", music);
    Open();
    ASSERT_NE(fx(), nullptr) << "the level scene has its effects";
  }
  CarEffects* fx() const { return CarEffects::instance.get(); }
  sky::Rigidbody* body() const { return car()->GetComponent<sky::Rigidbody>(); }
  sky::VehicleController* vc() const { return car()->GetComponent<sky::VehicleController>(); }
  // Drops the car from `height` metres over the spawn and runs until it lands (or 4 s).
  void DropFrom(float height) {
    const sky::GameObject* spawn = world->Find("SpawnPoint");
    ASSERT_NE(spawn, nullptr);
    body()->Teleport(spawn->transform().position() + glm::vec3(0, height, 0),
                     spawn->transform().rotation());
    // The fall starts from rest, so how hard the car lands depends on the height and not on how it
    // was moving before.
    body()->SetVelocity(glm::vec3(0.0f));
    const int before = fx()->landings();
    // Stops on the very frame the count changes, so callers can look at short-lived dust, sparks
    // and camera kick straight afterwards.
    for (int i = 0; i < 240 && fx()->landings() == before; ++i) Frames(1);
    ASSERT_EQ(fx()->landings(), before + 1) << "the landing was not seen";
  }
  // Largest absolute sample, so a swing below zero counts as much as one above. An empty recording
  // gives 0.
  static float Peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
  }
};

TEST_F(Effects, NitroFlamesAndStreaksComeWithTheButtonAndGoWithIt) {
  OpenLevel();
  DriveInto("NosCanister");
  sky::DriverHook hook = skyramp::MakeDriverHook(*world);
  ASSERT_EQ(hook.throttle(1.0f), "");
  Run(0.5);
  // The canister is collected and the throttle is open, yet nothing burns: only the button may
  // light the flames.
  EXPECT_EQ(fx()->flames()->count(), 0u);
  skyramp::Booster* nitro = skyramp::Booster::instance.get();
  ASSERT_NE(nitro, nullptr);
  nitro->OnPointerDown();
  Run(0.3);
  EXPECT_TRUE(fx()->boosting());
  EXPECT_GT(fx()->flames()->count(), 10u);
  // `target` is what the streaks head for and `strength` is what they have reached, so the
  // strength needs the 0.3 s run to build up. On release the target is checked first, and the
  // strength only after a further two seconds of fading.
  EXPECT_GT(fx()->speedLines()->target, 0.0f);
  EXPECT_GT(fx()->speedLines()->strength(), 0.2f);
  // The flames sit behind the car, at its exhausts.
  const glm::vec3 back = -car()->transform().forward();
  // A point 1.5 m behind the car's origin. The 3 m tolerance leaves room for the particle and the
  // moving car to drift apart.
  const glm::vec3 tail = car()->transform().position() + back * 1.5f;
  const sky::Particle& newest = fx()->flames()->particles().back();
  EXPECT_LT(glm::length(newest.position - tail), 3.0f);

  nitro->OnPointerUp();
  Run(0.5);
  EXPECT_FALSE(fx()->boosting());
  EXPECT_EQ(fx()->flames()->count(), 0u) << "the last flames have burnt out";
  EXPECT_EQ(fx()->speedLines()->target, 0.0f);
  Run(2.0);
  EXPECT_EQ(fx()->speedLines()->strength(), 0.0f);
}

TEST_F(Effects, ACoinSparklesAndSoundsAtTheEffectsVolume) {
  for (float sound : {1.0f, 0.0f}) {
    SCOPED_TRACE(sound);
    // A new world for each volume brings back the coin and drops the sounds of the previous round.
    world = skytest::MakeWorld();
    OpenLevel(sound);
    vc()->KillEngine();  // only the coin is heard
    Run(0.5);
    ASSERT_EQ(Peak(Record(5)), 0.0f) << "silence before the coin";
    // Counted beforehand because other voices may already be playing; the coin must add exactly
    // one. This holds at volume 0 too, where the chime still starts but is mixed in silently.
    const size_t voices = world->audio().playingCount();
    DriveInto("Coin");
    EXPECT_GT(fx()->sparkles()->count(), 5u);
    EXPECT_EQ(world->audio().playingCount(), voices + 1) << "the coin's chime";
    const float peak = Peak(Record(10));
    if (sound > 0.0f)
      EXPECT_GT(peak, 0.1f);
    else
      EXPECT_EQ(peak, 0.0f) << "effects off: the coin is silent";
    Run(1.0);
    EXPECT_EQ(fx()->sparkles()->count(), 0u);
  }
}

TEST_F(Effects, ACheckpointChimes) {
  OpenLevel();
  const size_t voices = world->audio().playingCount();
  DriveInto("Checkpoint1");
  EXPECT_EQ(world->audio().playingCount(), voices + 1);
  EXPECT_GT(fx()->sparkles()->count(), 5u);
}

TEST_F(Effects, ABigLandingRaisesDustAndNodsTheCameraExceptDustAtLow) {
  struct Case {
    int quality;
    bool dust;
  };
  for (const Case c : {Case{3, true}, Case{1, false}}) {
    SCOPED_TRACE(c.quality);
    world = skytest::MakeWorld();
    OpenLevel();
    // Set before the drop, so the quality is in force when the landing decides which particles to
    // throw.
    world->render().SetQualityLevel(c.quality);
    Run(1.0);  // settled on the road
    DropFrom(14.0f);
    EXPECT_EQ(fx()->dust()->count() > 0, c.dust);
    EXPECT_EQ(fx()->sparks()->count() > 0, c.dust) << "a landing this hard also strikes sparks";
    float kick = 0.0f;
    // The kick changes from frame to frame and may have either sign, so its largest size over 20
    // frames (a third of a second) is what counts.
    for (int i = 0; i < 20; ++i) {
      Frames(1);
      kick = std::max(kick, std::fabs(fx()->cameraKick()));
    }
    EXPECT_GT(kick, 0.3f) << "the camera nods at every quality";
    Run(1.0);
    EXPECT_EQ(fx()->cameraKick(), 0.0f) << "and settles";
  }
}

TEST_F(Effects, ASmallDropIsNoLanding) {
  OpenLevel();
  Run(1.0);
  const int before = fx()->landings();
  const sky::GameObject* spawn = world->Find("SpawnPoint");
  // A 0.3 m drop stays under what counts as a landing, while the 14 m drop above must go over it.
  body()->Teleport(spawn->transform().position() + glm::vec3(0, 0.3f, 0),
                   spawn->transform().rotation());
  Run(1.0);
  EXPECT_EQ(fx()->landings(), before);
  EXPECT_EQ(fx()->dust()->count(), 0u);
}

TEST_F(Effects, ASlideOrAHardTurnMarksTheRoadAndACarAtRestDoesNot) {
  struct Case {
    const char* what;
    // Sideways acceleration in a turn is speed times yaw rate: 20 * 0.3 = 6 m/s² for the gentle
    // curve, which must leave no marks, and 20 * 0.9 = 18 m/s² for the hard turn, which must. The
    // slide has no yaw and moves purely sideways.
    float sideways, forward, yaw;  // m/s, m/s, rad/s
    bool marks;
  };
  // The last case leaves marks for the car at rest to keep to.
  for (const Case& c :
       {Case{"gentle curve", 0.0f, 20.0f, 0.3f, false}, Case{"hard turn", 0.0f, 20.0f, 0.9f, true},
        Case{"slide", 10.0f, 0.0f, 0.0f, true}}) {
    SCOPED_TRACE(c.what);
    world = skytest::MakeWorld();
    OpenLevel();
    Run(1.0);
    ASSERT_EQ(vc()->wheelsOnGround(), 4);
    EXPECT_TRUE(fx()->skids()->pieces().empty());
    // The speeds are set again every frame, or the tyres would soon scrub them off. The directions
    // are read afresh as well, so the motion stays relative to the car while it turns.
    for (int i = 0; i < 12; ++i) {
      const sky::Transform& t = car()->transform();
      body()->SetVelocity(t.right() * c.sideways + t.forward() * c.forward);
      body()->SetAngularVelocity(t.up() * c.yaw);
      Frames(1);
    }
    // One or two stray pieces do not count as marking the road.
    EXPECT_EQ(fx()->skids()->pieces().size() > 2, c.marks);
  }
  const size_t laid = fx()->skids()->pieces().size();
  body()->SetVelocity(glm::vec3(0.0f));
  Run(1.0);
  EXPECT_EQ(fx()->skids()->pieces().size(), laid) << "a car at rest lays no marks";
}

TEST_F(Effects, TheFinishThrowsConfetti) {
  OpenLevel();
  FinishAt(20.0f);
  EXPECT_GT(fx()->confetti()->count(), 50u);
}

TEST_F(Effects, EverythingAtOnceAtFullVolumeNeverClips) {
  OpenLevel(1.0f, 1.0f);
  DriveInto("NosCanister");
  sky::DriverHook hook = skyramp::MakeDriverHook(*world);
  ASSERT_EQ(hook.throttle(1.0f), "");
  skyramp::Booster::instance->OnPointerDown();
  Run(1.0);
  body()->SetVelocity(car()->transform().forward() * 50.0f);  // wind at its loudest
  std::vector<float> all = Record(2);
  DriveInto("Coin");
  DriveInto("Checkpoint1");
  // A braced list is evaluated left to right, so the short recording is taken before the long one
  // and the samples stay in time order.
  for (const std::vector<float>& s : {Record(1), Record(30)})
    all.insert(all.end(), s.begin(), s.end());
  DropFrom(16.0f);
  const std::vector<float> after = Record(30);
  all.insert(all.end(), after.begin(), after.end());
  // Without this lower bound a silent mix would pass the ceiling check below.
  EXPECT_GT(Peak(all), 0.2f);
  EXPECT_LE(Peak(all), sky::AudioMixer::ceiling);
}

TEST(LevelMusicTest, LevelsPlayTheirOwnMusicAndTheMenusGetTheirsBack) {
  auto w = skytest::MakeWorld();
  w->store().SetFloat("Music", 0.8f);
  // Splash comes first because it creates the menu music player. `menu` is used again after two
  // more scene loads, so that object has to outlive its scene.
  ASSERT_TRUE(w->scenes().LoadNow("Splash"));
  w->Frame(1 / 60.0f);
  sky::GameObject* player = skyramp::SplashScript::instanceMusic.get();
  ASSERT_NE(player, nullptr);
  auto* menu = player->GetComponent<sky::AudioSource>();
  ASSERT_TRUE(menu->isPlaying());
  ASSERT_TRUE(w->scenes().LoadNow("LevelsScene"));
  skytest::RunFrames(*w, 2);
  auto* level = skytest::FindAny(*w, "BG")->GetComponent<sky::AudioSource>();
  EXPECT_TRUE(level->isPlaying());
  EXPECT_NE(level->clip, menu->clip) << "the levels have music of their own";
  EXPECT_FLOAT_EQ(level->volume, 0.8f) << "at the music setting";
  EXPECT_TRUE(level->music);
  // The menu music is muted rather than stopped, so returning to Main only has to unmute it.
  EXPECT_TRUE(menu->mute) << "the menu music is held while a level plays";
  ASSERT_TRUE(w->scenes().LoadNow("Main"));
  skytest::RunFrames(*w, 2);
  EXPECT_FALSE(menu->mute);
  EXPECT_TRUE(menu->isPlaying());
}

}  // namespace
