// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer's output on the SDL audio device: mixed frames are queued as they
// are made, with a small cushion so a late frame does not click.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace sky::device {

class SdlAudioOutput : public AudioOutput {
 public:
  // Null (and `why`) when there is no sound device.
  static std::unique_ptr<SdlAudioOutput> Open(std::string& why);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  int sampleRate() const override { return rate_; }
  void Write(const float* frames, size_t frameCount) override;
  // Seconds of sound queued and not yet played.
  double queuedSeconds() const;
  const std::string& driver() const { return driver_; }
  size_t framesDropped() const { return dropped_; }

 private:
  SdlAudioOutput() = default;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 48000;
  std::string driver_;
  std::vector<float> silence_;
  size_t dropped_ = 0;
};

}  // namespace sky::device
