// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' and the load benchmark's way to run a real skyramp-server: start
// it on an ephemeral loopback port, learn the port from its first line, and
// stop it politely or with kill -9.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace skyramp::server {

class ServerProcess {
 public:
  // `binary` --listen 127.0.0.1:0 --database `database` `extra`..., its log to
  // `logPath`. Null (with `error`) if it exits or says nothing within 20 s.
  static std::unique_ptr<ServerProcess> Start(const std::string& binary,
                                              const std::string& database,
                                              const std::string& logPath, std::string& error,
                                              const std::vector<std::string>& extra = {});
  ~ServerProcess();

  int port() const { return port_; }
  // SIGKILL, then reaps it.
  void Kill();
  // SIGTERM; the exit status (or -1 if it died of a signal).
  int Stop();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A recording as the game makes one: `seconds` of driving along +Z.
std::string MakeGhost(float seconds);
// A run body for POST /v1/runs (splits: seconds, negative for none).
nlohmann::json MakeRun(const std::string& level, double seconds, const std::vector<double>& splits,
                       const std::string& ghost);

}  // namespace skyramp::server
