// SPDX-License-Identifier: GPL-3.0-or-later
// The headless harness: runs scripts that drive a World as a player would
// (press buttons, call scene methods, wait, check profile keys and objects),
// stepping it with a FrameDriver (frame_driver.h). The conditions are read
// and checked by script_condition.h, the words of a line by script_words.h.
//
// Script lines, one command each ('#' starts a comment line):
//   wait S | wait-real S | frames N | until COND [TIMEOUT] | load SCENE
//   press NAME | down NAME | up NAME | call TARGET METHOD [ARG]
//   set-key KEY int|float|string VALUE | expect COND
//   print keys [PREFIX] | print tree [PATH] | print buttons
//   input throttle|brake|steer V | boost on|off | autopilot on|off | screenshot FILE
//   ads main|second|video|all fill|nofill|fail-show|show-ok|skip|finish|
//       double-reward|late-reward|one-reward|reset|delay S   (the simulated ad networks)
//   games signin ok|fail | games app installed|missing
//   press-key left|right|up|down|boost|back|confirm|recover|restart [down|up]  (the key bound to
//     that game key, through the input router as a real press; no second word: a tap)
// COND: scene NAME | key KEY OP VALUE | active PATH | inactive PATH
//       | text PATH ==|!= "..." | timescale OP V | log "substring"
//       | notice "substring" (a notice on screen holds it)
// Commands that act (press, call, set-key, ...) run no frame; the next wait,
// frames or until lets the game react.
// Limits: a script file is a regular file of at most 1 MB with lines of at
// most 4 KB; waits and timeouts are at most an hour; frames at most 10,000,000;
// at most 100 presses and calls (press, down, up, press-key, call) between two
// frames. Times are on the driver's clock: with the virtual clock an hour is
// 216,000 frames, which run in far less wall time.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/class_info.h"
#include "platform/frame_driver.h"
#include "platform/script_words.h"

namespace sky {

class World;
class GameObject;

constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr size_t kMaxScriptLine = 4096;
constexpr float kMaxWaitSeconds = 3600.0f;
constexpr int kMaxFrames = 10'000'000;
constexpr int kMaxActsPerFrame = 100;

// What the vehicle layer installs so scripts can drive. Each returns an empty
// string on success or says why it could not (no car in the scene, ...).
struct DriverHook {
  std::function<std::string(float)> throttle;  // 0..1
  std::function<std::string(float)> brake;     // 0..1
  std::function<std::string(float)> steer;     // -1 (left) .. 1 (right)
  std::function<std::string(bool)> boost;
  std::function<std::string(bool)> autopilot;
};
// Renders the current frame offscreen into a PNG; empty string on success.
using ScreenshotHook = std::function<std::string(const std::string& path)>;

class Harness {
 public:
  // Seconds on the driver's clock a check or a stalled wait may take before it fails.
  static constexpr double kDefaultTimeout = 60.0;

  // With its own virtual-clock driver.
  explicit Harness(World& world, std::ostream& out);
  explicit Harness(World& world);  // prints to std::cout
  // With a driver shared with the caller (main()'s clock choice and stop flag).
  Harness(FrameDriver& driver, std::ostream& out);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Runs one script line. Blank and comment lines do nothing. A command is
  // echoed as "[t=1.23] command"; a failure prints "FAILED line N: ..." and
  // returns false.
  bool RunLine(std::string_view line, int lineNo);
  // Runs every line until the first failure, then prints a summary line and
  // "1 passed, 0 failed" (or "0 passed, 1 failed").
  bool RunScript(std::istream& in);
  bool RunFile(const std::string& path);

  int commandsRun() const { return commands_; }
  // The last failure, without the "FAILED line N: " prefix.
  const std::string& lastError() const { return lastError_; }

  void SetDriverHook(DriverHook hook) { driverHook_ = std::move(hook); }
  void SetScreenshotHook(ScreenshotHook hook) { screenshotHook_ = std::move(hook); }
  FrameDriver& driver() { return *driver_; }

 private:
  using Token = script::Token;

  std::string Execute(const std::vector<Token>& t);
  std::string Wait(const std::vector<Token>& t);
  std::string WaitReal(const std::vector<Token>& t);
  std::string Frames(const std::vector<Token>& t);
  std::string Until(const std::vector<Token>& t);
  std::string Load(const std::vector<Token>& t);
  std::string Press(const std::vector<Token>& t);
  std::string Pointer(const std::vector<Token>& t, bool down);
  std::string Call(const std::vector<Token>& t);
  // `call`: finding the component and method, then reading the argument;
  // each says what went wrong in `error`.
  struct CallTarget {
    Component* component = nullptr;
    const MethodDesc* method = nullptr;
    std::string error{};
  };
  struct CallArg {
    MethodArg value{};
    std::string error{};
  };
  CallTarget FindCallTarget(const Token& target, const std::string& method) const;
  CallTarget FindCallTargetOfClass(std::string_view className, const std::string& method) const;
  CallArg ReadCallArg(const MethodDesc& m, const std::string& method, const Token* a) const;
  std::string SetKey(const std::vector<Token>& t);
  std::string Expect(const std::vector<Token>& t);
  std::string Print(const std::vector<Token>& t);
  std::string DriverInput(const std::vector<Token>& t);
  std::string Switch(const std::vector<Token>& t);
  std::string Screenshot(const std::vector<Token>& t);
  std::string Ads(const std::vector<Token>& t);
  std::string Games(const std::vector<Token>& t);
  std::string PressKey(const std::vector<Token>& t);

  void PrintTree(const GameObject& o, int depth);

  World& world_;
  std::unique_ptr<FrameDriver> ownDriver_;
  FrameDriver* driver_;
  std::ostream& out_;
  DriverHook driverHook_;
  ScreenshotHook screenshotHook_;
  int commands_ = 0;
  std::string lastError_;
  int64_t actsFrame_ = -1;  // the frame the presses below were given in
  int actsThisFrame_ = 0;
};

}  // namespace sky
