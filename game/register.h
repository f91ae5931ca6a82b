// Registers every game behaviour with the class registry, so scenes can name them.
#pragma once

namespace skyramp {

// Idempotent; call after sky::RegisterEngineClasses().
void RegisterGameClasses();

}  // namespace skyramp
