// SPDX-License-Identifier: GPL-3.0-or-later
// kill -9 of a real skyramp-server while clients post: every run it answered
// 201 for is there when it comes back, with the best's ghost.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "server/client/scores_client.h"
#include "server/testing/server_process.h"
#include "tests/server/backends.h"

namespace skytest {
namespace {

using namespace skyramp::server;

struct Acked {
  int64_t run;
  double time;
};

class DurabilityTest : public BackendTest {};

TEST_P(DurabilityTest, AKilledServerLosesNoRunItAnsweredFor) {
  const std::string log = (db->folder() / "server.log").string();
  std::string error;
  auto server = ServerProcess::Start(SKYRAMP_SERVER_BINARY, db->url(), log, error);
  ASSERT_TRUE(server) << error;

  constexpr int kClients = 12, kPlayersEach = 4;
  std::mutex mutex;
  std::vector<Acked> acked;
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  const std::string ghost = MakeGhost(30.0f);
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      ScoresClient client("127.0.0.1", server->port(), 5);
      std::vector<std::string> tokens;
      for (int p = 0; p < kPlayersEach; ++p) {
        const Reply r = client.Register("P" + std::to_string(c) + "-" + std::to_string(p));
        if (r.status != 201) return;
        tokens.push_back(r.json["token"]);
      }
      for (int i = 0; !stop; ++i) {
        const double t = 20.0 + (c * 131 + i * 17) % 2000 / 100.0;
        const Reply r =
            client.PostRun(tokens[i % kPlayersEach], MakeRun("GT1", t, {t * 0.4, t * 0.7}, ghost));
        if (r.status == 0) return;  // the server is gone
        if (r.status == 201) {
          std::lock_guard lock(mutex);
          acked.push_back({r.json["run"], t});
        }
      }
    });
  }
  // Kill at a moment no request can plan for: after a random number of acknowledgements.
  const size_t killAt = 100 + std::random_device{}() % 200;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(mutex);
      if (acked.size() >= killAt) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server->Kill();
  stop = true;
  for (std::thread& t : clients) t.join();
  ASSERT_GE(acked.size(), killAt) << "the clients did not get far enough (see " << log << ")";

  server = ServerProcess::Start(SKYRAMP_SERVER_BINARY, db->url(), log, error);
  ASSERT_TRUE(server) << error;
  {
    ScoresClient check("127.0.0.1", server->port());
    for (const Acked& a : acked) {
      const Reply r = check.Run(a.run);
      ASSERT_EQ(r.status, 200) << "run " << a.run << " was answered 201 and is gone";
      EXPECT_DOUBLE_EQ(r.json["time"].get<double>(), a.time);
    }
    const Reply top = check.Top("GT1", 100);
    ASSERT_EQ(top.status, 200);
    EXPECT_FALSE(top.json["entries"].empty());
    for (const auto& e : top.json["entries"])
      EXPECT_EQ(check.Ghost(e["run"]).status, 200) << e.dump();
  }  // the client hangs up first, so the server stops without waiting out its keep-alive
  EXPECT_EQ(server->Stop(), 0);
}

SKYRAMP_ON_BACKENDS(DurabilityTest);

}  // namespace
}  // namespace skytest
