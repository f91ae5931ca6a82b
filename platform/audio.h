// SPDX-License-Identifier: GPL-3.0-or-later
// The audio model: clips, audio sources and the global listener pause. The
// mixer mixes every playing source into an output; with no sound device the
// output is a buffer sink that tests can read.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/assets.h"
#include "platform/class_info.h"

namespace sky {

class AudioMixer;

class AudioSource : public Component {
 public:
  AudioClip* clip = nullptr;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed; 0 or less stands still
  bool loop = false;
  bool mute = false;  // silent, but the playhead keeps moving
  bool playOnAwake = false;
  // Music follows its own volume; every other source is an effect and is
  // scaled by the mixer's effects volume as well.
  bool music = false;

  AudioSource() = default;
  // A copy takes the settings, not the playback state or the mixer slot.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  // Restarts the clip from the beginning. Only a source on an active object plays.
  void Play();
  // An overlapping voice at the source's volume times `volumeScale`; Stop() does not cut it.
  // The same clip asked for again from this source while it still sounds does
  // not stack: a request within the first half of the voice is dropped, a
  // later one restarts that voice (after a fade of a few milliseconds).
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  void Stop();
  bool isPlaying() const;
  double playhead() const;  // seconds into the clip

  static void Describe(ClassInfo<AudioSource>& c);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDetach() override;

 private:
  friend class AudioMixer;
  void Leave();
  bool CanPlay(const AudioClip* c);  // logs the first time it cannot
  AudioMixer* mixer_ = nullptr;      // set while the object is active
  bool playing_ = false;
  double position_ = 0.0;  // in samples of the clip
  uint8_t warned_ = 0;     // why it could not play, one bit per reason already logged
};

// Where mixed sound goes: the SDL device, or a buffer.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual int sampleRate() const = 0;
  // Interleaved stereo float frames.
  virtual void Write(const float* frames, size_t frameCount) = 0;
};

// Keeps the last few seconds of mixed sound; tests read it.
class BufferSink : public AudioOutput {
 public:
  explicit BufferSink(int sampleRate = 44100, size_t keepFrames = 44100 * 4);
  int sampleRate() const override { return sampleRate_; }
  void Write(const float* frames, size_t frameCount) override;
  std::vector<float> Take();  // and clear
  float Peak() const;         // the loudest sample kept
  size_t framesWritten() const { return total_; }

 private:
  int sampleRate_;
  size_t keep_;
  std::vector<float> buffer_;
  size_t total_ = 0;
};

class AudioMixer {
 public:
  AudioMixer();
  ~AudioMixer();
  // Global listener pause: paused sources keep their place.
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  // Silence while something outside the game has the screen (a full-screen
  // advert). Separate from the game's own pause, which it never changes, so
  // the sound comes back in whatever state the game left it.
  void SetHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  float masterVolume = 1.0f;
  // Scales every source that is not music (the game's effects setting).
  float effectsVolume = 1.0f;
  // The master bus: the sum of all voices is lowered by `headroom`, then a
  // limiter holds every sample within `ceiling` (it pulls the gain down at
  // once on a louder sample and lets it back over about 150 ms), so the
  // output never clips however many voices play.
  static constexpr float defaultHeadroom = 0.708f;  // -3 dB
  float headroom = defaultHeadroom;
  static constexpr float ceiling = 0.891f;  // -1 dBFS
  float limiterGain() const { return limiterGain_; }

  // Not owned; null puts the built-in buffer sink back.
  void SetOutput(AudioOutput* out);
  BufferSink& bufferSink() { return sink_; }
  // Mixes `seconds` of sound from every playing source into the output. The
  // fraction of a frame left over is carried into the next call.
  void Mix(double seconds);
  // Voices sounding now: playing sources and one-shots.
  size_t playingCount() const;

 private:
  friend class AudioSource;
  struct OneShot {
    Ref<AudioSource> source;
    AudioClip* clip;
    float volume;
    double position;
    float fade = 1.0f;      // 1 while sounding; falls to 0 once the voice is cut
    float fadeStep = 0.0f;  // per output frame while cut
    bool restart = false;   // at the end of the fade, play again from the start
  };
  void Add(AudioSource* s);
  void Remove(AudioSource* s);
  void AddOneShot(AudioSource* s, AudioClip* clip, float volume);
  void MixChunk(float* out, size_t frames, int rate);
  void Limit(float* buf, size_t frames, int rate);

  bool paused_ = false;
  bool held_ = false;
  BufferSink sink_;
  AudioOutput* output_ = nullptr;
  std::vector<AudioSource*> sources_;
  std::vector<OneShot> oneShots_;
  std::vector<float> scratch_;
  double carry_ = 0.0;  // fractional frames not yet mixed
  float limiterGain_ = 1.0f;
};

}  // namespace sky
