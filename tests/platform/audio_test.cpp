// SPDX-License-Identifier: GPL-3.0-or-later
// Audio sources and the mixer, heard through the buffer sink: levels,
// looping, pause, mute, one-shots (which do not stack), the master bus's
// headroom and limiter, resampling and joining with the object.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/engine_classes.h"
#include "platform/log.h"
#include "platform/profile_store.h"  // World's default options hold one
#include "platform/world.h"

namespace {

// Drives a world's mixer by hand and compares the samples that reach its buffer sink with values
// worked out in advance. Most tests share a fixture with one world and one source: they set the
// source up, start it, then pull frames with Hear, which moves playback on by exactly that many
// frames. Playback state carries over from one Hear to the next, so the order of calls within a
// test is part of what it checks. The last test needs no world and writes to a sink directly.
constexpr int kRate = 44100;

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() {
    sky::RegisterEngineClasses();
    // Recent log lines are shared by the whole process. Clearing them here lets
    // SourceWithoutClipSaysSoOnce count only the lines of its own run.
    sky::Log::ClearRecent();
    source = world.CreateObject("speaker")->AddComponent<sky::AudioSource>();
    // The checks below hear voices sample for sample; the master bus test puts the headroom back.
    world.audio().headroom = 1.0f;
  }

  // Samples are mono: Hear expects each one on both sides. The counter gives every clip an asset
  // name of its own ("gen/clip1", "gen/clip2"), and the assets take over the clip, so the returned
  // pointer is only borrowed.
  sky::AudioClip* Clip(std::vector<float> samples, int rate = kRate) {
    auto clip = std::make_unique<sky::AudioClip>();
    clip->samples = std::move(samples);
    clip->sampleRate = rate;
    return world.assets().Add("gen/clip" + std::to_string(++clips), std::move(clip));
  }

  // Mixes `frames` output frames and returns the left channel (the right must match it).
  std::vector<float> Hear(size_t frames) {
    sky::AudioMixer& mixer = world.audio();
    // Throws away whatever an earlier mix left in the sink, so the result holds only the frames
    // mixed next.
    mixer.bufferSink().Take();
    // Mix takes seconds, so the frame count is divided by the sink's own rate: 6 frames at 44100
    // are 6/44100 s.
    mixer.Mix(static_cast<double>(frames) / mixer.bufferSink().sampleRate());
    const std::vector<float> stereo = mixer.bufferSink().Take();
    EXPECT_EQ(stereo.size(), 2 * frames);
    std::vector<float> left;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
      EXPECT_EQ(stereo[i], stereo[i + 1]) << "frame " << i / 2;
      left.push_back(stereo[i]);
    }
    return left;
  }

  sky::World world;
  sky::AudioSource* source = nullptr;
  int clips = 0;
};

using Samples = std::vector<float>;

TEST_F(AudioTest, ClipSamplesReachTheSinkAtSourceAndMasterVolume) {
  source->clip = Clip({0.5f, -0.5f, 1.0f, 0.25f});
  source->volume = 0.5f;
  world.audio().masterVolume = 0.5f;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  // Both volumes multiply to 0.25, so 0.5 becomes 0.125 and 1.0 becomes 0.25. These are exact
  // binary fractions, which is why plain equality holds. The last two frames lie past the clip's
  // end.
  EXPECT_EQ(Hear(6), (Samples{0.125f, -0.125f, 0.25f, 0.0625f, 0.0f, 0.0f}));
  EXPECT_FALSE(source->isPlaying()) << "a clip that does not loop stops at its end";
  EXPECT_EQ(world.audio().playingCount(), 0u);
}

TEST_F(AudioTest, LoopingSourceWrapsAndPlayRestarts) {
  source->clip = Clip({0.1f, 0.2f, 0.3f});
  source->loop = true;
  source->Play();
  // Seven frames are two passes over three samples plus one more, which leaves the playhead one
  // frame in.
  EXPECT_EQ(Hear(7), (Samples{0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f}));
  EXPECT_TRUE(source->isPlaying());
  EXPECT_DOUBLE_EQ(source->playhead(), 1.0 / kRate);
  // Play on a source already playing goes back to the first sample; carrying on would give 0.2 and
  // 0.3.
  source->Play();
  EXPECT_EQ(Hear(2), (Samples{0.1f, 0.2f}));
}

TEST_F(AudioTest, PauseWritesSilenceAndKeepsThePlace) {
  source->clip = Clip({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  source->Play();
  EXPECT_EQ(Hear(2), (Samples{0.1f, 0.2f}));
  world.audio().SetPaused(true);
  EXPECT_EQ(Hear(3), (Samples{0.0f, 0.0f, 0.0f}));
  // Two frames were heard before the pause, and the three silent ones do not count.
  EXPECT_DOUBLE_EQ(source->playhead(), 2.0 / kRate);
  world.audio().SetPaused(false);
  EXPECT_EQ(Hear(3), (Samples{0.3f, 0.4f, 0.5f}));
}

TEST_F(AudioTest, MuteSilencesButTimeMovesOn) {
  source->clip = Clip({0.1f, 0.2f, 0.3f, 0.4f});
  source->mute = true;
  source->Play();
  // The silent frames use up 0.1 and 0.2, so unmuting comes in at 0.3. Under a mixer pause they
  // would still be waiting.
  EXPECT_EQ(Hear(2), (Samples{0.0f, 0.0f}));
  source->mute = false;
  EXPECT_EQ(Hear(2), (Samples{0.3f, 0.4f}));
}

TEST_F(AudioTest, OneShotsOverlapAndOutliveStop) {
  source->clip = Clip(Samples(4, 0.25f));
  source->loop = true;
  sky::AudioClip* chime = Clip({0.125f, 0.125f, 0.125f, 0.125f, 0.125f});
  sky::AudioClip* bell = Clip({0.25f, 0.25f, 0.25f, 0.25f, 0.25f});
  source->Play();
  source->PlayOneShot(chime);
  source->PlayOneShot(bell);  // another sound, on top
  EXPECT_EQ(world.audio().playingCount(), 3u);
  // All three voices add up: 0.25 + 0.125 + 0.25 = 0.625.
  EXPECT_EQ(Hear(2), (Samples{0.625f, 0.625f}));
  source->Stop();
  // Stop ends only the looping voice. Each one-shot has played 2 of its 5 samples, so three frames
  // of 0.125 + 0.25 remain, then silence.
  EXPECT_EQ(Hear(4), (Samples{0.375f, 0.375f, 0.375f, 0.0f}));
  EXPECT_EQ(world.audio().playingCount(), 0u);
}

TEST_F(AudioTest, TheSameOneShotRestartedBeforeItEndsDoesNotStack) {
  // A one-second rising ramp asked for again every frame, as a counter does.
  Samples ramp(kRate);
  for (int i = 0; i < kRate; ++i) ramp[size_t(i)] = 0.5f * float(i) / kRate;
  sky::AudioClip* tick = Clip(ramp);
  sky::AudioClip* other = Clip(Samples(kRate, 0.1f));
  float loudest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    source->PlayOneShot(tick);
    // A sixtieth of a second is 735 frames, so the sixty rounds cover the one-second ramp's length
    // once.
    for (float v : Hear(kRate / 60)) loudest = std::max(loudest, v);
    ASSERT_EQ(world.audio().playingCount(), 1u) << "frame " << frame;
  }
  // Restarted once half of it has played, the voice never gets past the middle of its
  // ramp (0.25); stacked, sixty voices would sum to about 15.
  EXPECT_GT(loudest, 0.24f);
  // The two bounds catch opposite mistakes. Restarting on every request would peak near 0.008, the
  // ramp's value after 735 samples, while ignoring requests until the end would let it climb to
  // almost 0.5.
  EXPECT_LT(loudest, 0.27f);
  source->PlayOneShot(other);  // a different sound still overlaps
  EXPECT_EQ(world.audio().playingCount(), 2u);
}

TEST_F(AudioTest, MasterBusLeavesHeadroomAndLimitsLoudSums) {
  sky::AudioMixer& mixer = world.audio();
  mixer.headroom = sky::AudioMixer::defaultHeadroom;
  // Three seconds is long enough for this voice to outlast the loud ones and still be sounding at
  // the final checks.
  source->clip = Clip(Samples(kRate * 3, 0.5f));
  source->Play();
  EXPECT_NEAR(Hear(4)[3], 0.5f * mixer.headroom, 1e-6f) << "a single voice passes untouched";

  // Eight loud square waves at once would sum to 5.6.
  Samples square(kRate / 4);
  // The sign flips every 50 samples. All eight sources play the same wave from the same frame, so
  // their peaks line up instead of cancelling.
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 0.7f : -0.7f;
  std::vector<sky::AudioSource*> loud;
  for (int k = 0; k < 8; ++k) {
    loud.push_back(world.CreateObject("loud" + std::to_string(k))->AddComponent<sky::AudioSource>());
    loud.back()->clip = Clip(square);
    loud.back()->Play();
  }
  const Samples heard = Hear(kRate / 4);
  float peak = 0.0f, sum = 0.0f;
  for (float v : heard) {
    peak = std::max(peak, std::fabs(v));
    sum += std::fabs(v);
  }
  // The peak is taken over every frame, including the first loud ones, so a limiter that reacted
  // late would fail here.
  EXPECT_LE(peak, sky::AudioMixer::ceiling);
  EXPECT_GT(sum / float(heard.size()), 0.8f * sky::AudioMixer::ceiling) << "held near the ceiling, not muted";
  // Once they end, the gain comes back within the second.
  Hear(kRate);
  EXPECT_NEAR(Hear(1)[0], 0.5f * mixer.headroom, 1e-3f);
  EXPECT_GT(mixer.limiterGain(), 0.998f);
}

TEST_F(AudioTest, ResamplesToTheOutputRateWithPitch) {
  // The clip is 0, 0.25, 0.5, 0.25. A step of half a sample per frame lands between samples and
  // gives their average, such as 0.125 on the second frame. At pitch 2 the step is two samples, so
  // only 0 and 0.5 are heard.
  const struct {
    int clipRate;
    float pitch;
    Samples heard;
  } cases[] = {
      {kRate / 2, 1.0f, {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.375f}},  // each sample spans two frames
      {kRate, 2.0f, {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f}},               // every other sample, then done
      {kRate, 0.5f, {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.375f}},
  };
  for (const auto& c : cases) {
    source->clip = Clip({0.0f, 0.25f, 0.5f, 0.25f}, c.clipRate);
    source->pitch = c.pitch;
    source->Play();
    EXPECT_EQ(Hear(6), c.heard) << "clip rate " << c.clipRate << " pitch " << c.pitch;
    source->Stop();
  }
}

TEST_F(AudioTest, FramesOfASixtiethAddUpExactly) {
  // The lower rates do not divide by 60: 11025 / 60 is 183.75 frames. The mixer has to carry the
  // fraction over, since dropping it would give 183 * 600 = 109800 frames instead of 110250.
  for (int rate : {44100, 48000, 22050, 11025}) {
    // The sink keeps only 16 frames, but framesWritten counts everything that passed through.
    sky::BufferSink sink(rate, 16);
    world.audio().SetOutput(&sink);
    for (int i = 0; i < 600; ++i) world.audio().Mix(1.0 / 60);
    EXPECT_EQ(sink.framesWritten(), static_cast<size_t>(rate) * 10) << rate;
  }
  world.audio().SetOutput(nullptr);
}

TEST_F(AudioTest, SourcePlaysOnlyWhileItsObjectIsActive) {
  sky::GameObject* object = &source->gameObject();
  source->clip = Clip(Samples(100, 0.5f));
  source->playOnAwake = true;
  // Setting the flag on an object that is already active starts nothing.
  EXPECT_FALSE(source->isPlaying());

  object->SetActive(false);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  object->SetActive(true);  // activation starts a play-on-awake source
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(Hear(1), (Samples{0.5f}));

  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(Hear(1), (Samples{0.0f}));

  // Reactivating starts the source again, so the object is destroyed while it is sounding. The
  // source pointer is not used after this.
  object->SetActive(true);
  world.Destroy(object);
  world.Frame(1.0f / 60);
  EXPECT_EQ(world.audio().playingCount(), 0u);
  EXPECT_EQ(Hear(2), (Samples{0.0f, 0.0f}));
}

TEST_F(AudioTest, SourceWithoutClipSaysSoOnce) {
  source->Play();
  source->Play();
  source->PlayOneShot(nullptr);
  EXPECT_FALSE(source->isPlaying());
  int lines = 0;
  for (const std::string& line : sky::Log::Recent())
    if (line.find("speaker has no clip") != std::string::npos) ++lines;
  // All three calls lack a clip, yet they share one line, which names the fixture's object.
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(Hear(1), (Samples{0.0f}));
}

TEST(AudioBufferSink, KeepsTheLastFrames) {
  sky::BufferSink sink(100, 3);
  std::vector<float> frames;
  for (int i = 0; i < 40; ++i)
    frames.push_back(static_cast<float>(i / 2));  // frame i/2 on both sides
  sink.Write(frames.data(), 5);
  // Write counts frames while the pointer counts floats: 5 stereo frames are 10 floats, so the
  // second block starts at offset 10.
  sink.Write(frames.data() + 10, 15);
  EXPECT_EQ(sink.framesWritten(), 20u);
  EXPECT_EQ(sink.Peak(), 19.0f);
  EXPECT_EQ(sink.Take(), (std::vector<float>{17, 17, 18, 18, 19, 19}));
  // Take empties the sink as well as returning its content, which Hear relies on.
  EXPECT_TRUE(sink.Take().empty());
}

}  // namespace
