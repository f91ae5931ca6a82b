// SPDX-License-Identifier: GPL-3.0-or-later
// The API over real HTTP on a loopback port the system picks: two installs
// post and see each other, a ghost comes back byte for byte, a body over the
// cap is refused in JSON, and no token ever reaches the log.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "game/session/GhostRecording.h"
#include "platform/log.h"
#include "server/api.h"
#include "server/bodies.h"
#include "server/client/scores_client.h"
#include "server/http_server.h"
#include "server/testing/server_process.h"
#include "tests/server/backends.h"

namespace skytest {
namespace {

using namespace skyramp::server;

class HttpTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped()) return;
    std::string error;
    levels = LevelRules::Load(SKYRAMP_ASSET_DIR, error);
    ASSERT_TRUE(levels) << error;
    store = OpenStore(db->url(), 4);
    api = std::make_unique<Api>(*store, *levels, [] { return int64_t{1'800'000'000'000}; });
    http = std::make_unique<HttpServer>(*api, 8);
    ASSERT_TRUE(http->Bind("127.0.0.1", 0, error)) << error;
    serving = std::thread([this] { http->Serve(); });
  }
  void TearDown() override {
    if (http) http->Stop();
    if (serving.joinable()) serving.join();
  }
  ScoresClient Client() { return ScoresClient("127.0.0.1", http->port()); }

  std::optional<LevelRules> levels;
  std::unique_ptr<Store> store;
  std::unique_ptr<Api> api;
  std::unique_ptr<HttpServer> http;
  std::thread serving;
};

TEST_P(HttpTest, TwoInstallsSeeEachOtherAndRaceEachOthersGhost) {
  sky::Log::ClearRecent();
  ScoresClient one = Client(), two = Client();
  const Reply ann = one.Register("Ann"), bob = two.Register("Bob");
  ASSERT_EQ(ann.status, 201);
  ASSERT_EQ(bob.status, 201);
  const std::string annToken = ann.json["token"], bobToken = bob.json["token"];
  const std::string annGhost = MakeGhost(24.0f);
  ASSERT_EQ(one.PostRun(annToken, MakeRun("GT1", 24.0, {9.0, 16.0}, annGhost)).status, 201);
  ASSERT_EQ(two.PostRun(bobToken, MakeRun("GT1", 26.5, {9.5, 17.0}, MakeGhost(26.5f))).status, 201);
  EXPECT_EQ(two.PostRun(bobToken + "0", MakeRun("GT1", 20.0, {}, annGhost)).status, 401);

  const Reply top = two.Top("GT1", 10);
  ASSERT_EQ(top.status, 200);
  ASSERT_EQ(top.json["entries"].size(), 2u);
  EXPECT_EQ(top.json["entries"][0]["name"], "Ann");
  EXPECT_EQ(top.json["entries"][1]["name"], "Bob");
  const Reply around = one.Around("GT1", bob.json["player"], 1);
  EXPECT_EQ(around.json["entries"].size(), 2u);

  const Reply ghost = two.Ghost(top.json["entries"][0]["run"]);
  ASSERT_EQ(ghost.status, 200);
  EXPECT_EQ(ghost.body, annGhost);
  std::string why;
  const auto replay = skyramp::GhostRecording::Decode(ghost.body, why);
  ASSERT_TRUE(replay) << why;
  EXPECT_FLOAT_EQ(replay->finishTime, 24.0f);

  for (const std::string& line : sky::Log::Recent()) {
    EXPECT_EQ(line.find(annToken.substr(annToken.find('.') + 1)), std::string::npos) << line;
    EXPECT_EQ(line.find(bobToken.substr(bobToken.find('.') + 1)), std::string::npos) << line;
  }
  EXPECT_TRUE(sky::Log::Contains("POST /v1/runs 401"));
}

TEST_P(HttpTest, RefusesABodyOverAMegabyteInJson) {
  ScoresClient c = Client();
  const Reply ann = c.Register("Ann");
  const Reply r =
      c.Send("POST", "/v1/runs", std::string(kMaxBodyBytes + 1, ' '), ann.json["token"]);
  EXPECT_EQ(r.status, 413);
  EXPECT_TRUE(r.json.contains("error")) << r.body;
  EXPECT_EQ(c.Health().json["status"], "ok");
}

TEST_P(HttpTest, ServesACrowdThatArrivesAtOnce) {
  constexpr int kClients = 200;
  std::atomic<int> ready{0}, answered{0};
  std::vector<std::thread> crowd;
  for (int i = 0; i < kClients; ++i) {
    crowd.emplace_back([&] {
      ScoresClient c = Client();
      ++ready;
      while (ready < kClients) std::this_thread::yield();
      if (c.Health().status == 200) ++answered;
    });
  }
  for (std::thread& t : crowd) t.join();
  EXPECT_EQ(answered, kClients);
}

SKYRAMP_ON_BACKENDS(HttpTest);

TEST(HttpServer, RefusesAPortAnotherServerHolds) {
  const LevelRules levels;
  TestDatabase db("sqlite");
  auto store = OpenStore(db.url(), 1);
  const Api api(*store, levels, [] { return int64_t{0}; });
  HttpServer first(api, 2), second(api, 2);
  std::string error;
  ASSERT_TRUE(first.Bind("127.0.0.1", 0, error)) << error;
  EXPECT_FALSE(second.Bind("127.0.0.1", first.port(), error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
}  // namespace skytest
