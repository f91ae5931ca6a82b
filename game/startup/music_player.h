// The music player object of the splash scenes: kept alive across scene
// changes, or dropped when the scene says its music was already created.
#pragma once

#include "platform/object.h"

namespace skyramp {

void KeepOrDropMusic(sky::World& world, const sky::Ref<sky::GameObject>& music, bool created);
void SetMusicVolume(const sky::Ref<sky::GameObject>& music, float volume);

}  // namespace skyramp
