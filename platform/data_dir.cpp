// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the data folder.
#include "platform/data_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace sky {
namespace {

namespace fs = std::filesystem;

// Finds the folder that holds the game data, which is one with a regular file build.json in it.
// StandardDataDirSearch gathers the flag, the environment value and the program's path into a
// DataDirSearch, and FindDataDir walks it. A flag or environment value ends the search at once,
// good or bad. Otherwise the installed folders are tried before the source tree, the first hit
// wins, and the places tried are noted in the result.
bool HoldsData(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "build.json", ec);
}

// The path without "." and ".." parts, as the player would type it.
std::string Tidy(const fs::path& p) {
  // Normalising "/opt/x/.." leaves "/opt/", so the loop takes the trailing slash off; the size
  // check keeps a plain "/" whole.
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Compares the folders on disk, so a symlink or another spelling still matches; a path that cannot
// be resolved counts as different.
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace

std::vector<std::string> InstalledDataRelative(const std::string& configured) {
  std::vector<std::string> out;
  for (const std::string& rel : {configured, std::string("../share/skyramp"),
                                 std::string("../share/games/skyramp")}) {
    // A configured "../share/skyramp" gives two entries, not three. An empty one is dropped
    // because it would mean the program's own folder.
    if (!rel.empty() && std::find(out.begin(), out.end(), rel) == out.end()) out.push_back(rel);
  }
  return out;
}

DataDirResult FindDataDir(const DataDirSearch& search) {
  DataDirResult r;
  auto explicitDir = [&](const std::string& dir, const std::string& from) {
    r.looked.push_back(dir + " (" + from + ")");
    if (HoldsData(dir)) {
      r.dir = Tidy(dir);
    } else {
      r.error = from + " names " + dir + ", which holds no game data (no build.json there)";
    }
    return r;
  };
  if (search.flag) return explicitDir(*search.flag, "--data");
  if (search.env) return explicitDir(*search.env, kDataDirEnv);

  std::vector<fs::path> tried;
  auto tryDir = [&](const fs::path& dir, const std::string& why) {
    const fs::path tidy = dir.lexically_normal();
    // Normalised paths are compared, so a second spelling of a folder is neither checked nor
    // listed again.
    if (std::find(tried.begin(), tried.end(), tidy) != tried.end()) return false;
    tried.push_back(tidy);
    r.looked.push_back(Tidy(tidy) + " (" + why + ")");
    if (!HoldsData(tidy)) return false;
    r.dir = Tidy(tidy);
    return true;
  };

  const fs::path exeDir = search.executable.empty() ? fs::path()
                                                    : fs::path(search.executable).parent_path();
  if (!exeDir.empty()) {
    for (const std::string& rel : search.installedRelative)
      if (tryDir(exeDir / rel, "next to the program")) return r;
  }
  if (!exeDir.empty() && !search.buildDir.empty() && !search.sourceDataDir.empty() &&
      SameFolder(exeDir, search.buildDir)) {
    if (tryDir(search.sourceDataDir, "source tree of this build")) return r;
  }

  r.error = "cannot find the game data (a folder with build.json)";
  if (r.looked.empty()) r.error += "; the program's own path is unknown";
  return r;
}

DataDirSearch StandardDataDirSearch(std::optional<std::string> flag, const char* argv0,
                                    const std::string& configuredRelative, std::string buildDir,
                                    std::string sourceDataDir) {
  DataDirSearch search;
  search.flag = std::move(flag);
  // A variable set to nothing counts as unset; taken as a folder it would end the search.
  if (const char* env = std::getenv(kDataDirEnv); env && *env) search.env = env;
  search.executable = ExecutablePath(argv0);
  search.installedRelative = InstalledDataRelative(configuredRelative);
  search.buildDir = std::move(buildDir);
  search.sourceDataDir = std::move(sourceDataDir);
  return search;
}

std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.string();
  if (argv0 == nullptr || *argv0 == '\0') return {};
  const fs::path given(argv0);
  // A bare name was found on PATH; without /proc there is no telling where.
  if (!given.has_parent_path()) return {};
  // A relative path is joined to the current working directory, so this must run before the
  // program changes it.
  fs::path abs = fs::absolute(given, ec);
  return ec ? std::string() : abs.string();
}

}  // namespace sky
