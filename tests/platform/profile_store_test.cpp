/*
 * Checks the profile store from single values up to whole game runs: typed reads, batched commits,
 * what opening does with damaged, foreign, newer, locked or unwritable files, recovery at exit,
 * and recordings. The usual path is to create a TempFolder, put a file into it through the store,
 * as raw bytes or by SQL, open a ProfileStore on it, then check the store, the log and the bytes
 * and names left in the folder. Closing a store commits its pending writes, so stores are ended by
 * scope or reset() before a file is reopened or compared. WriteLock and FullDisk make commits fail
 * on demand.
 */
#include "platform/profile_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "platform/log.h"
#include "platform/notices.h"
#include "platform/world.h"
#include "platform/sqlite_profile_backend.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test or case, deleted with everything in it when the object goes
// out of scope. Declare it before any store, mount or other object that uses the folder, so that
// it is destroyed after them.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = testing::TempDir() + "skyramp-profile-XXXXXX";
    // mkdtemp writes the final name over the X characters, hence the writable data(). A
    // constructor cannot use the ASSERT macros, which return a value-less result, so the failure
    // is only recorded.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // Some tests take write permission away from the folder, and without it the entries inside
    // could not be deleted. Errors go into ec because an exception leaving a destructor would end
    // the process.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  // Division binds tighter than addition, so dir / "a" + "-wal" is the path of "a" with the suffix
  // added, and "text " + dir / "a" also works without brackets.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A file that does not exist reads as an empty string. Where absence matters, callers ask
// fs::exists as well.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool NonEmptyFile(const std::string& path) {
  std::error_code ec;
  // On failure file_size returns the largest possible value, which is above zero, so the error
  // code has to be checked too.
  return fs::file_size(path, ec) > 0 && !ec;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the next
  // open sees all the bytes.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL over a connection of its own, creating the database if there is none. A failing
// statement is an EXPECT and not an ASSERT, so that the message is freed and the connection closed
// in that case too.
void ExecSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Files in `folder` whose names start with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // An empty prefix matches every name, which the tests use to compare the whole folder before
    // and after.
    if (name.starts_with(prefix)) names.push_back(name);
  }
  // Directory order is unspecified. Sorting lets two listings be compared with ==, and puts a
  // moved database ahead of its own "-wal" or "-journal", whose names are longer, so that element
  // 0 is the main file.
  std::sort(names.begin(), names.end());
  return names;
}

// "profile.db.damaged-YYYYMMDD-HHMMSS"
bool IsDamagedName(const std::string& name) {
  const std::string prefix = "profile.db.damaged-";
  const std::string pattern = "########-######";
  // The length is checked first and keeps the index below in range: 19 characters of prefix and 15
  // of pattern make 34. A name with "-1" or "-wal" added is therefore refused.
  if (name.size() != prefix.size() + pattern.size() || !name.starts_with(prefix)) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = name[prefix.size() + i];
    // A '#' stands for any digit and other pattern characters for themselves. The cast is needed
    // because isdigit is undefined for negative char values.
    if (pattern[i] == '#' ? !std::isdigit(static_cast<unsigned char>(c)) : c != pattern[i]) return false;
  }
  return true;
}

// Equal, with floats compared bit for bit (so -0.0 and NaN payloads count).
bool SameValue(const ProfileValue& a, const ProfileValue& b) {
  // The type counts as part of the value: an int 1 and a float 1.0 are different here.
  if (a.index() != b.index()) return false;
  if (const auto* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

// With equal sizes and every wanted key found, there can be no extra key in the store either. A
// failed ASSERT leaves only this helper, not the test that called it.
void ExpectSameValues(const ProfileStore& store, const std::map<std::string, ProfileValue, std::less<>>& want) {
  ASSERT_EQ(store.Values().size(), want.size());
  for (const auto& [key, value] : want) {
    const auto it = store.Values().find(key);
    ASSERT_NE(it, store.Values().end()) << "missing key \"" << key << "\"";
    EXPECT_TRUE(SameValue(it->second, value)) << "key \"" << key << "\" changed";
  }
}

void Store(ProfileStore& store, const std::string& key, const ProfileValue& value) {
  // A variant holds one alternative at a time, so at most one of these three setters runs, and the
  // key takes the type of the value.
  if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
  if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
  if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

TEST(ProfileStoreTest, InMemoryBasics) {
  // Built without a backend or a path, so there is no file behind it.
  ProfileStore store;
  EXPECT_FALSE(store.persistent());
  EXPECT_EQ(store.Describe(), "profile in memory");
  EXPECT_TRUE(store.warning().empty());

  // A key that is absent reads as zero or empty text under each type, so HasKey is the way to tell
  // it from a stored zero.
  EXPECT_FALSE(store.HasKey("coins"));
  EXPECT_EQ(store.GetInt("coins"), 0);
  EXPECT_EQ(store.GetFloat("coins"), 0.0f);
  EXPECT_EQ(store.GetString("coins"), "");

  store.SetInt("Coins", 40);
  EXPECT_TRUE(store.HasKey("Coins"));
  EXPECT_FALSE(store.HasKey("coins"));  // keys are case-sensitive
  EXPECT_EQ(store.GetInt("Coins"), 40);
  EXPECT_TRUE(store.HasPendingWrites());

  // A write under another type replaces the value and its type.
  store.SetString("Coins", "many");
  EXPECT_EQ(store.GetString("Coins"), "many");
  EXPECT_EQ(store.GetInt("Coins"), 0);
  store.SetString("empty", "");
  EXPECT_TRUE(store.HasKey("empty"));

  // With no file there is nothing that could fail: the commit succeeds and clears the pending
  // mark.
  EXPECT_TRUE(store.Commit());
  EXPECT_FALSE(store.HasPendingWrites());
  ASSERT_EQ(store.Values().size(), 2u);
  // The values are ordered by key, and "Coins" comes before "empty".
  EXPECT_EQ(store.Values().begin()->first, "Coins");
}

// One stored value and what each of the three getters has to return for it.
struct CrossTypeCase {
  ProfileValue stored;
  int32_t asInt;
  float asFloat;
  std::string asString;
};

TEST(ProfileStoreTest, CrossTypeReadsInMemoryAndAfterReopen) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A float read as an int rounds away from zero, so 0.2 gives 1 and -1.5 gives -2. Beyond the int
  // range it is clamped, and NaN gives 0. An int read as a float takes the nearest one, which for
  // 2147483647 is 2147483648. Text never reads as a number, not even "12", and numbers read as
  // empty text.
  const std::vector<CrossTypeCase> cases = {
      {int32_t{7}, 7, 7.0f, ""},
      {int32_t{-3}, -3, -3.0f, ""},
      {kMax, kMax, 2147483648.0f, ""},
      {kMin, kMin, -2147483648.0f, ""},
      {0.5f, 1, 0.5f, ""},
      {0.2f, 1, 0.2f, ""},
      {-0.2f, -1, -0.2f, ""},
      {0.0f, 0, 0.0f, ""},
      {-0.0f, 0, -0.0f, ""},
      {1.0f, 1, 1.0f, ""},
      {-1.5f, -2, -1.5f, ""},
      {2147483520.0f, 2147483520, 2147483520.0f, ""},  // the largest float below 2^31
      {2147483648.0f, kMax, 2147483648.0f, ""},
      {-2147483904.0f, kMin, -2147483904.0f, ""},
      {3e9f, kMax, 3e9f, ""},
      {-3e9f, kMin, -3e9f, ""},
      {inf, kMax, inf, ""},
      {-inf, kMin, -inf, ""},
      {nan, 0, nan, ""},
      {std::string("12"), 0, 0.0f, "12"},
      {std::string(""), 0, 0.0f, ""},
  };

  TempFolder dir;
  const std::string path = dir / "profile.db";
  {
    // This store ends with the block, which commits the values and closes the file before it is
    // opened again below.
    auto written = ProfileStore::Open(path);
    for (size_t i = 0; i < cases.size(); ++i) Store(*written, "k" + std::to_string(i), cases[i].stored);
  }
  ProfileStore memory;
  for (size_t i = 0; i < cases.size(); ++i) Store(memory, "k" + std::to_string(i), cases[i].stored);
  auto reopened = ProfileStore::Open(path);
  ASSERT_TRUE(reopened->warning().empty()) << reopened->warning();

  // The same table is applied to both stores, so a value must not read differently once it has
  // been through the file.
  for (const ProfileStore* store : {&memory, reopened.get()}) {
    SCOPED_TRACE(store->Describe());
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::string key = "k" + std::to_string(i);
      SCOPED_TRACE("case " + std::to_string(i));
      EXPECT_EQ(store->GetInt(key), cases[i].asInt);
      // Compared as bits, because NaN is not equal to itself and -0.0 would pass for 0.0.
      EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat(key)), std::bit_cast<uint32_t>(cases[i].asFloat))
          << store->GetFloat(key) << " != " << cases[i].asFloat;
      EXPECT_EQ(store->GetString(key), cases[i].asString);
    }
  }
}

TEST(ProfileStoreTest, PersistsExactlyAcrossReopen) {
  TempFolder dir;
  const std::string path = dir / "nested/folders/profile.db";  // created on open
  // Values and keys that a careless trip through SQL or text would alter: NaN payloads, the
  // smallest denormal, embedded NUL bytes, quotes, an empty key and two keys that differ only in
  // case. The explicit lengths of 3 and 7 keep the characters after the NUL, which a plain literal
  // would lose.
  std::map<std::string, ProfileValue, std::less<>> want = {
      {"int.max", std::numeric_limits<int32_t>::max()},
      {"int.min", std::numeric_limits<int32_t>::min()},
      {"float.negzero", -0.0f},
      {"float.nan", std::bit_cast<float>(uint32_t{0x7fc01234})},
      {"float.negnan", std::bit_cast<float>(uint32_t{0xffc00000})},
      {"float.denormal", std::numeric_limits<float>::denorm_min()},
      {"float.max", FLT_MAX},
      {"float.neginf", -std::numeric_limits<float>::infinity()},
      {"float.tenth", 0.1f},
      {"str.empty", std::string()},
      {"str.nul", std::string("a\0b", 3)},
      {"str.utf8", std::string("r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x9A\x97")},
      {"str.long", std::string(100000, 'x')},
      {"'; DROP TABLE profile; --", int32_t{1}},
      {"Key", int32_t{1}},
      {"key", int32_t{2}},
      {"", int32_t{3}},
      {std::string("nul\0key", 7), int32_t{4}},
  };
  {
    auto store = ProfileStore::Open(path);
    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->warning().empty());
    EXPECT_EQ(store->Describe(), "profile " + path + " (sqlite)");
    for (const auto& [key, value] : want) Store(*store, key, value);
    EXPECT_TRUE(store->Commit());
  }
  {
    auto store = ProfileStore::Open(path);
    EXPECT_TRUE(store->warning().empty());
    ExpectSameValues(*store, want);

    // Change types both ways and overwrite in place.
    want["int.max"] = std::string("now text");
    want["str.empty"] = 2.5f;
    want["float.nan"] = int32_t{-9};
    want["key"] = int32_t{20};
    // Each of the four keys is overwritten, three of them with another type, so the next open also
    // shows that no column of the old type shines through.
    for (const char* key : {"int.max", "str.empty", "float.nan", "key"}) Store(*store, key, want[key]);
    EXPECT_TRUE(store->Commit());
  }
  auto store = ProfileStore::Open(path);
  EXPECT_TRUE(store->warning().empty());
  ExpectSameValues(*store, want);
}

TEST(ProfileStoreTest, DestructorCommitsPendingWrites) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  // The store is a temporary, destroyed at the end of this statement, and that is when the write
  // is saved. Other tests use the same one-liner to prepare a profile.
  ProfileStore::Open(path)->SetInt("laps", 3);
  EXPECT_EQ(ProfileStore::Open(path)->GetInt("laps"), 3);
}

// Another connection holding the write lock makes every real commit fail.
class WriteLock {
 public:
  // BEGIN IMMEDIATE takes the write lock at once and not at the first write. The store under test
  // must have created the file and its table by then, or CommittedInt finds nothing to query.
  explicit WriteLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // Closing the connection also rolls back a transaction that is still open, so the lock does not
  // outlive this object.
  ~WriteLock() { sqlite3_close(db_); }
  // Gives up the lock but keeps the connection, so CommittedInt can go on reading what the store
  // commits afterwards.
  void Release() { EXPECT_EQ(sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK); }
  // What the file holds for `key` as seen from outside the store.
  std::optional<int64_t> CommittedInt(const std::string& key) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT ival FROM profile WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<int64_t> value;
    // No row leaves the optional empty, which tells a key that was never saved from one saved as
    // 0.
    if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(ProfileStoreTest, CommitBatchesAndKeepsChangesWhenItFails) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  auto store = ProfileStore::Open(path);
  store->SetInt("a", 1);
  store->SetInt("b", 1);
  store->SetInt("a", 2);  // the later write of a frame wins
  EXPECT_TRUE(store->HasPendingWrites());
  EXPECT_TRUE(store->Commit());
  EXPECT_FALSE(store->HasPendingWrites());

  WriteLock lock(path);
  // Three writes to two keys were saved as one batch, and only the later value of "a" got through.
  EXPECT_EQ(lock.CommittedInt("a"), 2);
  // Nothing pending: no SQLite work at all, so the held lock cannot fail it.
  EXPECT_TRUE(store->Commit());

  Log::ClearRecent();
  store->SetInt("a", 3);
  store->SetInt("c", 3);
  // The lock held by the other connection makes this fail. "a" and "c" are the two changes the
  // message must count, and both have to stay pending.
  EXPECT_FALSE(store->Commit());
  EXPECT_TRUE(store->HasPendingWrites());
  EXPECT_EQ(store->GetInt("a"), 3);  // reads still see the write
  EXPECT_TRUE(Log::Contains("could not save 2 change(s) to " + path)) << "no clear error logged";
  EXPECT_EQ(lock.CommittedInt("a"), 2);
  // Neither key of the failed batch may show in the file: "a" is still 2 and "c" has no row.
  EXPECT_EQ(lock.CommittedInt("c"), std::nullopt);

  store->SetInt("b", 3);  // joins the retried batch
  // From here the retry can succeed, and it must carry the two old changes together with the new
  // "b".
  lock.Release();
  EXPECT_TRUE(store->Commit());
  EXPECT_FALSE(store->HasPendingWrites());
  EXPECT_EQ(lock.CommittedInt("a"), 3);
  EXPECT_EQ(lock.CommittedInt("b"), 3);
  EXPECT_EQ(lock.CommittedInt("c"), 3);
}

// Repeatable junk: the seed is fixed, so the same size always gives the same bytes and a test can
// call this again to get the expected content.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  // Takes the bits from 16 upwards, because the lowest bits of such a generator repeat after very
  // few steps.
  for (char& c : bytes) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  return bytes;
}

// A real profile with a few keys, closed (so fully checkpointed into the main file).
void MakeProfile(const std::string& path) {
  auto store = ProfileStore::Open(path);
  // 200 values of 50 characters are 10000 bytes of text alone, which makes the file longer than
  // the 8192 bytes the "corrupt page" case needs.
  for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(50, 'v'));
}

// One way to spoil a profile: make leaves the file, and perhaps its "-wal", at the given path. The
// lambdas capture nothing, so they convert to plain function pointers.
struct DamageCase {
  const char* name;
  void (*make)(const std::string& path);
};

const DamageCase kDamageCases[] = {
    {"garbage bytes",
     [](const std::string& p) {
       WriteBytes(p, Garbage(5000));
       WriteBytes(p + "-wal", Garbage(700));
     }},
    {"empty file with a leftover WAL",
     [](const std::string& p) {
       // The leftover WAL is what makes this damage; an empty file on its own counts as a fresh
       // profile, as ZeroLengthFileIsAFreshProfile checks.
       WriteBytes(p, "");
       WriteBytes(p + "-wal", Garbage(900));
     }},
    {"foreign sqlite schema",
     [](const std::string& p) {
       // A sound database, only not a profile, so an integrity check alone would not turn it away.
       ExecSql(p, "CREATE TABLE notes(id INTEGER, body TEXT); INSERT INTO notes VALUES(1, 'hi');");
     }},
    {"marked as ours but wrong columns",
     [](const std::string& p) {
       // Carries the id and format number of a real profile, so only a look at the columns
       // themselves can find it out.
       ExecSql(p, "CREATE TABLE profile(key TEXT PRIMARY KEY, value BLOB); PRAGMA application_id=1397446994;"
                  "PRAGMA user_version=1;");
     }},
    {"corrupt page",
     [](const std::string& p) {
       MakeProfile(p);
       std::string bytes = ReadBytes(p);
       ASSERT_GT(bytes.size(), 8192u);
       // Overwrites bytes 4096 to 8191 and leaves the header at the start of the file alone, so
       // the file still passes for a database until its pages are checked.
       std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xff');
       WriteBytes(p, bytes);
       WriteBytes(p + "-wal", Garbage(900));  // as left by a crash
     }},
};

TEST(ProfileStoreTest, DamagedFilesAreMovedAsideIntact) {
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string path = dir / "profile.db";
    c.make(path);
    // Taken before the store sees the file, so that any change made by opening it would show in
    // the comparison.
    const std::string original = ReadBytes(path);
    const bool hadWal = fs::exists(path + "-wal");
    const std::string originalWal = hadWal ? ReadBytes(path + "-wal") : "";
    Log::ClearRecent();

    auto store = ProfileStore::Open(path);

    const auto moved = FilesStartingWith(dir.path(), "profile.db.damaged-");
    // More than one name may match, since the "-wal" moves along with its file. The sorted first
    // one is the main file.
    ASSERT_GE(moved.size(), 1u);
    EXPECT_TRUE(IsDamagedName(moved[0])) << moved[0];
    const std::string movedPath = dir / moved[0];
    EXPECT_EQ(ReadBytes(movedPath), original) << "the damaged file was changed";
    if (hadWal) {
      EXPECT_EQ(ReadBytes(movedPath + "-wal"), originalWal);
    }
    EXPECT_NE(store->warning().find("damaged"), std::string::npos) << store->warning();
    EXPECT_NE(store->warning().find(movedPath), std::string::npos) << store->warning();
    EXPECT_TRUE(Log::Contains(path + " is not a readable profile")) << "no warning naming the old path";
    EXPECT_TRUE(Log::Contains("moved it to " + movedPath)) << "no warning naming the new path";

    // A fresh, working profile in its place.
    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->Values().empty());
    store->SetInt("fresh", 1);
    // Closing saves "fresh" and lets go of the file; the second open must then find an ordinary
    // profile and have nothing to warn about.
    store.reset();
    auto reopened = ProfileStore::Open(path);
    EXPECT_TRUE(reopened->warning().empty()) << reopened->warning();
    EXPECT_EQ(reopened->GetInt("fresh"), 1);
  }
}

// After a downgrade the newer game's profile must survive for the day the
// player upgrades again: it is not moved aside, not written, not replaced.
TEST(ProfileStoreTest, ProfileOfANewerFormatIsLeftAsItIsAndRefused) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  MakeProfile(path);
  // Raises only the format number. Everything else is still a valid profile, so the refusal below
  // rests on that number alone.
  ExecSql(path, "PRAGMA user_version=2;");
  const std::string original = ReadBytes(path);
  const auto before = FilesStartingWith(dir.path(), "");

  auto store = ProfileStore::Open(path);

  EXPECT_TRUE(store->writtenByNewerVersion());
  EXPECT_FALSE(store->persistent());
  // The values are not offered either, although this file could have been read.
  EXPECT_TRUE(store->Values().empty());
  EXPECT_NE(
      store->warning().find("newer version of Skyramp (format 2; this version reads format 1)"),
      std::string::npos)
      << store->warning();
  EXPECT_EQ(store->warning().find("damaged"), std::string::npos) << store->warning();
  // Neither the write nor the commit on closing may reach the file, nor may a new file appear
  // beside it; the two comparisons below check that.
  store->SetInt("coins", 1);
  store.reset();
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(FilesStartingWith(dir.path(), ""), before);
}

TEST(ProfileStoreTest, DamagedFileNeverReplacesAnEarlierOne) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  // Take the plain name for every second the open might run in.
  std::vector<std::string> taken;
  const std::time_t now = std::time(nullptr);
  // The stamp has a resolution of one second. Taking the names for now and the next two seconds
  // means an open that happens a little later still meets a name in use.
  for (std::time_t t = now; t < now + 3; ++t) {
    std::tm local{};
    // Local time, to match the names the store makes. In another time zone the stamps would not
    // clash and no "-1" would be needed.
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    taken.push_back(path + ".damaged-" + stamp);
    WriteBytes(taken.back(), "earlier");
  }
  WriteBytes(path, Garbage(3000));

  auto store = ProfileStore::Open(path);

  for (const std::string& earlier : taken) EXPECT_EQ(ReadBytes(earlier), "earlier");
  std::vector<std::string> suffixed;
  for (const std::string& name : FilesStartingWith(dir.path(), "profile.db.damaged-"))
    if (name.ends_with("-1")) suffixed.push_back(name);
  // One suffixed name, because only the main file was there to be moved.
  ASSERT_EQ(suffixed.size(), 1u);
  EXPECT_EQ(ReadBytes(dir / suffixed[0]), Garbage(3000));
  EXPECT_TRUE(store->persistent());
}

TEST(ProfileStoreTest, ZeroLengthFileIsAFreshProfile) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  // No "-wal" lies beside it, unlike in the damage case with an empty file, so nothing can have
  // been lost.
  WriteBytes(path, "");
  {
    auto store = ProfileStore::Open(path);
    EXPECT_TRUE(store->warning().empty()) << store->warning();
    EXPECT_TRUE(store->persistent());
    store->SetFloat("speed", 1.25f);
  }
  EXPECT_TRUE(FilesStartingWith(dir.path(), "profile.db.damaged-").empty());
  EXPECT_EQ(ProfileStore::Open(path)->GetFloat("speed"), 1.25f);
}

TEST(ProfileStoreTest, FolderThatCannotBeCreatedKeepsProfileInMemory) {
  TempFolder dir;
  // A plain file stands where the path needs a folder.
  WriteBytes(dir / "blocker", "not a folder");  // fails even for root
  const std::string path = dir / "blocker/profile.db";
  Log::ClearRecent();

  auto store = ProfileStore::Open(path);

  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(store->Describe(), "profile in memory");
  EXPECT_NE(store->warning().find("will not be saved"), std::string::npos) << store->warning();
  EXPECT_TRUE(Log::Contains("cannot create the folder " + dir / "blocker"));
  store->SetInt("coins", 5);
  EXPECT_EQ(store->GetInt("coins"), 5);
  // Reports success, as the store has fallen back to memory and has no file to fail on. That
  // nothing is saved is told by the warning and by persistent().
  EXPECT_TRUE(store->Commit());
  EXPECT_EQ(ReadBytes(dir / "blocker"), "not a folder");
}

// File or folder permissions that forbid writing: the saved profile is still
// played with, and nothing on disk changes.
TEST(ProfileStoreTest, ReadOnlyProfileIsLoadedButNotWritten) {
  struct Case {
    const char* name;
    fs::perms file;
    fs::perms folder;
  };
  // SQLite creates its "-wal" and "-shm" beside the database, so a folder without write permission
  // prevents saving even though the file itself could be written.
  const Case cases[] = {
      {"read-only file", fs::perms::owner_read, fs::perms::owner_all},
      {"read-only folder", fs::perms::owner_read | fs::perms::owner_write,
       fs::perms::owner_read | fs::perms::owner_exec},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string path = dir / "profile.db";
    {
      auto store = ProfileStore::Open(path);
      store->SetInt("coins", 250);
      store->SetString("car", "falcon");
    }
    const std::string before = ReadBytes(path);
    fs::permissions(path, c.file);
    fs::permissions(dir.path(), c.folder);
    // It takes only one of the two to be protected. If both still look writable, permissions do
    // not bind this user and the case would prove nothing.
    if (access(path.c_str(), W_OK) == 0 && access(dir.path().c_str(), W_OK) == 0)
      GTEST_SKIP() << "permissions do not stop writes for this user (root)";

    auto store = ProfileStore::Open(path);

    EXPECT_FALSE(store->persistent());
    EXPECT_NE(store->warning().find("will not be saved"), std::string::npos) << store->warning();
    EXPECT_EQ(store->GetInt("coins"), 250);
    EXPECT_EQ(store->GetString("car"), "falcon");
    EXPECT_NE(store->Describe().find("read from " + path), std::string::npos) << store->Describe();
    // The change lives in memory only: Commit and the closing store must both leave the bytes on
    // disk alone.
    store->SetInt("coins", 1);
    EXPECT_TRUE(store->Commit());
    store.reset();
    EXPECT_EQ(ReadBytes(path), before);
    // The dot at the end of the prefix picks out names such as "profile.db.damaged-..." and
    // "profile.db.recovery": an unwritable profile is neither moved aside nor given a recovery
    // file.
    EXPECT_TRUE(FilesStartingWith(dir.path(), "profile.db.").empty());
  }
}

// Saves an environment variable and puts it back at the end of the scope, so a failing case cannot
// disturb later tests in the same process. An unset variable and an empty one are kept apart. The
// name is held as a pointer and must outlive the guard, as a literal does.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    // Copied into a string, since a later setenv may invalidate the pointer that getenv returned.
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvGuard() { Set(saved_); }
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(ProfileStoreTest, DefaultPathFollowsXdgThenHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string want;
  };
  // An XDG value that is unset, empty or relative is passed over in favour of the home folder.
  // With no usable home either, the profile goes into the current folder.
  const Case cases[] = {
      {"/data", "/home/p", "/data/skyramp/profile.db"},
      {std::nullopt, "/home/p", "/home/p/.local/share/skyramp/profile.db"},
      {"", "/home/p", "/home/p/.local/share/skyramp/profile.db"},
      {"relative/data", "/home/p", "/home/p/.local/share/skyramp/profile.db"},
      {std::nullopt, std::nullopt, "./profile.db"},
      {std::nullopt, "", "./profile.db"},
  };
  EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
  for (const Case& c : cases) {
    xdg.Set(c.xdg);
    home.Set(c.home);
    EXPECT_EQ(ProfileStore::DefaultPath(), c.want) << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)")
                                                   << " HOME=" << c.home.value_or("(unset)");
  }
}


// --- under attack -------------------------------------------------------------

// One unreadable or out-of-range row costs that key alone, never the profile.
TEST(ProfileStoreTest, BadRowIsSkippedOrClampedAndTheRestIsKept) {
  struct Case {
    const char* name;
    const char* sql;
    const char* key;
    std::optional<ProfileValue> want;  // nullopt: read as missing
  };
  // Type 0 is an int and type 1 a float. A number of the right kind but out of range is clamped,
  // so 5000000000 becomes 2147483647; a row whose type or key cannot be used is left out.
  const Case cases[] = {
      {"float beyond float range", "INSERT INTO profile VALUES('Music', 1, NULL, 1e300, NULL);", "Music", FLT_MAX},
      {"integer beyond 32 bits", "INSERT INTO profile VALUES('big', 0, 5000000000, NULL, NULL);", "big",
       std::numeric_limits<int32_t>::max()},
      {"negative integer beyond 32 bits", "INSERT INTO profile VALUES('low', 0, -5000000000, NULL, NULL);", "low",
       std::numeric_limits<int32_t>::min()},
      {"unknown row type", "INSERT INTO profile VALUES('odd', 9, NULL, NULL, NULL);", "odd", std::nullopt},
      {"text where a float belongs", "INSERT INTO profile VALUES('f', 1, NULL, 'abc', NULL);", "f", std::nullopt},
      {"blob key", "INSERT INTO profile VALUES(x'00ff', 0, 1, NULL, NULL);", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string path = dir / "profile.db";
    ProfileStore::Open(path)->SetInt("earn", 1275);
    // The store has closed by now, so the row goes in through a separate connection, past the
    // checks of the setters.
    ExecSql(path, c.sql);
    Log::ClearRecent();

    auto store = ProfileStore::Open(path);

    EXPECT_TRUE(store->persistent());
    // One bad row is a matter for the log only: the player gets no warning and the file stays
    // where it is.
    EXPECT_TRUE(store->warning().empty()) << store->warning();
    EXPECT_TRUE(FilesStartingWith(dir.path(), "profile.db.damaged-").empty());
    EXPECT_EQ(store->GetInt("earn"), 1275);
    // "earn" is always there; a clamped row adds a second value, a skipped one does not.
    EXPECT_EQ(store->Values().size(), c.want ? 2u : 1u);
    if (c.want) {
      ASSERT_TRUE(store->HasKey(c.key));
      EXPECT_TRUE(SameValue(store->Values().find(c.key)->second, *c.want));
    }
    EXPECT_TRUE(Log::Contains("profile: key ")) << "the bad row is not logged";
  }
}

// A foreign database caught mid-transaction (its -journal is hot) is moved
// aside as it is: opening it read-write would have rolled the journal back into it.
TEST(ProfileStoreTest, ForeignFileWithHotJournalIsMovedAsideUnchanged) {
  TempFolder dir;
  const std::string live = dir / "live.db";
  // 400 rows of 500 characters make about 200 KB, far more than a cache of two pages can hold
  // back.
  ExecSql(live, "CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                "INSERT INTO t SELECT i, printf('%.500c', 'a') FROM n;");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
  // A tiny cache makes the change spill into the file before it commits.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE t SET body = printf('%.500c', 'b');", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // Both files are copied while the transaction is open. The locks belong to live.db and not to
  // the copy, so to SQLite the copied journal looks like the remains of a crash.
  const std::string path = dir / "profile.db";
  WriteBytes(path, ReadBytes(live));
  WriteBytes(path + "-journal", ReadBytes(live + "-journal"));
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const std::string original = ReadBytes(path), journal = ReadBytes(path + "-journal");
  // The journal's header fills one sector of 512 bytes, so anything longer holds at least one
  // saved page.
  ASSERT_GT(journal.size(), 512u) << "the copy has no hot journal";
  // live.db has been rolled back by now. If the copy equalled it, no changed page had been written
  // and a replayed journal would go unnoticed.
  ASSERT_NE(original, ReadBytes(live)) << "the change did not reach the file before commit";

  auto store = ProfileStore::Open(path);

  const auto moved = FilesStartingWith(dir.path(), "profile.db.damaged-");
  ASSERT_EQ(moved.size(), 2u);  // the file and its journal
  EXPECT_EQ(ReadBytes(dir / moved[0]), original) << "the journal was replayed into the file";
  EXPECT_EQ(ReadBytes(dir / moved[0] + "-journal"), journal);
  EXPECT_TRUE(store->persistent());
  EXPECT_TRUE(store->Values().empty());
}

// A profile whose last commits are still in its -wal, as a game killed (or a
// copy taken) while playing leaves it: `coins` is 100 in the main file and
// 250 in the -wal. The -shm goes with it only when `withShm`.
void MakeProfileWithCommitsInItsWal(const std::string& path, bool withShm) {
  const std::string live = path + ".live";
  {
    auto store = ProfileStore::Open(live);
    // Closing this first store moves its commit into the main file, which is why the 100 is found
    // there.
    store->SetInt("coins", 100);
  }
  auto store = ProfileStore::Open(live);
  store->SetInt("coins", 250);
  store->SetString("car", "falcon");
  ASSERT_TRUE(store->Commit());
  ASSERT_TRUE(NonEmptyFile(live + "-wal"));
  // The copies have to be made while the second store is open: closing it would write the "-wal"
  // back into the main file and remove it.
  for (const char* suffix : {"", "-wal", "-shm"})
    if (withShm || std::string(suffix) != "-shm")
      WriteBytes(path + suffix, ReadBytes(live + suffix));
  store.reset();
  // Only the copies may remain, because the tests compare the listing of the whole folder.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(live + suffix);
}

// Reading a profile that cannot be written shows every commit and leaves its
// folder exactly as it was.
TEST(ProfileStoreTest, ReadOnlyLoadShowsEveryCommitAndCreatesNoFiles) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"all in the main file",
       [](const std::string& p) {
         auto store = ProfileStore::Open(p);
         store->SetInt("coins", 250);
         store->SetString("car", "falcon");
       }},
      {"last commits in the -wal, no -shm",
       [](const std::string& p) { MakeProfileWithCommitsInItsWal(p, false); }},
      {"last commits in the -wal, with its -shm",
       [](const std::string& p) { MakeProfileWithCommitsInItsWal(p, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string path = dir / "profile.db";
    c.make(path);
    const auto before = FilesStartingWith(dir.path(), "");
    const std::string bytes = ReadBytes(path);

    // Calls the backend directly while the folder is still writable. Nothing but the loader's own
    // restraint then keeps it from creating a "-wal" or "-shm".
    auto loaded = SqliteProfileBackend::LoadReadOnly(path);

    ASSERT_EQ(loaded.status, SqliteProfileBackend::OpenStatus::Ok) << loaded.reason;
    EXPECT_TRUE(SameValue(loaded.values.at("coins"), int32_t{250}));
    EXPECT_TRUE(SameValue(loaded.values.at("car"), std::string("falcon")));
    EXPECT_EQ(FilesStartingWith(dir.path(), ""), before);
    EXPECT_EQ(ReadBytes(path), bytes);
  }
}

// The real thing: the profile on a file system mounted read-only. Needs root
// (for the mount), which is also where file permissions cannot stop writes.
TEST(ProfileStoreTest, ProfileOnAReadOnlyDiskShowsItsLastCommits) {
  for (const bool withShm : {false, true}) {
    SCOPED_TRACE(withShm ? "with its -shm" : "without its -shm");
    TempFolder dir;
    const std::string mnt = dir / "disk";
    fs::create_directory(mnt);
    // The mount is tried only as root. The skip returns before the guard below exists, so nothing
    // is unmounted that was never mounted.
    if (geteuid() != 0 ||
        std::system(("mount -t tmpfs -o size=1m tmpfs " + mnt + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    // Declared after dir and so destroyed before it: the disk is unmounted before the folder that
    // holds it is deleted. The store opened later is closed earlier still, which keeps the mount
    // from being busy.
    struct Unmount {
      std::string at;
      ~Unmount() { (void)!std::system(("umount " + at).c_str()); }
    } unmount{mnt};
    const std::string path = mnt + "/profile.db";
    MakeProfileWithCommitsInItsWal(path, withShm);
    // Switched to read-only only now, since the profile first had to be written there.
    ASSERT_EQ(std::system(("mount -o remount,ro " + mnt).c_str()), 0);
    Log::ClearRecent();

    auto store = ProfileStore::Open(path);

    EXPECT_FALSE(store->persistent());
    EXPECT_NE(store->warning().find("will not be saved"), std::string::npos) << store->warning();
    EXPECT_EQ(store->GetInt("coins"), 250) << "the commits in the -wal are missing";
    EXPECT_EQ(store->GetString("car"), "falcon");
  }
}

// Neither kind of path may be opened, replaced or moved aside. Opening a FIFO can wait for another
// process to turn up at its other end, so the kind has to be found out first.
TEST(ProfileStoreTest, PathThatIsNotARegularFileIsRefused) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
    const char* says;
  };
  const Case cases[] = {
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder"},
      {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string path = dir / "profile.db";
    c.make(path);
    Log::ClearRecent();

    auto store = ProfileStore::Open(path);  // a FIFO must not block here

    EXPECT_FALSE(store->persistent());
    EXPECT_NE(store->warning().find(path), std::string::npos) << store->warning();
    EXPECT_NE(store->warning().find(c.says), std::string::npos) << store->warning();
    EXPECT_TRUE(Log::Contains(path + " is ")) << "no log line naming the path";
    EXPECT_EQ(FilesStartingWith(dir.path(), ""), std::vector<std::string>{"profile.db"});
  }
}

// Two game processes on one profile: the second is told at once and saves nothing.
TEST(ProfileStoreTest, SecondProcessOnTheSameProfileIsRefused) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  ProfileStore::Open(path)->SetInt("earn", 100);
  // Two pipes keep the processes in step: on ready the child reports that it has the profile open,
  // on release the parent lets it finish.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Opened after the fork, so the connection and its lock belong to the child alone; an SQLite
    // connection must not be carried across a fork.
    auto store = ProfileStore::Open(path);
    const char ok = store->persistent() ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    char go = 0;
    (void)!read(release[0], &go, 1);
    // Turns 100 into 110. The parent looks for this at the end, so the 5 set by the refused store
    // must not get in between.
    store->SetInt("earn", store->GetInt("earn") + 10);
    store.reset();
    // Leaves at once, without running the exit handlers or flushing the buffers copied from the
    // test process. The store is therefore reset by hand above.
    _exit(0);
  }
  char childOk = 0;
  // Blocks until the child has opened the profile; without this wait the parent might open it
  // first.
  ASSERT_EQ(read(ready[0], &childOk, 1), 1);
  ASSERT_EQ(childOk, 'y');

  auto second = ProfileStore::Open(path);
  EXPECT_TRUE(second->inUse());
  EXPECT_FALSE(second->persistent());
  EXPECT_NE(second->warning().find("in use"), std::string::npos) << second->warning();
  EXPECT_EQ(second->GetInt("earn"), 100);  // read, to play on with
  second->SetInt("earn", 5);
  second.reset();

  // The game binary, headless, refuses to run on it.
  const std::string err = dir / "err.txt";
  const std::string cmd = std::string(SKYRAMP_BINARY) + " --headless --profile " + path +
                          " --script /dev/null >/dev/null 2>" + err + " </dev/null";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the second process exited 0";
  EXPECT_NE(ReadBytes(err).find("in use by another Skyramp process"), std::string::npos) << ReadBytes(err);

  (void)!write(release[1], "x", 1);
  int childStatus = 0;
  waitpid(child, &childStatus, 0);
  EXPECT_EQ(ProfileStore::Open(path)->GetInt("earn"), 110) << "the first process's progress was lost";
  // The child has its own copies of these descriptors, which ended with it.
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// A backend that refuses every commit, as a full disk would.
class FullDisk final : public ProfileBackend {
 public:
  explicit FullDisk(int* attempts = nullptr) : attempts_(attempts) {}
  bool Commit(const std::map<std::string, ProfileValue, std::less<>>&) override {
    // Counts the calls where a counter was given, to show whether the store tried again.
    if (attempts_) ++*attempts_;
    return false;
  }
  std::string Describe() const override { return "full disk"; }

 private:
  int* attempts_;  // outlives the backend, which the store closes at exit
};

TEST(ProfileStoreTest, ChangesThatCannotBeSavedAtExitGoToARecoveryFileAndMergeBack) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  ProfileStore::Open(path)->SetInt("earn", 2000);
  {
    // Declared before the store and so destroyed after it, because the store may still call Commit
    // while it closes.
    int attempts = 0;
    ProfileStore store(std::make_unique<FullDisk>(&attempts), path + ".recovery");
    store.SetInt("earn", 3275);
    // Values that a text file could easily spoil: a negative zero, an empty string and line breaks
    // in both a key and a value. All of them have to survive the recovery file.
    store.SetFloat("Music", -0.0f);
    store.SetString("CarColor0", "");
    store.SetString("odd key\n", "two\nlines");
    Log::ClearRecent();
    // The 0.3 leaves room for more than one attempt before the store gives up; the later calls
    // with 0.0 do not ask for retries.
    EXPECT_EQ(store.SaveForExit(0.3), ExitSave::Recovered);
    EXPECT_GT(attempts, 1) << "no retry before giving up";
    EXPECT_TRUE(Log::Contains("kept in " + path + ".recovery"));
  }
  ASSERT_TRUE(fs::exists(path + ".recovery"));

  {
    auto store = ProfileStore::Open(path);
    // The recovered 3275 wins over the 2000 still in the profile.
    EXPECT_EQ(store->GetInt("earn"), 3275);
    EXPECT_TRUE(SameValue(store->Values().at("Music"), -0.0f));
    EXPECT_EQ(store->GetString("odd key\n"), "two\nlines");
    EXPECT_TRUE(store->HasKey("CarColor0"));
    EXPECT_NE(store->warning().find("merged back"), std::string::npos) << store->warning();
    EXPECT_TRUE(store->Commit());
    // Looked for only after a successful commit: until the merged values are in the profile, the
    // recovery file is their only copy on disk.
    EXPECT_FALSE(fs::exists(path + ".recovery")) << "kept after its changes were saved";
  }
  auto reopened = ProfileStore::Open(path);
  EXPECT_EQ(reopened->GetInt("earn"), 3275);
  EXPECT_TRUE(reopened->warning().empty()) << reopened->warning();

  // Nowhere to put the recovery file either: the changes are lost, and said to be.
  ProfileStore stuck(std::make_unique<FullDisk>(), dir / "gone/profile.db.recovery");
  // The folder "gone" does not exist, so writing the recovery file fails as well and the log line
  // is the last trace of the value.
  stuck.SetInt("earn", 1);
  Log::ClearRecent();
  EXPECT_EQ(stuck.SaveForExit(0.0), ExitSave::Lost);
  EXPECT_TRUE(Log::Contains("they are lost: earn=1"));
  // Kept in memory on purpose: nothing to report.
  ProfileStore memory;
  memory.SetInt("earn", 1);
  EXPECT_EQ(memory.SaveForExit(0.0), ExitSave::Saved);
}

// The player is told in the window, not only on stderr: a profile warning
// at start and a save that keeps failing in play are dismissable notices.
TEST(ProfileStoreTest, ProfileWarningsReachThePlayerAsNotices) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  WriteBytes(path, Garbage(3000));
  const std::string script = dir / "check.skr";
  // The script carries the check: the game started below exits with 0 only if the notice is on
  // show.
  WriteBytes(script, "expect notice \"Your profile was damaged\"\n");
  const std::string cmd = std::string(SKYRAMP_BINARY) + " --headless --profile " + path + " --script " + script +
                          " >/dev/null 2>&1 </dev/null";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no notice of the damaged profile";

  WorldOptions options;
  options.store = std::make_unique<ProfileStore>(std::make_unique<FullDisk>(), dir / "profile.db.recovery");
  World world(std::move(options));
  // Each frame brings a new value, so there is something to save, and to fail at, every time.
  for (int i = 0; i < 3; ++i) {
    world.store().SetInt("earn", i);
    world.Frame(1.0f / 60.0f);
  }
  ASSERT_NE(world.notices().dismissable(), nullptr);
  EXPECT_NE(world.notices().dismissable()->text.find("cannot be saved"), std::string::npos);
  EXPECT_TRUE(world.notices().Dismiss());
  // Another failing save after the notice was dismissed must not bring it back.
  world.store().SetInt("earn", 9);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(world.notices().dismissable(), nullptr) << "told again every frame";
}
// The real thing: a small tmpfs filled up under the game. A headless run that
// cannot save exits non-zero, keeps the changes in the recovery file, and the
// next run merges them back. Needs root (for the mount).
TEST(ProfileStoreTest, FullDiskAtExitKeepsTheProgressForTheNextStart) {
  TempFolder dir;
  const std::string mnt = dir / "disk";
  fs::create_directory(mnt);
  if (geteuid() != 0 || std::system(("mount -t tmpfs -o size=256k tmpfs " + mnt + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  struct Unmount {
    std::string at;
    ~Unmount() { (void)!std::system(("umount " + at).c_str()); }
  } unmount{mnt};
  const std::string path = mnt + "/profile.db";
  ProfileStore::Open(path)->SetInt("earn", 100);
  // Plays one script on the profile and returns the exit code, or -1 if the game was ended by a
  // signal. The script and the error output lie outside the small disk, so filling that up does
  // not affect them.
  const auto run = [&](const std::string& script, std::string& err) {
    WriteBytes(dir / "run.skr", script);
    const std::string cmd = std::string(SKYRAMP_BINARY) + " --headless --profile " + path + " --script " +
                            dir / "run.skr" + " >/dev/null 2>" + dir / "err.txt" + " </dev/null";
    const int status = std::system(cmd.c_str());
    err = ReadBytes(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // Leave room for the connection's -shm (8 pages of 4 KB) and no more.
  struct statvfs fsInfo {};
  ASSERT_EQ(statvfs(mnt.c_str(), &fsInfo), 0);
  // Widened to 64 bits before the multiplication. f_bavail counts in units of f_frsize.
  const uint64_t freeBytes = uint64_t(fsInfo.f_bavail) * fsInfo.f_frsize;
  // Keeps the unsigned subtraction in the next step from wrapping round to a huge size.
  ASSERT_GT(freeBytes, 8u * 4096u);
  WriteBytes(mnt + "/filler", std::string(freeBytes - 8 * 4096, '\0'));

  std::string err;
  // The first run has to fail and say so: the 1375 cannot go into the profile, but the small
  // recovery file still fits.
  EXPECT_EQ(run("set-key earn int 1375\nframes 2\n", err), 1) << err;
  EXPECT_NE(err.find("kept in " + path + ".recovery"), std::string::npos) << err;
  ASSERT_TRUE(fs::exists(path + ".recovery"));

  // Makes room again, as a player would, so that the next start can merge and save.
  fs::remove(mnt + "/filler");
  EXPECT_EQ(run("expect key earn == 1375\nexpect notice \"merged back\"\n", err), 0) << err;
  EXPECT_FALSE(fs::exists(path + ".recovery"));
  EXPECT_EQ(ProfileStore::Open(path)->GetInt("earn"), 1375);
}
// --- recordings (the ghosts of best runs) --------------------------------------------

TEST(ProfileRecordings, AreKeptInTheirOwnTableCommittedWithTheKeysOfTheirFrame) {
  TempFolder dir;
  const std::string path = dir / "profile.db";
  // The length of 13 covers the zero in the middle and the literal's closing one too, so a store
  // that stopped at a zero byte would be caught.
  const std::string bytes("SKGH\0\x01\xff rest", 13);
  {
    auto store = ProfileStore::Open(path);
    store->SetFloat("BestTimeGT1", 31.5f);
    // Set between the same two commits as the best time, so a ghost and the time it belongs to are
    // saved together.
    store->SetRecording("GT1", bytes);
    store->SetRecording("GT2", "other");
    ASSERT_TRUE(store->Commit());
  }
  {
    auto store = ProfileStore::Open(path);
    EXPECT_EQ(store->GetFloat("BestTimeGT1"), 31.5f);
    ASSERT_NE(store->GetRecording("GT1"), nullptr);
    EXPECT_EQ(*store->GetRecording("GT1"), bytes) << "every byte, zeros included";
    EXPECT_EQ(store->Values().count("GT1"), 0u) << "a recording is not a key";
    // Empty bytes mean removal. The recording is gone at once for readers, and from the file after
    // the commit on closing.
    store->SetRecording("GT2", "");
    EXPECT_EQ(store->GetRecording("GT2"), nullptr);
  }
  EXPECT_EQ(ProfileStore::Open(path)->GetRecording("GT2"), nullptr) << "the removal was not saved";
  // A profile of an earlier build (no recordings table) opens with its keys,
  // gets the table, and a row that is not a named blob is left out.
  const std::string old = dir / "old.db";
  ExecSql(old,
          "CREATE TABLE profile(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL,"
          " sval TEXT) WITHOUT ROWID; PRAGMA application_id=1397446994; PRAGMA user_version=1;"
          "INSERT INTO profile VALUES('earn', 0, 1275, NULL, NULL);");
  {
    auto store = ProfileStore::Open(old);
    EXPECT_EQ(store->GetInt("earn"), 1275);
    // No recordings to show yet; the table itself has to be there once this store has closed, or
    // the INSERT below would fail.
    EXPECT_TRUE(store->Recordings().empty());
    store->SetRecording("IMP3", "ghost");
  }
  // The right table and a usable name, but text in place of a blob: the row has to be skipped
  // while "IMP3" beside it is kept.
  ExecSql(old, "INSERT INTO recordings VALUES('GT1', 'text, not a blob');");
  Log::ClearRecent();
  auto store = ProfileStore::Open(old);
  EXPECT_TRUE(store->warning().empty()) << store->warning();
  EXPECT_EQ(store->GetInt("earn"), 1275);
  ASSERT_NE(store->GetRecording("IMP3"), nullptr);
  EXPECT_EQ(store->GetRecording("GT1"), nullptr);
  EXPECT_TRUE(Log::Contains("not a named blob"));
}
}  // namespace
}  // namespace sky
