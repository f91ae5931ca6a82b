// SPDX-License-Identifier: GPL-3.0-or-later
// skyramp-server: the shared leaderboards and ghosts.
//   skyramp-server [--listen ADDRESS:PORT] [--database sqlite:PATH | postgresql://...]
//                  [--read-database postgresql://...] [--data DIR] [--threads N] [--connections N]
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "platform/data_dir.h"
#include "platform/log.h"
#include "server/api.h"
#include "server/http_server.h"
#include "server/levels.h"
#include "server/store.h"

namespace {

// The defaults in this text repeat those in Options, and the limits in ReadOptions are spelled out
// in its messages; keep them in step.
constexpr const char* kUsage =
    "usage: skyramp-server [--listen ADDRESS:PORT] [--database URL] [--read-database URL]\n"
    "                      [--data DIR] [--threads N] [--connections N]\n"
    "  --listen ADDRESS:PORT  where to answer (default 127.0.0.1:8080; port 0: any free one)\n"
    "  --database URL         sqlite:PATH (default sqlite:scores.db) or postgresql://...\n"
    "  --read-database URL    a PostgreSQL read replica for the top lists and ghosts\n"
    "  --data DIR             the game's data folder, for its levels (default: as the game finds "
    "it)\n"
    "  --threads N            request threads, one per open connection (default 256)\n"
    "  --connections N        database connections (default 8)\n";

struct Options {
  std::string listen = "127.0.0.1:8080";
  std::string database = "sqlite:scores.db";
  std::optional<std::string> data;
  std::optional<std::string> readDatabase;
  int threads = 256;
  int connections = 8;
};

// Takes the whole text or nothing: "12x" leaves `end` on the x and is refused, and so is an empty
// string. Numbers too long for a long are clamped by strtol and then fail the range test. `out`
// changes only on success.
bool Number(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// Null after saying what is wrong (or after --help: `exitCode` 0).
std::optional<Options> ReadOptions(int argc, char** argv, int& exitCode) {
  Options o;
  // Set first, so each error path below only has to print and return; --help alone turns it to 0.
  exitCode = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      exitCode = 0;
      return std::nullopt;
    }
    // Checked ahead of the branches below, whose argv[++i] would otherwise run past the last
    // argument. An option that takes a value must be listed here as well as there.
    if (!hasValue && (a == "--listen" || a == "--database" || a == "--read-database" ||
                      a == "--data" || a == "--threads" || a == "--connections")) {
      std::cerr << "skyramp-server: " << a << " needs a value\n" << kUsage;
      return std::nullopt;
    }
    if (a == "--listen") {
      o.listen = argv[++i];
    } else if (a == "--database") {
      o.database = argv[++i];
    } else if (a == "--read-database") {
      o.readDatabase = argv[++i];
    } else if (a == "--data") {
      o.data = argv[++i];
    } else if (a == "--threads") {
      if (!Number(argv[++i], 1, 4096, o.threads)) {
        std::cerr << "skyramp-server: --threads takes 1 to 4096\n";
        return std::nullopt;
      }
    } else if (a == "--connections") {
      if (!Number(argv[++i], 1, 1024, o.connections)) {
        std::cerr << "skyramp-server: --connections takes 1 to 1024\n";
        return std::nullopt;
      }
    } else {
      std::cerr << "skyramp-server: unknown option '" << a << "'\n" << kUsage;
      return std::nullopt;
    }
  }
  return o;
}

std::optional<std::string> FindData(const Options& o, const char* argv0) {
  const sky::DataDirSearch search = sky::StandardDataDirSearch(
      o.data, argv0, SKYRAMP_DATA_RELATIVE, SKYRAMP_BUILD_DIR, SKYRAMP_SOURCE_DATA_DIR);
  sky::DataDirResult found = sky::FindDataDir(search);
  // An empty `dir` is how the search reports failure, with the reason in `found.error`.
  if (found.dir.empty()) {
    std::cerr << "skyramp-server: no game data: " << found.error << "; name it with --data DIR\n";
    return std::nullopt;
  }
  return found.dir;
}

// A URL for the log with any password taken out.
std::string Shown(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t at = url.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return url;
  // The search starts past "://" so that the scheme's own colon is not found. A colon after the
  // '@' belongs to the port, so user@host:5432 is shown unchanged, while user:word@host becomes
  // user:***@host.
  const size_t colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon) + ":***" + url.substr(at);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace skyramp::server;
  // Exit codes: 2 for a command line that does not read, 1 when setup or serving fails, 0 after
  // --help or a requested stop.
  int exitCode = 0;
  const std::optional<Options> options = ReadOptions(argc, argv, exitCode);
  if (!options) return exitCode;
  std::string host;
  int port = 0;
  if (!ParseListen(options->listen, host, port)) {
    std::cerr << "skyramp-server: --listen takes ADDRESS:PORT, not '" << options->listen << "'\n";
    return 2;
  }
  // Data and levels are read before the database is opened or the port bound, so a wrong folder
  // ends the run without touching either.
  const std::optional<std::string> data = FindData(*options, argv[0]);
  if (!data) return 1;
  std::string error;
  const std::optional<LevelRules> levels = LevelRules::Load(*data, error);
  if (!levels) {
    std::cerr << "skyramp-server: the levels do not read: " << error << "\n";
    return 1;
  }

  // SIGINT and SIGTERM stop the server from a thread of their own (nothing runs in a handler).
  sigset_t stopSignals;
  // Must come before any thread starts: new threads inherit this mask, and a thread with the
  // signals unblocked could take one and end the process by default action. sigwait also needs
  // them blocked.
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  // Declared ahead of `api` and `http`, so they are destroyed after them; `api` is built on these
  // stores and `http` keeps a reference to `api`.
  std::unique_ptr<Store> store, reads;
  // Tracks which URL is being opened, so the one catch below names the right database.
  std::string opening = options->database;
  try {
    store = OpenStore(opening, options->connections);
    if (options->readDatabase) {
      opening = *options->readDatabase;
      reads = OpenStore(opening, options->connections, Access::ReadOnly);
    }
  } catch (const std::exception& e) {
    std::cerr << "skyramp-server: cannot use the database " << Shown(opening) << ": " << e.what()
              << "\n";
    return 1;
  }
  const Api api(
      *store, *levels,
      [] {
        using namespace std::chrono;
        // Wall-clock milliseconds since the Unix epoch.
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
      },
      reads.get());
  HttpServer http(api, options->threads);
  // The last early return comes before the stopper thread exists: leaving main with an unjoined
  // std::thread would call std::terminate.
  if (!http.Bind(host, port, error)) {
    std::cerr << "skyramp-server: " << error << "\n";
    return 1;
  }
  // Captures main's locals by reference, so it has to be joined before they go.
  std::thread stopper([&] {
    int sig = 0;
    // Sleeps until SIGINT or SIGTERM is pending, then takes it as an ordinary return value, so
    // logging and http.Stop() are allowed here as they would not be in a signal handler. Stop()
    // makes Serve() return in the main thread.
    sigwait(&stopSignals, &sig);
    sky::Log::Info("scores server: stopping (", strsignal(sig), ")");
    http.Stop();
  });
  sky::Log::Info("scores server: ", levels->all().size(), " levels from ", *data, "; database ",
                 Shown(options->database));
  // Prints the port actually bound, which differs from `port` when that is 0. The flush matters
  // when stdout is a pipe: the line would otherwise sit in the buffer while Serve() blocks.
  std::printf("skyramp-server: listening on http://%s:%d\n", host.c_str(), http.port());
  std::fflush(stdout);
  const bool served = http.Serve();
  // Serve() also returns when the listening socket fails: wake the stopper so it can be joined.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // If Serve() ended by itself, the stopper wakes on the SIGTERM sent above and logs that signal
  // although none came from outside.
  stopper.join();
  return served ? 0 : 1;
}
