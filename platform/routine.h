// SPDX-License-Identifier: GPL-3.0-or-later
// Timed routines: C++20 coroutines owned by a behaviour and resumed by the
// World after the invokes of each frame.
//
//   Routine SplashScript::LoadMainDelayed() {
//     co_await WaitForSecondsRealtime(6.0f);
//     world().scenes().LoadAsync("Main");
//   }
//
// A routine runs at once up to its first wait. It stops (its frame is
// destroyed) when its behaviour's object is deactivated or destroyed.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace sky {

// What a suspended routine waits for.
struct WaitState {
  enum class Kind { None, NextFrame, Scaled, Realtime };
  Kind kind = Kind::None;
  double until = 0.0;  // on the scaled or the real clock
  float seconds = 0.0f;  // as asked, turned into `until` when the routine suspends
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    // Starts suspended; the scheduler resumes it at once when it is started.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  WaitState::Kind kind;
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    h.promise().wait.kind = kind;
    h.promise().wait.seconds = seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of scaled game time (stands still at time scale 0).
inline detail::WaitAwaiter WaitForSeconds(float s) { return {WaitState::Kind::Scaled, s}; }
// Waits this many seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(float s) {
  return {WaitState::Kind::Realtime, s};
}
// Waits until the next frame.
inline detail::WaitAwaiter NextFrame() { return {WaitState::Kind::NextFrame, 0.0f}; }

}  // namespace sky
