// SPDX-License-Identifier: GPL-3.0-or-later
// A client of the scores API (blocking, one keep-alive connection): what the
// tests, the load benchmark and the game's sender thread speak to a server with.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

namespace skyramp::server {

struct Reply {
  int status = 0;       // 0: no answer (refused, reset, timed out)
  nlohmann::json json;  // the body when it is JSON, else null
  std::string body;
  std::string error;  // why there was no answer
  std::string retryAfter;  // the Retry-After header, if any
};

class ScoresClient {
 public:
  ScoresClient(const std::string& host, int port, int timeoutSeconds = 10);
  // `origin`: "http://HOST:PORT" or "https://HOST:PORT" (certificates checked).
  static std::unique_ptr<ScoresClient> ForOrigin(const std::string& origin, int timeoutSeconds);
  ~ScoresClient();
  ScoresClient(const ScoresClient&) = delete;
  ScoresClient& operator=(const ScoresClient&) = delete;

  Reply Health();
  // `name` empty: the server names the player.
  Reply Register(const std::string& name = {});
  Reply Rename(const std::string& token, int64_t player, const std::string& name);
  Reply PostRun(const std::string& token, const nlohmann::json& run);
  Reply Top(const std::string& level, int n);
  Reply Around(const std::string& level, int64_t player, int span = 5);
  Reply Run(int64_t run);
  Reply Ghost(int64_t run);  // the bytes in `body`

  // Any request, for what the calls above do not cover.
  Reply Send(const std::string& method, const std::string& path, const std::string& body = {},
             const std::string& token = {});
  // From another thread: gives up the request in flight.
  void Stop();

 private:
  ScoresClient(std::unique_ptr<httplib::Client> http, int timeoutSeconds);
  std::unique_ptr<httplib::Client> http_;
};

}  // namespace skyramp::server
