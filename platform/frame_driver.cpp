// SPDX-License-Identifier: GPL-3.0-or-later
// The frame driver's two clocks (see frame_driver.h).
#include "platform/frame_driver.h"

#include <thread>

#include "platform/world.h"

namespace sky {

FrameDriver::FrameDriver(World& world, Clock clock) : world_(world), clock_(clock) {}

void FrameDriver::Step() {
  if (clock_ == Clock::Virtual) {
    world_.Frame(kFrameSeconds);
    realSeconds_ += kFrameSeconds;
    return;
  }
  using namespace std::chrono;
  const auto frame = duration_cast<steady_clock::duration>(duration<double>(kFrameSeconds));
  auto now = steady_clock::now();
  if (!started_) {
    started_ = true;
    last_ = next_ = now - frame;
  }
  next_ += frame;
  if (next_ > now) {
    std::this_thread::sleep_until(next_);
  } else if (now - next_ > milliseconds(250)) {
    next_ = now;  // after a stall, pace from here instead of racing to catch up
  }
  now = steady_clock::now();
  double dt = duration<double>(now - last_).count();
  last_ = now;
  world_.Frame(static_cast<float>(dt));
  realSeconds_ += dt;
}

}  // namespace sky
