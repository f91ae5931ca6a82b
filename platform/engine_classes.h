// Registers the engine's own component classes with the class registry, so
// scenes can name them.
#pragma once

namespace sky {

// UI widgets, the animator and the audio source. Safe to call more than once.
void RegisterEngineClasses();

}  // namespace sky
