// SPDX-License-Identifier: GPL-3.0-or-later
// The scores server under load, on loopback only: a real skyramp-server
// process, 200 simulated clients (one keep-alive connection each) posting
// 20,000 runs with their ghosts and reading top lists between posts; then a
// kill -9 in the middle of the same load and a restart. Reports requests per
// second and p50 / p99 latency, and checks that every run answered 201 is
// still there. Bounded in count and in time; exits 1 if a run was lost.
//   bench_server_load [--store sqlite|postgresql|both] [--clients N] [--runs N]
// PostgreSQL: SKYRAMP_BENCH_POSTGRES or SKYRAMP_TEST_POSTGRES (tools/with_postgres sets it).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pqxx/pqxx>

#include "server/client/scores_client.h"
#include "server/testing/server_process.h"

namespace {

using namespace skyramp::server;
using Clock = std::chrono::steady_clock;

struct Settings {
  std::string store = "both";
  int clients = 200;
  int runs = 20000;
  int playersPerClient = 5;
  double killAfterSeconds = 3.0;
  int killRunCap = 20000;  // the kill phase stops by itself after this many runs or 60 s
};

struct Samples {
  std::vector<double> post, top;  // milliseconds
  void Add(const Samples& o) {
    post.insert(post.end(), o.post.begin(), o.post.end());
    top.insert(top.end(), o.top.begin(), o.top.end());
  }
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Level and time of the i-th run of a client: within the rules of every GT level.
nlohmann::json RunFor(int client, int i, const std::string& ghost) {
  const std::string level = "GT" + std::to_string(1 + (client + i) % 15);
  const double t = 20.0 + ((client * 7919 + i * 104729) % 40000) / 1000.0;
  return MakeRun(level, t, {}, ghost);
}

struct Acked {
  int64_t run;
};

// Every acknowledged run, read back through the API by `clients` connections.
size_t CountMissing(int port, const std::vector<Acked>& acked, int clients) {
  std::atomic<size_t> next{0}, missing{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      ScoresClient client("127.0.0.1", port);
      for (size_t i; (i = next++) < acked.size();)
        if (client.Run(acked[i].run).status != 200) ++missing;
    });
  }
  for (std::thread& t : threads) t.join();
  return missing;
}

// The clients: register their players, then each posts its share of `quota`
// runs, reading a top list after each, until `stop` is set, the server is
// gone, or two minutes have passed.
struct Load {
  std::vector<Acked> acked;
  Samples samples;
  size_t refused = 0, failed = 0;
  std::map<int, size_t> statuses;  // of what was not acknowledged (0: no answer)
  double seconds = 0;
};

Load RunLoad(int port, const Settings& s, int quota, std::atomic<bool>& stop,
             const std::string& ghost) {
  Load load;
  std::mutex mutex;
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  // However the server behaves, the load ends by itself.
  const Clock::time_point deadline = start + std::chrono::seconds(120);
  for (int c = 0; c < s.clients; ++c) {
    threads.emplace_back([&, c] {
      ScoresClient client("127.0.0.1", port, 10);
      std::vector<std::string> tokens;
      for (int p = 0; p < s.playersPerClient; ++p) {
        const Reply r = client.Register("Load " + std::to_string(c) + "." + std::to_string(p));
        if (r.status != 201) {
          std::lock_guard lock(mutex);
          ++load.failed;
          ++load.statuses[r.status];
          if (load.failed == 1)
            std::fprintf(stderr, "a client could not register: %d %s\n", r.status, r.error.c_str());
          return;
        }
        tokens.push_back(r.json["token"]);
      }
      Samples mine;
      std::vector<Acked> acked;
      size_t refused = 0, failed = 0;
      std::map<int, size_t> statuses;
      // An even share each, so no player goes over the server's 30 runs a minute.
      const int share = quota / s.clients + (c < quota % s.clients ? 1 : 0);
      for (int i = 0; !stop && i < share && Clock::now() < deadline; ++i) {
        const Clock::time_point t0 = Clock::now();
        const Reply r = client.PostRun(tokens[i % tokens.size()], RunFor(c, i, ghost));
        const Clock::time_point t1 = Clock::now();
        if (r.status == 201) {
          acked.push_back({r.json["run"]});
          mine.post.push_back(Ms(t1 - t0));
        } else if (r.status == 0) {
          ++failed;
          ++statuses[0];
          break;  // the server is gone
        } else {
          ++refused;
          ++statuses[r.status];
        }
        const Reply top = client.Top("GT" + std::to_string(1 + i % 15), 10);
        if (top.status == 200) {
          mine.top.push_back(Ms(Clock::now() - t1));
        } else if (top.status == 0) {
          break;
        }
      }
      std::lock_guard lock(mutex);
      load.acked.insert(load.acked.end(), acked.begin(), acked.end());
      load.samples.Add(mine);
      load.refused += refused;
      load.failed += failed;
      for (const auto& [code, n] : statuses) load.statuses[code] += n;
    });
  }
  for (std::thread& t : threads) t.join();
  load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return load;
}

std::string FreshPostgres(const std::string& base) {
  // A schema of its own in the given database, so runs of the benchmark never mix.
  const std::string schema = "bench" + std::to_string(getpid()) + "_" +
                             std::to_string(Clock::now().time_since_epoch().count() % 1000000);
  pqxx::connection c(base);
  pqxx::work t(c);
  t.exec("CREATE SCHEMA " + schema);
  t.commit();
  return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
         schema;
}

bool Bench(const std::string& kind, const Settings& s, const std::string& ghost) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("skyramp-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string url;
  const auto fresh = [&](const char* name) {
    if (kind == "sqlite") return "sqlite:" + (dir / name).string();
    const char* base = std::getenv("SKYRAMP_BENCH_POSTGRES");
    if (!base || !*base) base = std::getenv("SKYRAMP_TEST_POSTGRES");
    return FreshPostgres(base);
  };
  const std::string log = (dir / "server.log").string();
  std::string error;
  bool ok = true;

  // --- the load ---------------------------------------------------------------
  url = fresh("load.db");
  auto server = ServerProcess::Start(SKYRAMP_SERVER_BINARY, url, log, error);
  if (!server) {
    std::fprintf(stderr, "%s: %s\n", kind.c_str(), error.c_str());
    return false;
  }
  std::atomic<bool> stop{false};
  const Load load = RunLoad(server->port(), s, s.runs, stop, ghost);
  const size_t requests = load.samples.post.size() + load.samples.top.size() + load.refused;
  const size_t missing = CountMissing(server->port(), load.acked, 32);
  std::printf(
      "%-10s load: %d clients, %zu runs acknowledged (%zu refused, %zu failed) and %zu top lists "
      "in %.1f s\n",
      kind.c_str(), s.clients, load.acked.size(), load.refused, load.failed,
      load.samples.top.size(), load.seconds);
  std::printf(
      "%-10s       %.0f requests/s (%.0f runs/s); post p50 %.1f ms p99 %.1f ms; top p50 %.1f ms "
      "p99 %.1f ms\n",
      kind.c_str(), static_cast<double>(requests) / load.seconds,
      static_cast<double>(load.acked.size()) / load.seconds, Percentile(load.samples.post, 0.5),
      Percentile(load.samples.post, 0.99), Percentile(load.samples.top, 0.5),
      Percentile(load.samples.top, 0.99));
  std::printf("%-10s       acknowledged runs missing afterwards: %zu\n", kind.c_str(), missing);
  for (const auto& [code, n] : load.statuses)
    std::printf("%-10s       status %d: %zu\n", kind.c_str(), code, n);
  ok = ok && missing == 0 && load.acked.size() == static_cast<size_t>(s.runs) && load.failed == 0;
  server->Stop();

  // --- kill -9 in the middle of it ---------------------------------------------------
  url = fresh("kill.db");
  server = ServerProcess::Start(SKYRAMP_SERVER_BINARY, url, log, error);
  if (!server) {
    std::fprintf(stderr, "%s: %s\n", kind.c_str(), error.c_str());
    return false;
  }
  std::atomic<bool> stopKill{false};
  std::thread killer([&] {
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(s.killAfterSeconds));
    while (Clock::now() < until && !stopKill)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server->Kill();
  });
  const Load killed = RunLoad(server->port(), s, s.killRunCap, stopKill, ghost);
  stopKill = true;
  killer.join();
  server = ServerProcess::Start(SKYRAMP_SERVER_BINARY, url, log, error);
  if (!server) {
    std::fprintf(stderr, "%s: no restart after kill -9: %s\n", kind.c_str(), error.c_str());
    return false;
  }
  const size_t lost = CountMissing(server->port(), killed.acked, 32);
  std::printf(
      "%-10s kill -9 after %.1f s: %zu runs acknowledged before it, %zu of them lost after the "
      "restart\n",
      kind.c_str(), s.killAfterSeconds, killed.acked.size(), lost);
  server->Stop();
  ok = ok && lost == 0 && !killed.acked.empty();
  std::filesystem::remove_all(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--store")
      s.store = argv[i + 1];
    else if (a == "--clients")
      s.clients = std::clamp(std::atoi(argv[i + 1]), 1, 1000);
    else if (a == "--runs")
      s.runs = std::clamp(std::atoi(argv[i + 1]), 1, 200000);
    else {
      std::fprintf(
          stderr,
          "usage: bench_server_load [--store sqlite|postgresql|both] [--clients N] [--runs N]\n");
      return 2;
    }
  }
  const std::string ghost = MakeGhost(30.0f);
  std::printf("skyramp-server under load on 127.0.0.1 (%u cores; ghosts of %zu bytes)\n",
              std::thread::hardware_concurrency(), ghost.size());
  bool ok = true;
  if (s.store == "sqlite" || s.store == "both") ok = Bench("sqlite", s, ghost) && ok;
  if (s.store == "postgresql" || s.store == "both") {
    const char* a = std::getenv("SKYRAMP_BENCH_POSTGRES");
    const char* b = std::getenv("SKYRAMP_TEST_POSTGRES");
    if ((a && *a) || (b && *b)) {
      ok = Bench("postgresql", s, ghost) && ok;
    } else {
      std::printf(
          "postgresql: skipped (run under tools/with_postgres, or set SKYRAMP_BENCH_POSTGRES)\n");
      if (s.store == "postgresql") ok = false;
    }
  }
  return ok ? 0 : 1;
}
