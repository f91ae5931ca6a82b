// SPDX-License-Identifier: GPL-3.0-or-later
// The schema is the server's to create and move forward, never to reset: a
// database from a newer server, or one that is not a scores database, is
// refused and left as it was.
#include <gtest/gtest.h>

#include "server/store.h"
#include "tests/server/backends.h"

namespace skytest {
namespace {

using namespace skyramp::server;

std::string OpenError(const std::string& url, Access access = Access::ReadWrite) {
  try {
    OpenStore(url, 2, access);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

class SchemaTest : public BackendTest {};

TEST_P(SchemaTest, CreatesTheSchemaOnceAndKeepsWhatItHolds) {
  int64_t id = 0;
  {
    auto store = OpenStore(db->url(), 2);
    EXPECT_TRUE(store->Ping());
    id = store->AddPlayer("Ann", "hash", 1);
  }
  auto again = OpenStore(db->url(), 2);
  ASSERT_TRUE(again->TokenHash(id));
  EXPECT_EQ(*again->TokenHash(id), "hash");
}

TEST_P(SchemaTest, MovesAnOlderSchemaForward) {
  db->Exec(
      "CREATE TABLE schema_version(version INTEGER NOT NULL); INSERT INTO schema_version "
      "VALUES(0)");
  auto store = OpenStore(db->url(), 1);
  EXPECT_TRUE(store->Ping());
  EXPECT_GT(store->AddPlayer("Ann", "hash", 1), 0);
}

TEST_P(SchemaTest, RefusesADatabaseFromANewerServer) {
  OpenStore(db->url(), 1)->AddPlayer("Ann", "hash", 1);
  db->Exec("UPDATE schema_version SET version = " + std::to_string(kSchemaVersion + 1));
  EXPECT_NE(OpenError(db->url()).find("newer server"), std::string::npos) << OpenError(db->url());
  // Untouched: still the newer version, the player still there.
  db->Exec("UPDATE schema_version SET version = " + std::to_string(kSchemaVersion));
  EXPECT_TRUE(OpenStore(db->url(), 1)->TokenHash(1));
}

TEST_P(SchemaTest, RefusesADatabaseThatIsNotOurs) {
  db->Exec(
      "CREATE TABLE players(id INTEGER, secret TEXT); INSERT INTO players VALUES(1, 'theirs')");
  EXPECT_NE(OpenError(db->url()).find("not a scores database"), std::string::npos)
      << OpenError(db->url());
  db->Exec("INSERT INTO players VALUES(2, 'still theirs')");  // the table is as it was
}

TEST_P(SchemaTest, AReadDatabaseIsCheckedNeverMigratedAndNeverWritten) {
  if (GetParam() == "sqlite") {
    EXPECT_NE(OpenError(db->url(), Access::ReadOnly).find("PostgreSQL replica"), std::string::npos);
    return;
  }
  EXPECT_NE(OpenError(db->url(), Access::ReadOnly).find("no scores schema"), std::string::npos);
  auto primary = OpenStore(db->url(), 1);
  const int64_t id = primary->AddPlayer("Ann", "hash", 1);
  auto reads = OpenStore(db->url(), 1, Access::ReadOnly);
  EXPECT_TRUE(reads->TokenHash(id));
  EXPECT_THROW(reads->AddPlayer("Eve", "hash", 2), std::exception);
  db->Exec("UPDATE schema_version SET version = " + std::to_string(kSchemaVersion + 1));
  EXPECT_NE(OpenError(db->url(), Access::ReadOnly).find("at schema"), std::string::npos);
}

SKYRAMP_ON_BACKENDS(SchemaTest);

}  // namespace
}  // namespace skytest
