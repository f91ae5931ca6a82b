/*
 * Reads the scores server settings from the profile, lets the command line override the address,
 * and points the games service at the result. ApplyScoresServer is the step that acts: it sets the
 * player's name, then connects to whatever ScoresServerInUse returns. Nothing here writes to the
 * profile, so callers must store a change before applying it.
 */
#include "game/settings/scores_server_setting.h"

#include <variant>

#include "platform/local_games_service.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp::settings {
namespace {

// Returns a pointer into the store's own values, so the caller should copy from it before the
// profile changes. Null means either no entry or one of another type; only the second is logged.
template <typename T>
const T* Stored(const sky::ProfileStore& prefs, const char* key) {
  const auto it = prefs.Values().find(key);
  if (it == prefs.Values().end()) return nullptr;
  if (const T* v = std::get_if<T>(&it->second)) return v;
  sky::Log::Warn("settings: ", key, " holds a value of another type; the default is used");
  return nullptr;
}

}  // namespace

ScoresServerChoice StoredScoresServer(const sky::ProfileStore& prefs) {
  ScoresServerChoice c;
  if (const std::string* a = Stored<std::string>(prefs, kScoresServerKey)) c.address = *a;
  // Any number but 0 or 1 leaves `on` at its default of true: a stored 2 is logged and the server
  // stays on.
  if (const int32_t* on = Stored<int32_t>(prefs, kScoresServerOnKey)) {
    if (*on == 0 || *on == 1)
      c.on = *on == 1;
    else
      sky::Log::Warn("settings: ", kScoresServerOnKey, " = ", *on,
                     " is neither 0 nor 1; the server is on");
  }
  if (const std::string* n = Stored<std::string>(prefs, kScoresNameKey)) {
    std::string why;
    if (sky::ValidPlayerName(*n, why))
      c.name = *n;
    else
      sky::Log::Warn("settings: the stored scores name is not used: ", why);
  }
  return c;
}

std::string ScoresServerInUse(sky::World& world) {
  // An empty command line value is returned too, which turns the server off for this run even when
  // the profile holds an address.
  if (commandLineScoresServer) return *commandLineScoresServer;
  const ScoresServerChoice c = StoredScoresServer(world.store());
  return c.on ? c.address : std::string();
}

void ApplyScoresServer(sky::World& world) {
  sky::LocalGamesService& games = world.localGames();
  const ScoresServerChoice c = StoredScoresServer(world.store());
  // The name is set before connecting, and falls back to the service's user name when none is
  // stored or the stored one was refused.
  games.scoresDefaults().playerName = c.name.empty() ? games.userName : c.name;
  std::string error;
  if (!games.UseScoresServer(ScoresServerInUse(world), error)) {
    sky::Log::Warn("games: the scores server is not used: ", error);
    world.notices().ShowDismissable(sky::Tr("The scores server setting is not used: ") + error +
                                    ".");
  }
}

}  // namespace skyramp::settings
