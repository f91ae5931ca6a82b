/*
 * Fits ScoresClient to the transport interface the game's side calls, so that side needs no
 * knowledge of httplib. One client lives as long as its transport.
 */
#include "server/client/scores_transport.h"

#include "server/client/scores_client.h"

namespace skyramp::server {
namespace {

// Long enough for a ghost on a slow line; the game never waits on it.
constexpr int kTimeoutSeconds = 15;

class HttpScoresTransport final : public sky::ScoresTransport {
 public:
  explicit HttpScoresTransport(const sky::ScoresServerUrl& url)
      : client_(ScoresClient::ForOrigin(url.Origin(), kTimeoutSeconds)) {}

  sky::ScoresReply Send(const std::string& method, const std::string& path,
                        const std::string& body, const std::string& token) override {
    Reply r = client_->Send(method, path, body, token);
    // Filled by position, so the order must match the fields of sky::ScoresReply; the parsed JSON
    // is dropped.
    return {r.status, std::move(r.body), std::move(r.error), std::move(r.retryAfter)};
  }

  // Meant for a second thread, since Send blocks its own.
  void Cancel() override { client_->Stop(); }

 private:
  std::unique_ptr<ScoresClient> client_;
};

}  // namespace

std::unique_ptr<sky::ScoresTransport> MakeHttpScoresTransport(const sky::ScoresServerUrl& url) {
  return std::make_unique<HttpScoresTransport>(url);
}

}  // namespace skyramp::server
