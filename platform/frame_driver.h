// SPDX-License-Identifier: GPL-3.0-or-later
// The frame driver: steps the World one frame at a time for main()'s
// headless loop and the harness scripts, on a virtual or a real clock.
#pragma once

#include <atomic>
#include <chrono>

namespace sky {

class World;

// With the virtual clock every frame is 1/60 s of real time, so long waits
// cost nothing; with the real-time clock a frame takes the wall time since
// the last one, paced to about 60 per second.
class FrameDriver {
 public:
  enum class Clock { Virtual, Realtime };
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  explicit FrameDriver(World& world, Clock clock = Clock::Virtual);

  void Step();
  World& world() { return world_; }
  Clock clock() const { return clock_; }
  // Real seconds handed to the world so far (virtual or measured).
  double realSeconds() const { return realSeconds_; }

  // A flag set from a signal handler; loops stop at the next frame when it is set.
  void SetStopFlag(const std::atomic<bool>* flag) { stop_ = flag; }
  bool stopRequested() const { return stop_ && stop_->load(); }

 private:
  World& world_;
  Clock clock_;
  double realSeconds_ = 0.0;
  const std::atomic<bool>* stop_ = nullptr;
  bool started_ = false;
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace sky
