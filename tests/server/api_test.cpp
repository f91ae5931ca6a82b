// SPDX-License-Identifier: GPL-3.0-or-later
// The scores API on both stores, called straight (no sockets): what it keeps,
// how it ranks, and each refusal with its status.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/session/GhostRecording.h"
#include "server/api.h"
#include "server/base64.h"
#include "server/bodies.h"
#include "server/testing/server_process.h"
#include "tests/server/backends.h"

namespace skytest {
namespace {

using namespace skyramp::server;
using nlohmann::json;

const LevelRules& Levels() {
  static const LevelRules rules = [] {
    std::string error;
    auto r = LevelRules::Load(SKYRAMP_ASSET_DIR, error);
    EXPECT_TRUE(r) << error;
    return r ? *r : LevelRules();
  }();
  return rules;
}

struct Player {
  int64_t id = 0;
  std::string token;
};

class ApiTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped()) return;
    store = OpenStore(db->url(), 4);
    api = std::make_unique<Api>(*store, Levels(), [this] { return now; });
  }

  ApiResponse Call(const std::string& method, const std::string& path, const std::string& body = {},
                   const std::string& token = {}, std::map<std::string, std::string> query = {}) {
    ApiRequest r{method, path, std::move(query), token.empty() ? "" : "Bearer " + token, body};
    return api->Handle(r);
  }
  static json J(const ApiResponse& r) { return json::parse(r.body, nullptr, false); }

  Player Register(const std::string& name) {
    const ApiResponse r = Call("POST", "/v1/players", json{{"name", name}}.dump());
    EXPECT_EQ(r.status, 201) << r.body;
    return {J(r).value("player", int64_t{0}), J(r).value("token", "")};
  }
  ApiResponse Post(const Player& p, const json& run) {
    return Call("POST", "/v1/runs", run.dump(), p.token);
  }
  // A clean run of GT level 1 (two checkpoints).
  json Gt1(double seconds, std::vector<double> splits = {}) {
    if (splits.empty()) splits = {seconds * 0.4, seconds * 0.7};
    return MakeRun("GT1", seconds, splits, ghost);
  }

  std::unique_ptr<Store> store;
  std::unique_ptr<Api> api;
  int64_t now = 1'800'000'000'000;
  const std::string ghost = MakeGhost(22.0f);
};

TEST_P(ApiTest, RegistersPlayersAndRenamesThemWithTheirOwnToken) {
  const Player ann = Register("Ann");
  EXPECT_GT(ann.id, 0);
  const ApiResponse unnamed = Call("POST", "/v1/players");
  ASSERT_EQ(unnamed.status, 201);
  EXPECT_EQ(J(unnamed)["name"], "Player " + std::to_string(J(unnamed)["player"].get<int64_t>()));

  const std::string path = "/v1/players/" + std::to_string(ann.id);
  EXPECT_EQ(Call("PATCH", path, R"({"name":"Ann B"})", ann.token).status, 200);
  EXPECT_EQ(Call("PATCH", path, R"({"name":"Eve"})", J(unnamed)["token"]).status, 403);
  EXPECT_EQ(Call("PATCH", path, R"({"name":"Eve"})").status, 401);
  ASSERT_EQ(Post(ann, Gt1(30.0)).status, 201);
  EXPECT_EQ(J(Call("GET", "/v1/levels/GT1/top"))["entries"][0]["name"], "Ann B");
}

TEST_P(ApiTest, NamesAreOneToTwentyFourPrintableCharactersKeptAsWritten) {
  const std::string sqlish = "');DROP TABLE players;--";
  std::string twentyFour;
  for (int i = 0; i < 24; ++i) twentyFour += "\xC3\x85";  // Å, two bytes each
  for (const std::string& good : {sqlish, twentyFour, std::string("A")}) {
    const ApiResponse r = Call("POST", "/v1/players", json{{"name", good}}.dump());
    EXPECT_EQ(r.status, 201) << good;
    EXPECT_EQ(J(r)["name"], good);
  }
  for (const std::string& bad :
       {std::string(), std::string(25, 'a'), twentyFour + "a", std::string("a\x01z"),
        std::string(" Ann"), std::string("Ann "), std::string("a\xC2\x85z")}) {
    const ApiResponse r = Call("POST", "/v1/players", json{{"name", bad}}.dump());
    EXPECT_EQ(r.status, 422) << "'" << bad << "': " << r.body;
    EXPECT_TRUE(J(r).contains("error"));
  }
  // Not UTF-8 at all: the JSON reader refuses it before the name rules.
  EXPECT_EQ(Call("POST", "/v1/players", "{\"name\":\"a\xFFz\"}").status, 400);
  EXPECT_EQ(Call("POST", "/v1/players", R"({"name": 7})").status, 422);
  EXPECT_EQ(Call("POST", "/v1/players", "[").status, 400);
}

TEST_P(ApiTest, KeepsEachPlayersBestRanksThemAndKeepsOnlyTheBestsGhost) {
  const Player ann = Register("Ann"), bob = Register("Bob");
  const ApiResponse first = Post(ann, Gt1(30.0));
  ASSERT_EQ(first.status, 201) << first.body;
  EXPECT_TRUE(J(first)["best"]);
  ASSERT_EQ(Post(bob, Gt1(25.0)).status, 201);
  const ApiResponse better = Post(ann, Gt1(28.0, {10.0, -1.0}));
  ASSERT_EQ(better.status, 201);
  EXPECT_TRUE(J(better)["best"]);
  const ApiResponse slower = Post(ann, Gt1(35.0));
  ASSERT_EQ(slower.status, 201);
  EXPECT_FALSE(J(slower)["best"]);

  const json top = J(Call("GET", "/v1/levels/GT1/top"));
  EXPECT_EQ(top["level"], "GT1");
  ASSERT_EQ(top["entries"].size(), 2u);
  EXPECT_EQ(top["entries"][0]["rank"], 1);
  EXPECT_EQ(top["entries"][0]["name"], "Bob");
  EXPECT_EQ(top["entries"][0]["time"], 25.0);
  EXPECT_EQ(top["entries"][1]["player"], ann.id);
  EXPECT_EQ(top["entries"][1]["time"], 28.0);
  EXPECT_EQ(top["entries"][1]["splits"], json::parse("[10.0, null]"));
  EXPECT_EQ(top["entries"][1]["run"], J(better)["run"]);
  EXPECT_EQ(J(Call("GET", "/v1/levels/GT1/top", "", "", {{"n", "1"}}))["entries"].size(), 1u);
  EXPECT_TRUE(J(Call("GET", "/v1/levels/GT2/top"))["entries"].empty());

  const json around =
      J(Call("GET", "/v1/levels/GT1/around/" + std::to_string(ann.id), "", "", {{"span", "0"}}));
  ASSERT_EQ(around["entries"].size(), 1u);
  EXPECT_EQ(around["entries"][0]["rank"], 2);
  EXPECT_EQ(J(Call("GET", "/v1/levels/GT1/around/" + std::to_string(bob.id)))["entries"].size(),
            2u);

  const std::string bestRun = std::to_string(J(better)["run"].get<int64_t>());
  const ApiResponse g = Call("GET", "/v1/runs/" + bestRun + "/ghost");
  ASSERT_EQ(g.status, 200);
  EXPECT_EQ(g.contentType, "application/octet-stream");
  EXPECT_EQ(g.body, ghost);
  // The beaten run is still on record, but its ghost is gone.
  const std::string oldRun = std::to_string(J(first)["run"].get<int64_t>());
  EXPECT_EQ(Call("GET", "/v1/runs/" + oldRun + "/ghost").status, 404);
  const json record = J(Call("GET", "/v1/runs/" + oldRun));
  EXPECT_EQ(record["time"], 30.0);
  EXPECT_EQ(record["player"], ann.id);
}

TEST_P(ApiTest, RefusesAMissingOrWrongToken) {
  const Player ann = Register("Ann");
  std::string wrong = ann.token;
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  const std::string other = "999999." + ann.token.substr(ann.token.find('.') + 1);
  for (const std::string& header :
       {std::string(), std::string("Bearer"), "Bearer " + wrong, "Bearer " + other,
        "Basic " + ann.token, "Bearer " + ann.token.substr(0, 20)}) {
    ApiRequest r{"POST", "/v1/runs", {}, header, Gt1(30.0).dump()};
    const ApiResponse out = api->Handle(r);
    EXPECT_EQ(out.status, 401) << header;
    EXPECT_EQ(J(out)["error"], "unknown or wrong token");
  }
  EXPECT_TRUE(J(Call("GET", "/v1/levels/GT1/top"))["entries"].empty());
}

TEST_P(ApiTest, RefusesTimesThatCannotBe) {
  const Player ann = Register("Ann");
  struct Case {
    const char* why;
    json run;
  };
  json noGhost = Gt1(30.0);
  noGhost.erase("ghost");
  json notBase64 = Gt1(30.0);
  notBase64["ghost"] = "@@@@";
  json notARecording = Gt1(30.0);
  notARecording["ghost"] = EncodeBase64("not a ghost at all");
  const Case cases[] = {
      {"below the level's floor", Gt1(1.0, {0.3, 0.6})},
      {"negative", Gt1(-5.0, {-1, -1})},
      {"over a day", Gt1(1e300, {10, 20})},
      {"splits out of order", Gt1(21.5, {14.0, 8.0})},
      {"a split after the finish", Gt1(21.5, {8.0, 30.0})},
      {"a split below its checkpoint's floor", Gt1(21.5, {0.1, 14.0})},
      {"more splits than checkpoints", Gt1(21.5, {5.0, 8.0, 12.0})},
      {"an unknown level", MakeRun("GT99", 30.0, {}, ghost)},
      {"a level id with a path in it", MakeRun("../GT1", 30.0, {}, ghost)},
      {"no ghost", noGhost},
      {"a ghost that is not base64", notBase64},
      {"a ghost that is not a recording", notARecording},
  };
  for (const Case& c : cases) {
    const ApiResponse r = Post(ann, c.run);
    EXPECT_EQ(r.status, 422) << c.why << ": " << r.body;
    EXPECT_TRUE(J(r).contains("error")) << c.why;
  }
  EXPECT_TRUE(J(Call("GET", "/v1/levels/GT1/top"))["entries"].empty());
  // A checkpoint missed is no fault.
  EXPECT_EQ(Post(ann, Gt1(21.5, {-1.0, 14.0})).status, 201);
}

TEST_P(ApiTest, RefusesBodiesOverAMegabyteAndGhostsOverTheGamesLimit) {
  const Player ann = Register("Ann");
  json huge = Gt1(30.0);
  huge["ghost"] = EncodeBase64(std::string(skyramp::GhostRecording::kMaxBytes + 12, 'x'));
  const ApiResponse g = Post(ann, huge);
  EXPECT_EQ(g.status, 413) << g.body;
  EXPECT_TRUE(J(g).contains("error"));
  huge["ghost"] = std::string(kMaxBodyBytes, 'A');
  EXPECT_EQ(Post(ann, huge).status, 413);
  // The longest recording the game makes is taken.
  EXPECT_EQ(Post(ann, MakeRun("GT1", 3599.0, {}, MakeGhost(3599.0f))).status, 201);
}

TEST_P(ApiTest, TakesThirtyRunsAMinuteFromOnePlayer) {
  const Player ann = Register("Ann"), bob = Register("Bob");
  for (int i = 0; i < kRunsPerMinute; ++i) {
    ASSERT_EQ(Post(ann, Gt1(40.0 - i * 0.1)).status, 201) << i;
    now += 1000;
  }
  const ApiResponse refused = Post(ann, Gt1(20.0));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.retryAfter, 60);
  EXPECT_EQ(Post(bob, Gt1(30.0)).status, 201);
  EXPECT_EQ(J(Call("GET", "/v1/levels/GT1/top"))["entries"][0]["time"],
            30.0);  // Ann's 20.0 was not kept
  now += 31000;     // the first run is now over a minute old
  EXPECT_EQ(Post(ann, Gt1(20.0)).status, 201);
}

TEST_P(ApiTest, AnswersBadReadsWithAStatusAndAMessage) {
  const Player ann = Register("Ann");
  struct Case {
    const char* method;
    std::string path;
    std::map<std::string, std::string> query;
    int status;
  };
  const Case cases[] = {
      {"GET", "/v1/levels/GT1/top", {{"n", "0"}}, 400},
      {"GET", "/v1/levels/GT1/top", {{"n", "101"}}, 400},
      {"GET", "/v1/levels/GT1/top", {{"n", "ten"}}, 400},
      {"GET", "/v1/levels/GT1/top", {{"n", "100"}}, 200},
      {"GET", "/v1/levels/GT99/top", {}, 404},
      {"GET", "/v1/levels/GT1/around/" + std::to_string(ann.id), {}, 404},
      {"GET", "/v1/levels/GT1/around/-3", {}, 404},
      {"GET", "/v1/runs/abc", {}, 404},
      {"GET", "/v1/runs/12345", {}, 404},
      {"GET", "/v1/runs/12345/ghost", {}, 404},
      {"DELETE", "/v1/runs", {}, 405},
      {"GET", "/v2/health", {}, 404},
      {"GET", "/v1/health", {}, 200},
  };
  for (const Case& c : cases) {
    const ApiResponse r = Call(c.method, c.path, "", "", c.query);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    EXPECT_TRUE(J(r).is_object()) << c.path;
  }
}

// Read databases are PostgreSQL replicas: this one runs on PostgreSQL alone.
class ReadDatabaseTest : public ApiTest {};

TEST_P(ReadDatabaseTest, ServesTheListsFromTheReadDatabaseWhenGivenOne) {
  // A second database stands in for the replica: what is listed can only come from it.
  TestDatabase replica("postgresql");
  auto replicaWriter = OpenStore(replica.url(), 1);
  const int64_t eve = replicaWriter->AddPlayer("Eve", "hash", 1);
  replicaWriter->PostRun({eve, "GT1", 27000, "[null,null]", "0.1", ghost, now}, kRunsPerMinute);
  auto reads = OpenStore(replica.url(), 1, Access::ReadOnly);
  const Api split(
      *store, Levels(), [this] { return now; }, reads.get());

  const ApiResponse reg = split.Handle({"POST", "/v1/players", {}, "", R"({"name":"Ann"})"});
  ASSERT_EQ(reg.status, 201);
  const std::string token = J(reg)["token"];
  EXPECT_EQ(split.Handle({"POST", "/v1/runs", {}, "Bearer " + token, Gt1(30.0).dump()}).status,
            201);
  const json top = J(split.Handle({"GET", "/v1/levels/GT1/top", {}, "", ""}));
  ASSERT_EQ(top["entries"].size(), 1u);
  EXPECT_EQ(top["entries"][0]["name"], "Eve");
  EXPECT_EQ(J(Call("GET", "/v1/levels/GT1/top"))["entries"][0]["name"],
            "Ann");  // the primary has Ann's
  EXPECT_EQ(split.Handle({"GET", "/v1/health", {}, "", ""}).status, 200);
}

SKYRAMP_ON_BACKENDS(ApiTest);
INSTANTIATE_TEST_SUITE_P(Stores, ReadDatabaseTest, ::testing::Values("postgresql"), BackendName);

}  // namespace
}  // namespace skytest
