// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers for the suites: a world with every class registered, scenes
// built from inline JSON, and a behaviour that records its lifecycle.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/class_info.h"
#include "platform/world.h"

namespace skytest {

// Registers the engine's and the game's classes (once) and the test classes.
void RegisterAll();

// A world on the real assets folder, with an in-memory profile; the game's
// run-wide statics are reset first (skyramp::ResetRunState).
std::unique_ptr<sky::World> MakeWorld(uint32_t seed = 1);

// Builds `json` (a scene document) as the running scene; fails the test on error.
bool LoadScene(sky::World& world, const std::string& json, const std::string& name = "Test");

// Finds an object by name or "Root/Child" path, active or not.
sky::GameObject* FindAny(sky::World& world, const std::string& path);

// Runs frames of 1/60 s for `seconds` of real time.
void RunFor(sky::World& world, double seconds);
void RunFrames(sky::World& world, int frames);

// A scene object: a 200 x 100 button `name` at (x, y) from the screen centre
// (canvas units, y up) whose click calls Hit(name) on the object "#probe".
std::string ProbeButton(const std::string& name, int x, int y);

// Writes `text` to a fresh file under a per-test temp folder; returns the path.
std::string WriteTempFile(const std::string& name, const std::string& text);
std::string TempDir();

// Records its lifecycle calls as "<object>:<callback>" into a shared list.
class Recorder : public sky::Behaviour {
 public:
  static inline std::vector<std::string> calls;
  sky::Ref<sky::GameObject> other;
  sky::Ref<Recorder> peer;
  int value = 0;
  bool spawnInUpdate = false;
  bool pokePeerInUpdate = false;  // calls through `peer`, which may be null

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override;
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Poke() { Note("Poke"); }
  void SetValue(int v) { value = v; }
  void Ticked() { Note("Ticked"); }
  sky::Routine CountRealSeconds(float s);
  sky::Routine CountScaledSeconds(float s);

  void Note(const std::string& what) { calls.push_back(gameObject().name + ":" + what); }
  static void Describe(sky::ClassInfo<Recorder>& c);
};

}  // namespace skytest
