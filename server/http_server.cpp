#include "server/http_server.h"

#include <sys/socket.h>

#include <chrono>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "server/bodies.h"

namespace skyramp::server {

namespace {

void Answer(const ApiResponse& out, httplib::Response& res) {
  res.status = out.status;
  if (out.retryAfter > 0) res.set_header("Retry-After", std::to_string(out.retryAfter));
  res.set_content(out.body, out.contentType.c_str());
}

}  // namespace

HttpServer::HttpServer(const Api& api, int threads)
    : api_(api), http_(std::make_unique<httplib::Server>()) {
  const size_t n = static_cast<size_t>(std::max(threads, 1));
  http_->new_task_queue = [n] { return new httplib::ThreadPool(n); };
  http_->set_payload_max_length(kMaxBodyBytes);
  http_->set_tcp_nodelay(true);
  // The library's own options would set SO_REUSEPORT, letting a second server
  // bind a port already served and take half its connections: only
  // SO_REUSEADDR here (a restart may bind at once). The socket is kept to
  // raise its backlog after the bind.
  http_->set_socket_options([this](int sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket_ = sock;
  });
  http_->set_keep_alive_max_count(1000);
  http_->set_keep_alive_timeout(5);
  http_->set_read_timeout(10);
  http_->set_write_timeout(10);

  const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    const auto start = std::chrono::steady_clock::now();
    ApiRequest r;
    r.method = req.method;
    r.path = req.path;
    for (const auto& [k, v] : req.params) r.query.emplace(k, v);
    r.authorization = req.get_header_value("Authorization");
    r.body = req.body;
    const ApiResponse out = api_.Handle(r);
    Answer(out, res);
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    // The path only: the query and the headers stay out of the log.
    if (out.status >= 400 || out.status == 201)
      sky::Log::Info("scores server: ", req.method, " ", req.path, " ", out.status, " ",
                     ms.count() / 1000.0, " ms");
  };
  const char* pattern = R"(/.*)";
  http_->Get(pattern, handle);
  http_->Post(pattern, handle);
  http_->Patch(pattern, handle);
  http_->Put(pattern, handle);
  http_->Delete(pattern, handle);
  // What the library refuses itself (a body over the cap, a bad request line) still answers in
  // JSON.
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const std::string why =
        res.status == 413 ? "the body is over 1 MB" : "the request was not understood";
    res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
  });
}

HttpServer::~HttpServer() {
  Stop();
}

bool HttpServer::Bind(const std::string& host, int port, std::string& error) {
  if (port == 0) {
    port_ = http_->bind_to_any_port(host.c_str());
    if (port_ <= 0) {
      error = "cannot listen on " + host;
      return false;
    }
  } else if (http_->bind_to_port(host.c_str(), port)) {
    port_ = port;
  } else {
    error = "cannot listen on " + host + ":" + std::to_string(port) +
            " (taken, or not an address of this machine)";
    return false;
  }
  // The library listens with a backlog of 5, which drops connections when a
  // crowd of clients arrives at once; listening again on the bound socket raises it.
  if (listenSocket_ < 0 || ::listen(listenSocket_, SOMAXCONN) != 0) {
    error = "cannot listen on " + host + ":" + std::to_string(port_);
    return false;
  }
  return true;
}

bool HttpServer::Serve() {
  return http_->listen_after_bind();
}

void HttpServer::Stop() {
  if (http_) http_->stop();
}

bool ParseListen(const std::string& text, std::string& host, int& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty()) host = "0.0.0.0";
  const std::string p = text.substr(colon + 1);
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
    return false;
  port = std::stoi(p);
  return port <= 65535;
}

}  // namespace skyramp::server
