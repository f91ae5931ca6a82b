// SPDX-License-Identifier: GPL-3.0-or-later
// Every input the fuzz targets once crashed or hung on, kept under
// fuzz/regressions/<target>/, replayed in the normal suite (and so under the
// sanitizers too).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptCaseRunsCleanly) {
  const fs::path root = fs::path(SKYRAMP_TEST_DIR).parent_path() / "fuzz" / "regressions";
  ASSERT_TRUE(fs::is_directory(root)) << root;
  int cases = 0;
  for (const auto& target : fs::directory_iterator(root)) {
    if (!target.is_directory()) continue;
    const skyfuzz::Input input = skyfuzz::Find(target.path().filename().string());
    ASSERT_NE(input, nullptr) << "no fuzz target named " << target.path().filename();
    for (const auto& file : fs::directory_iterator(target.path())) {
      SCOPED_TRACE(file.path().string());
      std::ifstream in(file.path(), std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
      input(bytes.data(), bytes.size());
      ++cases;
    }
  }
  EXPECT_GT(cases, 0);
}

}  // namespace
