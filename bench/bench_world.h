// SPDX-License-Identifier: GPL-3.0-or-later
// What the game benchmarks share: the classes registered once and quiet logs,
// and a headless world on the shipped build list with a fixed seed.
#pragma once

#include <memory>

#include "game/register.h"
#include "platform/engine_classes.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace bench {

inline void RegisterOnce() {
  static const bool registered = [] {
    sky::RegisterEngineClasses();
    skyramp::RegisterGameClasses();
    sky::Log::SetEchoLevel(sky::LogLevel::Error);
    return true;
  }();
  (void)registered;
}

inline std::unique_ptr<sky::World> GameWorld() {
  RegisterOnce();
  sky::WorldOptions options;
  options.seed = 1;
  auto world = std::make_unique<sky::World>(std::move(options));
  world->scenes().LoadBuildList();
  return world;
}

}  // namespace bench
