// SPDX-License-Identifier: GPL-3.0-or-later
// Profile commits on a real file, as the game does them at the end of a frame.
// Each commit ends in a full sync, so wall time is what a frame pays.
// The file lives in a fresh folder under $SKYRAMP_BENCH_DIR (default /tmp),
// removed afterwards.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/profile_store.h"

namespace {

class BenchFolder {
 public:
  BenchFolder() {
    const char* root = std::getenv("SKYRAMP_BENCH_DIR");
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/skyramp-store-bench-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  bool ok() const { return !path_.empty(); }
  std::string File() const { return path_ + "/profile.db"; }

 private:
  std::string path_;
};

// A profile of a realistic size, so commits update a populated table.
std::unique_ptr<sky::ProfileStore> OpenPopulated(const BenchFolder& folder) {
  sky::Log::SetEcho(false);
  auto store = sky::ProfileStore::Open(folder.File());
  for (int i = 0; i < 500; ++i) store->SetInt("track" + std::to_string(i) + ".best_ms", 60000 + i);
  store->Commit();
  return store;
}

void BM_CommitOneKeyPerFrame(benchmark::State& state) {
  BenchFolder folder;
  if (!folder.ok()) return state.SkipWithError("cannot create the bench folder");
  auto store = OpenPopulated(folder);
  if (!store->persistent()) return state.SkipWithError("profile is not on disk");
  int32_t frame = 0;
  for (auto _ : state) {
    store->SetInt("distance_m", ++frame);
    if (!store->Commit()) return state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_CommitOneKeyPerFrame)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Commit300KeyBurst(benchmark::State& state) {
  BenchFolder folder;
  if (!folder.ok()) return state.SkipWithError("cannot create the bench folder");
  auto store = OpenPopulated(folder);
  if (!store->persistent()) return state.SkipWithError("profile is not on disk");
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back("stunt" + std::to_string(i) + ".score");
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i % 3 == 0) store->SetInt(keys[i], round);
      else if (i % 3 == 1) store->SetFloat(keys[i], static_cast<float>(round) * 0.5f);
      else store->SetString(keys[i], "run " + std::to_string(round));
    }
    if (!store->Commit()) return state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_Commit300KeyBurst)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
