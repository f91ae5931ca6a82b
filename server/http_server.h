// SPDX-License-Identifier: GPL-3.0-or-later
// The API over HTTP (cpp-httplib): a pool of request threads, bodies capped
// at 1 MB before they are read, one log line per request (method, path,
// status, time: never a header, so never a token).
#pragma once

#include <memory>
#include <string>

#include "server/api.h"

namespace httplib {
class Server;
}

namespace skyramp::server {

class HttpServer {
 public:
  HttpServer(const Api& api, int threads);
  ~HttpServer();

  // Binds HOST:PORT (port 0: one the system picks); false with `error` on failure.
  bool Bind(const std::string& host, int port, std::string& error);
  int port() const { return port_; }
  // Serves until Stop(); returns false if serving failed.
  bool Serve();
  void Stop();

 private:
  const Api& api_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  int listenSocket_ = -1;
};

// "127.0.0.1:8080", "[::1]:8080", ":8080" (all addresses). False when it is none of these.
bool ParseListen(const std::string& text, std::string& host, int& port);

}  // namespace skyramp::server
