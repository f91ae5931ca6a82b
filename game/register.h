// SPDX-License-Identifier: GPL-3.0-or-later
// Registers every game behaviour with the class registry, so scenes can name
// them; resets the game's run-wide state.
#pragma once

namespace skyramp {

// Idempotent; call after sky::RegisterEngineClasses().
void RegisterGameClasses();

// Puts every run-wide static of the game (the instance slots, the loading
// index, the carried coins, the picked level, ...) back to its start value,
// as at the start of the program. The test world factory calls it, so no
// test sees what an earlier one left; a new static belongs here.
void ResetRunState();

}  // namespace skyramp
