// SPDX-License-Identifier: GPL-3.0-or-later
// The scores API as plain calls: a request in, a status and a body out. The
// HTTP layer only carries these across; tests and the fuzz target call them
// straight.
//
//   POST  /v1/players                     {"name"?}        201 {"player", "token", "name"}
//   PATCH /v1/players/{player}  (token)   {"name"}         200 {"player", "name"}
//   POST  /v1/runs              (token)   see RunBody      201 {"run", "best", "level", "time"}
//   GET   /v1/levels/{level}/top?n=N      (N 1..100, 10)   200 {"level", "entries": [...]}
//   GET   /v1/levels/{level}/around/{player}?span=S (0..50, 5)
//   GET   /v1/runs/{run}                                   200 {"run", "player", "level", ...}
//   GET   /v1/runs/{run}/ghost                             200 the recording's bytes
//   GET   /v1/health                                       200 {"status": "ok", ...} or 503
//
// An entry: {"rank", "name", "time", "splits", "player", "run"}; times in
// seconds, a split null where the run has none. Every refusal is
// {"error": "..."} with its status.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "server/levels.h"
#include "server/store.h"

namespace skyramp::server {

constexpr int kRunsPerMinute = 30;

struct ApiRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::string authorization;  // the Authorization header, or empty
  std::string body;
};

struct ApiResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  int retryAfter = 0;  // seconds, with a 429
};

class Api {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds since the epoch
  // `reads` (a read replica) serves the top lists, neighbours, runs and
  // ghosts when given; players, tokens and new runs always go to `store`.
  Api(Store& store, const LevelRules& levels, Clock clock, Store* reads = nullptr);

  // Never throws: a database fault is a 503.
  ApiResponse Handle(const ApiRequest& request) const;

 private:
  ApiResponse Route(const ApiRequest& request) const;
  ApiResponse Register(const ApiRequest& request) const;
  ApiResponse Rename(const ApiRequest& request, int64_t player) const;
  ApiResponse PostRun(const ApiRequest& request) const;
  ApiResponse Top(const ApiRequest& request, const std::string& level) const;
  ApiResponse Around(const ApiRequest& request, const std::string& level, int64_t player) const;
  ApiResponse GetRun(int64_t run) const;
  ApiResponse GetGhost(int64_t run) const;
  ApiResponse Health() const;
  // The player the request's token belongs to, or 0 (and `refusal` is the 401).
  int64_t Authenticate(const ApiRequest& request, ApiResponse& refusal) const;

  Store& store_;
  Store& reads_;
  const LevelRules& levels_;
  Clock clock_;
};

}  // namespace skyramp::server
