// SPDX-License-Identifier: GPL-3.0-or-later
// The music player object of the splash scenes: kept alive across scene
// changes, or dropped when the scene says its music was already created.
#pragma once

#include "platform/object.h"
#include "platform/world.h"

namespace skyramp {

void KeepOrDropMusic(sky::World& world, const sky::Ref<sky::GameObject>& music, bool created);
void SetMusicVolume(const sky::Ref<sky::GameObject>& music, float volume);
// The effects setting "Sound" (0..1; full while never set) as the mixer's
// effects volume: every sound that is not music, the engine loop included.
void ApplySoundVolume(sky::World& world);

}  // namespace skyramp
