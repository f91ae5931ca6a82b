/*
 * Speaks the scores API over one httplib client. Each named call only builds a method, a path and
 * perhaps a JSON body, and hands them to Send, which makes the request and turns the result into a
 * Reply. Failures to get an answer come back as status 0 with `error` set, while an HTTP error
 * status is an ordinary reply. Calls block until then, or until Stop is called from another
 * thread.
 */
#include "server/client/scores_client.h"

#include <httplib.h>

namespace skyramp::server {

ScoresClient::ScoresClient(const std::string& host, int port, int timeoutSeconds)
    : ScoresClient(std::make_unique<httplib::Client>(host, port), timeoutSeconds) {}

std::unique_ptr<ScoresClient> ScoresClient::ForOrigin(const std::string& origin,
                                                      int timeoutSeconds) {
  // Plain new, because make_unique cannot reach the private constructor.
  return std::unique_ptr<ScoresClient>(
      new ScoresClient(std::make_unique<httplib::Client>(origin), timeoutSeconds));
}

ScoresClient::ScoresClient(std::unique_ptr<httplib::Client> http, int timeoutSeconds)
    : http_(std::move(http)) {
  http_->set_keep_alive(true);
  // Headers and body go in separate writes: without this each request waits out a delayed ACK.
  http_->set_tcp_nodelay(true);
  // Each limit covers its own phase, so a whole request can take longer than `timeoutSeconds`.
  http_->set_connection_timeout(timeoutSeconds, 0);
  http_->set_read_timeout(timeoutSeconds, 0);
  http_->set_write_timeout(timeoutSeconds, 0);
}

// Defined here, where httplib::Client is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
ScoresClient::~ScoresClient() = default;

Reply ScoresClient::Send(const std::string& method, const std::string& path,
                         const std::string& body, const std::string& token) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  // GET sends no body, and a method not named here goes out as DELETE.
  httplib::Result r =
      method == "GET"     ? http_->Get(path.c_str(), headers)
      : method == "POST"  ? http_->Post(path.c_str(), headers, body, "application/json")
      : method == "PATCH" ? http_->Patch(path.c_str(), headers, body, "application/json")
      : method == "PUT"   ? http_->Put(path.c_str(), headers, body, "application/json")
                          : http_->Delete(path.c_str(), headers, body, "application/json");
  Reply reply;
  if (!r) {
    reply.error = httplib::to_string(r.error());
    return reply;
  }
  reply.status = r->status;
  reply.body = r->body;
  reply.retryAfter = r->get_header_value("Retry-After");
  // A prefix test, so "application/json; charset=utf-8" counts too. With exceptions off, a body
  // that does not parse gives a discarded value instead of a throw.
  if (r->get_header_value("Content-Type").rfind("application/json", 0) == 0)
    reply.json = nlohmann::json::parse(r->body, nullptr, false);
  return reply;
}

void ScoresClient::Stop() {
  http_->stop();
}

Reply ScoresClient::Health() {
  return Send("GET", "/v1/health");
}

Reply ScoresClient::Register(const std::string& name) {
  // No name means an empty body, which ReadPlayerBody accepts when the name is optional.
  return Send("POST", "/v1/players",
              name.empty() ? std::string() : nlohmann::json{{"name", name}}.dump());
}

Reply ScoresClient::Rename(const std::string& token, int64_t player, const std::string& name) {
  // dump() throws on text that is not UTF-8, so the name must be valid before it gets here.
  return Send("PATCH", "/v1/players/" + std::to_string(player),
              nlohmann::json{{"name", name}}.dump(), token);
}

Reply ScoresClient::PostRun(const std::string& token, const nlohmann::json& run) {
  return Send("POST", "/v1/runs", run.dump(), token);
}

Reply ScoresClient::Top(const std::string& level, int n) {
  // The level goes into the path unescaped; ids that pass IsLevelId need no escaping.
  return Send("GET", "/v1/levels/" + level + "/top?n=" + std::to_string(n));
}

Reply ScoresClient::Around(const std::string& level, int64_t player, int span) {
  return Send("GET", "/v1/levels/" + level + "/around/" + std::to_string(player) +
                         "?span=" + std::to_string(span));
}

Reply ScoresClient::Run(int64_t run) {
  return Send("GET", "/v1/runs/" + std::to_string(run));
}

Reply ScoresClient::Ghost(int64_t run) {
  return Send("GET", "/v1/runs/" + std::to_string(run) + "/ghost");
}

}  // namespace skyramp::server
