// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the menu, garage, selection and upgrade suites: press a
// button the way a player would, read what the screen shows, feed touches.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace menutest {

// Clicks the active button of that name; fails the test when there is none to press.
inline bool Press(sky::World& world, const std::string& name) {
  for (sky::GameObject* o : world.objects()) {
    if (o->destroyed() || o->name != name || !o->activeInHierarchy()) continue;
    if (auto* b = o->GetComponent<sky::Button>(); b && b->Click()) return true;
  }
  ADD_FAILURE() << "no pressable button named " << name;
  return false;
}

// Shown on screen: the object and every parent are active.
inline bool Shown(sky::World& world, const std::string& path) {
  sky::GameObject* o = skytest::FindAny(world, path);
  EXPECT_NE(o, nullptr) << "no object " << path;
  return o && o->activeInHierarchy();
}

inline std::string TextOf(sky::World& world, const std::string& path) {
  sky::GameObject* o = skytest::FindAny(world, path);
  EXPECT_NE(o, nullptr) << "no object " << path;
  auto* t = o ? o->GetComponent<sky::Text>() : nullptr;
  return t ? t->text : "<no text>";
}

// A world on the real assets with `setup` applied to the fresh profile, in
// the scene `scene`, run for `seconds`.
inline std::unique_ptr<sky::World> Open(const std::string& scene,
                                        const std::function<void(sky::ProfileStore&)>& setup = {},
                                        double seconds = 0.6) {
  auto world = skytest::MakeWorld();
  if (setup) setup(world->store());
  EXPECT_TRUE(world->scenes().LoadNow(scene)) << scene;
  skytest::RunFor(*world, seconds);
  return world;
}

// Each named button is on screen at 1280x720, at least `minSize` pixels each
// way, and a finger on its centre lands on it (nothing covers it).
inline void ExpectReachable(sky::World& world, const std::vector<std::string>& names,
                            float minSize = 80.0f) {
  sky::UiLayout layout;
  layout.Build(world, {1280.0f, 720.0f});
  for (const std::string& name : names) {
    sky::GameObject* o = world.Find(name);
    if (!o || !o->GetComponent<sky::Button>()) {
      ADD_FAILURE() << name << ": no active button";
      continue;
    }
    const int node = layout.Find(o);
    if (node < 0) {
      ADD_FAILURE() << name << ": not laid out";
      continue;
    }
    const sky::ScreenRect r = layout.nodes()[static_cast<size_t>(node)].rect;
    EXPECT_GE(std::min(r.size().x, r.size().y), minSize) << name << " is too small to touch";
    EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= 1280 && r.max.y <= 720)
        << name << " is off screen";
    const int hit = layout.HitTest(r.center());
    EXPECT_EQ(hit < 0 ? -1 : layout.NearestButton(hit), node)
        << name << " is covered by "
        << (hit < 0 ? "nothing?" : layout.nodes()[static_cast<size_t>(hit)].object->Path());
  }
}

// Feeds the world's input each frame (touches, the pointer axis).
class ScriptedInput : public sky::InputSource {
 public:
  std::function<void(sky::Input&)> each;
  void Poll(sky::World& world) override {
    if (each) each(world.input());
  }
};

}  // namespace menutest
