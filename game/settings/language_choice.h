// SPDX-License-Identifier: GPL-3.0-or-later
// The player's language: "System" (the default: the system's settings) or a
// language the game is shown in, kept in the profile under "Language".
#pragma once

#include <string>
#include <vector>

namespace sky {
class ProfileStore;
}

namespace skyramp {

inline constexpr const char* kLanguageKey = "Language";
inline constexpr const char* kSystemChoice = "System";

// What a player may pick: System, English, every installed catalogue, the
// pseudo-language.
std::vector<std::string> LanguageChoices();
// The stored choice; "System" when there is none, or it is not a string or
// not one of the choices (logged; the profile keeps it as it was).
std::string StoredLanguageChoice(const sky::ProfileStore& store);
// Shows every text in the choice's language (System: the system's).
void ApplyLanguageChoice(const std::string& choice);

}  // namespace skyramp
