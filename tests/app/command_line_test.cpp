// The command line: what is accepted, what is refused and how, and the exit
// codes of the built binary for help and bad arguments.
#include "platform/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

std::optional<sky::CommandLine> Parse(std::vector<std::string_view> args, std::string& error) {
  return sky::ParseCommandLine(args, error);
}

TEST(CommandLine, AcceptedForms) {
  struct Case {
    std::vector<std::string_view> args;
    std::function<void(const sky::CommandLine&)> check;
  };
  const Case cases[] = {
      {{},
       [](const sky::CommandLine& c) {
         EXPECT_FALSE(c.headless || c.fresh || c.realtime || c.help);
         EXPECT_FALSE(c.profilePath || c.seed || c.script || c.scene);
       }},
      {{"--headless", "--fresh", "--seed", "1", "--script", "a.skr"},
       [](const sky::CommandLine& c) {
         EXPECT_TRUE(c.headless && c.fresh);
         EXPECT_EQ(c.seed, 1u);
         EXPECT_EQ(c.script, "a.skr");
       }},
      {{"--profile=/tmp/p.db", "--seed=4294967295", "--scene", "Main", "--realtime"},
       [](const sky::CommandLine& c) {
         EXPECT_EQ(c.profilePath, "/tmp/p.db");
         EXPECT_EQ(c.seed, 4294967295u);
         EXPECT_EQ(c.scene, "Main");
         EXPECT_TRUE(c.realtime);
       }},
      // --help wins even over a bad argument after it.
      {{"--headless", "--help", "--bogus"}, [](const sky::CommandLine& c) { EXPECT_TRUE(c.help); }},
  };
  for (const Case& c : cases) {
    std::string error;
    auto parsed = Parse(c.args, error);
    ASSERT_TRUE(parsed) << error;
    c.check(*parsed);
  }
}

TEST(CommandLine, RefusedFormsNameTheArgument) {
  const std::pair<std::vector<std::string_view>, const char*> cases[] = {
      {{"--fresh", "--profile", "p.db"}, "--fresh and --profile cannot be used together"},
      {{"--seed"}, "--seed needs a number"},
      {{"--seed", "-3"}, "--seed needs a whole number from 0 to 4294967295, got '-3'"},
      {{"--seed", "4294967296"}, "got '4294967296'"},
      {{"--seed", "12abc"}, "got '12abc'"},
      {{"--script", "--headless"}, "--script needs a script file"},
      {{"--profile="}, "--profile needs a file path"},
      {{"--scene", "A", "--scene", "B"}, "--scene is given more than once"},
      {{"--headless", "--headless"}, "--headless is given more than once"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--turbo"}, "unknown option '--turbo'"},
      {{"level3"}, "unexpected argument 'level3'"},
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

RunResult RunBinary(const std::string& args) {
  const std::string base = testing::TempDir() + "skyramp-cl-" + std::to_string(getpid());
  const std::string cmd =
      std::string(SKYRAMP_BINARY) + " " + args + " >" + base + ".out 2>" + base + ".err </dev/null";
  RunResult r;
  int status = std::system(cmd.c_str());
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    std::filesystem::remove(path);
    return s.str();
  };
  r.out = slurp(base + ".out");
  r.err = slurp(base + ".err");
  return r;
}

TEST(CommandLine, BinaryExitCodes) {
  RunResult help = RunBinary("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: skyramp [--headless]"), std::string::npos) << help.out;

  RunResult bad = RunBinary("--headless --fresh --seed many");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("skyramp: --seed needs a whole number"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("usage: skyramp"), std::string::npos) << bad.err;
}

}  // namespace
