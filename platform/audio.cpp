// SPDX-License-Identifier: GPL-3.0-or-later
// Audio sources and the software mixer: every playing voice is resampled to
// the output rate, summed into stereo frames and handed to the output.
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/world.h"

namespace sky {
namespace {

// Frames mixed per pass; the scratch buffer is sized for this once.
constexpr size_t kChunkFrames = 512;
// Longest stretch one Mix call covers; guards against absurd frame times.
constexpr double kMaxMixSeconds = 60.0;

// A one-shot asked for again before half of it has played is not restarted
// (a sound retriggered every frame would buzz or roar); later, the voice is
// cut with a fade this long, so the cut does not click, and starts again.
constexpr double kRetriggerFraction = 0.5;
constexpr double kCutFadeSeconds = 0.005;
// How fast the master limiter lets its gain back up.
constexpr double kLimiterReleaseSeconds = 0.15;

constexpr uint8_t kWarnedNoClip = 1;
constexpr uint8_t kWarnedInactive = 2;

float SafeGain(float v) {
  return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

// Clip samples to step per output frame.
double Step(float pitch, const AudioClip& clip, int outRate) {
  if (!std::isfinite(pitch) || pitch <= 0.0f) return 0.0;
  return static_cast<double>(pitch) * clip.sampleRate / outRate;
}

// A voice's level while it is being cut: `level` falls by `step` per frame;
// at 0 the voice ends, or starts again from the top when `restart` is set.
struct Fade {
  float& level;
  float& step;
  bool& restart;
};

// Adds one voice into `out` with linear interpolation. False when the voice
// ended: one that does not loop ran off the end of its clip, or faded out.
bool MixVoice(const AudioClip& clip, double& pos, double step, float gain, bool loop, float* out,
              size_t frames, const Fade* fade = nullptr) {
  const std::vector<float>& s = clip.samples;
  const size_t n = s.size();
  const double len = static_cast<double>(n);
  if (n == 0 || clip.sampleRate <= 0) return false;
  if (!(pos >= 0.0)) pos = 0.0;
  if (pos >= len) {  // the clip was swapped for a shorter one
    if (!loop) return false;
    pos = std::fmod(pos, len);
  }
  for (size_t f = 0; f < frames; ++f) {
    float g = gain;
    if (fade && fade->step > 0.0f) {
      fade->level -= fade->step;
      if (fade->level <= 0.0f) {
        if (!fade->restart) return false;
        fade->restart = false;
        fade->level = 1.0f;
        fade->step = 0.0f;
        pos = 0.0;
      }
      g *= fade->level;
    }
    if (g != 0.0f) {
      const size_t i = static_cast<size_t>(pos);
      const float frac = static_cast<float>(pos - static_cast<double>(i));
      const float a = s[i];
      const float b = i + 1 < n ? s[i + 1] : (loop ? s[0] : a);
      const float v = (a + (b - a) * frac) * g;
      out[2 * f] += v;
      out[2 * f + 1] += v;
    }
    pos += step;
    if (pos >= len) {
      if (!loop) return false;
      pos = std::fmod(pos, len);
    }
  }
  return true;
}

}  // namespace

// --- AudioSource ---------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake) {}

AudioSource::~AudioSource() {
  Leave();
}

bool AudioSource::CanPlay(const AudioClip* c) {
  uint8_t reason = 0;
  const char* why = nullptr;
  if (!c) {
    reason = kWarnedNoClip;
    why = "has no clip";
  } else if (!mixer_) {
    reason = kWarnedInactive;
    why = "is not on an active object";
  } else {
    return true;
  }
  if (!(warned_ & reason)) {
    warned_ |= reason;
    Log::Warn("audio source on ", attached() ? gameObject().Path() : std::string("(no object)"),
              " ", why, "; nothing plays");
  }
  return false;
}

void AudioSource::Play() {
  if (!CanPlay(clip)) return;
  playing_ = true;
  position_ = 0.0;
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
  if (!CanPlay(oneShot)) return;
  mixer_->AddOneShot(this, oneShot, volumeScale);
}

void AudioSource::Stop() {
  playing_ = false;
  position_ = 0.0;
}

bool AudioSource::isPlaying() const {
  return playing_;
}

double AudioSource::playhead() const {
  return clip && clip->sampleRate > 0 ? position_ / clip->sampleRate : 0.0;
}

void AudioSource::OnActivated() {
  world().audio().Add(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDeactivated() {
  Leave();
}
void AudioSource::OnDetach() {
  Leave();
}

void AudioSource::Leave() {
  if (mixer_) mixer_->Remove(this);
  Stop();
}

void AudioSource::Describe(ClassInfo<AudioSource>& c) {
  c.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("music", &AudioSource::music)
      .method("Play", &AudioSource::Play)
      .method("Stop", &AudioSource::Stop);
}

// --- BufferSink --------------------------------------------------------------

BufferSink::BufferSink(int sampleRate, size_t keepFrames)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), keep_(keepFrames) {}

void BufferSink::Write(const float* frames, size_t frameCount) {
  total_ += frameCount;
  if (keep_ == 0 || frameCount == 0) return;
  buffer_.insert(buffer_.end(), frames, frames + 2 * frameCount);
  // Trimmed in batches, so the buffer stops growing once it has reached twice the kept length.
  const size_t keepFloats = 2 * keep_;
  if (buffer_.size() > 2 * keepFloats)
    buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(keepFloats));
}

std::vector<float> BufferSink::Take() {
  const size_t n = std::min(buffer_.size(), 2 * keep_);
  std::vector<float> out(buffer_.end() - static_cast<std::ptrdiff_t>(n), buffer_.end());
  buffer_.clear();
  return out;
}

float BufferSink::Peak() const {
  const size_t n = std::min(buffer_.size(), 2 * keep_);
  float peak = 0.0f;
  for (size_t i = buffer_.size() - n; i < buffer_.size(); ++i)
    peak = std::max(peak, std::fabs(buffer_[i]));
  return peak;
}

// --- AudioMixer ----------------------------------------------------------------

AudioMixer::AudioMixer() {
  scratch_.resize(2 * kChunkFrames);
  oneShots_.reserve(32);
}

AudioMixer::~AudioMixer() {
  for (AudioSource* s : sources_) {
    s->mixer_ = nullptr;
    s->Stop();
  }
}

void AudioMixer::SetOutput(AudioOutput* out) {
  output_ = out;
  carry_ = 0.0;  // a fraction of a frame at another rate means nothing
}

void AudioMixer::Add(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
  s->mixer_ = this;
}

void AudioMixer::Remove(AudioSource* s) {
  std::erase(sources_, s);
  const Handle h = s->handle();
  std::erase_if(oneShots_, [h](const OneShot& o) { return o.source.handle() == h; });
  s->mixer_ = nullptr;
}

void AudioMixer::AddOneShot(AudioSource* s, AudioClip* clip, float volume) {
  const Handle h = s->handle();
  for (OneShot& o : oneShots_) {
    if (o.clip != clip || o.source.handle() != h) continue;
    // The same sound from the same source is still sounding: no second copy on top.
    if (o.restart || o.position < kRetriggerFraction * double(clip->samples.size())) return;
    const int rate = (output_ ? *output_ : static_cast<AudioOutput&>(sink_)).sampleRate();
    o.fadeStep = 1.0f / static_cast<float>(std::max(1.0, kCutFadeSeconds * rate));
    o.restart = true;
    o.volume = volume;
    return;
  }
  oneShots_.push_back(OneShot{Ref<AudioSource>(s), clip, volume, 0.0});
}

size_t AudioMixer::playingCount() const {
  size_t n = oneShots_.size();
  for (const AudioSource* s : sources_)
    if (s->playing_) ++n;
  return n;
}

void AudioMixer::Mix(double seconds) {
  if (!(seconds > 0.0)) return;
  AudioOutput& out = output_ ? *output_ : static_cast<AudioOutput&>(sink_);
  const int rate = out.sampleRate();
  if (rate <= 0) return;

  // Frame times rarely land on whole frames; the remainder waits for the next call.
  const double exact = std::min(seconds, kMaxMixSeconds) * rate + carry_;
  const double whole = std::floor(exact + 1e-6);
  carry_ = std::max(0.0, exact - whole);
  size_t frames = static_cast<size_t>(whole);

  while (frames > 0) {
    const size_t n = std::min(frames, kChunkFrames);
    float* buf = scratch_.data();
    std::fill(buf, buf + 2 * n, 0.0f);
    if (!paused_ && !held_) {
      MixChunk(buf, n, rate);
      Limit(buf, n, rate);
    }
    out.Write(buf, n);
    frames -= n;
  }
}

void AudioMixer::Limit(float* buf, size_t frames, int rate) {
  const float pre = std::min(SafeGain(headroom), 1.0f);
  const float release = static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * rate)));
  float g = limiterGain_;
  for (size_t f = 0; f < frames; ++f) {
    float l = buf[2 * f] * pre;
    float r = buf[2 * f + 1] * pre;
    if (!std::isfinite(l)) l = 0.0f;
    if (!std::isfinite(r)) r = 0.0f;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    // Back up toward unity, but never above what this sample allows.
    g += (1.0f - g) * release;
    if (g > 0.999f) g = 1.0f;  // the last tenth of a percent is inaudible
    if (peak * g > ceiling) g = ceiling / peak;
    // The gain is exact, but rounding may still land a hair over the ceiling.
    buf[2 * f] = std::clamp(l * g, -ceiling, ceiling);
    buf[2 * f + 1] = std::clamp(r * g, -ceiling, ceiling);
  }
  limiterGain_ = g;
}

void AudioMixer::MixChunk(float* out, size_t frames, int rate) {
  const float master = SafeGain(masterVolume);
  const float effects = std::min(SafeGain(effectsVolume), 1.0f);
  auto bus = [&](const AudioSource& s) { return s.music ? master : master * effects; };
  for (AudioSource* s : sources_) {
    if (!s->playing_) continue;
    const AudioClip* c = s->clip;
    const float gain = s->mute ? 0.0f : std::min(SafeGain(s->volume), 1.0f) * bus(*s);
    if (!c || !MixVoice(*c, s->position_, Step(s->pitch, *c, rate), gain, s->loop, out, frames))
      s->Stop();
  }
  bool finished = false;
  for (OneShot& o : oneShots_) {
    const AudioSource* s = o.source.get();
    if (s && o.clip) {
      const float gain =
          s->mute ? 0.0f : SafeGain(o.volume) * std::min(SafeGain(s->volume), 1.0f) * bus(*s);
      const Fade fade{o.fade, o.fadeStep, o.restart};
      if (MixVoice(*o.clip, o.position, Step(s->pitch, *o.clip, rate), gain, false, out, frames, &fade))
        continue;
    }
    o.clip = nullptr;
    finished = true;
  }
  if (finished) std::erase_if(oneShots_, [](const OneShot& o) { return o.clip == nullptr; });
}

}  // namespace sky
