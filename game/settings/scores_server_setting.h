// SPDX-License-Identifier: GPL-3.0-or-later
// The scores server as the profile keeps it (an address, on or off, the
// player's name there) and as this run uses it: --scores-server wins for the
// run without changing what the profile keeps.
#pragma once

#include <optional>
#include <string>

namespace sky {
class ProfileStore;
class World;
}  // namespace sky

namespace skyramp::settings {

inline constexpr const char* kScoresServerKey = "ScoresServer";  // the address; empty: none
inline constexpr const char* kScoresServerOnKey = "ScoresServerOn";  // 1 on, 0 off; none: on
inline constexpr const char* kScoresNameKey = "ScoresName";  // the name asked for on the server

struct ScoresServerChoice {
  std::string address;  // as the player typed it
  bool on = true;
  std::string name;  // empty: the desktop user's
};

// What the profile holds; a value of the wrong type or out of range is
// ignored (logged) and the default used, and the profile keeps it as it was.
ScoresServerChoice StoredScoresServer(const sky::ProfileStore& prefs);

// --scores-server for this run (empty: none for this run); unset without it.
inline std::optional<std::string> commandLineScoresServer;

// The address this run shares runs with ("" for none), and connects the games
// service to it (a bad stored address is shown to the player, once).
std::string ScoresServerInUse(sky::World& world);
void ApplyScoresServer(sky::World& world);

}  // namespace skyramp::settings
