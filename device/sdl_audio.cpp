// SPDX-License-Identifier: GPL-3.0-or-later
// Queueing mixed sound to the SDL audio device.
#include "device/sdl_audio.h"

#include <algorithm>

namespace sky::device {
namespace {

// The queue is kept between these: enough to ride out a slow frame, short
// enough that a click sounds when the finger lifts.
constexpr double kMinQueued = 0.03;
constexpr double kMaxQueued = 0.15;

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!out->device_) {
    why = std::string("no sound device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  out->rate_ = have.freq;
  out->driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?";
  out->silence_.assign(static_cast<size_t>(out->rate_ * kMinQueued) * 2, 0.0f);
  SDL_QueueAudio(out->device_, out->silence_.data(),
                 static_cast<Uint32>(out->silence_.size() * sizeof(float)));
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

double SdlAudioOutput::queuedSeconds() const {
  return double(SDL_GetQueuedAudioSize(device_)) / (sizeof(float) * 2.0 * rate_);
}

void SdlAudioOutput::Write(const float* frames, size_t count) {
  if (!device_ || count == 0) return;
  const double queued = queuedSeconds();
  if (queued > kMaxQueued) {
    // The game ran ahead of the device (a stall, or the clock drifts): skip to stay in sync.
    dropped_ += count;
    return;
  }
  if (queued < kMinQueued * 0.5)
    SDL_QueueAudio(device_, silence_.data(), static_cast<Uint32>(silence_.size() * sizeof(float)));
  SDL_QueueAudio(device_, frames, static_cast<Uint32>(count * 2 * sizeof(float)));
}

}  // namespace sky::device
