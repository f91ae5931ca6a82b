// SPDX-License-Identifier: GPL-3.0-or-later
// The two stores every server test runs on: a SQLite file in a temporary
// folder, and a schema of its own in the PostgreSQL cluster that
// tools/with_postgres starts (SKYRAMP_TEST_POSTGRES; without it those cases
// are skipped, saying so).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server/store.h"

namespace skytest {

// A fresh, empty database of one kind, dropped at the end.
class TestDatabase {
 public:
  explicit TestDatabase(const std::string& kind);
  ~TestDatabase();
  // Null when the kind is not available here (then `skipWhy` says why).
  bool available() const { return !url_.empty(); }
  const std::string& skipWhy() const { return skipWhy_; }
  // The --database URL of this database.
  const std::string& url() const { return url_; }
  const std::filesystem::path& folder() const { return folder_; }
  // Runs SQL on it straight (to set up a database the server must refuse).
  void Exec(const std::string& sql);

 private:
  std::string kind_, url_, skipWhy_, schema_;
  std::filesystem::path folder_;
};

// Parameterised over "sqlite" and "postgresql".
class BackendTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  std::unique_ptr<TestDatabase> db;
};

std::string BackendName(const ::testing::TestParamInfo<std::string>& info);

#define SKYRAMP_ON_BACKENDS(suite)                                                   \
  INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::Values("sqlite", "postgresql"), \
                           skytest::BackendName)

}  // namespace skytest
