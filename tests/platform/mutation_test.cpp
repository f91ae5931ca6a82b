// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded mutation runs over the two files the game reads from disk: scene
// files and the profile. Whatever the bytes, loading must fail cleanly or
// succeed, never crash (run under the sanitizers in CI).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/assets.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "tests/test_support.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Flips, deletes, duplicates and swaps bytes, and swaps JSON tokens for
// others of another kind, so the parser passes and the loader is reached.
std::string Mutate(std::string text, std::mt19937& rng) {
  static const char* tokens[] = {"null", "true", "1", "-7", "1e40", "\"#nope\"", "\"\"", "[]", "{}",
                                 "\"#self\"", "[1,2]", "\"Text\""};
  std::uniform_int_distribution<int> kind(0, 4);
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits && !text.empty(); ++e) {
    const size_t at = rng() % text.size();
    switch (kind(rng)) {
      case 0: text[at] = static_cast<char>(rng() % 256); break;
      case 1: text.erase(at, 1 + rng() % 8); break;
      case 2: text.insert(at, text.substr(at, 1 + rng() % 16)); break;
      default: {
        // Replace the value after a ':' with a token of some other kind.
        const size_t colon = text.find(':', at);
        if (colon == std::string::npos) break;
        size_t end = colon + 1;
        while (end < text.size() && text[end] != ',' && text[end] != '}') ++end;
        text.replace(colon + 1, end - colon - 1, tokens[rng() % std::size(tokens)]);
      }
    }
  }
  return text;
}

TEST(Mutation, SceneFilesNeverCrashTheLoader) {
  auto world = skytest::MakeWorld();
  sky::Log::SetEcho(false);
  std::mt19937 rng(20261223);
  int loaded = 0;
  for (const char* scene : {"scenes/splash.json", "scenes/transit.json"}) {
    const std::string original = ReadFile(world->assets().FullPath(scene));
    ASSERT_FALSE(original.empty());
    for (int i = 0; i < 150; ++i) {
      const std::string path = skytest::WriteTempFile("mutant.json", Mutate(original, rng));
      if (world->scenes().LoadFileNow(path, "Mutant")) ++loaded;
      skytest::RunFrames(*world, 2);
    }
  }
  sky::Log::SetEcho(true);
  EXPECT_GT(loaded, 0);  // some mutants are still valid scenes, and run
}

TEST(Mutation, ProfileFilesNeverCrashTheStore) {
  const std::string dir = skytest::TempDir();
  const std::string good = dir + "/good.db";
  {
    auto store = sky::ProfileStore::Open(good);
    for (int i = 0; i < 40; ++i) {
      store->SetInt("i" + std::to_string(i), i);
      store->SetFloat("f" + std::to_string(i), i * 0.5f);
      store->SetString("s" + std::to_string(i), std::string(static_cast<size_t>(i), 'x'));
    }
    store->Commit();
  }
  // Fold the write-ahead log into the file, so the mutants are whole files.
  { auto reopen = sky::ProfileStore::Open(good); }
  const std::string original = ReadFile(good);
  ASSERT_GT(original.size(), 1000u);
  sky::Log::SetEcho(false);
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i) {
    std::string bytes = original;
    const int flips = 1 + static_cast<int>(rng() % 16);
    for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
    const std::string path = dir + "/mutant" + std::to_string(i) + ".db";
    std::ofstream(path, std::ios::binary) << bytes;
    auto store = sky::ProfileStore::Open(path);
    // Either the file was read, or it was moved aside and a fresh profile started.
    store->SetInt("after", 1);
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(store->GetInt("after"), 1);
  }
  sky::Log::SetEcho(true);
}

}  // namespace
