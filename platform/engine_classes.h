// SPDX-License-Identifier: GPL-3.0-or-later
// Registers the engine's own component classes with the class registry, so
// scenes can name them.
#pragma once

namespace sky {

// UI widgets, the animator, the audio source, the render model (meshes,
// cameras, light) and the physics and vehicle components. Safe to call more
// than once.
void RegisterEngineClasses();

}  // namespace sky
