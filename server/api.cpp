/*
 * Answers the scores API without knowing about sockets. Handle passes a request to Route, which
 * splits the path, picks a handler and checks the method; a refusal is returned as a ready
 * response, not thrown. Handlers that act for a player authenticate first, then check the body,
 * and only then write to the store. Times arrive and leave as seconds but are stored as whole
 * milliseconds, and the helpers at the top convert between the two.
 */
#include "server/api.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "server/bodies.h"
#include "server/token.h"

namespace skyramp::server {

namespace {

using nlohmann::json;

// Replaces bytes that are not UTF-8 (a message may quote what the client sent) instead of throwing.
ApiResponse Json(int status, const json& body) {
  return {status, "application/json", body.dump(-1, ' ', false, json::error_handler_t::replace)};
}
ApiResponse Error(int status, const std::string& message) {
  return Json(status, {{"error", message}});
}

// Empty pieces are dropped, so "/v1//runs/" gives the same two segments as "/v1/runs". Nothing is
// percent-decoded here.
std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    // For the last segment find returns npos; the min turns that into the path's length, which
    // also ends the loop.
    const size_t end = std::min(path.find('/', i), path.size());
    out.push_back(path.substr(i, end - i));
    i = end;
  }
  return out;
}

// A decimal id above 0, nothing else.
std::optional<int64_t> Id(const std::string& text) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only p != end
  // rejects it. It accepts a minus sign, hence the test on v, and a number too large for 64 bits
  // comes back as an error in ec.
  if (text.empty() || ec != std::errc() || p != end || v <= 0) return std::nullopt;
  return v;
}

// A query number within [low, high], `fallback` when absent; null when malformed.
std::optional<int> Count(const ApiRequest& r, const char* key, int fallback, int low, int high) {
  const auto it = r.query.find(key);
  if (it == r.query.end()) return fallback;
  int v = 0;
  const char* end = it->second.data() + it->second.size();
  auto [p, ec] = std::from_chars(it->second.data(), end, v);
  if (it->second.empty() || ec != std::errc() || p != end || v < low || v > high)
    return std::nullopt;
  return v;
}

double Seconds(int64_t ms) {
  return static_cast<double>(ms) / 1000.0;
}

// The stored form is a JSON array of whole milliseconds: splits of 12.345 and none become
// "[12345,null]". Rounding matters because 12.345 * 1000 may land just below 12345, and truncation
// would lose a millisecond.
std::string SplitsText(const std::vector<std::optional<double>>& splits) {
  json out = json::array();
  for (const auto& s : splits) out.push_back(s ? json(std::llround(*s * 1000.0)) : json(nullptr));
  return out.dump();
}

json SplitsJson(const std::string& stored) {
  json out = json::array();
  // With exceptions off, unreadable text parses to a discarded value, which is not an array, so
  // the caller gets an empty list instead of an error.
  const json ms = json::parse(stored, nullptr, false);
  if (!ms.is_array()) return out;
  for (const json& s : ms)
    out.push_back(s.is_number_integer() ? json(Seconds(s.get<int64_t>())) : json(nullptr));
  return out;
}

json EntriesJson(const std::string& level, const std::vector<Entry>& entries) {
  // Starts as an array on purpose: a default json value is null, and with no entries it would be
  // sent as null instead of [].
  json list = json::array();
  for (const Entry& e : entries)
    list.push_back({{"rank", e.rank},
                    {"name", e.name},
                    {"time", Seconds(e.timeMs)},
                    {"splits", SplitsJson(e.splits)},
                    {"player", e.player},
                    {"run", e.run}});
  return {{"level", level}, {"entries", list}};
}

}  // namespace

// Without a replica, reads_ refers to the same object as store, and Health relies on that to tell
// the two cases apart. The stores and the level rules are held by reference, so they must outlive
// the Api.
Api::Api(Store& store, const LevelRules& levels, Clock clock, Store* reads)
    : store_(store), reads_(reads ? *reads : store), levels_(levels), clock_(std::move(clock)) {}

ApiResponse Api::Handle(const ApiRequest& request) const {
  try {
    return Route(request);
  } catch (const std::exception& e) {
    // The details go to the log only; the client gets a fixed text, whichever exception it was.
    sky::Log::Error("scores server: ", request.method, " ", request.path, ": ", e.what());
    return Error(503, "the scores database is not answering; try again later");
  }
}

ApiResponse Api::Route(const ApiRequest& r) const {
  const std::vector<std::string> s = Segments(r.path);
  const auto method = [&](const char* m) { return r.method == m; };
  // Runs after the path has matched, so a known path with the wrong method is a 405, not a 404.
  // Ids are parsed earlier still: DELETE on /v1/runs/7 gives 405, on /v1/runs/abc 404.
  const auto only = [&](const char* m, auto&& call) -> ApiResponse {
    if (!method(m)) return Error(405, r.method + " is not served on " + r.path);
    return call();
  };
  if (s.size() < 2 || s[0] != "v1") return Error(404, "no such resource");
  if (s[1] == "health" && s.size() == 2) return only("GET", [&] { return Health(); });
  if (s[1] == "players" && s.size() == 2) return only("POST", [&] { return Register(r); });
  if (s[1] == "players" && s.size() == 3) {
    const auto id = Id(s[2]);
    if (!id) return Error(404, "no such player");
    return only("PATCH", [&] { return Rename(r, *id); });
  }
  if (s[1] == "runs" && s.size() == 2) return only("POST", [&] { return PostRun(r); });
  if (s[1] == "runs" && (s.size() == 3 || (s.size() == 4 && s[3] == "ghost"))) {
    const auto id = Id(s[2]);
    if (!id) return Error(404, "no such run");
    return only("GET", [&] { return s.size() == 3 ? GetRun(*id) : GetGhost(*id); });
  }
  if (s[1] == "levels" && s.size() >= 4) {
    // The level is checked before the rest of the path, so both handlers below can count on one
    // the server knows. The name is quoted back only if it has the form of a level id.
    if (!levels_.Find(s[2]))
      return Error(404, "no level '" + (IsLevelId(s[2]) ? s[2] : "?") + "' on this server");
    if (s[3] == "top" && s.size() == 4) return only("GET", [&] { return Top(r, s[2]); });
    if (s[3] == "around" && s.size() == 5) {
      const auto id = Id(s[4]);
      if (!id) return Error(404, "no such player");
      return only("GET", [&] { return Around(r, s[2], *id); });
    }
  }
  return Error(404, "no such resource");
}

// A malformed token, an unknown player and a wrong secret all get the same 401, so the answer does
// not tell which it was. Callers read 0 as refused, so no player may have id 0.
int64_t Api::Authenticate(const ApiRequest& r, ApiResponse& refusal) const {
  const std::optional<Token> token = ParseBearer(r.authorization);
  const std::optional<std::string> hash = token ? store_.TokenHash(token->player) : std::nullopt;
  if (!hash || !SameHash(*hash, HashSecret(token->secret))) {
    refusal = Error(401, "unknown or wrong token");
    return 0;
  }
  return token->player;
}

ApiResponse Api::Register(const ApiRequest& r) const {
  PlayerBody body;
  if (BodyFault f = ReadPlayerBody(r.body, false, body)) return Error(f.status, f.message);
  const std::string secret = NewSecret();
  const int64_t now = clock_();
  // The default name contains the id, which exists only once the row is added. The player is
  // therefore stored as "Player" and then renamed, for example to "Player 7". The store receives
  // only the secret's hash; the secret itself goes out in the token below.
  int64_t id = store_.AddPlayer(body.name.value_or("Player"), HashSecret(secret), now);
  std::string name = body.name.value_or("Player " + std::to_string(id));
  if (!body.name) store_.RenamePlayer(id, name);
  sky::Log::Info("scores server: player ", id, " registered");
  return Json(201, {{"player", id}, {"token", FormatToken({id, secret})}, {"name", name}});
}

ApiResponse Api::Rename(const ApiRequest& r, int64_t player) const {
  ApiResponse refusal;
  const int64_t who = Authenticate(r, refusal);
  if (!who) return refusal;
  if (who != player) return Error(403, "the token is another player's");
  PlayerBody body;
  // Passing true here, where Register passes false, makes the name required; the dereference of
  // body.name below depends on it.
  if (BodyFault f = ReadPlayerBody(r.body, true, body)) return Error(f.status, f.message);
  if (!store_.RenamePlayer(player, *body.name)) return Error(404, "no such player");
  return Json(200, {{"player", player}, {"name", *body.name}});
}

ApiResponse Api::PostRun(const ApiRequest& r) const {
  ApiResponse refusal;
  const int64_t player = Authenticate(r, refusal);
  if (!player) return refusal;
  RunBody body;
  if (BodyFault f = ReadRunBody(r.body, body)) return Error(f.status, f.message);
  const LevelRule* level = levels_.Find(body.level);
  if (!level) return Error(422, "no level '" + body.level + "' on this server");
  if (std::string why = CheckRunTimes(*level, body.times); !why.empty()) return Error(422, why);

  // The values follow NewRun's field order. A time of 61.2346 s is stored as 61235 ms, and the
  // reply is built from the run, so the client sees 61.235. The ghost is moved out, so body.ghost
  // must not be used after this.
  NewRun run{player,
             body.level,
             std::llround(body.times.time * 1000.0),
             SplitsText(body.times.splits),
             body.version,
             std::move(body.ghost),
             clock_()};
  const PostResult result = store_.PostRun(run, kRunsPerMinute);
  if (result.outcome == PostOutcome::RateLimited) {
    // The 30 is written out in the text, so a change to kRunsPerMinute has to be made here too.
    ApiResponse out = Error(429, "over 30 runs in a minute; wait a little");
    out.retryAfter = 60;
    return out;
  }
  return Json(201, {{"run", result.run},
                    {"best", result.best},
                    {"level", run.level},
                    {"time", Seconds(run.timeMs)}});
}

ApiResponse Api::Top(const ApiRequest& r, const std::string& level) const {
  const std::optional<int> n = Count(r, "n", 10, 1, 100);
  if (!n) return Error(400, "n is a whole number from 1 to 100");
  return Json(200, EntriesJson(level, reads_.Top(level, *n)));
}

ApiResponse Api::Around(const ApiRequest& r, const std::string& level, int64_t player) const {
  const std::optional<int> span = Count(r, "span", 5, 0, 50);
  if (!span) return Error(400, "span is a whole number from 0 to 50");
  const std::vector<Entry> entries = reads_.Around(level, player, *span);
  // An empty list means the player has no run on this level, whatever the span; in Top an empty
  // list is an ordinary 200.
  if (entries.empty()) return Error(404, "the player has no run on " + level);
  return Json(200, EntriesJson(level, entries));
}

ApiResponse Api::GetRun(int64_t id) const {
  const std::optional<RunRecord> run = reads_.Run(id);
  if (!run) return Error(404, "no such run");
  // created_ms stays in milliseconds, unlike the time and splits beside it.
  return Json(200, {{"run", run->run},
                    {"player", run->player},
                    {"level", run->level},
                    {"time", Seconds(run->timeMs)},
                    {"splits", SplitsJson(run->splits)},
                    {"version", run->version},
                    {"created_ms", run->createdMs}});
}

ApiResponse Api::GetGhost(int64_t id) const {
  std::optional<std::string> ghost = reads_.Ghost(id);
  if (!ghost) return Error(404, "no ghost for that run (only a player's best keeps one)");
  return {200, "application/octet-stream", std::move(*ghost)};
}

ApiResponse Api::Health() const {
  if (!store_.Ping()) return Error(503, "the scores database is not answering");
  // Comparing addresses skips a second ping when both references are the same store.
  if (&reads_ != &store_ && !reads_.Ping()) return Error(503, "the read database is not answering");
  return Json(200, {{"status", "ok"},
                    {"database", store_.Kind()},
                    {"schema", kSchemaVersion},
                    {"levels", levels_.all().size()}});
}

}  // namespace skyramp::server
