// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a track: reading the file, working out its shape and building its
// objects, up to the first frame, for the largest track the reader accepts
// (every limit at its maximum).
//   bench_track_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "bench/bench_world.h"
#include "game/register.h"
#include "game/tracks/TrackBuilder.h"
#include "game/tracks/TrackDescription.h"
#include "game/tracks/TrackGeometry.h"
#include "platform/engine_classes.h"
#include "platform/log.h"
#include "platform/world.h"

namespace {

// The largest track the reader accepts: rows of 50 m straights joined by
// U-turns 40 m apart (so the road never runs into itself), with every total
// at its limit: length, coins, canisters and moving obstacles. `coins` scales
// the coin count for the linearity check.
std::string WorstTrack(int coins) {
  using namespace skyramp;
  constexpr int kRow = 60;  // straights of 50 m: 3 km a row
  const int turns = 2;
  const int straights = int(kMaxPieces) - turns;
  std::vector<std::string> pieces;
  int coinsLeft = coins, nosLeft = int(kMaxNos), obstaclesLeft = int(kMaxObstacles);
  float length = 0.0f;
  for (int i = 0, row = 0; i < straights; ++i) {
    float l = 50.0f;
    if (length + l > kMaxTrackLength - 2 * 3.1416f * 20.0f) l = 1.0f;  // stay inside the length limit
    length += l;
    std::string p = R"({"type": "straight", "length": )" + std::to_string(l);
    const int here = std::min({coinsLeft, int(l * kMaxCoinsPerMetre), (coins + straights - 1) / straights});
    if (here > 0) {
      p += R"(, "coins": [)";
      for (int left = here, r = 0; left > 0; left -= 100, ++r)
        p += std::string(r ? ", " : "") + R"({"count": )" + std::to_string(std::min(left, 100)) + "}";
      p += "]";
      coinsLeft -= here;
    }
    if (nosLeft-- > 0) p += R"(, "nos": 0.3)";
    if (obstaclesLeft-- > 0) p += R"(, "obstacles": [{"name": "Hurdle", "at": 0.6, "prop": "HurdleMover"}])";
    if (i == 0) p += R"(, "finish": 0.9)";
    pieces.push_back(p + "}");
    if ((i + 1) % kRow == 0 && row < turns) {
      pieces.push_back(std::string(R"({"type": ")") + (row % 2 ? "turn_left" : "turn_right") +
                       R"(", "radius": 20, "angle": 180})");
      ++row;
    }
  }
  std::string text = R"({"width": 12, "start": [-1500, 40, 0], "heading": 90, "pieces": [)";
  for (size_t i = 0; i < pieces.size(); ++i) text += (i ? ", " : "") + pieces[i];
  return text + "]}";
}

void LoadTrack(benchmark::State& state, const std::string& text) {
  bench::RegisterOnce();
  const std::string path = "/tmp/skyramp-track-bench-" + std::to_string(::getpid()) + ".json";
  std::ofstream(path) << text;
  for (auto _ : state) {
    sky::WorldOptions options;
    options.seed = 1;
    sky::World world(std::move(options));
    skyramp::TrackDescription d;
    skyramp::TrackGeometry g;
    std::string error;
    if (!skyramp::LoadTrackFile(path, "tracks/bench.json", d, error) || !skyramp::BuildTrackGeometry(d, g, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    sky::GameObject* level = world.CreateObject("Level");
    skyramp::TrackBuilder::Build(world, level->transform(), g);
    world.Frame(1.0f / 60.0f);
    state.counters["pickups"] = double(g.pickups.size());
  }
  std::remove(path.c_str());
}

// The worst accepted track, and the same with a half and a quarter of the coins:
// the time grows in step with the content.
void BM_LoadWorstAcceptedTrack(benchmark::State& state) { LoadTrack(state, WorstTrack(int(state.range(0)))); }
BENCHMARK(BM_LoadWorstAcceptedTrack)
    ->Arg(skyramp::kMaxCoins)
    ->Arg(skyramp::kMaxCoins / 2)
    ->Arg(skyramp::kMaxCoins / 4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
