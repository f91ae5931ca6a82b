// SPDX-License-Identifier: GPL-3.0-or-later
// The scores server's readers under the fuzzer: whole requests through the
// API on a real (scratch) SQLite store, and the JSON bodies on their own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_inputs.h"
#include "platform/log.h"
#include "server/api.h"
#include "server/bodies.h"
#include "server/levels.h"
#include "server/store.h"

namespace skyfuzz {

namespace {

using namespace skyramp::server;

// Splits off the text up to the next newline.
std::string_view Line(std::string_view& rest) {
  const size_t n = rest.find('\n');
  const std::string_view line = rest.substr(0, n);
  rest = n == std::string_view::npos ? std::string_view() : rest.substr(n + 1);
  return line;
}

struct Server {
  std::filesystem::path folder;
  LevelRules levels;
  std::unique_ptr<Store> store;
  std::unique_ptr<Api> api;
  std::string token;  // a registered player's, put in for an authorization line "T"

  Server() {
    sky::Log::SetEcho(false);
    // On tmpfs where there is one: the store syncs every write, which a disk makes slow.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    folder = base / ("skyramp-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string error;
    auto rules = LevelRules::Load(SKYRAMP_ASSET_DIR, error);
    if (!rules) std::abort();
    levels = std::move(*rules);
    store = OpenStore("sqlite:" + (folder / "scores.db").string(), 1);
    api = std::make_unique<Api>(*store, levels, [] { return int64_t{1'800'000'000'000}; });
    const ApiResponse r = api->Handle({"POST", "/v1/players", {}, "", R"({"name":"Fuzz"})"});
    token = nlohmann::json::parse(r.body).at("token");
    std::atexit([] { std::filesystem::remove_all(Instance().folder); });
  }
  static Server& Instance() {
    static Server s;
    return s;
  }
};

}  // namespace

void ServerRequest(const uint8_t* data, size_t size) {
  Server& s = Server::Instance();
  if (size == 0) return;
  static const char* const kMethods[] = {"GET", "POST", "PATCH", "PUT", "DELETE"};
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  ApiRequest r;
  r.method = kMethods[data[0] % 5];
  r.path = Line(rest);
  // The query as the HTTP layer hands it over: k=v pairs split on '&'.
  std::string_view query = Line(rest);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    r.query.emplace(std::string(pair.substr(0, eq)),
                    eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  const std::string_view auth = Line(rest);
  r.authorization = auth == "T" ? "Bearer " + s.token : std::string(auth);
  r.body = std::string(rest);
  const ApiResponse out = s.api->Handle(r);
  // Every answer is a real status, and JSON unless it is a ghost.
  if (out.status < 200 || out.status > 599) std::abort();
  if (out.contentType == "application/json" && !nlohmann::json::accept(out.body)) std::abort();
  if (out.status == 503) std::abort();  // the store never fails on a request's content
}

void ServerBodies(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  RunBody run;
  if (!ReadRunBody(body, run)) {
    static const LevelRule kLevel{"GT1", 3.8f, {1.3f, 2.9f}};
    (void)CheckRunTimes(kLevel, run.times);
  }
  PlayerBody player;
  if (!ReadPlayerBody(body, true, player) && (!player.name || !CheckName(*player.name).empty()))
    std::abort();
}

}  // namespace skyfuzz
