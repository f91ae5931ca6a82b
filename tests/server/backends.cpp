#include "tests/server/backends.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include <pqxx/pqxx>

namespace skytest {

namespace {

std::filesystem::path NewFolder() {
  static std::atomic<int> n{0};
  std::filesystem::path p =
      std::filesystem::temp_directory_path() /
      ("skyramp-server-test-" + std::to_string(getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

std::string UniqueSchema() {
  std::random_device rd;
  std::mt19937_64 g((uint64_t{rd()} << 32) ^ rd() ^ static_cast<uint64_t>(getpid()));
  return "t" + std::to_string(g() % 100000000000ull);
}

}  // namespace

TestDatabase::TestDatabase(const std::string& kind) : kind_(kind), folder_(NewFolder()) {
  if (kind == "sqlite") {
    url_ = "sqlite:" + (folder_ / "scores.db").string();
    return;
  }
  const char* base = std::getenv("SKYRAMP_TEST_POSTGRES");
  if (!base || !*base) {
    skipWhy_ =
        "SKYRAMP_TEST_POSTGRES is not set (tools/with_postgres starts a cluster and sets it)";
    return;
  }
  schema_ = UniqueSchema();
  pqxx::connection c(base);
  pqxx::work t(c);
  t.exec("CREATE SCHEMA " + schema_);
  t.commit();
  const std::string b = base;
  url_ = b + (b.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
}

TestDatabase::~TestDatabase() {
  if (!schema_.empty()) {
    try {
      pqxx::connection c(std::getenv("SKYRAMP_TEST_POSTGRES"));
      pqxx::work t(c);
      t.exec("DROP SCHEMA " + schema_ + " CASCADE");
      t.commit();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "dropping schema " << schema_ << ": " << e.what();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void TestDatabase::Exec(const std::string& sql) {
  if (kind_ == "sqlite") {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(url_.substr(7).c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return;
  }
  pqxx::connection c(url_);
  pqxx::work t(c);
  t.exec(sql);
  t.commit();
}

void BackendTest::SetUp() {
  db = std::make_unique<TestDatabase>(GetParam());
  if (!db->available()) GTEST_SKIP() << db->skipWhy();
}

std::string BackendName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace skytest
