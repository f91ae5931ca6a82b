// SPDX-License-Identifier: GPL-3.0-or-later
// What the player hears, read from the mixed buffer of real scenes: the coin
// counter after a claim stays clear of full scale, the effects setting covers
// the engine loop, and the vehicle selection screen has its music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/session/GamePlay.h"
#include "game/tracks/DriverHook.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

struct Loudness {
  float peak = 0.0f;
  double rms = 0.0;
  size_t atFullScale = 0;  // samples at 0.99 or more
};

Loudness Measure(const std::vector<float>& s) {
  Loudness l;
  double sum = 0.0;
  for (float v : s) {
    const float a = std::fabs(v);
    l.peak = std::max(l.peak, a);
    sum += double(v) * v;
    if (a >= 0.99f) ++l.atFullScale;
  }
  l.rms = s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
  return l;
}

class Sound : public skytest::LevelTest {};

TEST_F(Sound, TheCoinCounterAfterAClaimNeverClips) {
  Open();
  FinishAt(20.0f);  // three stars: 1275 coins counted in steps of 10, about two seconds
  Press("Claim");
  Run(1.05);
  ASSERT_TRUE(gp().isCoinsRound);
  std::vector<float> counted;
  for (int i = 0; i < 600 && gp().isCoinsRound; ++i) {
    const std::vector<float> s = Record(1);
    counted.insert(counted.end(), s.begin(), s.end());
    ASSERT_LE(world->audio().playingCount(), 4u) << "voices pile up";
  }
  ASSERT_FALSE(gp().isCoinsRound);
  const Loudness l = Measure(counted);
  EXPECT_EQ(l.atFullScale, 0u);
  EXPECT_LE(l.peak, sky::AudioMixer::ceiling);
  // Restarted every frame and stacked, the count made a wall of sound at RMS 0.9; one
  // chime at a time, over the star sounds, measures about 0.33.
  EXPECT_LT(l.rms, 0.4);
  EXPECT_GT(l.rms, 0.02) << "the count is heard";
}

TEST_F(Sound, TheEffectsSettingCoversTheEngineLoop) {
  const struct {
    float sound;
    bool heard;
  } cases[] = {{0.0f, false}, {1.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    world = skytest::MakeWorld();
    prefs().SetFloat("Sound", c.sound);
    prefs().SetFloat("Music", 0.0f);  // the level's music is not an effect
    Open();
    sky::DriverHook hook = skyramp::MakeDriverHook(*world);
    ASSERT_EQ(hook.throttle(1.0f), "");
    Run(2.0);
    const Loudness l = Measure(Record(30));
    if (c.heard)
      EXPECT_GT(l.rms, 0.02);
    else
      EXPECT_EQ(l.peak, 0.0f) << "effects off: nothing of the engine is heard";
  }
}

TEST(SoundScreens, TheVehicleSelectionScreenPlaysMusicOnce) {
  for (bool splashMusic : {false, true}) {
    SCOPED_TRACE(splashMusic);
    sky::Log::ClearRecent();
    auto w = skytest::MakeWorld();
    w->store().SetFloat("Music", 0.5f);
    if (splashMusic) {
      ASSERT_TRUE(w->scenes().LoadNow("Splash"));  // its music player lives on
      w->Frame(1 / 60.0f);
    }
    ASSERT_TRUE(w->scenes().LoadNow("VehicalSelection"));
    skytest::RunFor(*w, 0.2);
    auto* own = skytest::FindAny(*w, "VehicalSelection")->GetComponent<sky::AudioSource>();
    ASSERT_NE(own->clip, nullptr);
    EXPECT_TRUE(own->music);
    EXPECT_EQ(own->isPlaying(), !splashMusic) << "the same loop is not played twice over";
    size_t loops = 0;
    for (sky::GameObject* o : w->objects())
      if (auto* s = o->GetComponent<sky::AudioSource>(); s && s->isPlaying() && s->clip == own->clip) ++loops;
    EXPECT_EQ(loops, 1u);
    for (const std::string& line : sky::Log::Recent()) EXPECT_EQ(line.find("has no clip"), std::string::npos) << line;
  }
}

}  // namespace
